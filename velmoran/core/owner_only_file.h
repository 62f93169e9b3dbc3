// Files only their owner may read or write: the reports that hold passwords. The one
// place that knows how each platform says "owner only".
#pragma once

#include <string>
#include <vector>

namespace velm {

// Opens `path` for writing (emptied when `truncate`, else every write goes to its end),
// creating it readable and writable by its owner only; an existing file is made owner
// only as well (one left by an older program may be open to others). Natively that is
// mode 0600; on Windows a protected DACL that grants the file's owner, the user running
// the program, full access and nobody else any. Returns a C run-time descriptor opened in
// binary mode, -1 when the file cannot be opened or protected.
int createOwnerOnlyFile(const std::string& path, bool truncate);

// A descriptor createOwnerOnlyFile gave, closed with the object.
class OwnerOnlyFile {
 public:
  explicit OwnerOnlyFile(int fd = -1) noexcept : fd_(fd) {}
  OwnerOnlyFile(OwnerOnlyFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  OwnerOnlyFile& operator=(OwnerOnlyFile&& other) noexcept;
  OwnerOnlyFile(const OwnerOnlyFile&) = delete;
  OwnerOnlyFile& operator=(const OwnerOnlyFile&) = delete;
  ~OwnerOnlyFile() { close(); }
  int get() const { return fd_; }
  // Closes it now; false when the close failed (a write it finished may have failed).
  bool close();

 private:
  int fd_;
};

#ifdef _WIN32
// The DACL createOwnerOnlyFile gives a file, in `acl`: one entry allowing the user running
// the program all file access. False when the user cannot be found.
bool ownerOnlyAcl(std::vector<unsigned char>& acl);
#endif

}  // namespace velm
