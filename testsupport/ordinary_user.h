// Running a step of a test as an ordinary user: root may write any file, so the refusal of
// a file the user cannot write shows only for another user (on Windows the read-only
// attribute holds for everyone).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace velm::testing {

// Runs `command` and returns its result. Natively under root it runs in a child process as
// "nobody", and `folder` is opened to everyone for it.
inline int asOrdinaryUser(const std::string& folder, const std::function<int()>& command) {
#ifndef _WIN32
  if (geteuid() == 0) {
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    const pid_t pid = fork();
    if (pid == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
      _exit(command());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
#endif
  (void)folder;
  return command();
}

}  // namespace velm::testing
