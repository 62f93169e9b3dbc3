/*
 * Lists the volumes of the attached servers for the browse dialog, decides which of its buttons
 * are enabled, and walks one volume's directories. Each request to a server runs inside a
 * PreferredScope, which makes that server's connection preferred and puts the previous one back
 * when the scope ends. DirectoryBrowser holds a temporary directory handle on the opened volume
 * and the names of the directories entered below its root. open allocates the handle, enter moves
 * it and rebuilds the list, and close frees it.
 */
#include "browse_dialog.h"

#include "attach_dialogs.h"
#include "driver_strings.h"
#include "requests.h"
#include "shellcalls.h"

namespace bvdrv {
namespace {

// Rows of the server name table: row k belongs to connection id k + 1.
constexpr uint8_t kServers = 8;
// Volume numbers 0 through 30 are asked, 31 in all.
constexpr uint8_t kLastVolume = 30;

// Used to recognise the up entry by its loaded text, so list entries are compared with the same
// string that list() put in.
std::string text(Driver& d, uint16_t id) {
  std::string t;
  d.platform.loadString(id, t, 256);
  return t;
}

// Requests to one server: its connection preferred meanwhile, the previous one restored.
class PreferredScope {
 public:
  // The previous connection is read before the switch, so the destructor restores exactly it;
  // copying is deleted so that no copy restores it a second time.
  PreferredScope(Driver& d, uint8_t id) : d_(d), previous_(getPreferredConnection(d)) {
    setPreferredConnection(d, id);
  }
  ~PreferredScope() { setPreferredConnection(d_, previous_); }
  PreferredScope(const PreferredScope&) = delete;
  PreferredScope& operator=(const PreferredScope&) = delete;

 private:
  Driver& d_;
  uint8_t previous_;
};

// The attached servers by connection id (1..8), from the server name table.
std::vector<std::pair<uint8_t, std::string>> attachedServers(Driver& d) {
  // No table gives an empty list. Empty rows are skipped, so ids can have gaps: rows 0 and 2
  // filled give ids 1 and 3.
  std::vector<std::pair<uint8_t, std::string>> servers;
  const uint8_t* names = getServerNameTable(d);
  if (!names) return servers;
  for (uint8_t k = 0; k < kServers; ++k) {
    std::string name = fieldName(names + k * kNameSize, kNameSize);
    if (!name.empty()) servers.push_back({static_cast<uint8_t>(k + 1), name});
  }
  return servers;
}

}  // namespace

// Numbers 0 and 1 answered, 2 refused and 3 answered give two entries for that server with
// stopAtGap and three without it.
std::vector<std::string> serverVolumeList(Driver& d, bool stopAtGap) {
  std::vector<std::string> list;
  for (const auto& server : attachedServers(d)) {
    PreferredScope preferred(d, server.first);
    for (uint8_t v = 0; v <= kLastVolume; ++v) {
      std::string volume;
      if (getVolumeName(d, v, volume) != 0) {
        if (stopAtGap) break;
        continue;
      }
      list.push_back(server.second + "/" + volume + ":");
    }
  }
  return list;
}

// Attach stays enabled when nobody is logged in; when logged in, only while some offered server is
// not yet attached.
BrowseButtons browseButtons(Driver& d) {
  BrowseButtons b;
  b.loggedIn = !currentUser(d).empty();
  b.attach = !b.loggedIn || !attachServerList(d, true).empty();
  b.detach = !detachServerList(d, b.loggedIn).empty();
  return b;
}

// Closes any earlier handle first, so at most one temporary handle is held. "FS1/SYS:" gives
// server "FS1" and volume "SYS"; a colon before the slash is refused. A name in several rows takes
// the last id.
bool DirectoryBrowser::open(const std::string& serverVolume) {
  close();
  entries_.clear();
  dirs_.clear();
  const std::size_t slash = serverVolume.find('/');
  const std::size_t colon = serverVolume.find(':');
  if (slash == std::string::npos || colon == std::string::npos || colon < slash) return false;
  server_ = serverVolume.substr(0, slash);
  volume_ = serverVolume.substr(slash + 1, colon - slash - 1);
  connection_ = 0;
  for (const auto& s : attachedServers(d_)) {
    if (s.second == server_) connection_ = s.first;
  }
  if (connection_ == 0) return false;
  PreferredScope preferred(d_, connection_);
  // A failed allocation leaves open_ false, so enter refuses and close frees nothing.
  if (allocTempDirHandle(d_, '^', volume_ + ":", handle_) != 0) return false;
  open_ = true;
  return list();
}

// At the root this is "SYS:"; with dirs A and B it is "SYS:A/B".
std::string DirectoryBrowser::currentPath() const {
  std::string path = volume_ + ":";
  for (std::size_t i = 0; i < dirs_.size(); ++i) path += (i ? "/" : "") + dirs_[i];
  return path;
}

// With dirs A and B, the up entry gives "FS1/SYS:A" and entry "C" gives "FS1/SYS:A/B/C". A path
// over the limit leaves `field` unchanged.
bool DirectoryBrowser::pathFor(const std::string& entry, std::string& field) const {
  std::string path = server_ + "/";
  if (entry == text(d_, IDS_BROWSE_UP)) {
    path += volume_ + ":";
    for (std::size_t i = 0; i + 1 < dirs_.size(); ++i) path += (i ? "/" : "") + dirs_[i];
  } else {
    const std::string current = currentPath();
    path += current + (dirs_.empty() ? "" : "/") + entry;
  }
  if (path.size() > kBrowsePathLimit) return false;
  field = path;
  return true;
}

// Works on a copy of the directory names and commits it only after the server accepts the new
// path, so a refusal leaves the names and the list as they were. Up at the root is refused.
bool DirectoryBrowser::enter(const std::string& entry) {
  if (!open_) return false;
  std::vector<std::string> dirs = dirs_;
  if (entry == text(d_, IDS_BROWSE_UP)) {
    if (dirs.empty()) return false;
    dirs.pop_back();
  } else {
    dirs.push_back(entry);
  }
  std::string path = volume_ + ":";
  for (std::size_t i = 0; i < dirs.size(); ++i) path += (i ? "/" : "") + dirs[i];
  {
    // The inner block ends this scope before list(), which sets up its own.
    PreferredScope preferred(d_, connection_);
    if (setDirectoryHandle(d_, handle_, path) != 0) return false;
  }
  dirs_ = dirs;
  return list();
}

// Always returns true; a scan that fails only ends the list early.
bool DirectoryBrowser::list() {
  entries_.clear();
  if (!dirs_.empty()) entries_.push_back(text(d_, IDS_BROWSE_UP));
  PreferredScope preferred(d_, connection_);
  // Each step asks for the entry after the one found last; a reply that does not move on
  // ends the scan.
  uint16_t next = 0;
  std::string name;
  for (;;) {
    uint16_t found = next;
    if (scanDirectory(d_, handle_, found, "*", name) != 0) break;
    entries_.push_back(name);
    // A found value of 0xFFFF also ends the scan, because found + 1 would wrap to 0 and start it
    // over.
    if (found < next || found == 0xFFFF) break;
    next = static_cast<uint16_t>(found + 1);
  }
  return true;
}

// Does nothing when no handle is held; the handle is freed with its own server preferred.
void DirectoryBrowser::close() {
  if (!open_) return;
  PreferredScope preferred(d_, connection_);
  freeDirHandle(d_, handle_);
  open_ = false;
}

}  // namespace bvdrv
