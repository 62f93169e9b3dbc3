// Running a template's batch file through the command interpreter: which interpreter,
// how the command line is built so that a username read from the created-accounts
// report (a file anyone may edit by hand) stays one argument and can never change
// what the command does, and the run itself in a given folder.
#pragma once

#include <cstddef>
#include <string>

namespace velm::pellixor {

// The command interpreter the batch file runs under.
struct Interpreter {
  enum class Kind {
    None,         // nothing to run with (on Windows: COMSPEC is not set)
    Dos,          // COMSPEC on Windows: a DOS-style interpreter, "/c"
    Unknown,      // COMSPEC natively: some interpreter named by the user, "/c"
    PosixShell,   // natively without COMSPEC: /bin/sh -c
  };
  Kind kind = Kind::None;
  std::string program;
  std::string runSwitch;  // "/c" or "-c"
  // A DOS command tail holds 123 characters of command; the Windows program keeps
  // that limit so that its batch files run as they would under DOS.
  bool dosTailLimit = false;
};

// The interpreter for the value of COMSPEC (null when it is not set) in this build.
Interpreter commandInterpreter(const char* comspec);
// The same rule for either build, for tests.
Interpreter commandInterpreter(const char* comspec, bool windows);

constexpr std::size_t kDosCommandTail = 123;

// How building the command went.
enum class CommandBuild {
  Built,           // `command` holds the command line for the interpreter
  UnsafeUsername,  // the username holds characters the interpreter would act on
  TooLong,         // longer than a DOS command tail (Windows only)
  NoInterpreter,   // nothing to run it with
};

// Builds "batchFile username objectId" for `interpreter`. Under /bin/sh the batch
// file path and the username are quoted where they need it, so the script receives
// exactly the username as $1 whatever it holds. A DOS-style interpreter has no quoting
// that hands the text over unchanged (quotes stay part of the argument and "%" expands
// inside them), so a username holding a character it treats specially is refused:
// blanks, TAB, " % ! & | < > ^ ( ) , ; = and control characters. Under an interpreter
// the program does not know, only letters, digits and _ - . @ + : are passed.
CommandBuild buildBatchCommand(const Interpreter& interpreter, const std::string& batchFile,
                               const std::string& username, const std::string& objectId,
                               std::string& command);

// Whether `username` can be passed to `interpreter` (see buildBatchCommand).
bool usernamePassable(const Interpreter& interpreter, const std::string& username);

// Runs `command` with `interpreter` in `directory` and waits for it to end. Returns
// the exit code (any other value counts as run), or -1 when it could not be run at all,
// with the reason in *why when given: no interpreter, the folder cannot be entered, the
// interpreter could not start, or natively the interpreter's own "cannot run it" exit
// statuses 126 (found but not executable) and 127 (not found, or a switch it does not
// take, as /bin/sh given "/c").
int runCommand(const Interpreter& interpreter, const std::string& command,
               const std::string& directory, std::string* why = nullptr);

// The exit statuses with which a POSIX shell says it could not run a command.
constexpr int kShellCannotExecute = 126;
constexpr int kShellNotFound = 127;

}  // namespace velm::pellixor
