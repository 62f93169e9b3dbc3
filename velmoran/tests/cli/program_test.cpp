// The program build/bin/velmoran run as a black box in a fresh directory.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using velm::testing::ScratchDir;
using velm::testing::readBytes;
using velm::testing::writeBytes;

struct Outcome {
  int status = -1;
  std::string out, err;
};

fs::path programPath() {
  const char* dir = std::getenv("VELM_BIN_DIR");
  return fs::path(dir != nullptr ? dir : "") / "velmoran";
}

// Runs the program in the current directory with stdin empty; its output goes through
// files outside that directory, so that the test sees only what the program wrote there.
Outcome runVelmoran(const std::vector<std::string>& args) {
  const fs::path capture = fs::temp_directory_path() /
                           ("velm-capture-" + std::to_string(getpid()));
  fs::create_directories(capture);
  const std::string outPath = (capture / "out").string();
  const std::string errPath = (capture / "err").string();
  const std::string program = programPath().string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  Outcome o;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The settings file goes with the capture, not into the tester's own settings.
    setenv("VELMORAN_WINDIR", capture.c_str(), 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  o.out = readBytes(outPath);
  o.err = readBytes(errPath);
  fs::remove_all(capture);
  return o;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs::exists(programPath())) << programPath(); }
  ScratchDir work;
};

TEST_F(Program, UnknownLetterLogsErrorTenWithCrLfAndSaysSo) {
  writeBytes(work.path() / "ERRORLOG.RPT", "an error of the command before\r\n");
  const Outcome o = runVelmoran({"run", "x1 0 0 0 0 0 0 0 0"});
  // The result is 0, but an error was reported: a script must be able to tell.
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(readBytes(work.path() / "ERRORLOG.RPT"), "Error calling WINmassMode.\r\n");
  EXPECT_NE(o.err.find("Error calling WINmassMode.\n"), std::string::npos);
  EXPECT_NE(o.out.find("result: 0\nerrors: 1 (see ERRORLOG.RPT)\n"), std::string::npos);
}

TEST_F(Program, UnknownDigitDoesNothingAndTheOldLogIsGone) {
  writeBytes(work.path() / "ERRORLOG.RPT", "an error of the command before\r\n");
  writeBytes(work.path() / "PASSIT.FIL", "the report before");
  const Outcome o = runVelmoran({"run", "g9 0 0 1 0 0 0 0 0"});
  EXPECT_EQ(o.status, 0);
  EXPECT_FALSE(fs::exists(work.path() / "ERRORLOG.RPT"));
  EXPECT_FALSE(fs::exists(work.path() / "PASSIT.FIL"));  // the status dialog deletes it
  EXPECT_TRUE(fs::is_empty(work.path()));
  // The program starts as the windowed one does: without a server it says so once.
  EXPECT_EQ(o.err, "Error: No servers found--Cannot run program without a server!\n");
  EXPECT_EQ(o.out, "List Users:\nList Users:  Processing...\nresult: 0\n");
}

TEST_F(Program, AnAddingCodeThatRunsNothingPrintsNoCounts) {
  for (const char* command : {"a2 0 0 0 0 0 0 0 0", "a9 0 0 0 0 0 0 0 0"}) {
    SCOPED_TRACE(command);
    const Outcome o = runVelmoran({"run", command});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "result: 0\n");
  }
}

TEST_F(Program, ListRunWithoutServerFailsLoudly) {
  // No network is set up: the scan of the users fails with "invalid connection", which
  // the run reports and returns instead of passing for an empty list.
  const Outcome o = runVelmoran({"run", "g1 0 0 1 0 0 0 0 0"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(readBytes(work.path() / "ERRORLOG.RPT"), " Invalid connection.\r\n");
  EXPECT_NE(o.out.find("result: 34817\n"), std::string::npos);
}

TEST_F(Program, StringsPrintsTheTableAsItsSourceHasIt) {
  const char* source = std::getenv("VELM_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream table(fs::path(source) / "resources" / "strings.txt", std::ios::binary);
  std::string expected, line;
  // The source's lines are "id<TAB>IDS_NAME<TAB>text"; the program prints id and text.
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    expected += line.substr(0, tab) + line.substr(line.find('\t', tab + 1)) + "\n";
  }
  ASSERT_FALSE(expected.empty());
  const Outcome o = runVelmoran({"strings"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, expected);
  EXPECT_EQ(o.err, "");
}

TEST_F(Program, ArgumentErrorsExitTwoWithUsage) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"bogus"}, {"run"}, {"run", "d3", "0", "0"}, {"strings", "x"}, {"run", "--nope", "d3"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome o = runVelmoran(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("usage: velmoran"), std::string::npos);
  }
  const Outcome help = runVelmoran({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("run [--yes]"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(work.path()));  // argument errors touch nothing
}

}  // namespace
