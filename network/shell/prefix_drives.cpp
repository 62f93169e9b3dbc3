#include "prefix_drives.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>
#endif

#include "shell_paths.h"

namespace fs = std::filesystem;

namespace brivane {

namespace {

#ifdef _WIN32
// A Windows shell under Wine (BVSHELL.EXE) makes the prefix's drives through Wine's mount
// manager, as Wine's own configuration program does: the request that defines a drive
// letter as a host folder (or, without one, removes it). Its layout is Wine's.
struct UnixDriveRequest {
  ULONG size;
  ULONG type;  // DRIVE_REMOTE
  ULONG fsType;
  DWORD serial;
  ULONGLONG unixDevice;
  WCHAR letter;
  USHORT mountPointOffset;  // the host folder, zero-ended, after the request; 0 removes
  USHORT deviceOffset;
  USHORT labelOffset;
};
constexpr DWORD kDefineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// Wine's own exports of kernel32, which turn names between the host's and Windows' forms;
// null outside Wine.
using UnixFileName = char*(CDECL*)(LPCWSTR);
using DosFileName = WCHAR*(CDECL*)(LPCSTR);
template <typename F>
F wineExport(const char* name) {
  return reinterpret_cast<F>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

std::string hostNameOf(const fs::path& p) {
  const auto convert = wineExport<UnixFileName>("wine_get_unix_file_name");
  char* name = convert ? convert(p.wstring().c_str()) : nullptr;
  if (!name) return "";
  std::string out = name;
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

fs::path windowsNameOf(const std::string& host) {
  const auto convert = wineExport<DosFileName>("wine_get_dos_file_name");
  WCHAR* name = convert ? convert(host.c_str()) : nullptr;
  if (!name) return {};
  fs::path out(name);
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

bool defineDrive(uint8_t drive, const std::string& hostFolder) {
  std::vector<char> request(sizeof(UnixDriveRequest) + (hostFolder.empty() ? 0 : hostFolder.size() + 1));
  UnixDriveRequest head{};
  head.size = static_cast<ULONG>(request.size());
  head.type = DRIVE_REMOTE;
  head.letter = static_cast<WCHAR>('a' + drive);
  if (!hostFolder.empty()) {
    head.mountPointOffset = static_cast<USHORT>(sizeof head);
    std::memcpy(request.data() + sizeof head, hostFolder.c_str(), hostFolder.size() + 1);
  }
  std::memcpy(request.data(), &head, sizeof head);
  HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  const BOOL ok = DeviceIoControl(manager, kDefineUnixDrive, request.data(),
                                  static_cast<DWORD>(request.size()), nullptr, 0, &returned, nullptr);
  CloseHandle(manager);
  return ok != FALSE;
}
#endif

// The folder `p` names with every link followed; false when it cannot be opened.
bool resolved(const fs::path& p, fs::path& out) {
#ifdef _WIN32
  // Under Wine the final path of an open folder is its host folder's, links followed.
  HANDLE h = CreateFileW(p.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::vector<wchar_t> name(32768);
  const DWORD n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), 0);
  CloseHandle(h);
  if (n == 0 || n >= name.size()) return false;
  std::wstring text(name.data(), n);
  if (text.rfind(L"\\\\?\\", 0) == 0) text.erase(0, 4);
  out = fs::path(text);
  return true;
#else
  std::error_code ec;
  out = fs::canonical(p, ec);
  return !ec;
#endif
}

// A single name: no separator, not "." or "..", not empty.
bool safeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string::npos;
}

// The entry of `dir` whose name matches `name` without regard to case.
bool findEntry(const fs::path& dir, const std::string& name, fs::path& out) {
  std::error_code ec;
  if (fs::exists(dir / name, ec)) {
    out = dir / name;
    return true;
  }
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (upperCase(it->path().filename().string()) == upperCase(name)) {
      out = it->path();
      return true;
    }
  }
  return false;
}

bool inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (r->empty() && std::next(r) == root.end()) break;  // a trailing separator
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

}  // namespace

PrefixDrives PrefixDrives::fromEnvironment() {
  PrefixDrives d;
#ifdef _WIN32
  // Outside Wine there is no prefix.
  if (!wineExport<UnixFileName>("wine_get_unix_file_name")) return d;
#endif
  const char* prefix = std::getenv("WINEPREFIX");
  if (!prefix || !*prefix) return d;
  d.prefix = prefix;
  if (const char* folder = std::getenv("BRIVANE_NET_FOLDER"); folder && *folder) {
#ifdef _WIN32
    // The host's name of the folder, as a Windows program opens it.
    d.network = windowsNameOf(folder);
#else
    d.network = folder;
#endif
  } else if (const char* net = std::getenv("BRIVANE_NET")) {
    const std::string text = net;
    if (text.rfind("dir:", 0) == 0 && text.size() > 4) d.network = text.substr(4);
  }
  return d;
}

bool hostFolderOf(const fs::path& network, const std::string& server,
                  const std::string& volumePath, fs::path& out) {
  const auto colon = volumePath.find(':');
  if (colon == std::string::npos) return false;
  const std::string volume = volumePath.substr(0, colon);
  std::string rest;
  if (!safeName(server) || !safeName(volume)) return false;
  if (!normaliseRelative(volumePath.substr(colon + 1), rest)) return false;
  std::error_code ec;
  fs::path serverDir;
  fs::path volumeDir;
  if (!findEntry(network, server, serverDir)) return false;
  if (!findEntry(serverDir / "volumes", volume, volumeDir)) return false;
  fs::path root;
  if (!resolved(volumeDir, root)) return false;
  fs::path cur = root;
  std::size_t start = 0;
  while (start < rest.size()) {
    auto end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(start, end - start);
    start = end + 1;
    if (!safeName(part)) return false;
    fs::path next;
    if (!findEntry(cur, part, next)) return false;
    if (!resolved(next, cur) || !inside(root, cur)) return false;
  }
  if (!fs::is_directory(cur, ec)) return false;
  out = cur;
  return true;
}

fs::path prefixDriveLink(const fs::path& prefix, uint8_t drive) {
  return prefix / "dosdevices" / (std::string(1, static_cast<char>('a' + drive)) + ":");
}

#ifdef _WIN32
// Wine's drives are its prefix's; the prefix's path is not needed here. The drive's root
// is looked up afresh (the drive mask a process keeps can be older than the prefix).
bool prefixHasDrive(const fs::path&, uint8_t drive) {
  if (drive >= 26) return true;
  const wchar_t root[] = {static_cast<wchar_t>(L'A' + drive), L':', L'\\', 0};
  return GetFileAttributesW(root) != INVALID_FILE_ATTRIBUTES;
}

bool linkPrefixDrive(const fs::path&, uint8_t drive, const fs::path& folder) {
  const std::string host = hostNameOf(folder);
  return !host.empty() && defineDrive(drive, host);
}

// The shell removes only the drives it made (it keeps which).
void unlinkPrefixDrive(const fs::path&, uint8_t drive) { defineDrive(drive, ""); }
#else
bool prefixHasDrive(const fs::path& prefix, uint8_t drive) {
  std::error_code ec;
  return fs::symlink_status(prefixDriveLink(prefix, drive), ec).type() !=
         fs::file_type::not_found;
}

bool linkPrefixDrive(const fs::path& prefix, uint8_t drive, const fs::path& folder) {
  std::error_code ec;
  fs::create_directory_symlink(folder, prefixDriveLink(prefix, drive), ec);
  return !ec;
}

void unlinkPrefixDrive(const fs::path& prefix, uint8_t drive) {
  const fs::path link = prefixDriveLink(prefix, drive);
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(link, ec))) fs::remove(link, ec);
}
#endif

}  // namespace brivane
