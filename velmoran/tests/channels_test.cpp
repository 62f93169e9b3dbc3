// The progress channels, the error log and the error tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "errmsg_run.h"
#include "recorders.h"
#include "wadapted.h"
#include "files.h"
#include "scratch_dir.h"

namespace velm {
namespace {

using testing::RecordingProgressWindow;
using testing::ScratchDir;
using testing::readBytes;

// Each test starts from a fresh scratch directory, a default state and a recording window.
// errorLog reads the log back from the scratch directory, so the error functions are expected to
// write it there.
class Channels : public ::testing::Test {
 protected:
  // Points the state's window handle at the recorder, so every channel lands in window.items keyed
  // by control id; a test that wants the no-window path sets the handle back to nullptr.
  Channels() { state.ghWnd = &window; }
  // Read as raw bytes so that the CRLF line ends of the log are compared exactly.
  std::string errorLog() const { return readBytes(work.path() / kErrorLogFile); }

  // Declared first, so it is built before, and destroyed after, the state and window that use it.
  ScratchDir work;
  VelmoranState state;
  RecordingProgressWindow window;
};

TEST_F(Channels, EachChannelWritesItsControl) {
  // A number goes to the item control as decimal text; the user name written next replaces it on
  // the same control.
  printProcessing(state, 65535);
  EXPECT_EQ(window.items[kCtlItem], "65535");
  printProcessingUser(state, "JDOE", 1);
  EXPECT_EQ(window.items[kCtlItem], "JDOE");
  // The new category is kept as a prefix and the category text is appended to it, so the control
  // shows both as one string.
  printProcessingNewCategory(state, "List Users: ");
  printProcessingCategory(state, "Data for All Users");
  EXPECT_EQ(window.items[kCtlCategory], "List Users: Data for All Users");
  printStatus(state, "Processing...");
  EXPECT_EQ(window.items[kCtlStatus], "Processing...");
  // None of the progress channels writes the error log, so the log is not even created.
  EXPECT_FALSE(std::filesystem::exists(work.path() / kErrorLogFile));
}

TEST_F(Channels, CategoryKeepsSeventyNineCharacters) {
  printProcessingNewCategory(state, std::string(70, 'a'));
  printProcessingCategory(state, std::string(20, 'b'));
  // The prefix and the text together are 90 characters; the control keeps the first 79, that is 70
  // 'a' and 9 'b'.
  EXPECT_EQ(window.items[kCtlCategory], std::string(70, 'a') + std::string(9, 'b'));
}

TEST_F(Channels, ErrorsGoToTheErrorLineAndTheLogInTextMode) {
  // Each error replaces the error line, while the log collects all of them. The "\n" inside the
  // second error becomes "\r\n", so it fills two log lines.
  runProcessError(state, "JDOE: Error creating user account.");
  runProcessError(state, "two\nlines");
  EXPECT_EQ(window.items[kCtlError], "two\nlines");
  EXPECT_EQ(errorLog(), "JDOE: Error creating user account.\r\ntwo\r\nlines\r\n");
}

TEST_F(Channels, EmptyErrorClearsTheLineAndWritesNothing) {
  runProcessError(state, "first");
  // An empty error blanks the line and adds nothing to the log.
  runProcessError(state, "");
  EXPECT_EQ(window.items[kCtlError], "");
  EXPECT_EQ(errorLog(), "first\r\n");
}

TEST_F(Channels, NoWindowLosesTheTextButTheLogKeepsIt) {
  // With no window, status and category text go nowhere, yet the error is still appended to the
  // log and the recorder sees no write at all.
  state.ghWnd = nullptr;
  printStatus(state, "lost");
  printProcessingCategory(state, "lost");
  runProcessError(state, "kept");
  EXPECT_EQ(errorLog(), "kept\r\n");
  EXPECT_TRUE(window.writes.empty());
}

TEST_F(Channels, UnopenableLogIsSkipped) {
  std::filesystem::create_directory(work.path() / kErrorLogFile);  // cannot be opened
  // The error must still reach the window even though the log cannot be written.
  runProcessError(state, "still shown");
  EXPECT_EQ(window.items[kCtlError], "still shown");
  deleteErrorLog();  // a directory is not the log: it stays, and nothing fails
}

// Codes 10 and 12 show fixed texts and ignore the string, code 11 appends the string to its text,
// and an unknown code such as 99 shows the string itself. Each text is also appended to the log in
// call order.
TEST_F(Channels, RunErrorTable) {
  struct Case {
    int which;
    const char* string;
    const char* text;
  } cases[] = {
      {10, "ignored", "Error calling WINmassMode."},
      {11, "LIST.TXT", "Error opening file LIST.TXT"},
      {12, "ignored", "Some data to be changed is out of range."},
      {99, "own text", "own text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.which);
    errors(state, c.which, c.string);
    EXPECT_EQ(window.items[kCtlError], c.text);
  }
  EXPECT_EQ(errorLog(),
            "Error calling WINmassMode.\r\nError opening file LIST.TXT\r\n"
            "Some data to be changed is out of range.\r\nown text\r\n");
}

// Every text starts with a space. Zero yields no line and some codes yield two. A code without its
// own text falls back to the generic line, with the code in lowercase hex without leading zeros,
// so 1 becomes 0x1.
TEST(ErrorCodeTexts, EveryRowOfTheTable) {
  const std::string rights = " You do not have supervisor equivalent rights.";
  struct Case {
    uint16_t code;
    std::vector<std::string> texts;
  } cases[] = {
      {0x0000, {}},
      {0x0100, {" This group contains no members."}},
      {0x8801, {" Invalid connection."}},
      {0x8996, {" Server out of memory."}},
      {0x8998, {" The volume you specified does not exist."}},
      {0x899C,
       {" The path you entered was invalid or couldn't be created.",
        " A subdirectory can only be created off of an existing directory."}},
      {0x89D7, {" The password you entered was not unique."}},
      {0x89D8, {" The password you entered was too short."}},
      {0x89EC,
       {" No such segment.",
        " This group probably has no members or the user doesn't belong to any groups."}},
      {0x89EF, {" Invalid name."}},
      {0x89F1, {" An error has occurred!  Brivane error code: 0x89f1"}},
      {0x89F2, {rights}},
      {0x89F5, {rights}},
      {0x89F9, {rights}},
      {0x89FA, {" An error has occurred!  Brivane error code: 0x89fa"}},
      {0x89FB, {" No such property or you do not have supervisor equivalent rights."}},
      {0x89FC, {" No such object or you do not have supervisor equivalent rights."}},
      {0x89FE, {" Server bindery locked."}},
      {0x8805, {" An error has occurred!  Brivane error code: 0x8805"}},
      {0x0001, {" An error has occurred!  Brivane error code: 0x1"}},
      {0xFFFF, {" An error has occurred!  Brivane error code: 0xffff"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(errorCodeTexts(c.code), c.texts);
  }
}

TEST_F(Channels, ErrorCodesAppendOneLineEachAndNothingForZero) {
  errorCodes(state, 0);
  EXPECT_FALSE(std::filesystem::exists(work.path() / kErrorLogFile));
  // Both lines of 0x899C go into the log, one after the other, and the error line is left holding
  // the second.
  errorCodes(state, 0x899C);
  EXPECT_EQ(errorLog(),
            " The path you entered was invalid or couldn't be created.\r\n"
            " A subdirectory can only be created off of an existing directory.\r\n");
  EXPECT_EQ(window.items[kCtlError],
            " A subdirectory can only be created off of an existing directory.");
}

TEST_F(Channels, CheckProgressPumpsTheWindowSoCancelCanArrive) {
  // The pump hook stands for a cancel that arrives while the window handles its messages; it
  // clears contflag.
  window.onPump = [this] { state.contflag = 0; };
  // A null handle is never pumped.
  checkProgress(nullptr);
  EXPECT_EQ(window.pumps, 0);
  checkProgress(state.ghWnd);
  EXPECT_EQ(window.pumps, 1);
  EXPECT_EQ(state.contflag, 0);
}

// A path with more than two separators, of either kind, keeps what precedes its first separator,
// then "\...\", then its last two components with their own separator between them.
TEST(DisplayFilename, ShortensPathsWithMoreThanTwoSeparators) {
  struct Case {
    std::string path, shown;
  } cases[] = {
      {"C:\\USERS\\ADMIN\\TEMPLATES\\STAFF.TMP", "C:\\...\\TEMPLATES\\STAFF.TMP"},
      {"C:\\A\\B\\C.TMP", "C:\\...\\B\\C.TMP"},
      {"C:\\TEMPLATES\\STAFF.TMP", "C:\\TEMPLATES\\STAFF.TMP"},
      {"STAFF.TMP", "STAFF.TMP"},
      {"/home/admin/tmpl/staff.tmp", "\\...\\tmpl/staff.tmp"},
      {"F:/USERS\\ADMIN/STAFF.TMP", "F:\\...\\ADMIN/STAFF.TMP"},
      // Only the first 127 characters count: the separators behind them do not.
      {"C:\\" + std::string(130, 'X') + "\\A\\B", "C:\\" + std::string(124, 'X')},
  };
  RecordingProgressWindow dialog;
  // In the last case the path is 137 characters long. Only the first 127, "C:\" and 124 'X', are
  // looked at, and they hold a single separator, so that prefix is shown unshortened.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    displayFilename(&dialog, 104, c.path);
    EXPECT_EQ(dialog.items[104], c.shown);
  }
  displayFilename(nullptr, 104, "C:\\A");  // no dialog: nothing happens
}

}  // namespace
}  // namespace velm
