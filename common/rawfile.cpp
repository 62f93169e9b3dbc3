/*
 * RawFile holds one descriptor and reads or writes whole buffers at a position, through a small
 * set of per-platform functions (openFd, seekFd, readFd and the rest), so its members are written
 * once for both builds. Opens that write go through openForWriting; read-only opens add no-inherit
 * or close-on-exec themselves. A process-wide write budget, set by failRawFileWritesAfter, makes
 * later RawFile writes fail partway for tests. A rewrite by copy takes an exclusive temporary name
 * from createFreshFile and puts the copy in place with replaceFile. replaceFile refuses a target
 * with a rewrite obstacle, gives the copy the target's owner, group and permission bits, renames
 * it over the target, and then syncs the directory.
 */
#include "rawfile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

#include "writeopen.h"

namespace velm {
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
int openFd(const std::string& path, int flags) {
  // A read-only file is not opened for writing, whoever asks (Wine run by root would let
  // the write through).
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // The check applies only to opens that write. When the attributes cannot be read (a missing
  // file, say), the open goes ahead, so OpenOrCreate and Truncate can still create the file.
  if ((flags & (_O_WRONLY | _O_RDWR)) != 0 && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    errno = EACCES;
    return -1;
  }
  if ((flags & (_O_WRONLY | _O_RDWR)) != 0) {
    return openForWriting(path, flags | _O_BINARY, _S_IREAD | _S_IWRITE);
  }
  // _O_BINARY keeps the bytes as they are, with no CR LF translation, and _O_NOINHERIT keeps the
  // descriptor out of child processes.
  return ::_open(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
constexpr int kRead = _O_RDONLY, kReadWrite = _O_RDWR, kCreate = _O_CREAT, kExcl = _O_EXCL,
              kTrunc = _O_TRUNC;
int64_t seekFd(int fd, int64_t pos, int whence) { return ::_lseeki64(fd, pos, whence); }
int64_t readFd(int fd, void* buffer, std::size_t size) {
  // _read takes an unsigned count and returns an int, so a larger request is capped at INT_MAX;
  // RawFile::read calls again for the rest.
  return ::_read(fd, buffer, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
}
int64_t writeFd(int fd, const void* buffer, std::size_t size) {
  return ::_write(fd, buffer, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
}
bool truncateFd(int fd, int64_t size) { return ::_chsize_s(fd, size) == 0; }
bool syncFd(int fd) { return ::_commit(fd) == 0; }
void closeFd(int fd) { ::_close(fd); }
unsigned processNumber() { return static_cast<unsigned>(::_getpid()); }
#else
int openFd(const std::string& path, int flags) {
  if ((flags & (O_WRONLY | O_RDWR)) != 0) return openForWriting(path, flags, 0666);
  // O_CLOEXEC keeps the descriptor out of programs started with exec.
  return ::open(path.c_str(), flags | O_CLOEXEC, 0666);
}
constexpr int kRead = O_RDONLY, kReadWrite = O_RDWR, kCreate = O_CREAT, kExcl = O_EXCL,
              kTrunc = O_TRUNC;
int64_t seekFd(int fd, int64_t pos, int whence) { return ::lseek(fd, pos, whence); }
int64_t readFd(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
int64_t writeFd(int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); }
bool truncateFd(int fd, int64_t size) { return ::ftruncate(fd, size) == 0; }
bool syncFd(int fd) { return ::fsync(fd) == 0; }
void closeFd(int fd) { ::close(fd); }
unsigned processNumber() { return static_cast<unsigned>(::getpid()); }
#endif

// -1 means no limit. The one static value is shared by every RawFile in the process and counts
// down across all their writes.
int64_t& writeBudget() {
  static int64_t budget = -1;
  return budget;
}

}  // namespace

void failRawFileWritesAfter(int64_t bytes) { writeBudget() = bytes; }

RawFile& RawFile::operator=(RawFile&& other) noexcept {
  // The self-check matters because close() would otherwise shut the very descriptor about to be
  // taken over.
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool RawFile::open(const std::string& path, Mode mode) {
  close();
  int flags = kRead;
  switch (mode) {
    case Mode::Read:
      flags = kRead;
      break;
    case Mode::ReadWrite:
      flags = kReadWrite;
      break;
    case Mode::OpenOrCreate:
      flags = kReadWrite | kCreate;
      break;
    case Mode::CreateNew:
      flags = kReadWrite | kCreate | kExcl;
      break;
    case Mode::Truncate:
      flags = kReadWrite | kCreate | kTrunc;
      break;
  }
  fd_ = openFd(path, flags);
  if (fd_ == -1) return false;
  // A directory opens for reading on some systems; it is never a template or settings file.
  struct stat st;
  // An fstat failure also closes the descriptor, so a false return always leaves the object
  // closed.
  if (::fstat(fd_, &st) != 0 || (st.st_mode & S_IFMT) == S_IFDIR) {
    close();
    return false;
  }
  return true;
}

void RawFile::close() {
  if (fd_ != -1) closeFd(fd_);
  fd_ = -1;
}

bool RawFile::seek(int64_t pos) {
  // Comparing lseek's result with pos catches its -1 error, and a negative pos is refused before
  // any call.
  return fd_ != -1 && pos >= 0 && seekFd(fd_, pos, SEEK_SET) == pos;
}

int64_t RawFile::read(void* buffer, std::size_t size) {
  if (fd_ == -1) return -1;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  // One system read may return fewer bytes than asked, so it loops. End of file (0) ends it with a
  // short count. An error after some bytes gives -1, and the bytes already read are not counted.
  while (done < size) {
    int64_t n = readFd(fd_, out + done, size - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t RawFile::readAt(int64_t pos, void* buffer, std::size_t size) {
  if (!seek(pos)) return -1;
  return read(buffer, size);
}

bool RawFile::write(const void* buffer, std::size_t size) {
  if (fd_ == -1) return false;
  const auto* in = static_cast<const char*>(buffer);
  bool fail = false;
  // Example: with a budget of 10, a write of 25 bytes is cut to 10, the budget drops to 0, and 10
  // bytes are written before false is returned. A following write of 5 writes nothing and also
  // fails.
  if (writeBudget() >= 0) {
    if (static_cast<int64_t>(size) > writeBudget()) {
      size = static_cast<std::size_t>(writeBudget());
      fail = true;
    }
    writeBudget() -= static_cast<int64_t>(size);
  }
  std::size_t done = 0;
  while (done < size) {
    int64_t n = writeFd(fd_, in + done, size - done);
    // A zero-byte write counts as failure as well; otherwise the loop would never advance.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return !fail;
}

bool RawFile::writeAt(int64_t pos, const void* buffer, std::size_t size) {
  return seek(pos) && write(buffer, size);
}

int64_t RawFile::size() {
  if (fd_ == -1) return -1;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool RawFile::truncate(int64_t newSize) {
  return fd_ != -1 && newSize >= 0 && truncateFd(fd_, newSize);
}

bool RawFile::sync() { return fd_ != -1 && syncFd(fd_); }

bool fileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

bool removeFile(const std::string& path) {
  std::error_code ec;
  return fs::remove(fs::path(path), ec) && !ec;
}

std::string directoryOf(const std::string& path) {
  std::size_t cut = path.find_last_of("/\\");
#ifdef _WIN32
  // On Windows "C:name" has the directory part "C:". Elsewhere, "a/b.ini" gives "a/" and "b.ini"
  // gives "".
  if (cut == std::string::npos && path.size() >= 2 && path[1] == ':') cut = 1;
#endif
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string createFreshFile(const std::string& directory, RawFile& file, std::string* lastTried) {
  // Names are tried in turn from a start that differs between processes; the exclusive
  // create makes the name ours, whoever else works in the same directory.
  static unsigned next = processNumber() % 100000u;
  std::string dir = directory;
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  // The static counter carries on across calls in one process, wrapping from 99999 to 0.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    unsigned n = next;
    next = (next + 1) % 100000u;
    std::string digits = std::to_string(n);
    // The number is padded to five digits: 42 gives "~VT00042.TMP".
    std::string name = dir + "~VT" + std::string(5 - digits.size(), '0') + digits + ".TMP";
    if (lastTried) *lastTried = name;
    if (file.open(name, RawFile::Mode::CreateNew)) return name;
    // Only a regular file already holding the name counts as a clash and moves on to the next
    // number. After 1000 clashes the function gives up.
    if (fileExists(name)) continue;
    return {};  // not a clash: the directory refuses new files
  }
  return {};
}

namespace {

// The file a name leads to: a symbolic link is followed, so that the rewrite replaces
// the file and the link stays a link.
fs::path realTarget(const std::string& to) {
  std::error_code ec;
  fs::path target = fs::path(to);
  // canonical resolves the whole chain of links. When it fails, the link's own path is used.
  if (fs::is_symlink(target, ec)) {
    fs::path real = fs::canonical(target, ec);
    if (!ec) target = real;
  }
  return target;
}

// The number of names (hard links) of a file; 1 when it cannot be told.
uint64_t linkCount(const fs::path& file) {
#ifdef _WIN32
  // The run-time's stat always says 1 on Windows.
  HANDLE h = CreateFileW(file.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE |
                         FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL known = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  return known ? info.nNumberOfLinks : 1;
#else
  std::error_code ec;
  const uint64_t n = fs::hard_link_count(file, ec);
  return ec ? 1 : n;
#endif
}

#ifndef _WIN32
bool inGroup(gid_t gid) {
  if (gid == ::getegid()) return true;
  // getgroups(0, nullptr) gives the count, and std::max turns its -1 error into an empty list.
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
  return n > 0 && std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}
#endif

}  // namespace

std::string rewriteObstacle(const std::string& path) {
  std::error_code ec;
  const fs::path target = realTarget(path);
  if (!fs::is_regular_file(target, ec)) return {};
  if (linkCount(target) > 1)
    return "it has other names (hard links), which a rewrite would leave with the old content";
#ifndef _WIN32
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) return {};
  // Root is exempt here and from the group check, since it can give the copy any owner and group.
  if (::geteuid() != 0 && st.st_uid != ::geteuid())
    return "it belongs to another user, and a rewrite would make it yours";
  if (::geteuid() != 0 && !inGroup(st.st_gid))
    return "its group is not one of yours, and a rewrite would change it";
#endif
  return {};
}

bool replaceFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  const fs::path target = realTarget(to);
  // The check is repeated here so that a refused replacement returns before `to` is touched.
  if (!rewriteObstacle(target.string()).empty()) return false;
  fs::file_status st = fs::status(target, ec);
  // For a missing target the copy keeps its own owner and permissions.
  if (!ec && fs::exists(st)) {
#ifndef _WIN32
    // The copy becomes the file: it takes the file's owner and group (before its mode,
    // as a change of owner may clear mode bits), or the file is not replaced.
    // Some file systems (shares, FAT) refuse any chown: the call is made only for a change.
    struct stat old, copy;
    if (::stat(target.c_str(), &old) != 0 || ::stat(from.c_str(), &copy) != 0) return false;
    if ((old.st_uid != copy.st_uid || old.st_gid != copy.st_gid) &&
        ::chown(from.c_str(), old.st_uid, old.st_gid) != 0)
      return false;
#endif
    fs::permissions(fs::path(from), st.permissions(), ec);
    if (ec) return false;
  }
  ec.clear();
  // On failure the rename has not happened, so `to` keeps its old content.
  fs::rename(fs::path(from), target, ec);
  if (ec) return false;
#ifndef _WIN32
  // The rename itself must reach the disk for the replacement to survive a crash.
  fs::path dir = target.parent_path();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_CLOEXEC);
  // Syncing the directory is done on a best-effort basis: failing to open or fsync it does not
  // change the result.
  if (dfd != -1) {
    ::fsync(dfd);
    ::close(dfd);
  }
#endif
  return true;
}

}  // namespace velm
