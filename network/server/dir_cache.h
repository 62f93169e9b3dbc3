// The DOS-named entries of host directories, cached per process by the directory's
// identity and change time, so that a directory of 100,000 home directories is read once
// and not on every lookup or scan step. A change by anyone (another process, a host tool)
// changes the directory's time and the listing is read again; changes this process makes
// through the server are added to the cached listing in place.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace brivane {
namespace server {

struct Listed {
  std::string name;            // upper case, a DOS name
  std::filesystem::path host;  // the entry as the host names it
  bool isDir = false;
  bool isLink = false;
};

using Listing = std::shared_ptr<const std::vector<Listed>>;  // sorted by name, unique

// The entries of `dir` (null when it cannot be read).
Listing listDirectory(const std::filesystem::path& dir);
// The host entry of `dir` whose upper-case name is `upperName`, or an empty path.
std::filesystem::path findEntry(const std::filesystem::path& dir, const std::string& upperName);
// Creates the directory `dir`/`name` and keeps the cached listing of `dir` current.
bool makeDirectory(const std::filesystem::path& dir, const std::string& name);

}  // namespace server
}  // namespace brivane
