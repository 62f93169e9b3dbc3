// The adding run end to end against a real in-process file server: reports byte for
// byte, what the server keeps, mock against real, MASTER.RPT across runs, the
// half-made account, Cancel, and the files' owner-only permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include "addjournal.h"
#include "adding.h"
#include "adding_reports.h"
#include "adding_run.h"
#include "bindfunc.h"
#include "bvcalls.h"
#include "network.h"
#include "protocol.h"
#include "recorders.h"
#include "terminal_boxes.h"
#include "templcmd.h"
#include "wadapted.h"
#include "wgeneral.h"
#include "wgetutil.h"
#include "files.h"
#include "scratch_dir.h"
#include "workstation.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::RecordingProgressWindow;
using testing::ScratchDir;
using testing::writeBytes;

// Every run in these tests reads its templates and its people from these two files.
constexpr char kTemplates[] = "STAFF.TMP";
constexpr char kList[] = "PEOPLE.TXT";

// A report line as the run writes it: fixed-width columns, TABs, CR LF.
std::string line(const std::string& username, const std::string& last,
                 const std::string& first, const std::string& middle,
                 const std::string& department, const std::string& password,
                 const std::string& extra) {
  // resize pads a short text and also cuts a long one, so line() cannot express an overlong
  // column. That is why the long-name test below checks with a regex instead.
  auto w = [](std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  };
  // The username, the three names and the department are 15 wide and the password is 20 wide. The
  // server column is always FS1, and the last column, extra, is unpadded.
  return w(username, 15) + "\t" + w(last, 15) + "\t" + w(first, 15) + "\t" + w(middle, 15) +
         "\t" + w(department, 15) + "\t" + w(password, 20) + "\t" + w("FS1", 15) + "\t" +
         extra + "\r\n";
}

// Two header lines whose dashes match the column widths; every report starts with them.
std::string header() {
  return "USERNAME       \tLAST NAME      \tFIRST          \tMIDDLE         \tDEPARTMENT     "
         "\tPASSWORD            \tSERVER NAME    \tEXTRA\r\n"
         "---------------\t---------------\t---------------\t---------------\t------------"
         "---\t--------------------\t---------------\t-----\r\n";
}

// The first column of every record line of a report.
std::vector<std::string> usernames(const std::string& report) {
  std::vector<std::string> names;
  std::istringstream in(readBytes(report));
  std::string l;
  for (int n = 0; std::getline(in, l); ++n)
    if (n >= 2) names.push_back(l.substr(0, l.find_first_of(" \t")));
  return names;
}

// Each test gets a fresh server directory under its own scratch directory, logged in as
// SUPERVISOR, plus the group STAFFGRP, the SYS:\USERS directory, a login script and the STAFF and
// STUDENT templates.
class AddingRun : public ::testing::Test {
 protected:
  ScratchDir work;
  VelmoranState state;
  RecordingProgressWindow window;

  void SetUp() override {
    brivane::server::InitOptions o;
    o.server = "FS1";
    o.supervisorPassword = "SECRET";
    std::string error;
    ASSERT_TRUE(brivane::server::initServer(work.path() / "net", o, &error)) << error;
    brivane::NetConfig config;
    config.kind = brivane::NetConfig::Kind::dir;
    config.path = (work.path() / "net").string();
    auto w = brivane::startWorkstation(config, {}, error);
    ASSERT_TRUE(w) << error;
    // The workstation becomes the process-wide current one. TearDown clears it, so no test sees
    // the previous test's server.
    brivane::setCurrentWorkstation(std::move(w));
    uint8_t id = 0;
    brivane::Shell& shell = *brivane::currentWorkstation()->shell;
    ASSERT_EQ(shell.attach("FS1", id), 0);
    ASSERT_EQ(shell.login(id, "SUPERVISOR", "SECRET"), 0);
    // The run reaches the server through gconn and reports its progress through ghWnd, so each
    // pump lands in the recording window.
    state.gconn = id;
    state.serverInUse = "FS1";
    state.ghWnd = &window;
    ASSERT_EQ(createGroup(state, "STAFFGRP"), 0);
    // STAFF's home directories are made under SYS:USERS, so the directory has to exist before any
    // run.
    ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, "SYS:\\USERS", 0x20), 0);

    // This script is what the run copies into each STAFF account's LOGIN file; the check near the
    // end of the first test reads it back.
    writeBytes("LOGIN.SCR", "MAP H:=SYS:USERS\r\n");
    templates({"new", kTemplates});
    // STAFF puts accounts in STAFFGRP, makes a home directory with a login script and limits SYS
    // to 2048.
    templates({"set", kTemplates, "STAFF", "fgroups=1", "numGroups=1", "group[0]=STAFFGRP",
               "fdirHome=1", "dirHome=SYS:USERS", "fdirLogin=1", "dirLogin=LOGIN.SCR",
               "fvolumes=1", "numVolumes=1", "volName[0]=SYS", "volLimit[0]=2048"});
    // STUDENT only sets an expiry date: month 6, day 30, year 127.
    templates({"set", kTemplates, "STUDENT", "facctExpiryDate=1", "acctExpiryDate[0]=6",
               "acctExpiryDate[1]=30", "acctExpiryDate[2]=127"});
  }
  void TearDown() override { brivane::setCurrentWorkstation(nullptr); }

  void templates(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out, err;
    TerminalMessageBoxes boxes(in, err, false);
    // The error stream's text is shown when the command fails.
    ASSERT_EQ(templateCommand(args, boxes, out, err), 0) << err.str();
  }

  // "a1" with generated usernames and TABs: `password` 0 algorithm, 1 same as username.
  int32_t run(int16_t mock, int16_t password = 1, int16_t modify = 0, int16_t account = 0) {
    // The arguments, in order, are the list, the username mode, the password mode, mock, the
    // template file, the algorithm string, the delimiters (-1 for TABs) and whether to apply the
    // template to existing accounts.
    return runAddUsers(state, kList, account, password, mock, kTemplates, "1203712", -1,
                       modify);
  }

  // The object id lookup succeeds only when the account exists.
  bool exists(const std::string& user) {
    uint32_t id = 0;
    return BVGETOBJECTID(state.gconn, user.c_str(), kObjectTypeUser, &id) == 0;
  }
};

