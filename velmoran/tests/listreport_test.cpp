// The modify/list report's header line, the not-found line and the writing of lines,
// byte for byte; and the delete reports' headings and one-word lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "deleting.h"
#include "listreport.h"
#include "recorders.h"
#include "reportline.h"
#include "files.h"
#include "scratch_dir.h"

namespace velm {
namespace {

using testing::readBytes;
using testing::RecordingMessageBoxes;
using testing::ScratchDir;
using testing::writeBytes;

// Report files are expected in the scratch directory, and any message box the code shows is
// recorded in boxes instead of being displayed.
class Report : public ::testing::Test {
 protected:
  Report() { state.messageBoxes = &boxes; }
  ScratchDir work;
  VelmoranState state;
  RecordingMessageBoxes boxes;
};

TEST_F(Report, HeaderWithoutFlagsIsJustUsername) {
  // With no flags set, the header is the username column alone, padded to 15; a volume count does
  // nothing without fvolumes.
  bufferCategoryHeader(state, 3);
  EXPECT_EQ(state.gbuffer, "Username       ");
}

TEST_F(Report, HeaderTextsFollowTheirFlagsInOrder) {
  // Each case sets one flag on cleared changes and expects one column: a tab and a name padded to
  // 10, or to 30 for the full name. For freqPw and fpwDays it is the value 0 that asks for the
  // column, so clearedChanges leaves them at some other value. Both balance flags ask for the same
  // BALANCE and LOW LIMIT pair.
  CHANGES& c = state.gchange;
  struct Case {
    const char* name;
    void (*set)(CHANGES&);
    const char* header;
  } cases[] = {
      {"fullname", [](CHANGES& x) { x.ffullname = 1; },
       "\tFULLNAME                      "},
      {"expiry", [](CHANGES& x) { x.facctExpiryDate = 2; }, "\tACCT EXP  "},
      {"disabled", [](CHANGES& x) { x.facctDisabled = 1; }, "\tACCT DISAB"},
      {"low limit", [](CHANGES& x) { x.facctLowLimit = 2; }, "\tBALANCE   \tLOW LIMIT "},
      {"add balance", [](CHANGES& x) { x.facctAddBalance = 1; }, "\tBALANCE   \tLOW LIMIT "},
      {"required", [](CHANGES& x) { x.freqPw = 0; }, "\tPASS REQ  "},
      {"pw expiry", [](CHANGES& x) { x.fpwExpiryDate = 1; }, "\tPASS EXP  "},
      {"length", [](CHANGES& x) { x.fminPwLength = 1; }, "\tPW LENGTH "},
      {"days", [](CHANGES& x) { x.fpwDays = 0; }, "\tPW DAYS   "},
      {"unique", [](CHANGES& x) { x.funiqPw = 1; }, "\tUNIQ PASS "},
      {"connections", [](CHANGES& x) { x.fmaxConnect = 2; }, "\tCONNECTNS "},
      {"allowed", [](CHANGES& x) { x.fgrLogAllowed = 1; }, "\tLOG ALLOW "},
      {"remaining", [](CHANGES& x) { x.fgrLogRemain = 1; }, "\tLOG REMAIN"},
      {"groups", [](CHANGES& x) { x.fgroups = 1; }, "\tGROUPS BELONGED TO"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    c = clearedChanges();
    k.set(c);
    state.gbuffer.clear();
    bufferCategoryHeader(state, 0);
    EXPECT_EQ(state.gbuffer, std::string("Username       ") + k.header);
  }

  // All at once: the table's order, one volume group per server volume.
  c = clearedChanges();
  for (const auto& k : cases) k.set(c);
  c.fvolumes = 1;
  state.gbuffer.clear();
  // Both balance flags are set here, yet the pair appears only once; the volume count of 3 gives
  // three triples, placed before the groups column.
  bufferCategoryHeader(state, 3);
  const std::string volume = "\tVOLUME    \tLIMIT     \tIN USE    ";
  EXPECT_EQ(state.gbuffer,
            "Username       \tFULLNAME                      \tACCT EXP  \tACCT DISAB"
            "\tBALANCE   \tLOW LIMIT \tPASS REQ  \tPASS EXP  \tPW LENGTH \tPW DAYS   "
            "\tUNIQ PASS \tCONNECTNS \tLOG ALLOW \tLOG REMAIN" +
                volume + volume + volume + "\tGROUPS BELONGED TO");
}

TEST_F(Report, PrintBufferWritesTextModeLinesToTheChosenFiles) {
  bufferTitleHeader(state, "Data for All Users");
  // With 1 the line goes to passit.fil only; with 0, below, it goes to the requested file too.
  // Each line ends in "\r\n", and the buffer is emptied.
  printBuffer(state, 1, "passit.fil", "OUT.TXT");
  EXPECT_TRUE(state.gbuffer.empty());
  bufferUserNotFound(state, "JDOE");
  printBuffer(state, 0, "passit.fil", "OUT.TXT");
  bufferUserNotFound(state, "AVERYLONGUSERNAME1");  // longer than 15: shifts, not cut
  printBuffer(state, 0, "passit.fil", "OUT.TXT");
  EXPECT_EQ(readBytes(work.path() / "passit.fil"),
            "Data for All Users\r\nJDOE           \t-NOT found \r\n"
            "AVERYLONGUSERNAME1\t-NOT found \r\n");
  // The requested file is appended to, never emptied first.
  EXPECT_EQ(readBytes(work.path() / "OUT.TXT"),
            "JDOE           \t-NOT found \r\nAVERYLONGUSERNAME1\t-NOT found \r\n");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Report, LongLinesAreWrittenWhole) {
  // Far beyond the 2000 characters the line buffer once had.
  bufferTitleHeader(state, "X");
  // 600 pieces of a tab and 10 characters, plus the one-character title, make 6601 characters.
  for (int i = 0; i < 600; ++i) {
    bufferTab(state);
    bufferStringPlus(state, "GROUP" + std::to_string(i), 10);
  }
  const std::size_t length = state.gbuffer.size();
  ASSERT_GT(length, 6000u);
  printBuffer(state, 1, "passit.fil", "0");
  // The 2 extra bytes are the line's "\r\n".
  EXPECT_EQ(readBytes(work.path() / "passit.fil").size(), length + 2);
}

// The requested name is a directory, so writing to it fails: one box appears with the file name
// and the caption "Error", while passit.fil still gets the line and the buffer is still emptied.
TEST_F(Report, UnwritableFileGivesMessageBoxAndGoesOn) {
  std::filesystem::create_directory(work.path() / "ADIR");
  bufferTitleHeader(state, "T");
  printBuffer(state, 0, "passit.fil", "ADIR");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Error writing to file ADIR.");
  EXPECT_EQ(boxes.shown[0].caption, "Error");
  EXPECT_EQ(readBytes(work.path() / "passit.fil"), "T\r\n");
  EXPECT_TRUE(state.gbuffer.empty());
}

TEST_F(Report, PieceWriters) {
  // The number is left-aligned in 6 places, the first string is cut to 10, the second is padded to
  // 4, and the newline added here is a bare "\n".
  bufferOneLong(state, -42, 6);
  bufferTab(state);
  bufferStringPlus(state, "ABCDEFGHIJKL", 10);
  bufferStringPlus(state, "AB", 4);
  bufferNewline(state);
  EXPECT_EQ(state.gbuffer, "-42   \tABCDEFGHIJAB  \n");
}

// ---- delete reports

class DeleteReports : public Report {};

// The underline is as long as the whole first line. The 44-character deleted heading plus the
// 20-character title make 64 dashes; the 31-character one plus the title make 51.
TEST_F(DeleteReports, HeadingsUnderlineTheWholeFirstLine) {
  const std::string title = "from group: STAFF123";  // 20 characters
  ASSERT_EQ(title.size(), 20u);
  makeDeleteHeaders(title, 0);
  EXPECT_EQ(readBytes(work.path() / kDeletedReport),
            "Users deleted (dir's owned but NOT deleted) " + title + "\r\n" +
                std::string(64, '-') + "\r\n");
  EXPECT_EQ(readBytes(work.path() / kNotDeletedReport),
            "Users who could NOT be deleted " + title + "\r\n" + std::string(51, '-') + "\r\n");
}

// The mock prefix adds 10 characters to each heading, so the underlines are 54 + 22 and 41 + 22
// dashes.
TEST_F(DeleteReports, MockHeadings) {
  makeDeleteHeaders("with disabled accounts", 1);
  EXPECT_EQ(readBytes(work.path() / kDeletedReport),
            "MOCK RUN: Users deleted (dir's owned but NOT deleted) with disabled accounts\r\n" +
                std::string(54 + 22, '-') + "\r\n");
  EXPECT_EQ(readBytes(work.path() / kNotDeletedReport),
            "MOCK RUN: Users who could NOT be deleted with disabled accounts\r\n" +
                std::string(41 + 22, '-') + "\r\n");
}

// Names are padded to kOneWordWidth, 50, or cut to it: JDOE gets 46 spaces and the 60 A's keep 50.
TEST_F(DeleteReports, OneWordLinesAreExactlyFiftyCharacters) {
  printOneWord("JDOE", kOneWordWidth, "X.RPT");
  printOneWord(std::string(60, 'A'), kOneWordWidth, "X.RPT");
  EXPECT_EQ(readBytes(work.path() / "X.RPT"),
            "JDOE" + std::string(46, ' ') + "\r\n" + std::string(50, 'A') + "\r\n");
  // A directory line is never cut: a cut path names another directory.
  const std::string path = "FS1/SYS:USERS\\" + std::string(60, 'B');
  // A shorter directory path is padded like a name, so FS1/SYS:A gets 41 spaces.
  printDirectoryLine(path, kOneWordWidth, "Y.RPT");
  printDirectoryLine("FS1/SYS:A", kOneWordWidth, "Y.RPT");
  EXPECT_EQ(readBytes(work.path() / "Y.RPT"),
            path + "\r\nFS1/SYS:A" + std::string(41, ' ') + "\r\n");
}

// With true, the name goes to the deleted report, followed by every line of the trustee work file
// as it stands; once the work file is removed, only the name is written. With false, the name goes
// to the not-deleted report. JDOE gets 46 spaces and ANN 47.
TEST_F(DeleteReports, DeletedUserIsFollowedByHisDirectories) {
  writeBytes(work.path() / kTrusteeWorkFile, "FS1/SYS:HOME\\JDOE\r\n");
  printDeletedToFile("JDOE", true);
  std::filesystem::remove(work.path() / kTrusteeWorkFile);
  printDeletedToFile("ANN", true);  // trustee of nothing: just the name
  printDeletedToFile("SUPERVISOR", false);
  const std::string pad4(46, ' '), pad3(47, ' ');
  EXPECT_EQ(readBytes(work.path() / kDeletedReport),
            "JDOE" + pad4 + "\r\nFS1/SYS:HOME\\JDOE\r\nANN" + pad3 + "\r\n");
  EXPECT_EQ(readBytes(work.path() / kNotDeletedReport),
            "SUPERVISOR" + std::string(40, ' ') + "\r\n");
}

}  // namespace
}  // namespace velm
