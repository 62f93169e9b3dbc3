/*
 * Checks the command-string layer that both front ends drive. readStringArg splits a command into
 * words and readFileArgs fills nine of them, while commandNumber, equalsOne, makeGivenDate and
 * trusteefile turn words into run arguments. WINmassMode picks a run from the first word's letter
 * and digit and calls it through state.runs, here replaced by a RunRecorder that records each
 * call's arguments as text. The builders at the end make command strings from state and refuse any
 * state whose words would not read back in the same places.
 */
#include "tempint.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "recorders.h"
#include "wadapted.h"
#include "files.h"
#include "scratch_dir.h"

namespace velm {
namespace {

using testing::RecordedCall;
using testing::RecordingProgressWindow;
using testing::RunRecorder;
using testing::ScratchDir;
using testing::readBytes;
using testing::writeBytes;

// --- parsing ---------------------------------------------------------------------------

TEST(ReadStringArg, WalksWordsAndEndsWithMinusOne) {
  std::string word;
  int16_t index = 0;
  // Returns 1 while text follows and leaves the index behind the separator: "ab" ends at the blank
  // at 2, so the index becomes 3.
  EXPECT_EQ(readStringArg(word, "ab  cd\nef", index, 80), 1);
  EXPECT_EQ(word, "ab");
  EXPECT_EQ(index, 3);  // behind the blank that ended the word
  EXPECT_EQ(readStringArg(word, "ab  cd\nef", index, 80), 1);
  // The second call skips the blank at 3, reads cd at 4 and 5 and stops at the line feed at 6.
  EXPECT_EQ(word, "cd");  // several blanks read as one separator
  EXPECT_EQ(index, 7);    // a line feed separates like a blank
  // The last word runs to the end of the text, so the call returns 0 and sets the index to -1.
  EXPECT_EQ(readStringArg(word, "ab  cd\nef", index, 80), 0);
  EXPECT_EQ(word, "ef");
  EXPECT_EQ(index, -1);
  word = "kept";
  EXPECT_EQ(readStringArg(word, "ab  cd\nef", index, 80), 0);
  EXPECT_EQ(word, "kept");  // at -1 the destination is left alone
}

TEST(ReadStringArg, CutsToTheLimitAndHandlesTrailingBlanks) {
  std::string word;
  int16_t index = 0;
  // The word is cut to the limit, but the index still moves past the whole word, so fgh is skipped
  // rather than read as the next word.
  EXPECT_EQ(readStringArg(word, "abcdefgh xyz", index, 5), 1);
  EXPECT_EQ(word, "abcde");
  EXPECT_EQ(index, 9);
  index = 0;
  // A trailing blank leaves one more call, which gives an empty word and ends the text.
  EXPECT_EQ(readStringArg(word, "ab ", index, 80), 1);
  EXPECT_EQ(readStringArg(word, "ab ", index, 80), 0);
  EXPECT_EQ(word, "");
  EXPECT_EQ(index, -1);
}

TEST(ReadStringArg, IndexBeyondSixteenBitsEndsTheText) {
  // 40000 is past the 32767 that an int16_t index can hold, so the text ends there: the word is
  // cut to 80, the call returns 0 and " y" is never read.
  const std::string src = std::string(40000, 'x') + " y";
  std::string word;
  int16_t index = 0;
  EXPECT_EQ(readStringArg(word, src, index, 80), 0);
  EXPECT_EQ(word.size(), 80u);
  EXPECT_EQ(index, -1);
}

TEST(ReadFileArgs, NineWordsWithTheirLimitsAndMissingWordsEmpty) {
  // The words run routine, group, filename, then x1 to x6. Every word the command lacks is
  // emptied, so a stale x6 does not survive.
  RunCommandWords w;
  w.x6 = "stale";
  readFileArgs("g6 CLERK12", w);
  EXPECT_EQ(w.routine, "g6");
  EXPECT_EQ(w.group, "CLERK12");
  for (const std::string* rest : {&w.filename, &w.x1, &w.x2, &w.x3, &w.x4, &w.x5, &w.x6})
    EXPECT_EQ(*rest, "");

  const std::string longWord(85, 'P');
  // routine is cut to 5 characters and group to 80, and a tenth word is ignored.
  readFileArgs("abcdefg " + longWord + " f 1 2 3 4 5 6 extra", w);
  EXPECT_EQ(w.routine, "abcde");
  EXPECT_EQ(w.group, std::string(80, 'P'));
  EXPECT_EQ(w.filename, "f");
  EXPECT_EQ(w.x6, "6");
}

TEST(WriteArguementBuff, JoinsNineWordsWithSingleBlanks) {
  std::string s = "old text";
  // The old contents are replaced, not added to.
  writeArguementBuff(s, "d1", "0", "LIST.TXT", "0", "0", "0", "1", "0", "0");
  EXPECT_EQ(s, "d1 0 LIST.TXT 0 0 0 1 0 0");
}

// 70000 is 65536 plus 4464 and keeps its low 16 bits, 4464; 32768 wraps to -32768, and -32769 to
// 32767. Past the range of long the value saturates first and then keeps its low 16 bits:
// 2147483647 ends in all ones and gives -1, and -2147483648 ends in zeros and gives 0. Leading
// blanks and a sign are read, and trailing text is ignored.
TEST(CommandNumber, ConvertsLikeTextToLongThenSixteenBits) {
  struct Case {
    const char* word;
    int16_t value;
  } cases[] = {
      {"0", 0},          {"12", 12},         {"-1", -1},          {"+7", 7},
      {"\t 5", 5},       {"12abc", 12},      {"abc", 0},          {"", 0},
      {"-", 0},          {"32767", 32767},   {"32768", -32768},   {"70000", 4464},
      {"-32769", 32767}, {"99999999999", -1} /* saturates at 2147483647 */,
      {"-99999999999", 0} /* saturates at -2147483648 */,       {"01", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(commandNumber(c.word), c.value);
  }
}

TEST(CommandWords, MockWordDatesAndTrusteeFile) {
  // Only the exact word 1 counts; a leading zero or a trailing blank does not.
  EXPECT_EQ(equalsOne("1"), 1);
  EXPECT_EQ(equalsOne("01"), 0);
  EXPECT_EQ(equalsOne("1 "), 0);
  EXPECT_EQ(equalsOne(""), 0);
  // The words are month, day and year, each converted and kept to its low 8 bits: 300 is 256 plus
  // 44, and -1 becomes 255. The fourth field is 0 in both cases.
  EXPECT_EQ(makeGivenDate("12", "31", "95"), (GivenDate{12, 31, 95, 0}));
  EXPECT_EQ(makeGivenDate("13", "300", "-1"), (GivenDate{13, 44, 255, 0}));  // low 8 bits
  // The report name is the first eight characters of the word plus .RPT.
  EXPECT_EQ(trusteefile("ABCDEFGHIJ"), "ABCDEFGH.RPT");
  EXPECT_EQ(trusteefile("JDOE"), "JDOE.RPT");
}

// --- dispatch --------------------------------------------------------------------------

class Dispatch : public ::testing::Test {
 protected:
  // The same wiring as StatusDialog: recording runs and a recording window, with reports read from
  // the work directory.
  Dispatch() {
    recorder.install(state.runs);
    state.ghWnd = &window;
  }
  std::string errorLog() const { return readBytes(work.path() / kErrorLogFile); }
  bool errorLogExists() const { return std::filesystem::exists(work.path() / kErrorLogFile); }

  ScratchDir work;
  VelmoranState state;
  RecordingProgressWindow window;
  RunRecorder recorder;
};

// Every row of the dispatch table: the run called, its arguments in parameter order, and
// whether its result is the dispatch result (every run answers 7).
TEST_F(Dispatch, EveryCodeCallsItsRunWithItsWords) {
  struct Case {
    const char* command;
    std::vector<RecordedCall> calls;
    int32_t result;
  } cases[] = {
      {"a1 1 LIST.TXT 2 3 1 PASSIT.TMP 1203712 -2",
       {{"runAddUsers", {"LIST.TXT", "2", "3", "1", "PASSIT.TMP", "1203712", "-2", "1"}}},
       7},
      {"d1 0 LIST.TXT 0 0 0 1 0 0", {{"runDeleteFile", {"LIST.TXT", "1"}}}, 0},
      {"d2 STAFF 0 0 0 0 1 0 0", {{"runDeleteGroup", {"STAFF", "1"}}}, 0},
      {"d3 0 0 0 0 0 1 0 0", {{"runDeleteDisabled", {"1"}}}, 0},
      {"d4 0 0 12 31 95 1 0 0", {{"runDeleteExpired", {"{12,31,95,0}", "1"}}}, 0},
      {"d5 0 DELETED.RPT 0 0 0 0 0 0", {{"killDir", {"DELETED.RPT", "-f"}}}, 0},
      {"d6 ABCDEFGHIJ", {{"searchAllVolsForDir", {"ABCDEFGHIJ", "ABCDEFGH.RPT"}}}, 7},
      {"c1 0 OUT.TXT 0 0 0 0 0 0", {{"allUsers", {"0", "0", "PASSIT.FIL", "OUT.TXT"}}}, 7},
      {"g1 0 0 1 0 0 0 0 0", {{"allUsers", {"1", "1", "PASSIT.FIL", "0"}}}, 7},
      {"c2 STAFF 0 1 0 0 0 0 0",
       {{"runGroupSelection", {"STAFF", "0", "1", "PASSIT.FIL", "0"}}}, 7},
      {"g2 STAFF OUT.TXT 0 0 0 0 0 0",
       {{"runGroupSelection", {"STAFF", "1", "0", "PASSIT.FIL", "OUT.TXT"}}}, 7},
      {"c3 0 0 1 6 15 94 0 0",
       {{"expirationOlderThan", {"{6,15,94,0}", "0", "1", "PASSIT.FIL", "0"}}}, 7},
      {"g3 0 0 1 6 15 94 0 0",
       {{"expirationOlderThan", {"{6,15,94,0}", "1", "1", "PASSIT.FIL", "0"}}}, 7},
      {"c4 0 OUT.TXT 0 1 2 99 0 0",
       {{"loginOlderThan", {"{1,2,99,0}", "0", "0", "PASSIT.FIL", "OUT.TXT"}}}, 7},
      {"g4 0 0 1 11 30 93 0 0",
       {{"loginOlderThan", {"{11,30,93,0}", "1", "1", "PASSIT.FIL", "0"}}}, 7},
      {"c5 0 OUT.TXT 0 LIST.TXT 0 0 0 0",
       {{"fileSelection", {"LIST.TXT", "0", "0", "PASSIT.FIL", "OUT.TXT"}}}, 0},
      {"g5 0 0 1 LIST.TXT 0 0 0 0",
       {{"fileSelection", {"LIST.TXT", "1", "1", "PASSIT.FIL", "0"}}}, 0},
      {"c6 JDOE", {{"writeUserSelection", {"JDOE"}}}, 7},
      {"g6 JDOE", {{"readUserRestrictions", {"JDOE", "1"}}}, 7},
      {"c7 0 0 1 0 0 0 0 0", {{"disabledAccounts", {"0", "1", "PASSIT.FIL", "0"}}}, 7},
      {"g7 0 OUT.TXT 0 0 0 0 0 0",
       {{"disabledAccounts", {"1", "0", "PASSIT.FIL", "OUT.TXT"}}}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    recorder.calls.clear();
    // Every run answers 7, so a row that expects 0 shows a dispatch that drops the run's result:
    // d1 to d5, c5 and g5. For d6 the 7 from searchAllVolsForDir is returned and no delete
    // follows.
    for (const char* run : {"runAddUsers", "runDeleteFile", "runDeleteGroup",
                            "runDeleteDisabled", "runDeleteExpired", "searchAllVolsForDir",
                            "deleteUserSelection", "allUsers", "runGroupSelection",
                            "expirationOlderThan", "loginOlderThan", "fileSelection",
                            "disabledAccounts", "writeUserSelection", "readUserRestrictions"})
      recorder.results[run] = 7;
    // The rows show how words map to arguments. c and g rows pass mode 0 or 1 (after any date),
    // then the fourth word through equalsOne, the fixed report PASSIT.FIL and the third word as
    // the output file. Delete rows pass the seventh word through equalsOne last. d4 takes its date
    // from the fourth to sixth words, while the c and g date rows take theirs from the fifth to
    // seventh. a1 passes its second word last.
    EXPECT_EQ(WINmassMode(state, c.command), c.result);
    EXPECT_EQ(recorder.calls, c.calls);
    EXPECT_FALSE(errorLogExists());
  }
}

TEST_F(Dispatch, SingleUserDeleteDeletesOnlyWhenTheDirectoriesWereSaved) {
  // The account is deleted only after searchAllVolsForDir returns 0, which an unset result gives
  // here; the delete's 5 then becomes the result. A nonzero search code is returned, and no delete
  // is called.
  recorder.results["deleteUserSelection"] = 5;
  EXPECT_EQ(WINmassMode(state, "d6 JDOE"), 5);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0], (RecordedCall{"searchAllVolsForDir", {"JDOE", "JDOE.RPT"}}));
  EXPECT_EQ(recorder.calls[1], (RecordedCall{"deleteUserSelection", {"JDOE"}}));

  recorder.calls.clear();
  recorder.results["searchAllVolsForDir"] = 0x89FC;
  EXPECT_EQ(WINmassMode(state, "d6 JDOE"), 0x89FC);
  EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST_F(Dispatch, LetterCaseExtraBlanksAndTheMockWord) {
  struct Case {
    const char* command;
    RecordedCall call;
  } cases[] = {
      {"A1 0 L.TXT 1 1 1 T.TMP 1203712 -1",
       {"runAddUsers", {"L.TXT", "1", "1", "1", "T.TMP", "1203712", "-1", "0"}}},
      {"D3 0 0 0 0 0 1 0 0", {"runDeleteDisabled", {"1"}}},
      {"G3 0 0 1 6 15 94 0 0", {"expirationOlderThan", {"{6,15,94,0}", "1", "1", "PASSIT.FIL", "0"}}},
      {"C7 0 0 1 0 0 0 0 0", {"disabledAccounts", {"0", "1", "PASSIT.FIL", "0"}}},
      {"d1  0   LIST.TXT 0 0 0 1 0 0", {"runDeleteFile", {"LIST.TXT", "1"}}},
      {"  d2\nSTAFF 0 0 0 0 1 0 0", {"runDeleteGroup", {"STAFF", "1"}}},
      {"d3 0 0 0 0 0 01 0 0", {"runDeleteDisabled", {"0"}}},  // "01" is a real run
      {"d3 0 0 0 0 0 1x 0 0", {"runDeleteDisabled", {"0"}}},
      {"d3", {"runDeleteDisabled", {"0"}}},
      {"a1x 0 L.TXT", {"runAddUsers", {"L.TXT", "0", "0", "0", "", "", "0", "0"}}},
  };
  // 1x is not the exact word 1 either, and a missing seventh word reads as 0. a1x still dispatches
  // on its first two characters; its missing number words reach the run as 0 through
  // commandNumber, and its missing text words as empty strings.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    recorder.calls.clear();
    // Only the call is checked here, not the result.
    WINmassMode(state, c.command);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], c.call);
  }
}

