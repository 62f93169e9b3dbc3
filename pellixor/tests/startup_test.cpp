// The command line, the usage screen, the start-up errors and their banner, and the
// report files' bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp437.h"
#include "helpers.h"
#include "output.h"

namespace velm::pellixor {
namespace {

using testing::FakeDrives;
using testing::reportLines;

// Each test gets a scratch folder holding TEST.TMP, with one template entry, and CREATED.RPT,
// built from an empty account list, so the first two arguments name files that exist.
class StartupTest : public testing::ScratchTest {
 protected:
  void SetUp() override {
    // The base fixture is set up before any file is written through path().
    ScratchTest::SetUp();
    testing::writeTemplates(path("TEST.TMP"), {{"STAFF", "VOL1:HOME", ""}});
    testing::writeFile(path("CREATED.RPT"), testing::createdReport({}));
  }
  // Builds a new program on every call and keeps it in program_, so a test can read state() after
  // run returns. The last Platform value is false here; FileNamesAreUpperCased shows that true
  // upper-cases the file names.
  int run(const std::vector<std::string>& arguments) {
    program_ = std::make_unique<Pellixor>(
        Platform{screen_, client_, commandInterpreter(nullptr), false});
    return program_->run(arguments);
  }

  screen::MemoryConsole console_;
  screen::Screen screen_{console_};
  // A shared fake client rooted in the scratch folder's server directory. Tests set its server
  // name and compare its conn with the program's state.
  FakeDrives client_{dir_ / "server"};
  std::unique_ptr<Pellixor> program_;
};

// Three arguments, one short of the four the other tests pass, bring up the usage screen and still
// end with status 0. The error log written first must be gone afterwards, and the report must hold
// exactly the usage lines as reportLines formats them.
TEST_F(StartupTest, TooFewArgumentsShowTheUsageScreenAndRecordIt) {
  testing::writeFile(path("ERRORLOG.RPT"), "old\r\n");
  // The queued key is there only to show that it stays unread: keysRead must still be 0
  // afterwards.
  console_.pressKeys("x");
  EXPECT_EQ(run({"TEST.TMP", "CREATED.RPT", "FS1"}), 0);
  std::vector<std::string> usage(std::begin(kUsageLines), std::end(kUsageLines));
  EXPECT_EQ(report(), reportLines(usage));
  // Both reports are deleted at start; the usage lines are no error.
  EXPECT_FALSE(std::filesystem::exists(path("ERRORLOG.RPT")));
  // No key is waited for and the screen is left as it is.
  EXPECT_EQ(console_.keysRead(), 0);
  EXPECT_EQ(screen_.textAttr(), screen::kNormal);
  const std::string& lines = console_.lines();
  EXPECT_NE(lines.find("Pellixor v1.3"), std::string::npos);
  EXPECT_NE(lines.find("Example: Pellixor   test.tmp    created.rpt  myserv      s          on"),
            std::string::npos);
}

// With no arguments at all, rows 0 to 4 hold the box: top border, title, a tee divider,
// description and bottom border. Column 79 still has normal colours, so the box spans columns 0 to
// 78. The message follows on row 5 in normal colours.
TEST_F(StartupTest, TheBannerIsABoxOf79ColumnsInBrightWhiteOnBlue) {
  run({});
  const screen::Grid& grid = screen_.grid();
  EXPECT_EQ(grid.at(0, 0).ch, screen::cp437::kDoubleTopLeft);
  EXPECT_EQ(grid.at(0, 78).ch, screen::cp437::kDoubleTopRight);
  EXPECT_EQ(grid.at(0, 79).attr, screen::kNormal);  // 79 columns wide
  EXPECT_EQ(grid.at(0, 0).attr, kBannerColours);
  EXPECT_NE(grid.text(1).find("Pellixor v1.3"), std::string::npos);
  EXPECT_EQ(grid.at(2, 0).ch, screen::cp437::kDoubleTeeLeft);
  EXPECT_NE(grid.text(3).find("Pellixor is a DOS child process of Velmoran"), std::string::npos);
  EXPECT_EQ(grid.at(4, 0).ch, screen::cp437::kDoubleBottomLeft);
  EXPECT_EQ(grid.text(5, 0, 23), "Not Enough Arguments...");
  EXPECT_EQ(grid.at(5, 0).attr, screen::kNormal);
}

// The five cases are a missing template file, a missing created report, a server the fake client
// does not know (typed fs2 but reported as FS2, so it is upper-cased first), a non-letter drive,
// and an empty drive given with a fifth argument.
TEST_F(StartupTest, FatalErrorsGoToBothReportsWaitForAKeyAndEndWithStatusZero) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"MISSING.TMP", "CREATED.RPT", "FS1", "S"}, "Can't open file MISSING.TMP."},
      {{"TEST.TMP", "NONE.RPT", "FS1", "S"}, "Can't open file NONE.RPT."},
      {{"TEST.TMP", "CREATED.RPT", "fs2", "S"}, "Error getting current attachment to server FS2."},
      {{"TEST.TMP", "CREATED.RPT", "FS1", "7"}, "Invalid drive letter 7."},
      {{"TEST.TMP", "CREATED.RPT", "FS1", "", "on"}, "Invalid drive letter ."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // A new console and screen for each case make keysRead and clears count this run alone, while
    // client_ is shared.
    screen::MemoryConsole console;
    screen::Screen screen(console);
    console.pressKeys("k");
    Pellixor program(Platform{screen, client_, commandInterpreter(nullptr), false});
    EXPECT_EQ(program.run(c.arguments), 0);
    EXPECT_EQ(errorLog(), reportLines({c.message}));
    EXPECT_EQ(report(), reportLines({c.message}));
    EXPECT_EQ(console.keysRead(), 1);
    EXPECT_NE(console.lines().find("Pellixor v1.3"), std::string::npos);
    // Each message is followed by CRLF, a blank line and then the prompt.
    EXPECT_NE(console.lines().find(c.message + "\r\n\nPress any key to continue..."),
              std::string::npos);
    EXPECT_EQ(console.clears(), 2);  // cleared before the banner and at the end
  }
}

