// The few services of the platform that a resident shell and its programs need: a file
// mapped into several processes, the lock that keeps one shell per workstation, starting
// the shell program detached, and where that program lives. POSIX natively, Win32 in the
// Windows build (resident_platform_posix.cpp / _win.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brivane {
namespace resident {

// A file of `size` bytes mapped shared into this process: what one process writes there
// the others that map the same file see at once (the host's page cache holds the bytes;
// under Wine a writable file view is a shared mapping of the host file, so a Windows
// program and the shell see the same bytes).
class SharedFile {
 public:
  SharedFile() = default;
  ~SharedFile();
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  // `create`: made (owner only) or cut to `size` and cleared; else it must exist with at
  // least `size` bytes.
  bool open(const std::string& path, std::size_t size, bool create, std::string& error);
  uint8_t* data() const { return data_; }

 private:
  uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  intptr_t file_ = -1;
  [[maybe_unused]] intptr_t mapping_ = 0;  // the mapping object (Windows)
};

// Takes the lock file at `path` for this process's life; false when another process
// holds it.
bool takeLock(const std::string& path);

// Starts `program` with `args`, detached from this process (no console, no inherited
// handles); it outlives this process.
bool startDetached(const std::string& program, const std::vector<std::string>& args,
                   std::string& error);

// The folder of the module this code is linked into (the program, or the DLL).
std::string moduleFolder();
// The file name of the shell program: "bvshell" natively, "BVSHELL.EXE" for Windows.
const char* shellProgramName();
// Makes `path` (and its parents) when missing. The folder must be the user's own and not
// a link; natively it is made the owner's only (0700).
bool makeFolder(const std::string& path, std::string& error);
// Replaces `path` by a new file with `text`, readable by its owner only.
bool writePrivateFile(const std::string& path, const std::string& text, std::string& error);
uint32_t processId();
void sleepMs(int ms);
// 32 hexadecimal digits from the platform's random source.
std::string randomToken();

}  // namespace resident
}  // namespace brivane