TEST_F(Dispatch, OverlongPathReachesTheRunCutToEightyCharacters) {
  const std::string path = "F:\\" + std::string(74, 'D') + "\\OUT.TXT";
  ASSERT_EQ(path.size(), 85u);
  WINmassMode(state, "g1 0 " + path + " 0 0 0 0 0 0");
  ASSERT_EQ(recorder.calls.size(), 1u);
  // The output path is the fourth argument of allUsers and arrives cut to 80 characters by
  // readStringArg's limit.
  EXPECT_EQ(recorder.calls[0].args[3], path.substr(0, 80));
}

TEST_F(Dispatch, UnknownLetterReportsErrorTenAndRunsNothing) {
  // Empty or blank commands and a leading digit are treated as an unknown letter, just as x and e
  // are.
  for (const char* command : {"x1 0 0 0 0 0 0 0 0", "", "   ", "11 0", "e1"}) {
    SCOPED_TRACE(command);
    recorder.calls.clear();
    EXPECT_EQ(WINmassMode(state, command), 0);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(window.items[kCtlError], "Error calling WINmassMode.");
    EXPECT_EQ(errorLog(), "Error calling WINmassMode.\r\n");  // one line: the old log is gone
  }
}

TEST_F(Dispatch, UnknownDigitDoesNothingAndReportsNothing) {
  // A known letter with a digit that has no run, or with no digit at all, calls nothing, writes
  // nothing to the window and leaves no log.
  for (const char* command : {"a2 0 0 0 0 0 0 0 0", "a0", "d7 0", "d0", "c8", "c0", "g9",
                              "g", "C", "a", "d 1"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(WINmassMode(state, command), 0);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(window.writes.empty());
    EXPECT_FALSE(errorLogExists());
  }
}

TEST_F(Dispatch, TheOldErrorLogIsGoneBeforeEveryCommand) {
  state.runs.allUsers = [this](VelmoranState&, int16_t, int16_t, const std::string&,
                               const std::string&) -> int32_t {
    EXPECT_FALSE(errorLogExists());  // deleted before the run starts
    return 0;
  };
  // Even a2, which runs nothing, and q1, an unknown letter, delete the old log first; for q1 the
  // log then holds only the new error line.
  for (const char* command : {"g1 0 0 1 0 0 0 0 0", "a2", "q1"}) {
    SCOPED_TRACE(command);
    writeBytes(work.path() / kErrorLogFile, "an error of the run before\r\n");
    WINmassMode(state, command);
    EXPECT_EQ(errorLog().find("before"), std::string::npos);
  }
}

TEST_F(Dispatch, RunsNotBuiltSayLoudlyAndFailWhereTheResultCounts) {
  VelmoranState fresh;  // no run installed
  fresh.ghWnd = &window;
  struct Case {
    const char* command;
    const char* text;
    // The message names the routine word in lower case, so G6 shows as g6. Runs whose result
    // passes through give 1 when missing, and the others give 0, as they do when present.
    int32_t result;
  } cases[] = {
      {"c1 0 0 1 0 0 0 0 0", "c1: this run is not available yet", 1},
      {"G6 JDOE", "g6: this run is not available yet", 1},
      {"d3 0 0 0 0 0 1 0 0", "d3: this run is not available yet", 0},
      {"d5 0 DELETED.RPT", "d5: this run is not available yet", 0},
      {"g5 0 0 1 L.TXT", "g5: this run is not available yet", 0},
      {"d6 JDOE", "d6: this run is not available yet", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(WINmassMode(fresh, c.command), c.result);
    EXPECT_EQ(window.items[kCtlError], c.text);
    EXPECT_EQ(errorLog(), std::string(c.text) + "\r\n");
  }
  // Half built: the directories were saved but the account cannot be deleted yet.
  fresh.runs.searchAllVolsForDir = [](VelmoranState&, const std::string&,
                                      const std::string&) -> int32_t { return 0; };
  // With the directory search present and answering 0, the missing account deletion alone still
  // gives 1 and the same message.
  EXPECT_EQ(WINmassMode(fresh, "d6 JDOE"), 1);
  EXPECT_EQ(errorLog(), "d6: this run is not available yet\r\n");
}

TEST_F(Dispatch, FillGChangeWithUserInfoReadsOneAccount) {
  recorder.results["readUserRestrictions"] = 0x89FC;
  // The run's code is the result, and the name is passed as the first argument, followed by 1.
  EXPECT_EQ(FillGChangeWithUserInfo(state, "CLERK12"), 0x89FC);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0], (RecordedCall{"readUserRestrictions", {"CLERK12", "1"}}));

  recorder.calls.clear();
  // A 120-character name reaches the run cut to 80.
  FillGChangeWithUserInfo(state, std::string(120, 'U'));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].args[0], std::string(80, 'U'));
}