TEST_F(StartupTest, ArgumentsAreUpperCasedAndAFifthOneTurnsOnVerbose) {
  // The server name is set to MYSERV so that the typed "myServ" matches once it is upper-cased.
  // From "sx" only "S" is kept as the drive.
  client_.server = "MYSERV";
  EXPECT_EQ(run({"TEST.TMP", "CREATED.RPT", "myServ", "sx"}), 0);
  EXPECT_STREQ(program_->state().server, "MYSERV");
  EXPECT_STREQ(program_->state().drive, "S");
  EXPECT_EQ(program_->state().verbose, 0);
  // The connection is taken from the client, and no key is read because nothing failed.
  EXPECT_EQ(program_->state().gconn, client_.conn);
  EXPECT_EQ(report(), "");  // the report holds no account: nothing to say
  EXPECT_EQ(console_.keysRead(), 0);

  // Any fifth argument turns verbose on; run replaces program_, so state() belongs to this second
  // run.
  run({"TEST.TMP", "CREATED.RPT", "myserv", "s", "anything"});
  EXPECT_EQ(program_->state().verbose, 1);
}

TEST_F(StartupTest, FileNamesAreUpperCasedOnlyWhereNamesIgnoreCase) {
  // A lower-case created.rpt lets the native run open the name as typed. In the native run the
  // name stays as typed, while the run with true upper-cases both file names.
  testing::writeFile(path("created.rpt"), testing::createdReport({}));
  Pellixor native(Platform{screen_, client_, commandInterpreter(nullptr), false});
  native.run({"TEST.TMP", "created.rpt", "FS1", "S"});
  EXPECT_EQ(native.state().createdFile, "created.rpt");
  Pellixor dos(Platform{screen_, client_, commandInterpreter(nullptr), true});
  console_.pressKeys("k");
  dos.run({"test.tmp", "created.rpt", "FS1", "S"});
  EXPECT_EQ(dos.state().templateFile, "TEST.TMP");
  EXPECT_EQ(dos.state().createdFile, "CREATED.RPT");
}

}  // namespace
}  // namespace velm::pellixor
