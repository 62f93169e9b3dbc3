// The batch dialog without its window: the drive letters and OK's check and values.
#include "batchdlg.h"

#include <gtest/gtest.h>

#include "files.h"
#include "scratch_dir.h"

namespace velm::forms {
namespace {

// driveLetters gives the 26 one-letter strings from "A" to "Z".
TEST(BatchDialog, DriveLetters) {
  const std::vector<std::string> letters = driveLetters();
  ASSERT_EQ(letters.size(), 26u);
  EXPECT_EQ(letters.front(), "A");
  EXPECT_EQ(letters.back(), "Z");
}

// acceptBatchDialog refuses an empty file name and a missing file and then leaves the batch
// variables empty. On acceptance it stores the file and the drive, and verbose as "ON" when set or
// a single blank when not. CREATED.RPT is written first so that the existence check passes.
TEST(BatchDialog, Ok) {
  testing::ScratchDir dir;
  testing::writeBytes("CREATED.RPT", "x\n");
  struct Case {
    const char* file;
    const char* drive;
    bool verbose;
    bool ok;
    std::string message;
    BatchVars vars;
  } cases[] = {
      {"", "S", false, false,
       "You must enter a file (such as CREATED.RPT) containing a list of the created users on which to run the batch files.",
       {}},
      {"MISSING.RPT", "S", false, false, "MISSING.RPT file does not exist.", {}},
      {"CREATED.RPT", "S", false, true, "", {"CREATED.RPT", "S", " "}},
      {"CREATED.RPT", "H", true, true, "", {"CREATED.RPT", "H", "ON"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    VelmoranState state;
    MainWindowState main(state);
    const BatchAccept r = acceptBatchDialog(main, c.file, c.drive, c.verbose);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(main.batch.gcreatedFileName, c.vars.gcreatedFileName);
    EXPECT_EQ(main.batch.gdriveLetter, c.vars.gdriveLetter);
    EXPECT_EQ(main.batch.verbose, c.vars.verbose);
  }
}

}  // namespace
}  // namespace velm::forms