// Line by line: two created STAFF accounts, a lowercase department that still matches STUDENT, an
// unknown template, an empty last name, a line too short for a full name, and the first John Doe
// again.
const char kPeople[] =
    "Doe\tJohn\t\tSTAFF\textra one\textra two\n"
    "Quenneval\tFerrant\tOdric\tSTAFF\n"
    "Doe\tJane\t\tstudent\t\n"
    "Smith\tAnn\tB\tNOSUCH\tnote\n"
    "\tNo\tLast\tSTAFF\n"
    "Short\tLine\n"
    "Doe\tJohn\t\tSTAFF\tsecond John\n";

TEST_F(AddingRun, RealRunCreatesAccountsAndWritesEveryReportExactly) {
  writeBytes(kList, kPeople);
  ASSERT_EQ(run(0), 0);

  // Jane Doe gets DOEA because DOEJ is already taken. The department is printed upper-case, and
  // extra columns keep their TAB.
  EXPECT_EQ(readBytes("CREATED.RPT"),
            header() + line("DOEJ", "Doe", "John", "", "STAFF", "DOEJ", "extra one\textra two") +
                line("QUENNEVF", "Quenneval", "Ferrant", "Odric", "STAFF", "QUENNEVF", "") +
                line("DOEA", "Doe", "Jane", "", "STUDENT", "DOEA", ""));
  // N/A replaces a username that was never made, and NOT_FOUND marks a line short of fields. The
  // duplicate shows the username it matched but no password.
  EXPECT_EQ(readBytes("NOTCREAT.RPT"),
            header() + line("N/A", "Smith", "Ann", "B", "NOSUCH", "N/A", "note") +
                line("NOT_FOUND", "Short", "Line", "", "", "NOT_FOUND", "") +
                line("DOEJ", "Doe", "John", "", "STAFF", "N/A", "second John"));
  EXPECT_EQ(readBytes("MODIFIED.RPT"), header());
  // APPEND=YES by default: the created lines also go to MASTER.RPT.
  EXPECT_EQ(readBytes("MASTER.RPT"), readBytes("CREATED.RPT"));
  EXPECT_EQ(readBytes(kErrorLogFile),
            "Smith, Ann: No matching template found.\r\n"
            "Short, Line: Not Enough Fields to process FULLNAME option \r\n"
            "Doe, John: Duplicate FULLNAME found on server with username DOEJ\r\n");
  // The list has seven lines but only six are read: the line with an empty last name is skipped
  // and appears in no report and no log.
  EXPECT_EQ(state.addingCounts.read, 6u);
  EXPECT_EQ(state.addingCounts.created, 3u);
  EXPECT_EQ(state.addingCounts.notCreated, 3u);
  EXPECT_FALSE(fs::exists("fullname.inf"));  // removed at the normal end
  EXPECT_FALSE(fs::exists("username.inf"));

  // The server keeps each account whole.
  for (const char* user : {"DOEJ", "QUENNEVF", "DOEA"}) EXPECT_TRUE(exists(user)) << user;
  uint8_t value[128] = {};
  // The full name is stored as first, middle, last.
  ASSERT_EQ(BVREADPROPERTYVALUE(state.gconn, "QUENNEVF", kObjectTypeUser, "IDENTIFICATION", 1,
                                value, nullptr, nullptr),
            0);
  EXPECT_STREQ(reinterpret_cast<char*>(value), "Ferrant Odric Quenneval");
  EXPECT_EQ(BVISOBJECTINSET(state.gconn, "DOEJ", kObjectTypeUser, "GROUPS_I'M_IN", "STAFFGRP",
                            kObjectTypeGroup),
            0);
  // STUDENT names no groups, so DOEA stays out of STAFFGRP.
  EXPECT_NE(BVISOBJECTINSET(state.gconn, "DOEA", kObjectTypeUser, "GROUPS_I'M_IN", "STAFFGRP",
                            kObjectTypeGroup),
            0);
  uint32_t id = 0;
  ASSERT_EQ(BVGETOBJECTID(state.gconn, "DOEJ", kObjectTypeUser, &id), 0);
  uint32_t limit = 0, inUse = 0;
  ASSERT_EQ(BVGETOBJDISKRESTRICTIONS(state.gconn, 0, id, &limit, &inUse), 0);
  EXPECT_EQ(limit, 2048u / 4);  // 4-kilobyte blocks
  char host[512] = {};
  // BVRESOLVEPATH turns a server path into a host path, so the home directory can be checked on
  // disk.
  ASSERT_EQ(BVRESOLVEPATH("SYS:USERS\\DOEJ", host, sizeof host), 0);
  EXPECT_TRUE(fs::is_directory(host)) << host;
  // The login script lands in the account's mail directory under the name LOGIN.
  ASSERT_EQ(BVRESOLVEPATH((mailDirectoryPath(id) + "\\LOGIN").c_str(), host, sizeof host), 0);
  EXPECT_EQ(readBytes(host), "MAP H:=SYS:USERS\r\n");
  // readLoginControl loads the account's record into state.linfo.
  ASSERT_EQ(readLoginControl(state, "DOEA"), 0);
  EXPECT_EQ(state.linfo.userExpiryDate[0], 127);  // year, month, day on the server
  EXPECT_EQ(state.linfo.userExpiryDate[1], 6);
  EXPECT_EQ(state.linfo.userExpiryDate[2], 30);
}

