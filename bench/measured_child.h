// Runs one measured piece of work in a child process of its own, so that its peak
// memory and CPU time are the operating system's accounting of that work alone.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

struct ChildUsage {
  bool ok = false;      // the child ran to its end and exited 0
  std::string output;   // what the work returned
  long peakKb = 0;
  double cpuSeconds = 0;
};

inline double cpuOf(const struct rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// `work` runs in the child; the text it returns comes back to the parent through a pipe.
inline ChildUsage runMeasured(const std::function<std::string()>& work) {
  ChildUsage result;
  int pipefd[2];
  if (pipe(pipefd) != 0) return result;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipefd[0]);
    close(pipefd[1]);
    return result;
  }
  if (pid == 0) {
    close(pipefd[0]);
    const std::string text = work();
    const auto n = static_cast<ssize_t>(text.size());
    std::_Exit(write(pipefd[1], text.data(), text.size()) == n ? 0 : 1);
  }
  close(pipefd[1]);
  char buf[256];
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;)
    result.output.append(buf, static_cast<std::size_t>(n));
  close(pipefd[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !result.output.empty();
  result.peakKb = usage.ru_maxrss;
  result.cpuSeconds = cpuOf(usage);
  return result;
}
