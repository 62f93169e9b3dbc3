// The command interpreter natively: a child process that enters the folder and starts
// the interpreter; a pipe closed on exec tells the parent whether it started.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "batchcmd.h"

namespace velm::pellixor {

namespace {

int cannotRun(std::string* why, const std::string& reason) {
  if (why != nullptr) *why = reason;
  return -1;
}

// A POSIX shell named by COMSPEC takes "/c" for a script to read, not for the DOS switch:
// it would never start the batch file (and some shells end with a status of their own
// that looks like the batch file's).
bool isPosixShell(const std::string& program) {
  const std::string name = program.substr(program.find_last_of('/') + 1);
  for (const char* shell : {"sh", "bash", "dash", "ash", "ksh", "mksh", "zsh", "busybox"})
    if (name == shell) return true;
  return false;
}

}  // namespace

int runCommand(const Interpreter& interpreter, const std::string& command,
               const std::string& directory, std::string* why) {
  if (interpreter.kind == Interpreter::Kind::None)
    return cannotRun(why, "No command interpreter is set (COMSPEC).");
  if (interpreter.runSwitch == "/c" && isPosixShell(interpreter.program))
    return cannotRun(why, "COMSPEC names the shell " + interpreter.program +
                              ", which takes no \"/c\" switch; without COMSPEC batch files "
                              "run with /bin/sh -c.");
  int status_pipe[2];
  if (pipe2(status_pipe, O_CLOEXEC) != 0)
    return cannotRun(why, std::string("Cannot start a process: ") + std::strerror(errno) + ".");
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(status_pipe[0]);
    close(status_pipe[1]);
    return cannotRun(why, std::string("Cannot start a process: ") + std::strerror(error) + ".");
  }
  // The child tells which step failed: the folder (1) or starting the interpreter (2).
  struct ChildFailure {
    int step;
    int error;
  };
  if (pid == 0) {
    close(status_pipe[0]);
    ChildFailure failure{0, 0};
    if (chdir(directory.c_str()) != 0) {
      failure = {1, errno};
    } else {
      const char* argv[] = {interpreter.program.c_str(), interpreter.runSwitch.c_str(),
                            command.c_str(), nullptr};
      execv(interpreter.program.c_str(), const_cast<char* const*>(argv));
      failure = {2, errno};
    }
    ssize_t ignored = write(status_pipe[1], &failure, sizeof failure);
    (void)ignored;
    _exit(kShellNotFound);
  }
  close(status_pipe[1]);
  ChildFailure failure{0, 0};
  ssize_t got;
  do {
    got = read(status_pipe[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(status_pipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return cannotRun(why, "Lost the process of the batch file.");
  }
  if (got > 0 && failure.step == 1)
    return cannotRun(why, "Cannot enter the folder " + directory + ": " +
                              std::strerror(failure.error) + ".");
  if (got > 0)
    return cannotRun(why, "Cannot start the command interpreter " + interpreter.program + ": " +
                              std::strerror(failure.error) + ".");
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  if (!WIFEXITED(status)) return cannotRun(why, "The batch file ended in an unknown way.");
  // The interpreter started but could not run the batch file: not a batch file's result.
  const int code = WEXITSTATUS(status);
  if (code == kShellCannotExecute)
    return cannotRun(why, "The command interpreter " + interpreter.program +
                              " could not execute the batch file (exit status 126: not "
                              "executable).");
  if (code == kShellNotFound)
    return cannotRun(why, "The command interpreter " + interpreter.program +
                              " could not find or start the batch file (exit status 127).");
  return code;
}

}  // namespace velm::pellixor
