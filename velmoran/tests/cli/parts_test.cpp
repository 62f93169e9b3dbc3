// The parts of the headless front end, in process.
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "commands.h"
#include "recorders.h"
#include "statusrun.h"
#include "terminal_progress.h"
#include "wadapted.h"
#include "files.h"
#include "scratch_dir.h"

namespace velm::cli {
namespace {

using velm::testing::RunRecorder;
using velm::testing::ScratchDir;
using velm::testing::readBytes;

// In the Status layout writing into a file, items 201 and 204 each write a line. The first is the
// category with its trailing blank dropped; the second is the category, two spaces and the status.
// Item 203 goes to the error stream.
TEST(TerminalProgressWindow, StatusLinesIntoAFileAndErrorsOnStderr) {
  std::ostringstream out, err;
  {
    TerminalProgressWindow window(out, err, ProgressLayout::Status, false, nullptr, nullptr);
    window.setItemText(201, "List Users: ");
    window.setItemText(204, "Processing...");
    window.setItemText(202, "17");  // items alone write no line into a file
    window.setItemText(203, "JDOE: Error reading account expiration.");
    window.setItemText(203, "");  // clearing writes nothing
    window.setItemText(204, "Processing...");  // unchanged: no new line
    EXPECT_EQ(window.itemText(202), "17");
  }
  // Checked after the window is destroyed, so its end adds nothing to a file.
  EXPECT_EQ(out.str(), "List Users:\nList Users:  Processing...\n");
  EXPECT_EQ(err.str(), "JDOE: Error reading account expiration.\n");
}

// On a terminal each change redraws one line: "\r", the text cut to 79 characters, and "\x1b[K" to
// erase the rest; finish ends that line with "\n".
TEST(TerminalProgressWindow, RedrawsInPlaceOnATerminal) {
  std::ostringstream out, err;
  TerminalProgressWindow window(out, err, ProgressLayout::Status, true, nullptr, nullptr);
  window.setItemText(202, "1");
  window.setItemText(202, std::string(100, 'x'));
  window.setItemText(203, "an error");
  window.finish();
  EXPECT_EQ(out.str(), "\r1\x1b[K\r" + std::string(79, 'x') + "\x1b[K\n");
  EXPECT_EQ(err.str(), "an error\n");
}

// The Adding line joins items 201, 205 and 204 with two spaces; item 202 holds the password and is
// stored but never drawn.
TEST(TerminalProgressWindow, AddingLayoutNeverShowsThePassword) {
  std::ostringstream out, err;
  TerminalProgressWindow window(out, err, ProgressLayout::Adding, true, nullptr, nullptr);
  window.setItemText(201, "JDOE");
  window.setItemText(205, "John Q Doe");
  window.setItemText(202, "SECRET42");
  window.setItemText(204, "Creating user account...");
  window.finish();
  EXPECT_EQ(out.str().find("SECRET42"), std::string::npos);
  EXPECT_NE(out.str().find("JDOE  John Q Doe  Creating user account..."), std::string::npos);
  EXPECT_EQ(window.itemText(202), "SECRET42");  // kept, as the dialog's control would
}

// The handler installed by InterruptCancels only records the signal, and take reports it once. The
// window acts on it in pump: it calls the cancel callback and writes a "cancelling" note to the
// error stream. After that, SIGINT is back at its default action.
TEST(TerminalProgressWindow, CtrlCIsCancelAndASecondOneIsLeftToTheSystem) {
  std::ostringstream out, err;
  int16_t contflag = 1;
  InterruptCancels interrupts;
  TerminalProgressWindow window(out, err, ProgressLayout::Status, false,
                                &InterruptCancels::take, [&] { contflag = 0; });
  window.pump();
  EXPECT_EQ(contflag, 1);
  std::raise(SIGINT);
  EXPECT_EQ(contflag, 1);  // nothing happens until the run checks its window
  window.pump();
  EXPECT_EQ(contflag, 0);
  EXPECT_NE(err.str().find("cancelling"), std::string::npos);
  EXPECT_FALSE(InterruptCancels::take());
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // the next Ctrl-C ends the program
}

// The hook runs inside runDeleteGroup: it raises SIGINT and checks progress, whose pump clears
// contflag through the cancel callback. The command still returns 0, and the halt message goes
// both to the error stream and, with CRLF, to the log.
TEST(TerminalProgressWindow, CancelledRunUnderTheStatusDialogReportsUserHalted) {
  ScratchDir work;
  std::ostringstream out, err;
  VelmoranState state;
  RunRecorder recorder;
  recorder.install(state.runs);
  recorder.during["runDeleteGroup"] = [](VelmoranState& s) {
    std::raise(SIGINT);
    checkProgress(s.ghWnd);
  };
  InterruptCancels interrupts;
  TerminalProgressWindow window(out, err, ProgressLayout::Status, false,
                                &InterruptCancels::take, [&] { state.contflag = 0; });
  state.ghWnd = &window;
  // Code d2 with the group STAFF, which puts "Delete Users:" into the category.
  state.str = "d2 STAFF 0 0 0 0 1 0 0";
  state.menuNumber = menuNumberForCommand(state.str);
  EXPECT_EQ(runStatusDialogCommand(state), 0);
  EXPECT_EQ(out.str(), "Delete Users:\nDelete Users:  Processing...\n");
  EXPECT_NE(err.str().find("*** User halted process.\n"), std::string::npos);
  EXPECT_EQ(readBytes(work.path() / kErrorLogFile), "*** User halted process.\r\n");
}

// Tab, newline, carriage return and backslash become two-character escapes; double quotes stay as
// they are.
TEST(EscapeTableText, WritesControlCharactersAsEscapes) {
  EXPECT_EQ(escapeTableText("a\tb\nc\rd\\e \"f\""), "a\\tb\\nc\\rd\\\\e \"f\"");
}

// Each bad argument list returns kExitUsage with the usage on the error stream and nothing on the
// output stream; each help request returns kExitOk with the usage on the output stream.
TEST(VelmoranMain, ArgumentErrorsExitTwo) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, kExitUsage},
      {{"frobnicate"}, kExitUsage},
      {{"run"}, kExitUsage},
      {{"run", "d3", "0"}, kExitUsage},
      {{"run", "--force", "d3"}, kExitUsage},
      {{"run", "--template", "STAFF.TMP"}, kExitUsage},
      {{"run", "g1", "--template", "STAFF.TMP"}, kExitUsage},
      {{"run", std::string(255, 'a')}, kExitUsage},
      {{"strings", "extra"}, kExitUsage},
      {{"--help", "extra"}, kExitUsage},
      {{"--help"}, kExitOk},
      {{"-h"}, kExitOk},
      {{"run", "--help"}, kExitOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::ostringstream out, err;
    EXPECT_EQ(velmoranMain(c.args, out, err), c.status);
    if (c.status == kExitUsage) {
      EXPECT_NE(err.str().find("usage: velmoran"), std::string::npos);
      EXPECT_EQ(out.str(), "");
    } else {
      EXPECT_NE(out.str().find("usage: velmoran"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace velm::cli

namespace velm::cli {
namespace {

// The bar has 20 cells, one '#' per 5% read: 10 of 40 fills 5 and 40 of 40 fills all 20. Only the
// start and the end of the output are checked, since how many drawings lie between them depends on
// timing.
TEST(TerminalProgressWindow, AddingCountsAsABarOnATerminal) {
  std::ostringstream out, err;
  AddingCounts counts;
  {
    TerminalProgressWindow window(out, err, ProgressLayout::Adding, true, nullptr, nullptr);
    window.showCounts(&counts, 40);
    counts = {10, 7, 2, 1};
    EXPECT_EQ(window.countsLine(),
              "[#####---------------] 10/40 read  created 7  not created 2  modified 1");
    window.setItemText(204, "Reading user information...");  // drawn: nothing shown yet
    counts = {40, 36, 3, 1};
    window.setItemText(204, "Processing user information...");  // drawn at most every 50 ms
    window.setItemText(202, "SECRET42");
    window.setItemText(203, "Doe, John: No matching template found.");
  }  // the end draws the last counts and ends the line
  const std::string first =
      "\r[#####---------------] 10/40 read  created 7  not created 2  modified 1\x1b[K";
  const std::string last =
      "\r[####################] 40/40 read  created 36  not created 3  modified 1\x1b[K\n";
  EXPECT_EQ(out.str().substr(0, first.size()), first);
  ASSERT_GE(out.str().size(), last.size());
  EXPECT_EQ(out.str().substr(out.str().size() - last.size()), last);
  EXPECT_EQ(out.str().find("SECRET42"), std::string::npos);
  EXPECT_EQ(err.str(), "Doe, John: No matching template found.\n");

  // With a total of 0 there is neither bar nor fraction, only the counts.
  TerminalProgressWindow unknown(out, err, ProgressLayout::Adding, true, nullptr, nullptr);
  unknown.showCounts(&counts, 0);
  EXPECT_EQ(unknown.countsLine(), "40 read  created 36  not created 3  modified 1");
  // A null record stops the counts display.
  unknown.showCounts(nullptr, 0);
}

// Into a file, a counts line is written for each 1000 people read and once more at finish: 1000 of
// 2500 fills 8 cells, 2000 fills 16, and 2500 all 20.
TEST(TerminalProgressWindow, AddingCountsAsPlainLinesIntoAFile) {
  std::ostringstream out, err;
  AddingCounts counts;
  TerminalProgressWindow window(out, err, ProgressLayout::Adding, false, nullptr, nullptr);
  window.showCounts(&counts, 2500);
  for (uint32_t person = 1; person <= 2500; ++person) {
    counts.read = person;
    counts.created = person;
    window.setItemText(204, "Reading user information...");
  }
  window.finish();
  window.finish();  // the last line once
  EXPECT_EQ(out.str(),
            "[########------------] 1000/2500 read  created 1000  not created 0  modified 0\n"
            "[################----] 2000/2500 read  created 2000  not created 0  modified 0\n"
            "[####################] 2500/2500 read  created 2500  not created 0  modified 0\n");
}

// Only lines holding a non-blank character count, here "Doe\tJohn" and "Roe\tRita", not the empty
// line or the line of two spaces. A missing file counts 0.
TEST(CountListLines, CountsTheLinesThatHoldAnything) {
  velm::testing::ScratchDir work;
  velm::testing::writeBytes(work.path() / "people.txt", "Doe\tJohn\r\n\r\n  \nRoe\tRita");
  EXPECT_EQ(countListLines((work.path() / "people.txt").string()), 2u);
  EXPECT_EQ(countListLines((work.path() / "none.txt").string()), 0u);
}

}  // namespace
}  // namespace velm::cli
