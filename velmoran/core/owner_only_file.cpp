#include "owner_only_file.h"

#include "writeopen.h"

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#include <io.h>

#include <memory>
#else
#include <unistd.h>
#endif

namespace velm {

#ifdef _WIN32
namespace {

struct HandleCloser {
  void operator()(HANDLE h) const {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The SID of the user the program runs as, in `buffer`.
PSID currentUser(std::vector<unsigned char>& buffer) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return nullptr;
  Handle token(raw);
  DWORD size = 0;
  GetTokenInformation(raw, TokenUser, nullptr, 0, &size);
  if (size == 0) return nullptr;
  buffer.resize(size);
  if (!GetTokenInformation(raw, TokenUser, buffer.data(), size, &size)) return nullptr;
  return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

}  // namespace

bool ownerOnlyAcl(std::vector<unsigned char>& acl) {
  std::vector<unsigned char> userBuffer;
  PSID user = currentUser(userBuffer);
  if (user == nullptr) return false;
  const DWORD size = static_cast<DWORD>(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) +
                                        GetLengthSid(user) - sizeof(DWORD));
  acl.assign(size, 0);
  auto* p = reinterpret_cast<PACL>(acl.data());
  return InitializeAcl(p, size, ACL_REVISION) &&
         AddAccessAllowedAce(p, ACL_REVISION, FILE_ALL_ACCESS, user);
}

int createOwnerOnlyFile(const std::string& path, bool truncate) {
  std::vector<unsigned char> aclBuffer;
  if (!ownerOnlyAcl(aclBuffer)) return -1;
  auto* acl = reinterpret_cast<PACL>(aclBuffer.data());
  SECURITY_DESCRIPTOR sd;
  if (!InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    return -1;
  }
  SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
  Handle file(CreateFileA(path.c_str(), GENERIC_WRITE | WRITE_DAC, FILE_SHARE_READ, &sa,
                          truncate ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return -1;
  // An existing file keeps its old descriptor when opened: it is given the owner-only
  // one, protected from what its folder would hand down.
  if (GetLastError() == ERROR_ALREADY_EXISTS &&
      SetSecurityInfo(file.get(), SE_FILE_OBJECT,
                      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                      nullptr, acl, nullptr) != ERROR_SUCCESS) {
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()),
                                 _O_WRONLY | _O_BINARY | (truncate ? 0 : _O_APPEND));
  if (fd < 0) return -1;
  file.release();  // the descriptor owns the handle now
  return fd;
}

#else

int createOwnerOnlyFile(const std::string& path, bool truncate) {
  // A link planted at a report's name is never followed: the report holds passwords.
  const int flags = O_WRONLY | O_CREAT | (truncate ? O_TRUNC : O_APPEND);
  const int fd = openForWriting(path, flags, S_IRUSR | S_IWUSR);
  if (fd < 0) return -1;
  // A report left by an older program may be open to others.
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

#endif

OwnerOnlyFile& OwnerOnlyFile::operator=(OwnerOnlyFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool OwnerOnlyFile::close() {
  if (fd_ < 0) return true;
#ifdef _WIN32
  const int rc = ::_close(fd_);
#else
  const int rc = ::close(fd_);
#endif
  fd_ = -1;
  return rc == 0;
}

}  // namespace velm
