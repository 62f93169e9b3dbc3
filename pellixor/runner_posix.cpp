// The command interpreter natively: a child process that enters the folder and starts
// the interpreter; a pipe closed on exec tells the parent whether it started.
#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "batchcmd.h"

namespace velm::pellixor {

int runCommand(const Interpreter& interpreter, const std::string& command,
               const std::string& directory) {
  if (interpreter.kind == Interpreter::Kind::None) return -1;
  int status_pipe[2];
  if (pipe2(status_pipe, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) {
    close(status_pipe[0]);
    close(status_pipe[1]);
    return -1;
  }
  if (pid == 0) {
    close(status_pipe[0]);
    int error = 0;
    if (chdir(directory.c_str()) != 0) {
      error = errno;
    } else {
      const char* argv[] = {interpreter.program.c_str(), interpreter.runSwitch.c_str(),
                            command.c_str(), nullptr};
      execv(interpreter.program.c_str(), const_cast<char* const*>(argv));
      error = errno;
    }
    ssize_t ignored = write(status_pipe[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(status_pipe[1]);
  int childError = 0;
  ssize_t got;
  do {
    got = read(status_pipe[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  close(status_pipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (got > 0) return -1;  // the folder or the interpreter could not be reached
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace velm::pellixor
