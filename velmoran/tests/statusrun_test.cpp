// The progress dialogs around one dispatched command.
#include "statusrun.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "recorders.h"
#include "wadapted.h"
#include "files.h"
#include "scratch_dir.h"

namespace velm {
namespace {

using testing::RecordingProgressWindow;
using testing::RunRecorder;
using testing::ScratchDir;
using testing::readBytes;
using testing::writeBytes;

// recorder.install puts recording runs into state.runs. A test sets `results` for a run's return
// value and `during` for checks made while that run is going.
class StatusDialog : public ::testing::Test {
 protected:
  StatusDialog() {
    recorder.install(state.runs);
    state.ghWnd = &window;
  }
  std::string errorLog() const { return readBytes(work.path() / kErrorLogFile); }

  ScratchDir work;
  VelmoranState state;
  RecordingProgressWindow window;
  RunRecorder recorder;
};

TEST(MenuNumberForCommand, ByTheCommandLetter) {
  // The letter decides, in either case and after leading blanks: d gives 3000, c 4000, g 5000, and
  // any other letter 0.
  EXPECT_EQ(menuNumberForCommand("d1 0 LIST.TXT"), 3000);
  EXPECT_EQ(menuNumberForCommand("  C7"), 4000);
  EXPECT_EQ(menuNumberForCommand("g6 JDOE"), 5000);
  EXPECT_EQ(menuNumberForCommand("a1 0"), 0);
  EXPECT_EQ(menuNumberForCommand(""), 0);
  // categoryTextFor maps each of the three menu numbers to its own value and gives 0 for 1000.
  EXPECT_EQ(categoryTextFor(3000), 704);
  EXPECT_EQ(categoryTextFor(4000), 902);
  EXPECT_EQ(categoryTextFor(5000), 903);
  EXPECT_EQ(categoryTextFor(1000), 0);
}

TEST_F(StatusDialog, ShowsCategoryAndStatusThenDispatches) {
  struct Case {
    int16_t menuNumber;
    const char* category;
  } cases[] = {{3000, "Delete Users: "}, {4000, "Modify Users: "}, {5000, "List Users: "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menuNumber);
    writeBytes(work.path() / "PASSIT.FIL", "the report of the run before");
    // The command is g1 in every case, so the category shown follows state.menuNumber, not the
    // command letter.
    state.menuNumber = c.menuNumber;
    state.str = "g1 0 0 1 0 0 0 0 0";
    state.contflag = 0;
    recorder.results["allUsers"] = 3;
    // While the run is going, contflag must be 1, the stale PASSIT.FIL written above must be gone
    // and the status must read Processing....
    recorder.during["allUsers"] = [this](VelmoranState& s) {
      EXPECT_EQ(s.contflag, 1);
      EXPECT_FALSE(std::filesystem::exists(work.path() / "PASSIT.FIL"));
      EXPECT_EQ(window.items[kCtlStatus], "Processing...");
    };
    // The run's result, 3, is the dialog's result, and a normal return leaves no error log.
    EXPECT_EQ(runStatusDialogCommand(state), 3);
    EXPECT_EQ(window.items[kCtlCategory], c.category);
    EXPECT_FALSE(std::filesystem::exists(work.path() / kErrorLogFile));
  }
}

TEST_F(StatusDialog, CancelledRunReportsUserHalted) {
  state.menuNumber = 3000;
  state.str = "d3 0 0 0 0 0 1 0 0";
  // The run checks its window; Cancel was pressed meanwhile.
  window.onPump = [this] { state.contflag = 0; };
  // checkProgress pumps the window, whose onPump clears contflag as if Cancel had been pressed.
  // The dialog then shows and logs the halt and returns 0.
  recorder.during["runDeleteDisabled"] = [](VelmoranState& s) { checkProgress(s.ghWnd); };
  EXPECT_EQ(runStatusDialogCommand(state), 0);
  EXPECT_EQ(window.items[kCtlError], "*** User halted process.");
  EXPECT_EQ(errorLog(), "*** User halted process.\r\n");
}

TEST_F(StatusDialog, AddingDialogDispatchesAndReportsHalt) {
  state.str = "a1 0 LIST.TXT 1 1 1 PASSIT.TMP 1203712 -1";
  state.contflag = 0;
  recorder.results["runAddUsers"] = 1;
  recorder.during["runAddUsers"] = [](VelmoranState& s) {
    EXPECT_EQ(s.contflag, 1);
    // Clearing contflag inside the run is enough for the halt line, and the run's 1 still passes
    // through.
    s.contflag = 0;  // Cancel
  };
  EXPECT_EQ(runAddingDialogCommand(state), 1);
  EXPECT_EQ(errorLog(), "*** User halted process.\r\n");
  EXPECT_EQ(window.items.count(kCtlCategory), 0u);  // the adding dialog shows the users instead
}

}  // namespace
}  // namespace velm
