// The adding run end to end against a real in-process file server: reports byte for
// byte, what the server keeps, mock against real, MASTER.RPT across runs, the
// half-made account, Cancel, and the files' owner-only permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "adding_reports.h"
#include "adding_run.h"
#include "bindfunc.h"
#include "bvcalls.h"
#include "network.h"
#include "recorders.h"
#include "terminal_boxes.h"
#include "templcmd.h"
#include "wadapted.h"
#include "wgeneral.h"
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

constexpr char kTemplates[] = "STAFF.TMP";
constexpr char kList[] = "PEOPLE.TXT";

// A report line as the run writes it: fixed-width columns, TABs, CR LF.
std::string line(const std::string& username, const std::string& last,
                 const std::string& first, const std::string& middle,
                 const std::string& department, const std::string& password,
                 const std::string& extra) {
  auto w = [](std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  };
  return w(username, 15) + "\t" + w(last, 15) + "\t" + w(first, 15) + "\t" + w(middle, 15) +
         "\t" + w(department, 15) + "\t" + w(password, 20) + "\t" + w("FS1", 15) + "\t" +
         extra + "\r\n";
}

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
    brivane::setCurrentWorkstation(std::move(w));
    uint8_t id = 0;
    brivane::Shell& shell = *brivane::currentWorkstation()->shell;
    ASSERT_EQ(shell.attach("FS1", id), 0);
    ASSERT_EQ(shell.login(id, "SUPERVISOR", "SECRET"), 0);
    state.gconn = id;
    state.serverInUse = "FS1";
    state.ghWnd = &window;
    ASSERT_EQ(createGroup(state, "STAFFGRP"), 0);
    ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, "SYS:\\USERS", 0x20), 0);

    writeBytes("LOGIN.SCR", "MAP H:=SYS:USERS\r\n");
    templates({"new", kTemplates});
    templates({"set", kTemplates, "STAFF", "fgroups=1", "numGroups=1", "group[0]=STAFFGRP",
               "fdirHome=1", "dirHome=SYS:USERS", "fdirLogin=1", "dirLogin=LOGIN.SCR",
               "fvolumes=1", "numVolumes=1", "volName[0]=SYS", "volLimit[0]=2048"});
    templates({"set", kTemplates, "STUDENT", "facctExpiryDate=1", "acctExpiryDate[0]=6",
               "acctExpiryDate[1]=30", "acctExpiryDate[2]=127"});
  }
  void TearDown() override { brivane::setCurrentWorkstation(nullptr); }

  void templates(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out, err;
    TerminalMessageBoxes boxes(in, err, false);
    ASSERT_EQ(templateCommand(args, boxes, out, err), 0) << err.str();
  }

  // "a1" with generated usernames and TABs: `password` 0 algorithm, 1 same as username.
  int32_t run(int16_t mock, int16_t password = 1, int16_t modify = 0, int16_t account = 0) {
    return runAddUsers(state, kList, account, password, mock, kTemplates, "1203712", -1,
                       modify);
  }

  bool exists(const std::string& user) {
    uint32_t id = 0;
    return BVGETOBJECTID(state.gconn, user.c_str(), kObjectTypeUser, &id) == 0;
  }
};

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

  EXPECT_EQ(readBytes("CREATED.RPT"),
            header() + line("DOEJ", "Doe", "John", "", "STAFF", "DOEJ", "extra one\textra two") +
                line("QUENNEVF", "Quenneval", "Ferrant", "Odric", "STAFF", "QUENNEVF", "") +
                line("DOEA", "Doe", "Jane", "", "STUDENT", "DOEA", ""));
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
  EXPECT_EQ(state.addingCounts.read, 6u);
  EXPECT_EQ(state.addingCounts.created, 3u);
  EXPECT_EQ(state.addingCounts.notCreated, 3u);
  EXPECT_FALSE(fs::exists("fullname.inf"));  // removed at the normal end
  EXPECT_FALSE(fs::exists("username.inf"));

  // The server keeps each account whole.
  for (const char* user : {"DOEJ", "QUENNEVF", "DOEA"}) EXPECT_TRUE(exists(user)) << user;
  uint8_t value[128] = {};
  ASSERT_EQ(BVREADPROPERTYVALUE(state.gconn, "QUENNEVF", kObjectTypeUser, "IDENTIFICATION", 1,
                                value, nullptr, nullptr),
            0);
  EXPECT_STREQ(reinterpret_cast<char*>(value), "Ferrant Odric Quenneval");
  EXPECT_EQ(BVISOBJECTINSET(state.gconn, "DOEJ", kObjectTypeUser, "GROUPS_I'M_IN", "STAFFGRP",
                            kObjectTypeGroup),
            0);
  EXPECT_NE(BVISOBJECTINSET(state.gconn, "DOEA", kObjectTypeUser, "GROUPS_I'M_IN", "STAFFGRP",
                            kObjectTypeGroup),
            0);
  uint32_t id = 0;
  ASSERT_EQ(BVGETOBJECTID(state.gconn, "DOEJ", kObjectTypeUser, &id), 0);
  uint32_t limit = 0, inUse = 0;
  ASSERT_EQ(BVGETOBJDISKRESTRICTIONS(state.gconn, 0, id, &limit, &inUse), 0);
  EXPECT_EQ(limit, 2048u / 4);  // 4-kilobyte blocks
  char host[512] = {};
  ASSERT_EQ(BVRESOLVEPATH("SYS:USERS\\DOEJ", host, sizeof host), 0);
  EXPECT_TRUE(fs::is_directory(host)) << host;
  ASSERT_EQ(BVRESOLVEPATH((mailDirectoryPath(id) + "\\LOGIN").c_str(), host, sizeof host), 0);
  EXPECT_EQ(readBytes(host), "MAP H:=SYS:USERS\r\n");
  ASSERT_EQ(readLoginControl(state, "DOEA"), 0);
  EXPECT_EQ(state.linfo.userExpiryDate[0], 127);  // year, month, day on the server
  EXPECT_EQ(state.linfo.userExpiryDate[1], 6);
  EXPECT_EQ(state.linfo.userExpiryDate[2], 30);
}

