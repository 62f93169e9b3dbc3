// The processing of the report's lines: which lines are skipped or refused and with
// what line, the drive mapping with a letter already in use, the failures of each
// mapping step, and the batch file run in the home directory. The client library's
// drive table is kept in memory here; tests/e2e_test.cpp runs against a real server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "helpers.h"

namespace velm::pellixor {
namespace {

using testing::batchOutput;
using testing::createdReport;
using testing::FakeDrives;
using testing::readFile;
using testing::reportLines;

// Drive number of letter S with A as 1, matching FakeDrives::resolvePath's letter mapping.
constexpr uint16_t kS = 19;

class RunTest : public testing::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    std::filesystem::create_directories(path("batch"));
    okBatch_ = testing::writeBatchFile(path("batch"), "NEW", 0).string();
    failingBatch_ = testing::writeBatchFile(path("batch"), "FAILS", 3).string();
    missingBatch_ = path("batch").string() + "/GONE.BAT";
    // NOBATCH has no batch file, MISSING names a file never written, and FAILING's script exits
    // with 3.
    testing::writeTemplates(path("TEST.TMP"), {{"STAFF", "VOL1:HOME", okBatch_},
                                               {"NOBATCH", "VOL1:HOME", ""},
                                               {"MISSING", "VOL1:HOME", missingBatch_},
                                               {"FAILING", "VOL1:HOME", failingBatch_}});
    // Ids are stored high byte first, so JDOE prints as 12A3F, ABCDEFGHIJKL as A and FAIL3 as
    // 12345678.
    client_.users = {{"JDOE", testing::storedId(0, 1, 0x2A, 0x3F)},
                     {"ABCDEFGHIJKL", testing::storedId(0, 0, 0, 0x0A)},
                     {"FAIL3", testing::storedId(0x12, 0x34, 0x56, 0x78)}};
    // FakeDrives only maps paths to folders and never creates them, so each home and VOL1:PUBLIC
    // must exist before a batch file can write there.
    for (const char* home : {"VOL1:HOME\\JDOE", "VOL1:HOME\\ABCDEFGH", "VOL1:HOME\\FAIL3",
                             "VOL1:PUBLIC"}) {
      std::filesystem::create_directories(client_.hostFolder(home));
    }
  }

  // Built on first use, so a test can replace interpreter_ or reset program_ before the Platform
  // is captured.
  Pellixor& program() {
    if (!program_) {
      program_ = std::make_unique<Pellixor>(Platform{screen_, client_, interpreter_, false});
    }
    return *program_;
  }
  // Writes the report and runs with S on FS1. "ON" as a fifth argument adds the verbose progress
  // lines.
  void run(const std::vector<std::vector<std::string>>& accounts, bool verbose) {
    testing::writeFile(path("CREATED.RPT"), createdReport(accounts));
    std::vector<std::string> arguments = {"TEST.TMP", "CREATED.RPT", "FS1", "s"};
    if (verbose) arguments.push_back("ON");
    EXPECT_EQ(program().run(arguments), 0);
  }
  static std::vector<std::string> account(const std::string& username, const std::string& templ) {
    return {username, "DOE", "JOHN", "Q", templ, "PW", "FS1", ""};
  }
  std::string homeFile(const std::string& home) const {
    return readFile(client_.hostFolder(home) / "OUT.TXT");
  }

  screen::MemoryConsole console_;
  screen::Screen screen_{console_};
  FakeDrives client_{dir_ / "server"};
  // Taken from the test process's own COMSPEC, so the interpreter matches the build's platform.
  Interpreter interpreter_ = commandInterpreter(std::getenv("COMSPEC"));
  std::unique_ptr<Pellixor> program_;
  std::string okBatch_, failingBatch_, missingBatch_;
};

TEST_F(RunTest, TheBatchFileRunsInTheHomeDirectoryWithUsernameAndId) {
  // Lower-case username and template still match, and the batch file receives the username
  // upper-cased.
  run({account("jdoe", "staff")}, true);
  EXPECT_EQ(homeFile("VOL1:HOME\\JDOE"), batchOutput("JDOE", "12A3F"));
  EXPECT_EQ(report(), reportLines({"JDOE:", "Searching for matching template and loading data...",
                                   "Running batch file...", "Mapping drive S to home directory.",
                                   "Unmapping drive S.", "Batch file complete."}));
  EXPECT_FALSE(std::filesystem::exists(path("ERRORLOG.RPT")));
  // With S unused beforehand, unmapping leaves no entry in the drive table.
  EXPECT_TRUE(client_.drives.empty());  // the letter leads nowhere again
  EXPECT_EQ(std::filesystem::current_path(), dir_);
  // The screen shows the same lines as the report, but ending in CR LF.
  EXPECT_NE(console_.lines().find("JDOE:\r\n"), std::string::npos);
}

