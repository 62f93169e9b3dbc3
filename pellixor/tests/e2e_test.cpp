// The batch runner end to end against a real server in a temporary network folder:
// in-process through the client library, and the native program run as VELMORAN
// starts it (its workstation from the settings file and a kept login).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bvcalls.h"
#include "helpers.h"
#include "network.h"
#include "settings.h"
#include "workstation.h"

namespace velm::pellixor {
namespace {

using testing::batchOutput;
using testing::readFile;
using testing::reportLines;

// Drive number of letter S, counting A as 1 (19).
constexpr uint16_t kS = 19;

// Builds a real server named FS1 with volume VOL1 and logs in as SUPERVISOR. It then creates four
// users, each with a home folder under VOL1:HOME, plus a template file and a created-accounts
// report naming them.
class EndToEndTest : public testing::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    network_ = path("network");
    brivane::server::InitOptions o;
    o.server = "FS1";
    o.supervisorPassword = "SECRET";
    o.volumes = {"VOL1"};
    std::string error;
    ASSERT_TRUE(brivane::server::initServer(network_, o, &error)) << error;
    config_.kind = brivane::NetConfig::Kind::dir;
    config_.path = network_.string();
    auto workstation = brivane::startWorkstation(config_, {}, error);
    ASSERT_TRUE(workstation) << error;
    brivane::setCurrentWorkstation(std::move(workstation));
    brivane::Shell& shell = *brivane::currentWorkstation()->shell;
    uint8_t id = 0;
    ASSERT_EQ(shell.attach("FS1", id), 0);
    ASSERT_EQ(shell.login(id, "SUPERVISOR", "SECRET"), 0);
    // The login digest is kept so the command-line test can store it as a kept login in the
    // settings file.
    ASSERT_TRUE(shell.loginDigest(id, digest_));
    ASSERT_EQ(BVGETCONNECTIONHANDLE("FS1", 0, &conn_, nullptr), 0);

    ASSERT_EQ(BVCREATEDIRECTORY(conn_, 0, "VOL1:HOME", 0xFF), 0);
    for (const char* user : {"JDOE", "ABCDEFGHIJKL", "LATE", "GONE"}) {
      ASSERT_EQ(BVCREATEOBJECT(conn_, user, kObjectTypeUser, 0, 0x31), 0) << user;
      // Home folders take only the first eight characters of the username, so ABCDEFGHIJKL lives
      // in HOME\ABCDEFGH.
      const std::string home = "VOL1:HOME\\" + std::string(user).substr(0, 8);
      ASSERT_EQ(BVCREATEDIRECTORY(conn_, 0, home.c_str(), 0xFF), 0) << home;
    }

    std::filesystem::create_directories(path("batch"));
    const std::string ok = testing::writeBatchFile(path("batch"), "NEW", 0).string();
    const std::string failing = testing::writeBatchFile(path("batch"), "FAILS", 3).string();
    // This path is never written, so template MISSING names a batch file that cannot be opened.
    missing_ = path("batch").string() + "/GONE.sh";
    testing::writeTemplates(path("TEST.TMP"), {{"STAFF", "VOL1:HOME", ok},
                                               {"FAILING", "VOL1:HOME", failing},
                                               {"MISSING", "VOL1:HOME", missing_}});
    testing::writeFile(path("CREATED.RPT"),
                       testing::createdReport({{"JDOE", "DOE", "JOHN", "Q", "STAFF", "PW1", "FS1", ""},
                                               {"ABCDEFGHIJKL", "LONG", "NAME", "", "STAFF", "PW1", "FS1", ""},
                                               {"LATE", "LATE", "LUCY", "", "FAILING", "PW1", "FS1", ""},
                                               {"GONE", "GONE", "GARY", "", "MISSING", "PW1", "FS1", ""}}));
  }
  void TearDown() override {
    // The current workstation is cleared before the scratch folder is removed, so no server state
    // outlives the test.
    brivane::setCurrentWorkstation(nullptr);
    ScratchTest::TearDown();
  }