TEST_F(AddingRun, MockRunDecidesAsTheRealRunAndChangesNothing) {
  writeBytes(kList, kPeople);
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
    const std::string password = l.substr(5 * 16, 20);
    EXPECT_TRUE(std::regex_match(password, std::regex(user.substr(0, 4) + "[0-9]{4} *")))
        << password;
  }
}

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

  copyText(state.iniStruct.append, sizeof state.iniStruct.append, "no");
  writeBytes(kList, "Poe\tEdgar\t\tSTUDENT\n");
  ASSERT_EQ(run(0), 0);
  EXPECT_EQ(usernames("MASTER.RPT"), (std::vector<std::string>{"DOEJ", "ROER"}));

  for (const char* report : {"CREATED.RPT", "NOTCREAT.RPT", "MODIFIED.RPT", "MASTER.RPT"}) {
    struct stat st {};
    ASSERT_EQ(stat(report, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << report;
  }
}

TEST_F(AddingRun, ExistingAccountIsModifiedWithTheTemplateWhenAsked) {
  writeBytes(kList, "Doe\tJohn\t\tSTUDENT\n");
  ASSERT_EQ(run(0), 0);
  // Supplied usernames: the same person again, now under STAFF.
  writeBytes(kList, "Doe\tJohn\t\tSTAFF\tdoej\tnew note\n");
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
  EXPECT_EQ(readBytes("NOTCREAT.RPT"),
            header() + line("NOT_FOUND", "Doe", "John", "", "STAFF", "NOT_FOUND", "") +
                line("NOT_FOUND", "Roe", "Rita", "", "STAFF", "N/A", "note"));
  // The username is cut at its first blank.
  EXPECT_EQ(readBytes("CREATED.RPT"),
            header() + line("EP", "Poe", "Edgar", "", "STAFF", "EP", "some extra"));
  EXPECT_TRUE(exists("EP"));
}

TEST_F(AddingRun, AFailedStepDeletesTheHalfMadeAccount) {
  templates({"set", kTemplates, "GHOST", "fgroups=1", "numGroups=1", "group[0]=NOGROUP"});
  writeBytes(kList, "Doe\tJohn\t\tGHOST\tx\nRoe\tRita\t\tSTAFF\n");
  ASSERT_EQ(run(0), 0);
  EXPECT_FALSE(exists("DOEJ"));
  EXPECT_EQ(readBytes("NOTCREAT.RPT"),
            header() + line("DOEJ", "Doe", "John", "", "GHOST", "DOEJ", "x"));
  EXPECT_EQ(readBytes("CREATED.RPT"),
            header() + line("ROER", "Roe", "Rita", "", "STAFF", "ROER", ""));
  EXPECT_NE(readBytes(kErrorLogFile).find("DOEJ"), std::string::npos);
}

TEST_F(AddingRun, CancelStopsBeforeTheNextFieldAndKeepsTheReports) {
  std::string list;
  for (int i = 0; i < 20; ++i) list += "Person" + std::to_string(i) + "\tAl\t\tSTUDENT\n";
  writeBytes(kList, list);
  window.onPump = [this] {
    if (state.addingCounts.read == 5) state.contflag = 0;
  };
  EXPECT_EQ(run(1), 1);
  EXPECT_EQ(usernames("CREATED.RPT").size(), 5u);
  // The working name files stay after a cancelled run, until the next one.
  EXPECT_TRUE(fs::exists("fullname.inf"));
  window.onPump = nullptr;
  state.contflag = 1;
  ASSERT_EQ(run(1), 0);
  EXPECT_EQ(usernames("CREATED.RPT").size(), 20u);
  EXPECT_FALSE(fs::exists("fullname.inf"));
}

TEST_F(AddingRun, MissingFilesStopTheRunWithAMessage) {
  writeBytes(kList, kPeople);
  EXPECT_EQ(runAddUsers(state, kList, 0, 1, 0, "NONE.TMP", "1203712", -1, 0), 1);
  EXPECT_EQ(readBytes(kErrorLogFile), "Error opening file NONE.TMP\r\n");
  EXPECT_EQ(runAddUsers(state, "NONE.TXT", 0, 1, 0, kTemplates, "1203712", -1, 0), 1);
  EXPECT_EQ(readBytes(kErrorLogFile), "Error opening file NONE.TXT\r\n");
  EXPECT_FALSE(fs::exists("CREATED.RPT"));

  // A bad algorithm is reported and the standard one used.
  writeBytes(kList, "Doe\tJohn\t\tSTAFF\n");
  ASSERT_EQ(runAddUsers(state, kList, 0, 1, 1, kTemplates, "99", -1, 0), 0);
  EXPECT_EQ(readBytes(kErrorLogFile), "Bad username algorithm data.  Using default algorithm.\r\n");
  EXPECT_EQ(usernames("CREATED.RPT"), std::vector<std::string>{"DOEJ"});
}

}  // namespace
}  // namespace velm