// Bad lines are logged to ERRORLOG.RPT and echoed in the report, and processing continues with the
// next line.
TEST_F(RunTest, LinesThatCannotRunAreReportedAndTheRunGoesOn) {
  testing::writeFile(path("CREATED.RPT"), "");
  std::string report = createdReport({{"JX", "X", "Y", "", "", "PW", "FS1", ""},
                                      account("JDOE", "STAFF")});
  report += "\r\n";                                 // an empty line: nothing
  report += "SHORT\tDOE\tJOHN\tQ\tSTAFF\r\n";       // five columns
  report += "\tDOE\tJOHN\tQ\tSTAFF\tPW\tFS1\t\r\n";  // no username
  for (const auto& a : {account("NOBODY", "UNKNOWN"), account("NB", "NOBATCH"),
                        account("MB", "MISSING"), account("GHOST", "STAFF"),
                        account("FAIL3", "FAILING"), account("A STAFF", "STAFF")}) {
    for (std::size_t i = 0; i < a.size(); ++i) report += (i ? "\t" : "") + a[i];
    report += "\r\n";
  }
  testing::writeFile(path("CREATED.RPT"), report);
  // "A STAFF" is cut to "A" at its blank, so user A with id 0x0B makes its batch output "A B".
  client_.users["A"] = testing::storedId(0, 0, 0, 0x0B);
  std::filesystem::create_directories(client_.hostFolder("VOL1:HOME\\A"));
  EXPECT_EQ(program().run({"TEST.TMP", "CREATED.RPT", "FS1", "S"}), 0);

  const std::vector<std::string> errors = {
      "JX: No TEMPLATE name found.",
      "SHORT: Not enough information given in Created_file.",
      "DOE, JOHN: No USERNAME found.",
      "NOBODY: No matching template found.",
      "NB: No batch file found in template NOBATCH.",
      "MB: Batch file " + missingBatch_ +
          " found in template MISSING does not exist or could not be opened.",
      "GHOST: Error getting user ID.",
  };
  EXPECT_EQ(errorLog(), reportLines(errors));
  // A line with too few columns adds only its error, with no "name:" heading. A line without a
  // username is headed ":".
  EXPECT_EQ(this->report(),
            reportLines({"JX:", errors[0], "JDOE:", errors[1], ":", errors[2], "NOBODY:",
                         errors[3], "NB:", errors[4], "MB:", errors[5], "GHOST:", errors[6],
                         "FAIL3:", "A:"}));
  // A batch file ending with a non-zero code counts as run; a username is cut at its
  // first blank.
  EXPECT_EQ(homeFile("VOL1:HOME\\FAIL3"), batchOutput("FAIL3", "12345678"));
  EXPECT_EQ(homeFile("VOL1:HOME\\JDOE"), batchOutput("JDOE", "12A3F"));
  EXPECT_EQ(homeFile("VOL1:HOME\\A"), batchOutput("A", "B"));
}

// Non-verbose runs write only the username line. The drive maps to the eight-character home while
// the batch file still gets the full name.
TEST_F(RunTest, ALongUsernameMapsItsFirstEightCharactersAndPassesTheWholeName) {
  run({account("ABCDEFGHIJKL", "STAFF")}, false);
  EXPECT_EQ(homeFile("VOL1:HOME\\ABCDEFGH"), batchOutput("ABCDEFGHIJKL", "A"));
  EXPECT_EQ(report(), reportLines({"ABCDEFGHIJKL:"}));
}

TEST_F(RunTest, ADriveInUseIsSavedAndRestoredWithItsCurrentDirectory) {
  // S starts out on connection 7 at VOL1:PUBLIC, with current directory \SUB, held at index kS - 1
  // because the array counts from zero.
  client_.drives[kS] = {7, "VOL1:PUBLIC"};
  program().state().driveDir[kS - 1] = "\\SUB";
  run({account("JDOE", "STAFF")}, true);
  EXPECT_EQ(report(),
            reportLines({"JDOE:", "Searching for matching template and loading data...",
                         "Running batch file...", "Mapping drive S to home directory.",
                         "Saving existing drive mapping info for drive S.",
                         "Deleting existing drive mapping to drive S.",
                         "Retrying to map drive S to home directory.", "Unmapping drive S.",
                         "Restoring previous drive mapping to drive S.", "Batch file complete."}));
  EXPECT_EQ(homeFile("VOL1:HOME\\JDOE"), batchOutput("JDOE", "12A3F"));
  // The batch file must write in the new home, never in the folder S led to before.
  EXPECT_FALSE(std::filesystem::exists(client_.hostFolder("VOL1:PUBLIC") / "OUT.TXT"));
  ASSERT_EQ(client_.drives.count(kS), 1u);
  EXPECT_EQ(client_.drives[kS].first, 7);
  EXPECT_EQ(client_.drives[kS].second, "VOL1:PUBLIC");
  EXPECT_EQ(program().state().driveDir[kS - 1], "\\SUB");
  // Restoring the mapping also restores the working directory on S to its saved subfolder.
  EXPECT_STREQ(program().state().workingDir, "S:\\SUB");
}

