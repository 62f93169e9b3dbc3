// Binary files by descriptor: the "handle" the template operations pass around, with the
// few operations they need (positioned reads and writes, cutting a file, flushing it to
// disk) and the replace-by-rename step that makes a rewrite all-or-nothing. Same
// behaviour in both builds; no text-mode translation ever happens here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velm {

class RawFile {
 public:
  enum class Mode {
    Read,          // existing file, reading only
    ReadWrite,     // existing file, reading and writing
    OpenOrCreate,  // reading and writing; created empty when missing
    CreateNew,     // created empty; fails when the name exists (fresh temporary names)
    Truncate,      // reading and writing; created when missing, emptied when present
  };

  RawFile() = default;
  RawFile(const std::string& path, Mode mode) { open(path, mode); }
  ~RawFile() { close(); }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;
  RawFile(RawFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  RawFile& operator=(RawFile&& other) noexcept;

  bool open(const std::string& path, Mode mode);
  void close();
  bool isOpen() const { return fd_ != -1; }
  // The descriptor, -1 when no file is open.
  int handle() const { return fd_; }

  bool seek(int64_t pos);
  // Reads up to `size` bytes at the current position: the count read, 0 at the end of
  // the file, -1 on an error.
  int64_t read(void* buffer, std::size_t size);
  // Reads up to `size` bytes at `pos` (a short count at the end of the file).
  int64_t readAt(int64_t pos, void* buffer, std::size_t size);
  // Writes all `size` bytes at the current position; false when any could not be written.
  bool write(const void* buffer, std::size_t size);
  bool writeAt(int64_t pos, const void* buffer, std::size_t size);
  // The file's size, -1 on an error.
  int64_t size();
  // Cuts (or extends with zeros) the file to `size` bytes.
  bool truncate(int64_t size);
  // Pushes the file's data to the disk.
  bool sync();

 private:
  int fd_ = -1;
};

bool fileExists(const std::string& path);
bool removeFile(const std::string& path);

// Creates a file with a fresh name in `directory` (empty: the current directory), of the
// form "~VTnnnnn.TMP", and leaves it open in `file`. Returns the name, empty on failure
// (then `lastTried`, when given, receives the name that could not be created).
std::string createFreshFile(const std::string& directory, RawFile& file,
                            std::string* lastTried = nullptr);

// The directory part of `path` ("" for a bare name), with its separator.
std::string directoryOf(const std::string& path);

// What would keep a rewrite by copy and rename from leaving `path` the file it was to
// everyone who holds it: empty when nothing does (or when there is no such file), else
// the reason: other names (hard links) of the file, which would keep the old content, or
// an owner or group that the copy cannot be given.
std::string rewriteObstacle(const std::string& path);

// Puts `from` in the place of `to` in one step: `to` holds either its old content or the
// whole of `from`, never a mixture. `from` takes the permission bits, owner and group of
// `to` first; false, with `to` untouched, when `to` has a rewrite obstacle or they cannot
// be given.
bool replaceFile(const std::string& from, const std::string& to);

// For tests of failing disks: after `bytes` more bytes every RawFile write fails (a
// write that would pass the limit writes up to it and fails); a negative value ends this.
void failRawFileWritesAfter(int64_t bytes);

}  // namespace velm
