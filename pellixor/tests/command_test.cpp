// The command line handed to the interpreter: which interpreter, how the username is
// kept one argument, the DOS command tail, and the object id text.
#include <gtest/gtest.h>

#include <string>

#include "batchcmd.h"
#include "drives.h"
#include "helpers.h"

namespace velm::pellixor {
namespace {

using testing::storedId;

// On Windows, a set COMSPEC becomes a Dos interpreter run with "/c" and bound by the DOS tail
// limit, while an unset or empty one gives None. Natively, no COMSPEC falls back to /bin/sh with
// "-c", and any COMSPEC is taken as Unknown but still gets "/c".
TEST(Interpreter, ComesFromComspecWithTheRunSwitch) {
  struct Case {
    const char* comspec;
    bool windows;
    Interpreter::Kind kind;
    const char* program;
    const char* runSwitch;
    bool tailLimit;
  } cases[] = {
      {"C:\\WINDOWS\\SYSTEM32\\CMD.EXE", true, Interpreter::Kind::Dos,
       "C:\\WINDOWS\\SYSTEM32\\CMD.EXE", "/c", true},
      {nullptr, true, Interpreter::Kind::None, "", "", false},
      {"", true, Interpreter::Kind::None, "", "", false},
      {nullptr, false, Interpreter::Kind::PosixShell, "/bin/sh", "-c", false},
      {"/usr/local/bin/dosemu-shell", false, Interpreter::Kind::Unknown,
       "/usr/local/bin/dosemu-shell", "/c", false},
  };
  for (const auto& c : cases) {
    // Null comspec cases are labelled "(unset)", so a failing row names both its COMSPEC and its
    // platform.
    SCOPED_TRACE(std::string(c.comspec ? c.comspec : "(unset)") + (c.windows ? " win" : " native"));
    const Interpreter i = commandInterpreter(c.comspec, c.windows);
    EXPECT_EQ(i.kind, c.kind);
    EXPECT_EQ(i.program, c.program);
    EXPECT_EQ(i.runSwitch, c.runSwitch);
    EXPECT_EQ(i.dosTailLimit, c.tailLimit);
  }
}

// Each row fixes the exact command text or the refusal; 12A3F is the id text passed in on every
// call.
TEST(BatchCommand, UsernameStaysOneArgumentOrIsRefused) {
  const Interpreter dos = commandInterpreter("CMD.EXE", true);
  const Interpreter shell = commandInterpreter(nullptr, false);
  const Interpreter unknown = commandInterpreter("/opt/cmd", false);
  struct Case {
    const Interpreter* interpreter;
    std::string batch;
    std::string username;
    CommandBuild result;
    std::string command;
  } cases[] = {
      {&dos, "F:\\NEW.BAT", "JDOE", CommandBuild::Built, "F:\\NEW.BAT JDOE 12A3F"},
      {&dos, "F:\\NEW.BAT", "O'BRIEJ", CommandBuild::Built, "F:\\NEW.BAT O'BRIEJ 12A3F"},
      {&dos, "F:\\NEW.BAT", "J-DOE.2", CommandBuild::Built, "F:\\NEW.BAT J-DOE.2 12A3F"},
      {&dos, "F:\\NEW.BAT", "A&DEL", CommandBuild::UnsafeUsername, ""},
      {&dos, "F:\\NEW.BAT", "A|B", CommandBuild::UnsafeUsername, ""},
      {&dos, "F:\\NEW.BAT", "A>NUL", CommandBuild::UnsafeUsername, ""},
      {&dos, "F:\\NEW.BAT", "%PATH%", CommandBuild::UnsafeUsername, ""},
      {&dos, "F:\\NEW.BAT", "A,B", CommandBuild::UnsafeUsername, ""},
      {&dos, "F:\\NEW.BAT", "A;B", CommandBuild::UnsafeUsername, ""},
      {&dos, "F:\\NEW.BAT", "A=B", CommandBuild::UnsafeUsername, ""},
      {&dos, "F:\\NEW.BAT", "A\"B", CommandBuild::UnsafeUsername, ""},
      {&dos, "F:\\NEW.BAT", "A^B", CommandBuild::UnsafeUsername, ""},
      {&dos, "F:\\NEW.BAT", "A!B!", CommandBuild::UnsafeUsername, ""},
      {&dos, "F:\\NEW.BAT", "A\x1b" "B", CommandBuild::UnsafeUsername, ""},
      {&dos, "Z:\\MY BATCH\\NEW.BAT", "JDOE", CommandBuild::Built,
       "\"\"Z:\\MY BATCH\\NEW.BAT\" JDOE 12A3F\""},
      {&shell, "/srv/new.sh", "JDOE", CommandBuild::Built, "/srv/new.sh JDOE 12A3F"},
      {&shell, "/srv/new.sh", "O'BRIEJ", CommandBuild::Built, "/srv/new.sh 'O'\\''BRIEJ' 12A3F"},
      {&shell, "/srv/new.sh", "X;RM", CommandBuild::Built, "/srv/new.sh 'X;RM' 12A3F"},
      {&shell, "/srv/new.sh", "$(ID)", CommandBuild::Built, "/srv/new.sh '$(ID)' 12A3F"},
      {&shell, "/srv/my batch/new.sh", "JDOE", CommandBuild::Built,
       "'/srv/my batch/new.sh' JDOE 12A3F"},
      {&unknown, "/srv/new.bat", "J_DOE", CommandBuild::Built, "/srv/new.bat J_DOE 12A3F"},
      {&unknown, "/srv/new.bat", "O'BRIEJ", CommandBuild::UnsafeUsername, ""},
      {&unknown, "/srv/new.bat", "$HOME", CommandBuild::UnsafeUsername, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.batch + " " + c.username);
    // Seeded with text so the rows expecting "" prove a refused build clears the output and does
    // not leave it untouched.
    std::string command = "left over";
    // For Dos, a batch path with a blank is quoted, and the whole command is wrapped once more in
    // outer quotes. For the shell, a username with special characters is single-quoted, with each
    // ' becoming '\''.
    EXPECT_EQ(buildBatchCommand(*c.interpreter, c.batch, c.username, "12A3F", command), c.result);
    EXPECT_EQ(command, c.command);
    // The standalone check must agree with the build: a name is passable exactly when the build
    // did not refuse it as unsafe.
    EXPECT_EQ(usernamePassable(*c.interpreter, c.username),
              c.result != CommandBuild::UnsafeUsername);
  }
}

TEST(BatchCommand, WindowsKeepsTheDosCommandTail) {
  const Interpreter dos = commandInterpreter("CMD.EXE", true);
  const std::string id = "12345678";
  // batch + blank + 8-character username + blank + 8 digits: 123 characters in all.
  const std::string batch = "F:\\" + std::string(123 - 3 - 18 - 4, 'B') + ".BAT";
  std::string command;
  ASSERT_EQ(buildBatchCommand(dos, batch, "ABCDEFGH", id, command), CommandBuild::Built);
  EXPECT_EQ(command.size(), kDosCommandTail);
  // One more username character makes 124, so the build is refused and the output is cleared, as
  // the next check shows.
  EXPECT_EQ(buildBatchCommand(dos, batch, "ABCDEFGHI", id, command), CommandBuild::TooLong);
  EXPECT_EQ(command, "");
  // Natively there is no such limit.
  const Interpreter shell = commandInterpreter(nullptr, false);
  // A 301-character path with the 9-character name builds natively, because only the Dos
  // interpreter carries the tail limit.
  EXPECT_EQ(buildBatchCommand(shell, "/" + std::string(300, 'b'), "ABCDEFGHI", id, command),
            CommandBuild::Built);
  // Windows with no COMSPEC yields None, which the build reports instead of building anything.
  EXPECT_EQ(buildBatchCommand(commandInterpreter(nullptr, true), "F:\\X.BAT", "A", id, command),
            CommandBuild::NoInterpreter);
}

// storedId lays the bytes out high first in memory. The text reads them in that order, drops
// leading zeros and uses upper-case hex, so 00 01 2A 3F gives "12A3F" and all zeros gives "0".
TEST(ObjectIdText, IsTheStoredBytesHighFirstInUpperCaseHex) {
  struct Case {
    uint32_t id;
    const char* text;
  } cases[] = {
      {storedId(0x00, 0x01, 0x2A, 0x3F), "12A3F"},
      {storedId(0x00, 0x00, 0x00, 0x0A), "A"},
      {storedId(0x12, 0x34, 0x56, 0x78), "12345678"},
      {storedId(0xFF, 0xFF, 0xFF, 0xFE), "FFFFFFFE"},
      {storedId(0, 0, 0, 0), "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(objectIdText(c.id), c.text);
  }
}

#ifndef _WIN32
// The username reaches the script as exactly one argument, and nothing in it is run.
TEST(RunCommand, ShellHandsAHostileUsernameOverUnchanged) {
  // A fixed folder name, cleared before and after, so leftovers from an earlier run cannot fake
  // the PWNED checks.
  const auto dir = std::filesystem::temp_directory_path() / "pellixor_run_hostile";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto batch = testing::writeBatchFile(dir, "new", 0);
  const Interpreter shell = commandInterpreter(nullptr, false);
  // The name mixes quotes, a semicolon, $( ) and backticks. Each would run touch if the shell read
  // it as code rather than as data.
  const std::string hostile = "X';touch PWNED;'$(touch PWNED2)`touch PWNED3`";
  std::string command;
  ASSERT_EQ(buildBatchCommand(shell, batch.string(), hostile, "1F", command), CommandBuild::Built);
  EXPECT_EQ(runCommand(shell, command, dir.string()), 0);
  // The script echoes $1 and $2, so byte-for-byte equality shows the name arrived as one unchanged
  // argument.
  EXPECT_EQ(testing::readFile(dir / "OUT.TXT"), hostile + " 1F\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "PWNED"));
  EXPECT_FALSE(std::filesystem::exists(dir / "PWNED2"));
  EXPECT_FALSE(std::filesystem::exists(dir / "PWNED3"));
  std::filesystem::remove_all(dir);
}

// Any exit code the interpreter itself returns is passed through. Only a start that fails yields
// -1.
TEST(RunCommand, ExitCodesCountAsRunAndAFailedStartIsMinusOne) {
  const Interpreter shell = commandInterpreter(nullptr, false);
  const auto tmp = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(runCommand(shell, "exit 0", tmp), 0);
  EXPECT_EQ(runCommand(shell, "exit 3", tmp), 3);
  // A working folder that does not exist makes the start fail, which gives -1 rather than an exit
  // code.
  EXPECT_EQ(runCommand(shell, "exit 0", tmp + "/no/such/folder"), -1);
  Interpreter missing = commandInterpreter("/no/such/interpreter", false);
  EXPECT_EQ(runCommand(missing, "X", tmp), -1);
  // A default-constructed Interpreter is also refused with -1.
  EXPECT_EQ(runCommand(Interpreter{}, "X", tmp), -1);
}
#endif

}  // namespace
}  // namespace velm::pellixor