// A name in failing fails every call to that operation, while "name#n" fails only its n-th call.
// So setDriveBase#2 is the retry after the old mapping was deleted, and #3 is the restore.
TEST_F(RunTest, EveryMappingStepThatFailsIsReported) {
  struct Case {
    const char* failing;
    bool driveInUse;
    std::vector<std::string> errors;
    bool batchRan;
    const char* driveAfter;  // where S leads afterwards; null: nowhere
  } cases[] = {
      {"setDriveBase#1", false,
       {"JDOE: Error mapping drive S to home directory.", "JDOE: Error unmapping drive S."},
       false, nullptr},
      {"getDrivePath", true, {"JDOE: Error saving existing drive mapping to drive S."}, true,
       nullptr},
      // The old mapping stays and the account is skipped: its batch file would run in
      // the old place.
      {"deleteDriveBase#1", true, {"JDOE: Error deleting existing drive mapping to drive S."},
       false, "VOL1:PUBLIC"},
      {"setDriveBase#2", true,
       {"JDOE: Error mapping drive S to home directory.", "JDOE: Error unmapping drive S."},
       false, "VOL1:PUBLIC"},
      {"deleteDriveBase#1", false, {"JDOE: Error unmapping drive S."}, true, "VOL1:HOME\\JDOE"},
      {"setDriveBase#3", true, {"JDOE: Error restoring mapping to drive S."}, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + (c.driveInUse ? " in use" : ""));
    // Each case gets a fresh drive table with its own failure set, on the same server root so the
    // created folders are reused.
    FakeDrives client(dir_ / "server");
    client.users = client_.users;
    client.failing = {c.failing};
    if (c.driveInUse) client.drives[kS] = {1, "VOL1:PUBLIC"};
    // OUT.TXT is removed first, so its presence afterwards shows this case's batch file ran.
    std::filesystem::remove(client.hostFolder("VOL1:HOME\\JDOE") / "OUT.TXT");
    testing::writeFile(path("CREATED.RPT"), createdReport({account("JDOE", "STAFF")}));
    Pellixor program(Platform{screen_, client, interpreter_, false});
    program.run({"TEST.TMP", "CREATED.RPT", "FS1", "S"});
    EXPECT_EQ(errorLog(), reportLines(c.errors));
    EXPECT_EQ(std::filesystem::exists(client.hostFolder("VOL1:HOME\\JDOE") / "OUT.TXT"),
              c.batchRan);
    EXPECT_FALSE(std::filesystem::exists(client.hostFolder("VOL1:PUBLIC") / "OUT.TXT"));
    if (c.driveAfter) {
      ASSERT_EQ(client.drives.count(kS), 1u);
      EXPECT_EQ(client.drives[kS].second, c.driveAfter);
    } else {
      EXPECT_EQ(client.drives.count(kS), 0u);
    }
  }
}

TEST_F(RunTest, ABatchFileThatCannotBeRunIsReportedAndTheDriveIsGivenBack) {
  // Without an interpreter the batch cannot start, yet the drive is still unmapped before the two
  // error lines are written.
  interpreter_ = Interpreter{};  // no COMSPEC on Windows
  run({account("JDOE", "STAFF")}, true);
  const std::vector<std::string> errors = {"JDOE: Error running batch file.",
                                           "JDOE: No command interpreter is set (COMSPEC)."};
  EXPECT_EQ(errorLog(), reportLines(errors));
  EXPECT_EQ(report(),
            reportLines({"JDOE:", "Searching for matching template and loading data...",
                         "Running batch file...", "Mapping drive S to home directory.",
                         "Unmapping drive S.", errors[0], errors[1]}));
  EXPECT_TRUE(client_.drives.empty());
}