TEST_F(AddingRun, MockRunDecidesAsTheRealRunAndChangesNothing) {
  writeBytes(kList, kPeople);
  // A mock run with algorithm passwords; the later real run must reach the same usernames.
  ASSERT_EQ(run(1, 0), 0);
  const auto mockCreated = usernames("CREATED.RPT");
  const auto mockRefused = usernames("NOTCREAT.RPT");
  EXPECT_EQ(mockCreated, (std::vector<std::string>{"DOEJ", "QUENNEVF", "DOEA"}));
  for (const char* user : {"DOEJ", "QUENNEVF", "DOEA"}) EXPECT_FALSE(exists(user)) << user;
  // A mock run adds nothing to MASTER.RPT, which holds its header only.
  EXPECT_EQ(readBytes("MASTER.RPT"), header());

  ASSERT_EQ(run(0, 0), 0);
  EXPECT_EQ(usernames("CREATED.RPT"), mockCreated);
  EXPECT_EQ(usernames("NOTCREAT.RPT"), mockRefused);
  // Algorithm passwords: the username's first four characters and four digits.
  std::istringstream created(readBytes("CREATED.RPT"));
  std::string l;
  std::getline(created, l);
  std::getline(created, l);
  while (std::getline(created, l)) {
    const std::string user = l.substr(0, l.find(' '));
    // The password column starts after five 15-wide columns and their TABs, that is 5 * 16 = 80,
    // and is 20 wide.
    const std::string password = l.substr(5 * 16, 20);
    // For QUENNEVF, for example, a password must be QUEN followed by four digits and padding.
    EXPECT_TRUE(std::regex_match(password, std::regex(user.substr(0, 4) + "[0-9]{4} *")))
        << password;
  }
}

// CREATED.RPT is replaced by each run, while MASTER.RPT gains each real run's created lines under
// its one header.
TEST_F(AddingRun, MasterReportGrowsAcrossRealRunsWithOneHeader) {
  writeBytes(kList, "Doe\tJohn\t\tSTAFF\n");
  ASSERT_EQ(run(0), 0);
  writeBytes(kList, "Roe\tRichard\t\tSTUDENT\n");
  ASSERT_EQ(run(0), 0);
  EXPECT_EQ(readBytes("MASTER.RPT"),
            header() + line("DOEJ", "Doe", "John", "", "STAFF", "DOEJ", "") +
                line("ROER", "Roe", "Richard", "", "STUDENT", "ROER", ""));
  EXPECT_EQ(readBytes("CREATED.RPT"),
            header() + line("ROER", "Roe", "Richard", "", "STUDENT", "ROER", ""));

  // With APPEND set to "no", the third run leaves MASTER.RPT as it was.
  copyText(state.iniStruct.append, sizeof state.iniStruct.append, "no");
  writeBytes(kList, "Poe\tEdgar\t\tSTUDENT\n");
  ASSERT_EQ(run(0), 0);
  EXPECT_EQ(usernames("MASTER.RPT"), (std::vector<std::string>{"DOEJ", "ROER"}));

  for (const char* report : {"CREATED.RPT", "NOTCREAT.RPT", "MODIFIED.RPT", "MASTER.RPT"}) {
    struct stat st {};
    ASSERT_EQ(stat(report, &st), 0);
    // Only the permission bits are compared: owner read and write, nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << report;
  }
}

TEST_F(AddingRun, ExistingAccountIsModifiedWithTheTemplateWhenAsked) {
  writeBytes(kList, "Doe\tJohn\t\tSTUDENT\n");
  // The first run makes DOEJ under STUDENT, with no groups.
  ASSERT_EQ(run(0), 0);
  // Supplied usernames: the same person again, now under STAFF.
  writeBytes(kList, "Doe\tJohn\t\tSTAFF\tdoej\tnew note\n");
  // Username mode 1 takes the username from the fifth column, upper-casing "doej". With modify
  // set, the existing account gets STAFF's settings and goes to MODIFIED.RPT.
  ASSERT_EQ(run(0, 1, 1, 1), 0);
  EXPECT_EQ(readBytes("CREATED.RPT"), header());
  EXPECT_EQ(readBytes("MODIFIED.RPT"),
            header() + line("DOEJ", "Doe", "John", "", "STAFF", "DOEJ", "new note"));
  EXPECT_EQ(BVISOBJECTINSET(state.gconn, "DOEJ", kObjectTypeUser, "GROUPS_I'M_IN", "STAFFGRP",
                            kObjectTypeGroup),
            0);

  // Without "apply template" the account is reported and left alone.
  ASSERT_EQ(run(0, 1, 0, 1), 0);
  EXPECT_EQ(readBytes("NOTCREAT.RPT"),
            header() + line("DOEJ", "Doe", "John", "", "STAFF", "N/A", "new note"));
  EXPECT_EQ(readBytes("MODIFIED.RPT"), header());
}

TEST_F(AddingRun, SuppliedUsernameLinesMissingTheirUsernameAreRefused) {
  writeBytes(kList,
             "Doe\tJohn\t\tSTAFF\n"         // ends before the username column
             "Roe\tRita\t\tSTAFF\t\tnote\n"  // empty username
             "Poe\tEdgar\t\tSTAFF\tep x\tsome extra\n");
  ASSERT_EQ(run(0, 1, 0, 1), 0);
  // A line ending before the username column has NOT_FOUND in both the username and password
  // columns. An empty username gives NOT_FOUND with an N/A password, and the column after it is
  // still reported as extra.
  EXPECT_EQ(readBytes("NOTCREAT.RPT"),
            header() + line("NOT_FOUND", "Doe", "John", "", "STAFF", "NOT_FOUND", "") +
                line("NOT_FOUND", "Roe", "Rita", "", "STAFF", "N/A", "note"));
  // The username is cut at its first blank.
  EXPECT_EQ(readBytes("CREATED.RPT"),
            header() + line("EP", "Poe", "Edgar", "", "STAFF", "EP", "some extra"));
  EXPECT_TRUE(exists("EP"));
}

TEST_F(AddingRun, AFailedStepDeletesTheHalfMadeAccount) {
  // GHOST names a group that does not exist, so the group step fails after the account was made.
  templates({"set", kTemplates, "GHOST", "fgroups=1", "numGroups=1", "group[0]=NOGROUP"});
  writeBytes(kList, "Doe\tJohn\t\tGHOST\tx\nRoe\tRita\t\tSTAFF\n");
  ASSERT_EQ(run(0), 0);
  // The half-made account is removed, yet the run goes on to ROER.
  EXPECT_FALSE(exists("DOEJ"));
  EXPECT_EQ(readBytes("NOTCREAT.RPT"),
            header() + line("DOEJ", "Doe", "John", "", "GHOST", "DOEJ", "x"));
  EXPECT_EQ(readBytes("CREATED.RPT"),
            header() + line("ROER", "Roe", "Rita", "", "STAFF", "ROER", ""));
  EXPECT_NE(readBytes(kErrorLogFile).find("DOEJ"), std::string::npos);
}

