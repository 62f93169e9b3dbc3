#include "writeopen.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velm {
namespace {

#ifdef _WIN32
constexpr int kCreate = _O_CREAT, kExcl = _O_EXCL, kNoFollow = 0, kCloseOnExec = _O_NOINHERIT;
int openRaw(const std::string& path, int flags, int mode) {
  return ::_open(path.c_str(), flags, mode);
}
void closeRaw(int fd) { ::_close(fd); }
#else
constexpr int kCreate = O_CREAT, kExcl = O_EXCL, kNoFollow = O_NOFOLLOW, kCloseOnExec = O_CLOEXEC;
int openRaw(const std::string& path, int flags, int mode) {
  return ::open(path.c_str(), flags, static_cast<mode_t>(mode));
}
void closeRaw(int fd) { ::close(fd); }
#endif

// A name can change between two looks at most this often before we give up.
constexpr int kAttempts = 3;

bool regularFile(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && (st.st_mode & S_IFMT) == S_IFREG;
}

}  // namespace

int openForWriting(const std::string& path, int flags, int mode) {
  const bool create = (flags & kCreate) != 0;
  const bool exclusive = (flags & kExcl) != 0;
  const int base = (flags & ~(kCreate | kExcl)) | kNoFollow | kCloseOnExec;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!exclusive) {
      // An existing file: opened only when the name itself is a regular file, not a link.
      const int fd = openRaw(path, base, mode);
      if (fd >= 0) {
        if (regularFile(fd)) return fd;
        closeRaw(fd);
        errno = EINVAL;
        return -1;
      }
      if (errno != ENOENT || !create) return -1;
    }
    // A new file: made here and now, or not at all.
    const int fd = openRaw(path, base | kCreate | kExcl, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST || exclusive) return -1;
    // Something appeared at the name since the first look: look again.
  }
  return -1;
}

}  // namespace velm