// --- command builders ------------------------------------------------------------------

TEST(BuildMenuCommand, EveryMenuCommandInBothOutputForms) {
  // grun fills the delete rows' seventh word; gdates fills the date words as month, day, year;
  // ggroup fills the group word; FileName fills the output or delete list file; and FileDir2 fills
  // the selection list file.
  VelmoranState s;
  s.grun = 1;
  s.gdates = {12, 31, 95};
  s.ggroup = "STAFF";
  s.FileName = "C:\\OUT.TXT";
  s.FileDir2 = "C:\\LIST.TXT";
  struct Case {
    const char* code;
    int16_t goutput;
    const char* command;
  } cases[] = {
      {"d1", 0, "d1 0 C:\\OUT.TXT 0 0 0 1 0 0"},
      {"d2", 0, "d2 STAFF 0 0 0 0 1 0 0"},
      {"d3", 0, "d3 0 0 0 0 0 1 0 0"},
      {"d4", 0, "d4 0 0 12 31 95 1 0 0"},
      {"d5", 0, "d5 0 C:\\OUT.TXT 0 0 0 0 0 0"},
      {"c1", 0, "c1 0 0 1 0 0 0 0 0"},
      {"g1", 1, "g1 0 C:\\OUT.TXT 0 0 0 0 0 0"},
      {"c2", 0, "c2 STAFF 0 1 0 0 0 0 0"},
      {"g2", 1, "g2 STAFF C:\\OUT.TXT 0 0 0 0 0 0"},
      {"c3", 0, "c3 0 0 1 12 31 95 0 0"},
      {"g4", 1, "g4 0 C:\\OUT.TXT 0 12 31 95 0 0"},
      {"g5", 0, "g5 0 0 1 C:\\LIST.TXT 0 0 0 0"},
      {"c5", 1, "c5 0 C:\\OUT.TXT 0 C:\\LIST.TXT 0 0 0 0"},
      {"c7", 0, "c7 0 0 1 0 0 0 0 0"},
      {"g7", 1, "g7 0 C:\\OUT.TXT 0 0 0 0 0 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // For c and g codes, goutput 0 makes the third word 0 and the fourth 1, while goutput 1 makes
    // the third word FileName and the fourth 0. Delete rows put FileName in the third word
    // whatever goutput holds.
    s.goutput = c.goutput;
    EXPECT_EQ(buildMenuCommand(s, c.code).value_or("(none)"), c.command);
  }
  // Codes with no menu form, and malformed codes, give no command.
  for (const char* code : {"c6", "g6", "a1", "d6", "d7", "x1", "c", "c10"}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(buildMenuCommand(s, code).has_value());
  }
}

TEST(BuildMenuCommand, RefusesWordsThatWouldShiftOrBeCut) {
  VelmoranState s;
  s.grun = 1;
  s.FileName = "C:\\MY LIST.TXT";  // the mock word would land in the wrong place
  EXPECT_FALSE(buildMenuCommand(s, "d1").has_value());
  // An empty word would vanish between two blanks and shift the rest of the words the same way.
  s.FileName = "";
  EXPECT_FALSE(buildMenuCommand(s, "d1").has_value());
  // 81 characters would be cut by readStringArg's limit of 80; exactly 80 passes.
  s.FileName = std::string(81, 'F');
  EXPECT_FALSE(buildMenuCommand(s, "d1").has_value());
  s.FileName = std::string(80, 'F');
  EXPECT_TRUE(buildMenuCommand(s, "d1").has_value());
  s.ggroup = "";
  EXPECT_FALSE(buildMenuCommand(s, "d2").has_value());
}

TEST(BuildAddCommand, ListAndIndividualForms) {
  VelmoranState s;
  s.gexists = 1;
  s.gaccounts = 2;
  s.gpassword = 3;
  s.grun = 1;
  s.userAlgorithm = "1203712";
  s.FileDir1 = "C:\\USERS.TXT";
  struct Case {
    int16_t gdelimiters;
    bool individual;
    const char* command;
  } cases[] = {
      {0, false, "a1 1 C:\\USERS.TXT 2 3 1 PASSIT.TMP 1203712 -1"},
      {1, false, "a1 1 C:\\USERS.TXT 2 3 1 PASSIT.TMP 1203712 -2"},
      {2, false, "a1 1 C:\\USERS.TXT 2 3 1 PASSIT.TMP 1203712 3"},
      {7, false, "a1 1 C:\\USERS.TXT 2 3 1 PASSIT.TMP 1203712 -1"},
      {1, true, "a1 1 PASSIT.ADD 2 3 1 PASSIT.TMP 1203712 -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // gdelimiters 0 and 7 give -1, 1 gives -2, and 2 gives 3. The individual form uses PASSIT.ADD
    // as its list and -1 whatever gdelimiters holds. Words 2, 4, 5, 6 and 8 come from gexists,
    // gaccounts, gpassword, grun and userAlgorithm.
    s.gdelimiters = c.gdelimiters;
    EXPECT_EQ(buildAddCommand(s, c.individual, 3).value_or("(none)"), c.command);
  }
  // An empty algorithm would leave the eighth word empty, so no command is built.
  s.userAlgorithm = "";
  EXPECT_FALSE(buildAddCommand(s, false, 3).has_value());
}

TEST(BuildUserCommand, TwoWordsOnly) {
  // Only the c6, g6 and d6 codes have this two-word form; a name with a blank in it, or an empty
  // name, is refused.
  EXPECT_EQ(buildUserCommand("c6", "JDOE").value_or(""), "c6 JDOE");
  EXPECT_EQ(buildUserCommand("g6", "CLERK12").value_or(""), "g6 CLERK12");
  EXPECT_EQ(buildUserCommand("d6", "JDOE").value_or(""), "d6 JDOE");  // Delete > Individual User
  EXPECT_FALSE(buildUserCommand("d5", "JDOE").has_value());
  EXPECT_FALSE(buildUserCommand("c6", "J DOE").has_value());
  EXPECT_FALSE(buildUserCommand("c6", "").has_value());
}

}  // namespace
}  // namespace velm