// Cancel is taken at a pump, so the records finished before it stay in the reports.
TEST_F(AddingRun, CancelStopsBeforeTheNextFieldAndKeepsTheReports) {
  std::string list;
  // Twenty different last names, so no duplicate is refused.
  for (int i = 0; i < 20; ++i) list += "Person" + std::to_string(i) + "\tAl\t\tSTUDENT\n";
  writeBytes(kList, list);
  window.onPump = [this] {
    // Clearing contflag at the pump after the fifth record is read stops the run, which then
    // returns 1.
    if (state.addingCounts.read == 5) state.contflag = 0;
  };
  EXPECT_EQ(run(1), 1);
  EXPECT_EQ(usernames("CREATED.RPT").size(), 5u);
  // The working name files stay after a cancelled run, until the next one.
  EXPECT_TRUE(fs::exists("fullname.inf"));
  window.onPump = nullptr;
  // The next run starts the reports over and processes all twenty, not the fifteen left.
  state.contflag = 1;
  ASSERT_EQ(run(1), 0);
  EXPECT_EQ(usernames("CREATED.RPT").size(), 20u);
  EXPECT_FALSE(fs::exists("fullname.inf"));
}

// Each pump takes a snapshot of the line counts of CREATED.RPT and fullname.inf, kept only when
// they changed.
TEST_F(AddingRun, EachAccountIsInTheReportsAndNameFilesAsSoonAsItIsMade) {
  writeBytes(kList, "Ames\tAl\t\tSTUDENT\nBork\tBo\t\tSTUDENT\nCole\tCy\t\tSTUDENT\n");
  // The lines of CREATED.RPT and of fullname.inf as the run goes: it keeps both open.
  auto count = [](const char* file) {
    const std::string text = readBytes(file);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  std::vector<std::pair<std::size_t, std::size_t>> seen;
  window.onPump = [&] {
    const std::pair<std::size_t, std::size_t> now{count("CREATED.RPT"), count("fullname.inf")};
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  };
  ASSERT_EQ(run(0), 0);
  window.onPump = nullptr;
  // After the header and the server's names, one more line in each per account, each
  // step seen on its own.
  auto start =
      std::find_if(seen.rbegin(), seen.rend(), [](const auto& s) { return s.first == 2; });
  ASSERT_NE(start, seen.rend());
  const std::size_t names = start->second;
  for (std::size_t made = 1; made <= 3; ++made) {
    SCOPED_TRACE(made);
    // For the first, second and third account, both files were seen one line longer together, so
    // each line was on disk before the next pump.
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(2 + made, names + made)),
              seen.end());
  }
  EXPECT_EQ(usernames("CREATED.RPT").size(), 3u);
  EXPECT_FALSE(fs::exists("fullname.inf"));  // closed, then removed at the end
}

TEST_F(AddingRun, MissingFilesStopTheRunWithAMessage) {
  writeBytes(kList, kPeople);
  // A missing template file makes the run return 1. The log holds only that message, since each
  // run starts a fresh log.
  EXPECT_EQ(runAddUsers(state, kList, 0, 1, 0, "NONE.TMP", "1203712", -1, 0), 1);
  EXPECT_EQ(readBytes(kErrorLogFile), "Error opening file NONE.TMP\r\n");
  EXPECT_EQ(runAddUsers(state, "NONE.TXT", 0, 1, 0, kTemplates, "1203712", -1, 0), 1);
  EXPECT_EQ(readBytes(kErrorLogFile), "Error opening file NONE.TXT\r\n");
  // No report is made when the run stops at its files.
  EXPECT_FALSE(fs::exists("CREATED.RPT"));

  // A bad algorithm is reported and the standard one used.
  writeBytes(kList, "Doe\tJohn\t\tSTAFF\n");
  // A mock run whose algorithm string is refused still makes DOEJ, with the default algorithm.
  ASSERT_EQ(runAddUsers(state, kList, 0, 1, 1, kTemplates, "99", -1, 0), 0);
  EXPECT_EQ(readBytes(kErrorLogFile), "Bad username algorithm data.  Using default algorithm.\r\n");
  EXPECT_EQ(usernames("CREATED.RPT"), std::vector<std::string>{"DOEJ"});
}

// --- Nothing lost when the disk, the run or the server fails -------------------------