#ifndef _WIN32
// A batch file the interpreter could not start never ran: it is an error with its reason,
// never "Batch file complete."; one that ran and failed on its own is complete.
TEST_F(RunTest, ABatchFileTheInterpreterCannotStartIsNotComplete) {
  const std::string notExecutable = (path("batch") / "NOEXEC.sh").string();
  testing::writeFile(notExecutable, "#!/bin/sh\necho ran > OUT.TXT\n");
  std::filesystem::permissions(notExecutable, std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::owner_write);
  const std::string badInterpreter = (path("batch") / "BADLINE.sh").string();
  testing::writeFile(badInterpreter, "#!/no/such/interpreter\necho ran > OUT.TXT\n");
  std::filesystem::permissions(badInterpreter, std::filesystem::perms::owner_all);
  testing::writeTemplates(path("TEST.TMP"), {{"STAFF", "VOL1:HOME", okBatch_},
                                             {"NOEXEC", "VOL1:HOME", notExecutable},
                                             {"BADLINE", "VOL1:HOME", badInterpreter},
                                             {"FAILING", "VOL1:HOME", failingBatch_}});
  struct Case {
    const char* what;
    Interpreter interpreter;
    const char* templ;
    const char* reason;  // empty: the batch file ran and is complete
  } cases[] = {
      {"not executable", commandInterpreter(nullptr, false), "NOEXEC", "exit status 126"},
      {"COMSPEC=/bin/sh", commandInterpreter("/bin/sh", false), "STAFF",
       "takes no \"/c\" switch"},
      {"COMSPEC=/bin/bash", commandInterpreter("/bin/bash", false), "STAFF",
       "takes no \"/c\" switch"},
      {"its interpreter is missing", commandInterpreter(nullptr, false), "BADLINE",
       "exit status 127"},
      {"no interpreter", commandInterpreter("/no/such/command.com", false), "STAFF",
       "Cannot start the command interpreter /no/such/command.com"},
      {"exits with 3", commandInterpreter(nullptr, false), "FAILING", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is cleared per case, because an empty log is expected for the batch that exits with
    // 3.
    std::filesystem::remove(path("ERRORLOG.RPT"));
    interpreter_ = c.interpreter;
    // The program is dropped so the next run() builds it again with this case's interpreter.
    program_.reset();
    run({account("JDOE", c.templ)}, true);
    const std::string log = readFile(path("ERRORLOG.RPT"));
    const std::string lines = report();
    if (*c.reason == '\0') {
      EXPECT_EQ(log, "");
      EXPECT_NE(lines.find("Batch file complete."), std::string::npos);
      continue;
    }
    // The log must begin with the generic error line, followed by a second JDOE line carrying the
    // reason.
    EXPECT_EQ(log.rfind(reportLines({"JDOE: Error running batch file."}) + "JDOE: ", 0), 0u)
        << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_EQ(lines.find("Batch file complete."), std::string::npos) << lines;
    // Even when the batch never started, the drive mapping is given back.
    EXPECT_TRUE(client_.drives.empty());
  }
}
#endif

// The Windows interpreter refuses & in a username before any drive is touched, which is why
// setDriveBase never appears among the calls.
TEST_F(RunTest, AUsernameTheInterpreterWouldActOnNeverReachesIt) {
  interpreter_ = commandInterpreter("CMD.EXE", true);
  client_.users["A&DEL"] = testing::storedId(0, 0, 0, 1);
  run({account("A&DEL", "STAFF")}, false);
  EXPECT_EQ(errorLog(),
            reportLines({"A&DEL: Username holds characters the command interpreter treats "
                         "specially."}));
  for (const auto& call : client_.calls) EXPECT_NE(call, "setDriveBase");
}

#ifndef _WIN32
// Consecutive accounts of one template read it once: the first account's batch file
// empties the template file, the second account of the same template still runs, and
// an account of another template must read the file and finds nothing.
TEST_F(RunTest, ConsecutiveAccountsOfOneTemplateReadItOnce) {
  const auto batch = path("batch") / "EMPTIES.sh";
  // The script records its arguments and then overwrites the template file, so any later read of
  // the templates finds nothing.
  testing::writeFile(batch, "#!/bin/sh\nprintf '%s %s\\n' \"$1\" \"$2\" > OUT.TXT\nprintf '13~' > '" +
                                path("TEST.TMP").string() + "'\n");
  std::filesystem::permissions(batch, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  testing::writeTemplates(path("TEST.TMP"), {{"STAFF", "VOL1:HOME", batch.string()},
                                             {"OTHER", "VOL1:HOME", batch.string()}});
  // FAIL3 reuses STAFF, which was read for JDOE. ABCDEFGHIJKL needs OTHER, forcing a new read of
  // the overwritten file.
  run({account("JDOE", "STAFF"), account("FAIL3", "STAFF"), account("ABCDEFGHIJKL", "OTHER")},
      false);
  EXPECT_EQ(homeFile("VOL1:HOME\\JDOE"), batchOutput("JDOE", "12A3F"));
  EXPECT_EQ(homeFile("VOL1:HOME\\FAIL3"), batchOutput("FAIL3", "12345678"));
  EXPECT_EQ(errorLog(), reportLines({"ABCDEFGHIJKL: No matching template found."}));
}
#endif

}  // namespace
}  // namespace velm::pellixor
