#include "prefix_drives.h"

#include <cstdlib>
#include <system_error>

#include "shell_paths.h"

namespace fs = std::filesystem;

namespace brivane {

namespace {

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
  // A Windows program under Wine cannot make a host link; the prefix's drives are made
  // by a native shell (bvshell) serving the Windows programs.
  return d;
#endif
  const char* prefix = std::getenv("WINEPREFIX");
  if (!prefix || !*prefix) return d;
  d.prefix = prefix;
  if (const char* folder = std::getenv("BRIVANE_NET_FOLDER"); folder && *folder) {
    d.network = folder;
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
  const fs::path root = fs::canonical(volumeDir, ec);
  if (ec) return false;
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
    cur = fs::canonical(next, ec);
    if (ec || !inside(root, cur)) return false;
  }
  if (!fs::is_directory(cur, ec)) return false;
  out = cur;
  return true;
}

fs::path prefixDriveLink(const fs::path& prefix, uint8_t drive) {
  return prefix / "dosdevices" / (std::string(1, static_cast<char>('a' + drive)) + ":");
}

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

}  // namespace brivane