TEST_F(AddingRun, AReportLineThatCannotBeWrittenStopsTheRunAndLosesNoPassword) {
  // The disk fills up (a short write) inside the first CREATED.RPT line, or inside its
  // MASTER.RPT copy: CREATED.RPT, NOTCREAT.RPT, MODIFIED.RPT and MASTER.RPT got their
  // headers first.
  const std::string created = line("DOEJ", "Doe", "John", "", "STAFF", "DOEJ", "");
  // limitReportWrites caps the bytes all report writes may take. The four headers come first, then
  // `room` bytes.
  struct Case {
    const char* what;
    long room;          // bytes the disk takes after the headers
    bool accountKept;   // reported in CREATED.RPT, so kept
  };
  // Seventeen bytes cut the CREATED.RPT line. The line's size plus nine lets it through whole but
  // cuts its MASTER.RPT copy.
  const Case cases[] = {{"CREATED.RPT line cut", 17, false},
                        {"MASTER.RPT line cut", static_cast<long>(created.size()) + 9, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without DOEJ and with a fresh MASTER.RPT.
    if (exists("DOEJ")) {
      ASSERT_EQ(deleteUserSelection(state, "DOEJ"), 0);
    }
    std::error_code ec;
    fs::remove("MASTER.RPT", ec);
    writeBytes(kList, "Doe\tJohn\t\tSTAFF\nRoe\tRita\t\tSTAFF\n");
    // -1, set again after the run, lifts the cap.
    limitReportWrites(4 * static_cast<long>(header().size()) + c.room);
    EXPECT_EQ(run(0), 1);
    limitReportWrites(-1);
    EXPECT_EQ(exists("DOEJ"), c.accountKept);
    EXPECT_FALSE(exists("ROER"));  // the run stopped
    // No half line is left behind.
    EXPECT_EQ(readBytes("CREATED.RPT"), header() + (c.accountKept ? created : ""));
    EXPECT_EQ(readBytes("MASTER.RPT"), header());
    EXPECT_NE(readBytes(kErrorLogFile).find(
                  "DOEJ: the report line could not be written; the account was removed and "
                  "the run stopped."),
              std::string::npos)
        << readBytes(kErrorLogFile);
    // The next run lists the kept account again, so its password is not lost with the
    // report the next run replaces.
    writeBytes(kList, "Poe\tEdgar\t\tSTAFF\n");
    // When DOEJ was kept, the next real run lists it again before POEE and then removes the
    // journal.
    ASSERT_EQ(run(0), 0);
    const std::vector<std::string> listed =
        c.accountKept ? std::vector<std::string>{"DOEJ", "POEE"}
                      : std::vector<std::string>{"POEE"};
    EXPECT_EQ(usernames("CREATED.RPT"), listed);
    EXPECT_FALSE(fs::exists(kAddingJournal));
    // POEE is removed so the next case starts alike.
    ASSERT_EQ(deleteUserSelection(state, "POEE"), 0);
  }
}

TEST_F(AddingRun, ARunThatDidNotEndIsListedByTheNextRealRun) {
  // What a killed run left: DOEJ made and not yet reported, ROER made and reported,
  // GONE never made (its unit rolled back), NOPE not created, and OTHER the name of an
  // account of another person.
  std::strcpy(state.current_data.fullname, "John Doe");
  // These accounts exist on the server as the killed run left them; OTHER has a different full
  // name from the journal's.
  ASSERT_EQ(createUser(state, "DOEJ", "DOEJ1234"), 0);
  std::strcpy(state.current_data.fullname, "Rita Roe");
  ASSERT_EQ(createUser(state, "ROER", "ROER1234"), 0);
  std::strcpy(state.current_data.fullname, "Olga Other");
  ASSERT_EQ(createUser(state, "OTHER", "X"), 0);
  const std::string doej = line("DOEJ", "Doe", "John", "", "STAFF", "DOEJ1234", "a\tb");
  const std::string roer = line("ROER", "Roe", "Rita", "", "STAFF", "ROER1234", "");
  // Journal records are one line each, so TABs and LFs are written as \t and \n and CRs are
  // dropped.
  auto escaped = [](std::string text) {
    std::string out;
    for (char ch : text) {
      if (ch == '\t') out += "\\t";
      else if (ch == '\n') out += "\\n";
      else if (ch != '\r') out += ch;
    }
    return out;
  };
  // After the header, P lines hold a username, a full name and the escaped report line. C marks
  // ROER and N marks NOPE, and the last line ends mid-record.
  writeBytes(kAddingJournal, "VELMJNL 1\n"
                             "P\tDOEJ\tJohn Doe\t" + escaped(doej) + "\n"
                             "P\tROER\tRita Roe\t" + escaped(roer) + "\n"
                             "C\tROER\n"
                             "P\tGONE\tGone Away\tx\\n\n"
                             "P\tNOPE\tNo Pe\ty\\n\n"
                             "N\tNOPE\n"
                             "P\tOTHER\tJohn Doe\tz\\n\n"
                             "P\tCUT\tCut Sho");  // the crash came in the middle of a line
  writeBytes("MASTER.RPT", header() + roer);

  // A mock run leaves the journal to the next real run.
  writeBytes(kList, "Poe\tEdgar\t\tSTAFF\n");
  // The mock run leaves the journal in place.
  ASSERT_EQ(run(1), 0);
  EXPECT_TRUE(fs::exists(kAddingJournal));

  ASSERT_EQ(run(0), 0);
  // CREATED.RPT lists DOEJ and ROER first, in journal order. GONE has no account, NOPE was not
  // created, OTHER's full name differs and the cut line is dropped, so none of them is listed.
  EXPECT_EQ(readBytes("CREATED.RPT"),
            header() + doej + roer + line("POEE", "Poe", "Edgar", "", "STAFF", "POEE", ""));
  // MASTER.RPT had ROER's line already; DOEJ's was missing.
  EXPECT_EQ(readBytes("MASTER.RPT"),
            header() + roer + doej + line("POEE", "Poe", "Edgar", "", "STAFF", "POEE", ""));
  EXPECT_EQ(readBytes(kErrorLogFile),
            "DOEJ: made by a run that did not end; listed again in CREATED.RPT.\r\n"
            "ROER: made by a run that did not end; listed again in CREATED.RPT.\r\n");
  EXPECT_FALSE(fs::exists(kAddingJournal));
}

TEST_F(AddingRun, ASecondRealRunIsRefusedWhileOneHoldsTheServer) {
  // A second connection stands for another run: it logs in as SUPERVISOR and takes the adding-run
  // lock.
  auto network = brivane::server::Network::open(work.path() / "net");
  ASSERT_TRUE(network);
  auto other = network->connect("FS1");
  ASSERT_TRUE(other);
  // Each call sends one request and returns only its status; the reply is discarded.
  auto call = [&](uint8_t function, brivane::protocol::BlockWriter w) {
    std::vector<uint8_t> reply;
    return other->request(function, w.finish(), reply);
  };
  brivane::protocol::BlockWriter login;
  login.u8(brivane::protocol::bindery::kLoginPlain).u16(brivane::protocol::kTypeUser)
      .name("SUPERVISOR").name("SECRET");
  ASSERT_EQ(call(brivane::protocol::kFunctionBindery, login), 0);
  brivane::protocol::BlockWriter lock;
  lock.u8(brivane::protocol::service::kAddingRunLock).u8(1);
  ASSERT_EQ(call(brivane::protocol::kFunctionService, lock), 0);

  writeBytes("CREATED.RPT", "the other run's report");
  writeBytes(kList, "Doe\tJohn\t\tSTAFF\n");
  // The refused real run returns 1 before touching the reports, so the other run's CREATED.RPT
  // stays as it was.
  EXPECT_EQ(run(0), 1);
  EXPECT_FALSE(exists("DOEJ"));
  EXPECT_EQ(readBytes("CREATED.RPT"), "the other run's report");
  EXPECT_NE(readBytes(kErrorLogFile).find("Another adding run holds the server: wait until "
                                          "it ends, then start this run again.\r\n"),
            std::string::npos);
  // A mock run changes nothing on the server: it may run beside.
  EXPECT_EQ(run(1), 0);

  // Dropping the holder's connection frees the lock, so the next real run goes ahead.
  other.reset();  // the holder's connection ends: the lock is free
  EXPECT_EQ(run(0), 0);
  EXPECT_TRUE(exists("DOEJ"));
}

TEST_F(AddingRun, MockAndRealRunsRefuseTheNamesTheServerRefuses) {
  // Supplied usernames: a control character, a character no object name takes, and a
  // home directory (the first 8 characters) that is no DOS name.
  writeBytes(kList,
             "Doe\tJohn\t\tSTAFF\tDO\x01J\n"
             "Roe\tRita\t\tSTAFF\tRO:R\n"
             "Poe\tEdgar\t\tSTAFF\tAB.CDEFGH\n"
             "Lee\tAnn\t\tSTAFF\tLEEA\n");
  // Mock first; its reports and log are kept to compare with the real run's.
  ASSERT_EQ(run(1, 1, 0, 1), 0);
  const std::string mockCreated = readBytes("CREATED.RPT");
  const std::string mockRefused = readBytes("NOTCREAT.RPT");
  const std::string mockErrors = readBytes(kErrorLogFile);
  EXPECT_EQ(usernames("CREATED.RPT"), std::vector<std::string>{"LEEA"});
  ASSERT_EQ(run(0, 1, 0, 1), 0);
  EXPECT_EQ(readBytes("CREATED.RPT"), mockCreated);
  EXPECT_EQ(readBytes("NOTCREAT.RPT"), mockRefused);
  EXPECT_EQ(readBytes(kErrorLogFile), mockErrors);
  // The colon is refused at account creation. The dot in the first eight characters fails at the
  // home directory's trustee step.
  EXPECT_NE(mockErrors.find("RO:R: Error creating user account."), std::string::npos) << mockErrors;
  EXPECT_NE(mockErrors.find("AB.CDEFGH: Error adding user as a trustee of SYS:\\USERS\\AB.CDEFG."),
            std::string::npos)
      << mockErrors;
  for (const char* user : {"DO\x01J", "RO:R", "AB.CDEFGH"}) EXPECT_FALSE(exists(user)) << user;
}

// ---- accounts a run must not touch, and what its reports must keep

// The lines of each report without their password column (generated digits differ
// between runs): what the run decided for every person.
std::vector<std::string> decisions() {
  // The lines of the three reports, tagged with the report name and joined without field 5, the
  // password. The last field keeps its CR, the same for every run.
  std::vector<std::string> out;
  for (const char* report : {"CREATED.RPT", "NOTCREAT.RPT", "MODIFIED.RPT"}) {
    std::istringstream in(readBytes(report));
    std::string l;
    for (int n = 0; std::getline(in, l); ++n) {
      if (n < 2) continue;
      std::vector<std::string> fields;
      std::size_t start = 0;
      // Splits a line at each TAB; the text after the last TAB is the final field.
      for (std::size_t tab; (tab = l.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(l.substr(start, tab - start));
      fields.push_back(l.substr(start));
      std::string kept = report;
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (i != 5) kept += "|" + fields[i];
      out.push_back(kept);
    }
  }
  return out;
}

// The fixture gives SUPERVISOR a full name, so a list line can reach it by name as well as by
// username.
class AddingRunGuards : public AddingRun {
 protected:
  void SetUp() override {
    AddingRun::SetUp();
    // SUPERVISOR has a full name a list line can meet.
    ASSERT_EQ(BVCREATEPROPERTY(state.gconn, "SUPERVISOR", kObjectTypeUser, "IDENTIFICATION", 0,
                               0x31),
              0);
    uint8_t value[128] = {};
    std::memcpy(value, "Sam Q Visor", 11);
    ASSERT_EQ(BVWRITEPROPERTYVALUE(state.gconn, "SUPERVISOR", kObjectTypeUser, "IDENTIFICATION",
                                   1, value, 0),
              0);
  }
  // runWith exposes the username mode, modify and the delimiters that run() fixes.
  int32_t runWith(int16_t mock, int16_t account, int16_t modify, int16_t delimiters,
                  int16_t password = 1) {
    return runAddUsers(state, kList, account, password, mock, kTemplates, "1203712", delimiters,
                       modify);
  }
  // EXPECT_EQ rather than ASSERT lets this helper return a value.
  std::vector<std::string> groupsOf(const std::string& user) {
    std::vector<std::string> names;
    EXPECT_EQ(readGroupNames(state, user, names), 0);
    return names;
  }
};

TEST_F(AddingRunGuards, SupervisorIsNeverModifiedByAnAddingRun) {
  const auto groupsBefore = groupsOf("SUPERVISOR");
  struct Case {
    const char* what;
    const char* list;
    int16_t account;
  } cases[] = {
      {"supplied username", "Boss\tThe\t\tSTAFF\tsupervisor\tnote\n", 1},
      {"full name match", "Visor\tSam\tQ\tSTAFF\n", 0},
  };
  for (const Case& c : cases) {
    for (int16_t mock : {int16_t{1}, int16_t{0}}) {
      SCOPED_TRACE(std::string(c.what) + (mock != 0 ? " (mock)" : " (real)"));
      writeBytes(kList, c.list);
      ASSERT_EQ(runWith(mock, c.account, 1, -1), 0);
      EXPECT_EQ(readBytes("MODIFIED.RPT"), header());
      EXPECT_EQ(usernames("NOTCREAT.RPT"), std::vector<std::string>{"SUPERVISOR"});
      const std::string log = readBytes(kErrorLogFile);
      EXPECT_NE(log.find(": SUPERVISOR cannot be modified\r\n"), std::string::npos) << log;
    }
  }
  // After the four runs, SUPERVISOR's groups, disabled flag and full name are unchanged.
  EXPECT_EQ(groupsOf("SUPERVISOR"), groupsBefore);
  // Starting at 1 means a call that wrote nothing would fail the check.
  uint8_t disabled = 1;
  ASSERT_EQ(getAccountDisabled(state, "SUPERVISOR", disabled), 0);
  EXPECT_EQ(disabled, 0);
  uint8_t value[128] = {};
  ASSERT_EQ(BVREADPROPERTYVALUE(state.gconn, "SUPERVISOR", kObjectTypeUser, "IDENTIFICATION", 1,
                                value, nullptr, nullptr),
            0);
  EXPECT_STREQ(reinterpret_cast<char*>(value), "Sam Q Visor");
}

TEST_F(AddingRunGuards, AUsernameTakenByThisRunIsRefusedNotModified) {
  // The second jdoe is refused as already processed. "username", the report heading's word, is
  // still an ordinary account.
  writeBytes(kList,
             "Doe\tJohn\t\tSTAFF\tjdoe\tfirst\n"
             "Doe\tJane\t\tSTUDENT\tjdoe\tsecond\n"
             "Name\tUser\t\tSTAFF\tusername\tthe report's heading is no account\n");
  ASSERT_EQ(runWith(0, 1, 1, -1), 0);
  EXPECT_EQ(readBytes("CREATED.RPT"),
            header() + line("JDOE", "Doe", "John", "", "STAFF", "JDOE", "first") +
                line("USERNAME", "Name", "User", "", "STAFF", "USERNAME",
                     "the report's heading is no account"));
  EXPECT_EQ(readBytes("NOTCREAT.RPT"),
            header() + line("JDOE", "Doe", "Jane", "", "STUDENT", "N/A", "second"));
  EXPECT_EQ(readBytes("MODIFIED.RPT"), header());
  // Only the duplicate is logged; the other two lines were made.
  EXPECT_EQ(readBytes(kErrorLogFile), "Doe, Jane: DUPLICATE username already processed \r\n");
  uint8_t value[128] = {};
  ASSERT_EQ(BVREADPROPERTYVALUE(state.gconn, "JDOE", kObjectTypeUser, "IDENTIFICATION", 1, value,
                                nullptr, nullptr),
            0);
  EXPECT_STREQ(reinterpret_cast<char*>(value), "John Doe");

  // Two people of one full name, generated usernames: the second is not the first's
  // account to modify either.
  writeBytes(kList, "Roe\tRita\t\tSTAFF\tone\nRoe\tRita\t\tSTUDENT\ttwo\n");
  // With generated usernames, the second Rita Roe matches the first's full name and is refused
  // rather than modified.
  ASSERT_EQ(runWith(0, 0, 1, -1), 0);
  EXPECT_EQ(usernames("CREATED.RPT"), std::vector<std::string>{"ROER"});
  EXPECT_EQ(usernames("NOTCREAT.RPT"), std::vector<std::string>{"ROER"});
  EXPECT_EQ(readBytes("MODIFIED.RPT"), header());
  DateTriple expiry = {};
  ASSERT_EQ(getAccountExpiration(state, "ROER", expiry), 0);
  EXPECT_EQ(expiry[0], 0);  // STUDENT's expiration was not merged into it
}

TEST_F(AddingRunGuards, LongPasswordsAndUsernamesAreRecordedWhole) {
  // LONGPW needs passwords of at least 24 characters, so an algorithm password is four username
  // characters and twenty digits.
  templates({"set", kTemplates, "LONGPW", "fminPwLength=1", "minPwLength=24", "freqPw=1"});
  writeBytes(kList, "Long\tLisa\t\tLONGPW\tlonguser\tx\n"
                    "Lane\tLou\t\tLONGPW\tabcdefghijklmnopqrstuvwxyz\ty\n");
  ASSERT_EQ(runWith(0, 1, 0, -1, 0), 0);
  std::istringstream in(readBytes("CREATED.RPT"));
  std::string l;
  std::getline(in, l);
  std::getline(in, l);
  ASSERT_TRUE(std::getline(in, l));
  // A username or password longer than its column is written whole, with no padding and no cut.
  // getline keeps each line's CR, which the pattern ends with.
  EXPECT_TRUE(std::regex_match(l, std::regex("LONGUSER       \tLong {11}\tLisa {11}\t {15}\t"
                                             "LONGPW {9}\tLONG[0-9]{20}\tFS1 {12}\tx\r")))
      << l;
  ASSERT_TRUE(std::getline(in, l));
  EXPECT_TRUE(std::regex_match(l, std::regex("ABCDEFGHIJKLMNOPQRSTUVWXYZ\tLane {11}\tLou {12}\t {15}\t"
                                             "LONGPW {9}\tABCD[0-9]{20}\tFS1 {12}\ty\r")))
      << l;
  // MASTER.RPT receives the same whole lines.
  EXPECT_EQ(readBytes("MASTER.RPT"), readBytes("CREATED.RPT"));
}

TEST_F(AddingRunGuards, BlanksBeforeASuppliedUsernameAreNotPartOfIt) {
  writeBytes(kList, "Doe\tJohn\t\tSTAFF\t   jdoe\tx\n");
  ASSERT_EQ(runWith(0, 1, 0, -1), 0);
  EXPECT_EQ(readBytes("CREATED.RPT"),
            header() + line("JDOE", "Doe", "John", "", "STAFF", "JDOE", "x"));
  EXPECT_TRUE(exists("JDOE"));
  // No error log is written, because nothing was refused.
  EXPECT_FALSE(fs::exists(kErrorLogFile));
}

TEST_F(AddingRunGuards, ALineBeginningWithBlanksInSpaceModeIsNoPersonForEveryN) {
  // `spaces` is the delimiter mode: fields are separated by runs of that many blanks.
  struct Case {
    int16_t spaces;
    const char* list;
  } cases[] = {
      {1, " Blank Start x STAFF\nRoe Rita M STAFF\n"},
      {2, "  Blank  Start  x  STAFF\nRoe  Rita  M  STAFF\n"},
      {3, "     Blank   Start   x   STAFF\nRoe   Rita   M   STAFF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spaces);
    writeBytes(kList, c.list);
    // In every mode the line starting with blanks is skipped. Only Roe is read and created, and
    // nothing is refused or logged.
    ASSERT_EQ(runWith(1, 0, 0, c.spaces), 0);
    EXPECT_EQ(usernames("CREATED.RPT"), std::vector<std::string>{"ROER"});
    EXPECT_EQ(readBytes("NOTCREAT.RPT"), header());
    EXPECT_FALSE(fs::exists(kErrorLogFile));
    EXPECT_EQ(state.addingCounts.read, 1u);
  }
}

TEST_F(AddingRunGuards, TwoRunsStartedTogetherDrawDifferentPasswords) {
  writeBytes(kList, "Doe\tJohn\t\tSTAFF\nRoe\tRita\t\tSTAFF\nPoe\tEd\t\tSTAFF\n");
  // Two mock runs of three people with algorithm passwords, one after the other.
  ASSERT_EQ(runWith(1, 0, 0, -1, 0), 0);
  const std::string first = readBytes("CREATED.RPT");
  const auto firstNames = usernames("CREATED.RPT");
  ASSERT_EQ(firstNames.size(), 3u);
  ASSERT_EQ(runWith(1, 0, 0, -1, 0), 0);
  EXPECT_EQ(usernames("CREATED.RPT"), firstNames);
  // Three accounts of four digits each make the twelve digits of the existing comment.
  EXPECT_NE(readBytes("CREATED.RPT"), first);  // 12 digits alike: one chance in 10^12
}

TEST_F(AddingRunGuards, ANameTheServerRefusesIsReportedOnceWithItsName) {
  writeBytes(kList, "Band\tThe\t\tSTAFF\tAC/DC\n");
  ASSERT_EQ(runWith(0, 1, 0, -1), 0);
  EXPECT_EQ(usernames("NOTCREAT.RPT"), std::vector<std::string>{"AC/DC"});
  // The run's message and the server's reason are logged once, as two lines.
  EXPECT_EQ(readBytes(kErrorLogFile),
            "AC/DC: Error creating user account.\r\n"
            " Invalid name.\r\n");
}

// A mock run and a real run of one list on one server decide alike for every line:
// accounts refused, created, modified, with the same usernames.
TEST_F(AddingRunGuards, MockAndRealRunsDecideAlikeForEveryLine) {
  // LONGPW forces long passwords, CREDIT sets a balance of 5 with a low limit, and GRACE sets
  // grace logins of 0 with an expiry date.
  templates({"set", kTemplates, "LONGPW", "fminPwLength=1", "minPwLength=24", "freqPw=1"});
  templates({"set", kTemplates, "CREDIT", "facctLowLimit=2", "facctAddBalance=1",
             "acctAddBalance=5"});
  templates({"set", kTemplates, "GRACE", "fgrLogAllowed=1", "grLogAllowed=0",
             "facctExpiryDate=2", "acctExpiryDate[0]=1", "acctExpiryDate[2]=90"});
  // OLDACCT exists before the cases, with 5 grace logins, so the GRACE line meets an existing
  // account.
  writeBytes(kList, "Old\tAccount\t\tSTUDENT\toldacct\n");
  ASSERT_EQ(runWith(0, 1, 0, -1), 0);
  ASSERT_EQ(writeGraceLoginsAllowed(state, "OLDACCT", 5), 0);

  struct Case {
    const char* what;
    const char* list;
    int16_t account, delimiters;
  } cases[] = {
      {"supplied usernames",
       "Boss\tThe\t\tSTAFF\tSUPERVISOR\n"
       "Doe\tJohn\t\tSTAFF\tjdoe\n"
       "Doe\tJane\t\tSTAFF\tjdoe\n"
       "Lead\tLarry\t\tSTAFF\t  lblank\n"
       "Long\tLisa\t\tLONGPW\tlongusername12345678\n"
       "Credit\tCarl\t\tCREDIT\tccarl\n"
       "Old\tAccount\t\tGRACE\toldacct\n"
       "Nobody\tNo\t\tNOSUCH\tnob\n"
       "Short\tLine\n"
       "\tEmpty\tLast\tSTAFF\tx\n"
       "Blank\tName\t\tSTAFF\t   \n"
       "Band\tRock\t\tSTAFF\tAC/DC\n",
       1, -1},
      {"generated usernames, runs of two blanks",
       "  Blank  Start  x  STAFF\n"
       "Visor  Sam  Q  STAFF\n"
       "Roe  Rita  M  CREDIT\n"
       "Roe  Rita  M  STUDENT\n",
       0, 2},
  };
  // For each list, the mock run's decisions and log must match the real run's line for line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(kList, c.list);
    ASSERT_EQ(runWith(1, c.account, 1, c.delimiters), 0);
    const auto mock = decisions();
    const std::string mockLog = readBytes(kErrorLogFile);
    ASSERT_EQ(runWith(0, c.account, 1, c.delimiters), 0);
    EXPECT_EQ(decisions(), mock);
    EXPECT_EQ(readBytes(kErrorLogFile), mockLog);
  }
  // After the real runs, OLDACCT keeps its 5 grace logins, and CCARL has the balance 5 with an
  // unlimited low limit.
  uint8_t grace = 0;
  ASSERT_EQ(getGraceLoginsAllowed(state, "OLDACCT", grace), 0);
  EXPECT_EQ(grace, 5);
  int32_t balance = 0, lowLimit = 0;
  ASSERT_EQ(getAccountBalance(state, "CCARL", balance, lowLimit), 0);
  EXPECT_EQ(balance, 5);
  EXPECT_EQ(lowLimit, kUnlimitedCredit);
}

}  // namespace
}  // namespace velm