  // The id is read back from the server and formatted by the program's own objectIdText, so
  // expected output matches whatever id the server assigned.
  std::string idText(const char* user) {
    uint32_t id = 0;
    EXPECT_EQ(BVGETOBJECTID(conn_, user, kObjectTypeUser, &id), 0);
    return objectIdText(id);
  }
  std::string homeFile(const std::string& home) {
    char host[1024];
    // Turns the network home path into its host folder, where the batch file wrote OUT.TXT.
    EXPECT_EQ(BVRESOLVEPATH(("FS1/VOL1:HOME\\" + home).c_str(), host, sizeof host), 0);
    return readFile(std::filesystem::path(host) / "OUT.TXT");
  }
  // The verbose report for the four accounts. With S already mapped, each run adds save, delete
  // and retry lines before the batch runs and a restore line after it. GONE stops after the
  // template search with the missing-file line.
  std::vector<std::string> expectedReport(bool driveInUse) {
    std::vector<std::string> lines;
    auto account = [&](const std::string& user) {
      lines.push_back(user + ":");
      lines.push_back("Searching for matching template and loading data...");
      lines.push_back("Running batch file...");
      lines.push_back("Mapping drive S to home directory.");
      if (driveInUse) {
        lines.push_back("Saving existing drive mapping info for drive S.");
        lines.push_back("Deleting existing drive mapping to drive S.");
        lines.push_back("Retrying to map drive S to home directory.");
      }
      lines.push_back("Unmapping drive S.");
      if (driveInUse) lines.push_back("Restoring previous drive mapping to drive S.");
      lines.push_back("Batch file complete.");
    };
    account("JDOE");
    account("ABCDEFGHIJKL");
    account("LATE");
    lines.push_back("GONE:");
    lines.push_back("Searching for matching template and loading data...");
    lines.push_back(missingLine());
    return lines;
  }
  std::string missingLine() const {
    return "GONE: Batch file " + missing_ +
           " found in template MISSING does not exist or could not be opened.";
  }

  std::filesystem::path network_;
  brivane::NetConfig config_;
  std::array<uint8_t, 16> digest_{};
  uint16_t conn_ = 0;
  std::string missing_;
};

TEST_F(EndToEndTest, EveryAccountRunsItsBatchFileInItsHomeAndTheDriveComesBack) {
  // S is mapped beforehand, so every account goes through the save, delete, retry and restore
  // steps.
  ASSERT_EQ(BVSETDRIVEBASE(kS, conn_, 0, "SYS:PUBLIC", 0), 0);
  screen::MemoryConsole console;
  screen::Screen screen(console);
  BvcallsDrives client;
  Pellixor program(Platform{screen, client, commandInterpreter(nullptr, false), false});
  // Lower-case server, drive and "on" are accepted, and the fifth argument turns on the verbose
  // report lines.
  EXPECT_EQ(program.run({"TEST.TMP", "CREATED.RPT", "fs1", "s", "on"}), 0);

  EXPECT_EQ(homeFile("JDOE"), batchOutput("JDOE", idText("JDOE")));
  EXPECT_EQ(homeFile("ABCDEFGH"), batchOutput("ABCDEFGHIJKL", idText("ABCDEFGHIJKL")));
  EXPECT_EQ(homeFile("LATE"), batchOutput("LATE", idText("LATE")));
  EXPECT_EQ(report(), reportLines(expectedReport(true)));
  EXPECT_EQ(errorLog(), reportLines({missingLine()}));

  uint16_t conn = 0;
  char drivePath[100];
  // After all four accounts, S again leads to SYS:PUBLIC on the same connection, proving the
  // mapping was restored.
  ASSERT_EQ(BVGETDRIVEPATH(kS, 0, &conn, drivePath, nullptr), 0);
  EXPECT_EQ(conn, conn_);
  EXPECT_STREQ(drivePath, "SYS:PUBLIC");
  EXPECT_EQ(std::filesystem::current_path(), dir_);
}

TEST_F(EndToEndTest, TheProgramRunsFromItsCommandLineOnTheKeptLogin) {
  brivane::WorkstationSettings settings;
  settings.servers = {"FS1"};
  settings.primary = "FS1";
  // The workstation settings hold the digest from SetUp, so the standalone program logs in without
  // a password.
  settings.logins["FS1"] = brivane::KeptLogin{"SUPERVISOR", digest_};
  std::string error;
  ASSERT_TRUE(brivane::saveWorkstationSettings(path("workstation.ini").string(), settings, error))
      << error;
  const char* bin = std::getenv("VELM_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  // As the management program starts it: no fifth argument, two blanks at the end.
  const std::string command = "env -u COMSPEC BRIVANE_NET=dir:" + network_.string() +
                              " BRIVANE_WORKSTATION=" + path("workstation.ini").string() + " " +
                              bin + "/pellixor TEST.TMP CREATED.RPT FS1 S  </dev/null >" +
                              path("screen.txt").string() + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  // With no fifth argument the report holds only the username lines and the missing-file error.
  EXPECT_EQ(report(), reportLines({"JDOE:", "ABCDEFGHIJKL:", "LATE:", "GONE:", missingLine()}));
  EXPECT_EQ(homeFile("JDOE"), batchOutput("JDOE", idText("JDOE")));
  EXPECT_EQ(homeFile("LATE"), batchOutput("LATE", idText("LATE")));
  // The redirected screen output must show the same account and error lines as the report.
  const std::string screenText = readFile(path("screen.txt"));
  EXPECT_NE(screenText.find("JDOE:"), std::string::npos);
  EXPECT_NE(screenText.find(missingLine()), std::string::npos);
}

}  // namespace
}  // namespace velm::pellixor
