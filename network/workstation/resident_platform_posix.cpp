/*
 * Implements the platform services with POSIX calls: a MAP_SHARED mapping of a file, an flock held
 * on a lock file, a double fork to start a program detached, and owner-only folders and files.
 * SharedFile keeps the descriptor and the mapping for its whole life and releases both in its
 * destructor, so a failed open leaves whatever it got for the destructor to release. The opens of
 * caller-given paths pass O_NOFOLLOW, so a link at the last path component makes them fail.
 * Private files are written under a temporary name and then renamed into place.
 */
#include "resident_platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace brivane {
namespace resident {

SharedFile::~SharedFile() {
  if (data_) munmap(data_, size_);
  if (file_ >= 0) ::close(static_cast<int>(file_));
}

bool SharedFile::open(const std::string& path, std::size_t size, bool create,
                      std::string& error) {
  const int fd = ::open(path.c_str(), create ? (O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW)
                                             : (O_RDWR | O_CLOEXEC | O_NOFOLLOW), 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  // Stored before the checks below so the destructor closes the descriptor on each failure that
  // follows.
  file_ = fd;
  struct stat st {};
  if (create) {
    // Cutting to zero first and then growing clears any old content, since the grown part reads as
    // zeros: an 8 KB file left by an earlier shell comes back as 8 KB of zeros.
    if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
  } else if (fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < size) {
    error = path + ": not the shell's tables";
    return false;
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  data_ = static_cast<uint8_t*>(p);
  size_ = size;
  return true;
}

bool takeLock(const std::string& path) {
  // The descriptor stays open (and locked) until the process ends.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // LOCK_NB makes the call fail at once instead of waiting while another process holds the lock;
  // the system drops the lock when the holder's descriptor closes at its end.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  return true;
}

bool startDetached(const std::string& program, const std::vector<std::string>& args,
                   std::string& error) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  // Two forks: the shell is no child of this program, so nothing waits for it and it
  // leaves no zombie behind when it ends.
  const pid_t child = fork();
  if (child < 0) {
    error = std::strerror(errno);
    return false;
  }
  if (child == 0) {
    // setsid leaves the caller's session and terminal; the intermediate child then exits, and the
    // grandchild, which is not a session leader, runs the program.
    setsid();
    if (fork() != 0) _exit(0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    execv(program.c_str(), raw.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // An exec failure in the grandchild cannot be reported back, so a program that cannot be run is
  // caught here by checking that it is executable.
  if (access(program.c_str(), X_OK) != 0) {
    error = program + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string moduleFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

const char* shellProgramName() { return "bvshell"; }

bool makeFolder(const std::string& path, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    std::filesystem::create_directories(path, ec);
    if (ec) {
      error = path + ": " + ec.message();
      return false;
    }
  }
  // The folder holds the token to the workstation's logged-in connections, and a shell
  // planted in it would see the passwords of its logins: it must be the user's own
  // folder, not a link, and closed to others.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = path + ": not a folder (a link is not taken)";
    return false;
  }
  if (st.st_uid != geteuid()) {
    error = path + ": the folder belongs to another user";
    return false;
  }
  // Only a mode with group or other bits is changed: 0755 has 055 in those bits and becomes 0700,
  // while 0700 is left as it is.
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool writePrivateFile(const std::string& path, const std::string& text, std::string& error) {
  const std::string temp = path + ".new";
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = temp + ": " + std::strerror(errno);
    return false;
  }
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  // A short write counts as failure; rename replaces path in one step, so a reader sees either the
  // old file or the whole new one.
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

uint32_t processId() { return static_cast<uint32_t>(getpid()); }

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string randomToken() {
  std::random_device random;
  std::string t;
  char hex[9];
  for (int i = 0; i < 4; ++i) {
    // Each of the four draws gives exactly eight digits, zero-padded (0x1a gives 0000001a), so the
    // token has 32 characters; hex holds the eight and the terminating NUL.
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(random()));
    t += hex;
  }
  return t;
}

}  // namespace resident
}  // namespace brivane
