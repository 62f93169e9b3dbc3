/*
 * Turns client path text such as "SERVER/VOL:DIR\NAME" into a Place (a volume number plus an
 * upper-case, backslash-joined relative path), maps a Place onto the host folder under the
 * volume's root without following host links, and serves the directory requests of the caller the
 * FileSystem holds. Per-entry records (attributes, owner, creation and archive dates, max rights)
 * and trustee assignments live in the database keyed by volume and relative path, while sizes and
 * update and access times come from the host. Each change checks login first, then resolves the
 * host place, then checks the caller's rights on the place or its parent, then writes. Listings
 * come from the per-process directory cache, whose sorted order gives scans their sequence
 * numbers. Block usage per owner is counted by walking host folders and giving each file the owner
 * of the nearest record above it.
 */
#include "filesystem.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <unordered_map>

#include "connection.h"
#include "dir_cache.h"
#include "names.h"
#include "protocol.h"

namespace brivane {
namespace server {

namespace fs = std::filesystem;
namespace code = protocol::code;

namespace {

// parsePattern refuses a place whose relative path, a separator and the last part together exceed
// this many characters.
constexpr size_t kMaxRelPath = 255;
// The attribute bits a client may store: setAttributes and setFileInfo mask with them, so the
// directory bit is never stored and fillEntry adds it from the host's kind on every read.
constexpr uint32_t kSettableAttributes =
    protocol::kAttrReadOnly | protocol::kAttrHidden | protocol::kAttrSystem |
    protocol::kAttrArchive | protocol::kAttrSharable | protocol::kAttrTransactional |
    protocol::kAttrPurgeImmediate | protocol::kAttrRenameInhibit | protocol::kAttrDeleteInhibit;

// A packed DOS date and time as local time; -1 when the fields name no date or time.
std::time_t fromDos(uint16_t date, uint16_t time) {
  // Bits 9-15 of the date count years from 1980, bits 5-8 the month, bits 0-4 the day; the time
  // packs hours in bits 11-15, minutes in bits 5-10 and two-second steps in bits 0-4, so time
  // 0x6B3C gives 13:25:56.
  std::tm tm{};
  tm.tm_year = 80 + (date >> 9);
  tm.tm_mon = ((date >> 5) & 0x0F) - 1;
  tm.tm_mday = date & 0x1F;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 0x3F;
  tm.tm_sec = (time & 0x1F) * 2;
  // -1 lets mktime decide whether daylight saving applies to the local time.
  tm.tm_isdst = -1;
  // Only these field ranges are checked: a month field of 0 or 13-15, a day of 0, hours 24-31,
  // minutes 60-63 and seconds fields 30-31 (60 or 62 seconds) are refused.
  if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday == 0 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 59) {
    return -1;
  }
  return std::mktime(&tm);
}

// An empty rel, the volume root, gives no parts; "USERS\JDOE" gives "USERS" and "JDOE".
std::vector<std::string> splitRel(const std::string& rel) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < rel.size()) {
    size_t end = rel.find('\\', start);
    if (end == std::string::npos) end = rel.size();
    parts.push_back(rel.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Splits "SERVER/VOL:rest" / "VOL:rest" / "rest".
struct SplitPath {
  bool hasVolume = false;
  std::string server, volume, rest;
};

// Only the first colon splits: "FS1/SYS:PUBLIC" gives server "FS1", volume "SYS" and rest
// "PUBLIC", "SYS:" gives volume "SYS" and an empty rest, and text without a colon is all rest; a
// later colon stays in rest, where parsePattern refuses it.
SplitPath splitPath(const std::string& text) {
  SplitPath s;
  size_t colon = text.find(':');
  if (colon == std::string::npos) {
    s.rest = text;
    return s;
  }
  s.hasVolume = true;
  std::string head = text.substr(0, colon);
  size_t sep = head.find_last_of("/\\");
  if (sep != std::string::npos) {
    s.server = head.substr(0, sep);
    s.volume = head.substr(sep + 1);
  } else {
    s.volume = head;
  }
  s.rest = text.substr(colon + 1);
  return s;
}

}  // namespace

// Cuts at the last backslash: "USERS\JDOE" gives "USERS", "USERS" gives the root, and the root's
// parent is the root again.
Place Place::parent() const {
  Place p = *this;
  size_t cut = rel.rfind('\\');
  p.rel = cut == std::string::npos ? std::string() : rel.substr(0, cut);
  return p;
}

std::string Place::lastName() const {
  size_t cut = rel.rfind('\\');
  return cut == std::string::npos ? rel : rel.substr(cut + 1);
}

// A child of the root gets no leading backslash, so no rel starts or ends with one; dropBelow and
// recordsAtOrBelow build their key ranges on that form.
Place Place::child(const std::string& name) const {
  Place p = *this;
  p.rel = rel.empty() ? name : rel + "\\" + name;
  return p;
}

std::vector<std::pair<uint8_t, std::string>> FileSystem::volumes() {
  std::vector<std::pair<uint8_t, std::string>> list;
  auto s = db_.prepare("SELECT number, name FROM volumes ORDER BY number");
  while (s.step()) list.emplace_back(static_cast<uint8_t>(s.integer(0)), s.text(1));
  return list;
}

bool FileSystem::volumeName(uint8_t number, std::string& name) {
  auto s = db_.prepare("SELECT name FROM volumes WHERE number=?");
  s.bind(1, number);
  if (!s.step()) return false;
  name = s.text(0);
  return true;
}

// The name is upper-cased before the look-up, so it matches only volume names stored in upper
// case; -1 when there is none.
int FileSystem::volumeNumber(const std::string& name) {
  auto s = db_.prepare("SELECT number FROM volumes WHERE name=?");
  s.bind(1, upperCase(name));
  return s.step() ? static_cast<int>(s.integer(0)) : -1;
}

// An unknown volume number gives an empty path, which resolve reports as no such volume.
fs::path FileSystem::volumeRoot(uint8_t number) {
  std::string name;
  if (!volumeName(number, name)) return {};
  return files_.volumes() / name;
}

// A volume in the text makes the path absolute; without one it is relative to base's place, and a
// leading separator starts it at base's volume root instead. The last part is handed back as the
// pattern and may hold wildcards; every other part must be a plain DOS name.
uint16_t FileSystem::parsePattern(const std::string& text, const DirHandle* base, Place& dir,
                                  std::string& pattern) {
  SplitPath sp = splitPath(text);
  Place place;
  std::string rest = sp.rest;
  if (sp.hasVolume) {
    // A server part is accepted only when, upper-cased, it equals files_.name.
    if (!sp.server.empty() && upperCase(sp.server) != files_.name) return code::kInvalidPath;
    if (rest.find(':') != std::string::npos) return code::kInvalidPath;
    std::string vol = upperCase(sp.volume);
    if (!validVolumeName(vol)) return code::kInvalidPath;
    int number = volumeNumber(vol);
    if (number < 0) return code::kNoSuchVolume;
    place.volume = static_cast<uint8_t>(number);
  } else {
    // Relative text needs a directory handle to start from.
    if (!base) return code::kInvalidPath;
    place = base->place;
    if (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) place.rel.clear();
  }
  std::vector<std::string> parts;
  size_t start = 0;
  // The loop runs up to rest.size() inclusive so the text after the last separator is taken; empty
  // pieces are skipped, so "SYS:" yields no parts and an empty pattern. "SYS:PUBLIC\*.EXE" yields
  // PUBLIC as the directory and "*.EXE" as the pattern.
  while (start <= rest.size()) {
    size_t end = rest.find_first_of("/\\", start);
    if (end == std::string::npos) end = rest.size();
    // Doubled separators ("SYS:\\USERS\\\\JDOE") count as one.
    if (end > start) parts.push_back(upperCase(rest.substr(start, end - start)));
    start = end + 1;
  }
  pattern.clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    // resolve joins these parts onto host paths as they stand, so this check is what has to keep
    // names such as ".." out.
    if (!validDosName(parts[i]) && !(last && validDosPattern(parts[i]))) {
      return code::kInvalidPath;
    }
  }
  if (!parts.empty()) {
    pattern = parts.back();
    parts.pop_back();
  }
  for (const auto& p : parts) place = place.child(p);
  // The separator is counted even when the pattern is empty: a 250-character rel with a
  // 5-character pattern makes 256 and is refused.
  if (place.rel.size() + pattern.size() + 1 > kMaxRelPath) return code::kInvalidPath;
  dir = place;
  return 0;
}

// Like parsePattern, but the last part must be a plain name and becomes part of the place; with no
// last part ("SYS:") the place is the directory itself.
uint16_t FileSystem::parse(const std::string& text, const DirHandle* base, Place& out) {
  Place dir;
  std::string last;
  if (uint16_t rc = parsePattern(text, base, dir, last)) return rc;
  if (!last.empty()) {
    if (!validDosName(last)) return code::kInvalidPath;
    dir = dir.child(last);
  }
  out = dir;
  return 0;
}

// out starts as the volume root, existing and a directory, which is what an empty rel returns.
// Every part but the last must exist as a directory; the last may be missing, and then out.path is
// the exact-case path a creation would use and out.exists is false.
uint16_t FileSystem::resolve(const Place& place, HostPlace& out) {
  fs::path root = volumeRoot(place.volume);
  std::error_code ec;
  if (root.empty() || !fs::is_directory(root, ec)) return code::kNoSuchVolume;
  fs::path cur = root;
  std::vector<std::string> parts = splitRel(place.rel);
  out = HostPlace{};
  out.path = root;
  out.exists = true;
  out.isDir = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    fs::path exact = cur / parts[i];
    fs::path found;
    // symlink_status reports a link as a link instead of what it points to, which the check below
    // needs.
    fs::file_status st = fs::symlink_status(exact, ec);
    if (fs::exists(st)) {
      found = exact;
    } else {
      // The cache compares upper-case names, so a host entry "Jdoe" is found for the part "JDOE".
      found = findEntry(cur, parts[i]);  // the host may name it in another case
      if (!found.empty()) st = fs::symlink_status(found, ec);
    }
    // A host link is never followed, wherever it points: rights are granted on the
    // server's own folders, and a link (even one inside the volume) would carry the
    // rights of the place that names it to the place it reaches.
    if (!found.empty() && fs::is_symlink(st)) return code::kInvalidPath;
    bool last = i + 1 == parts.size();
    if (!last) {
      if (found.empty() || !fs::is_directory(st)) return code::kInvalidPath;
      cur = found;
      continue;
    }
    out.path = found.empty() ? exact : found;
    out.exists = !found.empty();
    out.isDir = out.exists && fs::is_directory(st);
  }
  // With no link on the way and ".." refused, a path cannot leave its volume.
  return 0;
}

// An unknown volume leaves the name empty and gives ":" followed by the rel; with sep '/' the
// place SYS, "PUBLIC\UTIL" reads "SYS:PUBLIC/UTIL".
std::string FileSystem::displayPath(const Place& place, char sep) {
  std::string name;
  volumeName(place.volume, name);
  std::string rel = place.rel;
  if (sep != '\\') std::replace(rel.begin(), rel.end(), '\\', sep);
  return name + ":" + rel;
}

// Walks from the place up to the root. pending holds the caller's equivalences not yet seen; the
// first (nearest) row of each one ORs its mask in and removes it, so farther rows of that trustee
// are ignored. For equivalences {U, G}, with G given R on SYS:A\B, and RW for G plus C for U on
// SYS:A, the rights on SYS:A\B are R|C.
uint16_t FileSystem::rights(const Place& place) {
  if (caller_.supervisor) return protocol::kRightsAll;
  if (!caller_.loggedIn()) return 0;
  std::vector<uint32_t> pending = caller_.equals;
  uint16_t result = 0;
  Place p = place;
  auto s = db_.prepare("SELECT object_id, rights FROM trustees WHERE volume=? AND path=?");
  for (;;) {
    // reset clears the bindings, so each level binds both values again.
    s.bind(1, p.volume).bind(2, p.rel);
    while (s.step()) {
      auto id = static_cast<uint32_t>(s.integer(0));
      auto mask = static_cast<uint16_t>(s.integer(1));
      // A supervisor right anywhere above reaches everything below it.
      bool ours = std::find(caller_.equals.begin(), caller_.equals.end(), id) != caller_.equals.end();
      if (ours && (mask & protocol::kRightSupervisor)) return protocol::kRightsAll;
      auto it = std::find(pending.begin(), pending.end(), id);
      if (it == pending.end()) continue;
      // Otherwise the nearest assignment of each trustee is the one that counts.
      result = static_cast<uint16_t>(result | mask);
      pending.erase(it);
    }
    // The loop ends only after the root's rows were read.
    if (p.rel.empty()) break;
    s.reset();
    p = p.parent();
  }
  if (result & protocol::kRightSupervisor) return protocol::kRightsAll;
  // Bits outside kRightsAll in stored masks are dropped here.
  return static_cast<uint16_t>(result & protocol::kRightsAll);
}

// A caller with id 0 records its entries under the supervisor's object id.
uint32_t FileSystem::callerOwnerId() {
  if (caller_.id != 0) return caller_.id;
  return supervisorId(db_);
}

// Deletes the place's own row and every row below it in both tables. For rel "A", "A\" <= path <
// "A]" holds every path "A\..." and leaves "AB" (below "A\") and "A_" (above "A]"); for the root,
// the range "" to "\x7F" covers every path made of DOS-name characters.
bool FileSystem::dropBelow(const Place& place) {
  // The place itself and everything below it: paths from "REL\" up to "REL]" ("]" follows
  // "\"), a range the indexes serve.
  std::string low = place.rel.empty() ? std::string() : place.rel + "\\";
  std::string high = place.rel.empty() ? std::string("\x7F") : place.rel + "]";
  for (const char* table : {"trustees", "entries"}) {
    auto one = db_.prepare(std::string("DELETE FROM ") + table + " WHERE volume=? AND path=?");
    one.bind(1, place.volume).bind(2, place.rel);
    auto below = db_.prepare(std::string("DELETE FROM ") + table +
                             " WHERE volume=? AND path>=? AND path<?");
    below.bind(1, place.volume).bind(2, low).bind(3, high);
    // Both statements are bound before either runs; a failure of either in either table returns
    // false at once.
    if (!one.run() || !below.run()) return false;
  }
  return true;
}

// The same key ranges as dropBelow, each probed with LIMIT 1, so the common case of a fresh name
// costs four indexed look-ups and no deletes.
bool FileSystem::recordsAtOrBelow(const Place& place) {
  std::string low = place.rel.empty() ? std::string() : place.rel + "\\";
  std::string high = place.rel.empty() ? std::string("\x7F") : place.rel + "]";
  for (const char* table : {"trustees", "entries"}) {
    auto one = db_.prepare(std::string("SELECT 1 FROM ") + table +
                           " WHERE volume=? AND path=? LIMIT 1");
    one.bind(1, place.volume).bind(2, place.rel);
    auto below = db_.prepare(std::string("SELECT 1 FROM ") + table +
                             " WHERE volume=? AND path>=? AND path<? LIMIT 1");
    below.bind(1, place.volume).bind(2, low).bind(3, high);
    // A look-up that fails counts as a find: the removal then reports the failure.
    if (!one.valid() || !below.valid() || one.step() || one.failed() || below.step() ||
        below.failed())
      return true;
  }
  return false;
}

// An existing row for the path becomes a directory with this owner, the current time and
// maxRights; its stored attributes are kept.
bool FileSystem::recordDirectory(const Place& place, uint32_t owner, uint8_t maxRights) {
  auto s = db_.prepare(
      "INSERT INTO entries(volume, path, is_dir, owner_id, created, max_rights)"
      " VALUES(?, ?, 1, ?, ?, ?)"
      " ON CONFLICT(volume, path) DO UPDATE SET is_dir=1, owner_id=excluded.owner_id,"
      " created=excluded.created, max_rights=excluded.max_rights");
  s.bind(1, place.volume).bind(2, place.rel).bind(3, owner).bind(4, static_cast<int64_t>(std::time(nullptr)));
  s.bind(5, maxRights);
  return s.run();
}

// Order: login, not the root, the parent path must resolve, the name must be free, the Create
// right on the parent, stale records cleared, the record written, and the host folder made last.
uint16_t FileSystem::createDirectory(const Place& place, uint8_t maxRights) {
  if (!caller_.loggedIn()) return code::kNoDirectoryRights;
  if (place.rel.empty()) return code::kFailure;
  HostPlace host;
  if (uint16_t rc = resolve(place, host)) return rc;
  if (host.exists) return code::kFailure;
  if (!(rights(place.parent()) & protocol::kRightCreate)) return code::kNoCreatePrivilege;
  // A directory made anew starts clean: assignments left from an earlier one of the same
  // name (removed through the host file system) do not come back. Usually there are none:
  // one look-up per table says whether there is anything to remove.
  if (recordsAtOrBelow(place) && !dropBelow(place)) return code::kServerFailure;
  if (!recordDirectory(place, callerOwnerId(), maxRights)) return code::kServerFailure;
  // host.path is the exact-case path resolve built for a missing name; makeDirectory also adds the
  // new folder to the cached listing of its parent.
  if (!makeDirectory(host.path.parent_path(), host.path.filename().string())) return code::kFailure;
  return 0;
}

// Needs the Erase right on the parent and an empty host folder; an error reading the folder also
// counts as not empty. Records at and below go before the folder does.
uint16_t FileSystem::deleteDirectory(const Place& place) {
  if (!caller_.loggedIn()) return code::kNoDirectoryRights;
  if (place.rel.empty()) return code::kInvalidPath;
  HostPlace host;
  if (uint16_t rc = resolve(place, host)) return rc;
  if (!host.exists || !host.isDir) return code::kInvalidPath;
  if (!(rights(place.parent()) & protocol::kRightErase)) return code::kNoDeletePrivilege;
  std::error_code ec;
  if (!fs::is_empty(host.path, ec)) return code::kDirectoryNotEmpty;
  if (!dropBelow(place)) return code::kServerFailure;
  if (!fs::remove(host.path, ec)) return code::kServerFailure;
  return 0;
}

// Makes sure the place has a row, with is_dir set to the kind given, and returns its id, which
// stays the same while the row lives; -1 when either step fails.
int64_t FileSystem::entryNumber(const Place& place, bool isDir) {
  auto ins = db_.prepare(
      "INSERT INTO entries(volume, path, is_dir) VALUES(?, ?, ?) ON CONFLICT(volume, path)"
      " DO UPDATE SET is_dir=excluded.is_dir");
  ins.bind(1, place.volume).bind(2, place.rel).bind(3, isDir ? 1 : 0);
  if (!ins.run()) return -1;
  auto s = db_.prepare("SELECT id FROM entries WHERE volume=? AND path=?");
  s.bind(1, place.volume).bind(2, place.rel);
  return s.step() ? s.integer(0) : -1;
}

// The nearest recorded owner from the place up: with SYS:USERS owned by U and nothing recorded
// below, SYS:USERS\JDOE\A.TXT belongs to U; with no owner anywhere up to the root, the supervisor.
uint32_t FileSystem::ownerOf(const Place& place) {
  Place p = place;
  auto s = db_.prepare(
      "SELECT owner_id FROM entries WHERE volume=? AND path=? AND owner_id IS NOT NULL");
  for (;;) {
    s.bind(1, p.volume).bind(2, p.rel);
    if (s.step()) return static_cast<uint32_t>(s.integer(0));
    if (p.rel.empty()) break;
    s.reset();
    p = p.parent();
  }
  return supervisorId(db_);
}

bool FileSystem::fillEntry(const Place& place, const fs::path& host, bool isDir, EntryInfo& out) {
  // Creating the row here is what gives every listed entry a number that entryByNumber can find
  // later.
  int64_t number = entryNumber(place, isDir);
  if (number < 0) return false;
  auto s = db_.prepare(
      "SELECT attributes, created, archived, max_rights FROM entries WHERE id=?");
  s.bind(1, number);
  if (!s.step()) return false;
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return false;
  out.number = static_cast<uint32_t>(number);
  out.name = place.lastName();
  out.isDir = isDir;
  out.attributes = static_cast<uint32_t>(s.integer(0)) | (isDir ? protocol::kAttrDirectory : 0);
  // A stored creation time of 0 (none recorded) falls back to the host's update time.
  out.created = s.integer(1) != 0 ? static_cast<std::time_t>(s.integer(1)) : st.st_mtime;
  out.archived = static_cast<std::time_t>(s.integer(2));
  out.maxRights = static_cast<uint8_t>(s.integer(3));
  out.modified = st.st_mtime;
  out.accessed = st.st_atime;
  out.size = isDir ? 0 : static_cast<uint64_t>(st.st_size);
  out.owner = ownerOf(place);
  return true;
}

// after is the seq handed out by the previous call (index + 1), so the next call starts at the
// following index: with A, B, C listed, a scan that returned B (seq 2) continues at C. kFailure
// ends the scan.
uint16_t FileSystem::scan(const Place& dir, const std::string& pattern, uint8_t search,
                          uint32_t after, bool directoriesOnly, EntryInfo& out) {
  if (!caller_.loggedIn()) return code::kNoDirectoryRights;
  HostPlace host;
  if (uint16_t rc = resolve(dir, host)) return rc;
  if (!host.exists || !host.isDir) return code::kInvalidPath;
  // Any right at all on the directory is enough to list it.
  if (rights(dir) == 0) return code::kNoDirectoryRights;
  Listing list = listDirectory(host.path);
  if (!list) return code::kInvalidPath;
  auto attrs = db_.prepare("SELECT attributes FROM entries WHERE volume=? AND path=?");
  size_t from = after;
  // Without wildcards the name can only sit at its sorted position, so the scan starts there
  // unless after already lies beyond it.
  if (pattern.find_first_of("*?") == std::string::npos) {
    // One name: straight to it.
    auto it = std::lower_bound(list->begin(), list->end(), pattern,
                               [](const Listed& l, const std::string& n) { return l.name < n; });
    from = std::max(from, static_cast<size_t>(it - list->begin()));
  }
  for (size_t i = from; i < list->size(); ++i) {
    const Listed& l = (*list)[i];
    // Links are left out, since resolve refuses them; directoriesOnly skips files and every
    // attribute test below.
    if (l.isLink || (directoriesOnly && !l.isDir)) continue;
    if (!dosMatch(pattern, l.name)) continue;
    Place place = dir.child(l.name);
    if (!directoriesOnly) {
      if (l.isDir && !(search & protocol::kSearchDirectories)) continue;
      attrs.bind(1, place.volume).bind(2, place.rel);
      // An entry without a row counts as having no attributes, so it is neither hidden nor system.
      uint32_t a = attrs.step() ? static_cast<uint32_t>(attrs.integer(0)) : 0;
      attrs.reset();
      if ((a & protocol::kAttrHidden) && !(search & protocol::kSearchHidden)) continue;
      if ((a & protocol::kAttrSystem) && !(search & protocol::kSearchSystem)) continue;
    }
    if (!fillEntry(place, l.host, l.isDir, out)) return code::kServerFailure;
    out.seq = static_cast<uint32_t>(i + 1);
    return 0;
  }
  return code::kFailure;
}

// The number must name a row on dir's volume whose parent is exactly dir; the root, which has no
// parent, is refused.
uint16_t FileSystem::entryByNumber(const Place& dir, uint32_t number, EntryInfo& out) {
  auto s = db_.prepare("SELECT volume, path, is_dir FROM entries WHERE id=?");
  s.bind(1, number);
  if (!s.step()) return code::kFailure;
  Place place;
  place.volume = static_cast<uint8_t>(s.integer(0));
  place.rel = s.text(1);
  if (place.volume != dir.volume || place.rel.empty() || place.parent().rel != dir.rel) {
    return code::kFailure;
  }
  HostPlace host;
  if (resolve(place, host) != 0 || !host.exists) return code::kFailure;
  return fillEntry(place, host.path, host.isDir, out) ? 0 : code::kServerFailure;
}

// Needs the Modify right on the parent; the root has none and is refused. The row is made first
// because the UPDATE alone would change nothing for an entry never recorded.
uint16_t FileSystem::setAttributes(const Place& entry, uint32_t attributes) {
  if (!caller_.loggedIn()) return code::kNoDirectoryRights;
  HostPlace host;
  if (uint16_t rc = resolve(entry, host)) return rc;
  if (!host.exists || entry.rel.empty()) return code::kFailure;
  if (!(rights(entry.parent()) & protocol::kRightModify)) return code::kNoModifyPrivilege;
  if (entryNumber(entry, host.isDir) < 0) return code::kServerFailure;
  auto s = db_.prepare("UPDATE entries SET attributes=? WHERE volume=? AND path=?");
  s.bind(1, attributes & kSettableAttributes).bind(2, entry.volume).bind(3, entry.rel);
  return s.run() ? 0 : code::kServerFailure;
}

uint16_t FileSystem::setFileInfo(const Place& entry, const FileInfoChange& c) {
  if (!caller_.loggedIn()) return code::kNoDirectoryRights;
  HostPlace host;
  if (uint16_t rc = resolve(entry, host)) return rc;
  if (!host.exists || entry.rel.empty()) return code::kFailure;
  if (!(rights(entry.parent()) & protocol::kRightModify)) return code::kNoModifyPrivilege;
  EntryInfo now;
  if (!fillEntry(entry, host.path, host.isDir, now)) return code::kServerFailure;
  // Each date that packs differently from what the entry has is a change; a date of 0
  // leaves it. The times the host keeps (update, access) go to the host folder, the
  // others to the database.
  std::time_t created = now.created, archived = now.archived, modified = -1, accessed = -1;
  // Creation and access dates are compared by date only and set at midnight, since they are built
  // with time 0.
  if (c.createdDate && c.createdDate != dosDate(now.created)) created = fromDos(c.createdDate, 0);
  if (c.archivedDate &&
      (c.archivedDate != dosDate(now.archived) || c.archivedTime != dosTime(now.archived))) {
    archived = fromDos(c.archivedDate, c.archivedTime);
  }
  if (c.modifiedDate &&
      (c.modifiedDate != dosDate(now.modified) || c.modifiedTime != dosTime(now.modified))) {
    modified = fromDos(c.modifiedDate, c.modifiedTime);
    if (modified < 0) return code::kMalformedRequest;
  }
  if (c.accessedDate && c.accessedDate != dosDate(now.accessed)) {
    accessed = fromDos(c.accessedDate, 0);
    if (accessed < 0) return code::kMalformedRequest;
  }
  // A bad creation or archive date is refused here, before anything is written.
  if (created < 0 || archived < 0) return code::kMalformedRequest;
  uint32_t owner = now.owner;
  if (c.owner && c.owner != now.owner) {
    // Giving a file away is the supervisor's: an owner's files count against his limits.
    if (!caller_.supervisor) return code::kNoModifyPrivilege;
    if (uint16_t rc = checkObject(c.owner)) return rc;
    owner = c.owner;
  }
  if (entryNumber(entry, host.isDir) < 0) return code::kServerFailure;
  auto s = db_.prepare(
      "UPDATE entries SET attributes=?, created=?, archived=?, owner_id=? WHERE volume=? AND path=?");
  // The stored attributes are replaced by the request's, masked, not merged with the old ones.
  s.bind(1, c.attributes & kSettableAttributes)
      .bind(2, static_cast<int64_t>(created))
      .bind(3, static_cast<int64_t>(archived))
      .bind(4, owner)
      .bind(5, entry.volume)
      .bind(6, entry.rel);
  if (!s.run()) return code::kServerFailure;
  if (modified >= 0 || accessed >= 0) {
    // times[0] is the access time, times[1] the update time; UTIME_OMIT leaves that one unchanged.
    // The database row is already updated when this runs.
    struct timespec times[2];
    times[0].tv_sec = accessed >= 0 ? accessed : 0;
    times[0].tv_nsec = accessed >= 0 ? 0 : UTIME_OMIT;
    times[1].tv_sec = modified >= 0 ? modified : 0;
    times[1].tv_nsec = modified >= 0 ? 0 : UTIME_OMIT;
    if (::utimensat(AT_FDCWD, host.path.c_str(), times, 0) != 0) return code::kServerFailure;
  }
  return 0;
}

// Records the caller as owner of a file that exists on the host and sets its creation time to now;
// the same rules apply when the file already has a row.
uint16_t FileSystem::noteFileCreated(const Place& file) {
  if (!caller_.loggedIn()) return code::kNoDirectoryRights;
  HostPlace host;
  if (uint16_t rc = resolve(file, host)) return rc;
  if (!host.exists || host.isDir) return code::kFailure;
  // A file is claimed by the one who made it: the caller must be able to create where it
  // lies, and a file someone already owns stays theirs (only a supervisor re-owns it).
  if (!(rights(file.parent()) & protocol::kRightCreate)) return code::kNoCreatePrivilege;
  if (!caller_.supervisor) {
    auto owned = db_.prepare(
        "SELECT owner_id FROM entries WHERE volume=? AND path=? AND owner_id IS NOT NULL");
    owned.bind(1, file.volume).bind(2, file.rel);
    // An owner equal to the caller's own id (or the supervisor's id for a caller with id 0) may
    // claim the file again.
    if (owned.step() && static_cast<uint32_t>(owned.integer(0)) != callerOwnerId()) {
      return code::kNoCreatePrivilege;
    }
  }
  if (entryNumber(file, false) < 0) return code::kServerFailure;
  auto s = db_.prepare("UPDATE entries SET owner_id=?, created=? WHERE volume=? AND path=?");
  s.bind(1, callerOwnerId()).bind(2, static_cast<int64_t>(std::time(nullptr))).bind(3, file.volume).bind(4, file.rel);
  return s.run() ? 0 : code::kServerFailure;
}

// An object the caller may not see, judged from the low four bits of its security byte, is
// reported exactly like one that does not exist.
uint16_t FileSystem::checkObject(uint32_t objectId) {
  auto s = db_.prepare("SELECT security FROM objects WHERE id=?");
  s.bind(1, objectId);
  if (!s.step()) return code::kNoSuchObject;
  if (!caller_.may(static_cast<uint8_t>(s.integer(0) & 0x0F), objectId)) return code::kNoSuchObject;
  return 0;
}

// The place must be an existing directory. The mask is clipped to kRightsAll; a caller who is not
// supervisor needs Access Control on the place itself and may not grant Supervisor. A second
// assignment for the same trustee replaces the first.
uint16_t FileSystem::addTrustee(const Place& place, uint32_t objectId, uint16_t mask) {
  if (!caller_.loggedIn()) return code::kNoDirectoryRights;
  HostPlace host;
  if (uint16_t rc = resolve(place, host)) return rc;
  if (!host.exists || !host.isDir) return code::kInvalidPath;
  if (uint16_t rc = checkObject(objectId)) return rc;
  mask = static_cast<uint16_t>(mask & protocol::kRightsAll);
  if (!caller_.supervisor) {
    uint16_t own = rights(place);
    if (!(own & protocol::kRightAccessControl) || (mask & protocol::kRightSupervisor)) {
      return code::kNoModifyPrivilege;
    }
  }
  auto s = db_.prepare(
      "INSERT INTO trustees(volume, path, object_id, rights) VALUES(?, ?, ?, ?)"
      " ON CONFLICT(volume, path, object_id) DO UPDATE SET rights=excluded.rights");
  s.bind(1, place.volume).bind(2, place.rel).bind(3, objectId).bind(4, mask);
  return s.run() ? 0 : code::kServerFailure;
}

// The host place need only resolve, not exist, so assignments on a path removed outside the server
// can still be deleted; kFailure when no such assignment was there.
uint16_t FileSystem::deleteTrustee(const Place& place, uint32_t objectId) {
  if (!caller_.loggedIn()) return code::kNoDirectoryRights;
  HostPlace host;
  if (uint16_t rc = resolve(place, host)) return rc;
  if (!caller_.supervisor && !(rights(place) & protocol::kRightAccessControl)) {
    return code::kNoModifyPrivilege;
  }
  auto s = db_.prepare("DELETE FROM trustees WHERE volume=? AND path=? AND object_id=?");
  s.bind(1, place.volume).bind(2, place.rel).bind(3, objectId);
  if (!s.run()) return code::kServerFailure;
  return db_.changes() > 0 ? 0 : code::kFailure;
}

// iterator is an offset into the object's assignments on the volume in path order, one per call.
// Past the end the result is still success, with an empty path, no mask and next equal to
// iterator. Only the supervisor or the object itself may read them.
uint16_t FileSystem::scanObjectTrusteePaths(uint32_t objectId, uint8_t volume, uint16_t iterator,
                                            uint16_t& next, uint16_t& mask, std::string& path) {
  if (uint16_t rc = checkObject(objectId)) return rc;
  if (!caller_.supervisor && caller_.id != objectId) return code::kNoObjectReadPrivilege;
  std::string name;
  if (!volumeName(volume, name)) return code::kNoSuchVolume;
  // Without statistics the planner prefers the primary key (volume first) and walks every
  // trustee of the volume; the object's own index makes the scan cost what it returns.
  auto s = db_.prepare(
      "SELECT path, rights FROM trustees INDEXED BY trustees_by_object"
      " WHERE object_id=? AND volume=? ORDER BY path LIMIT 1 OFFSET ?");
  s.bind(1, objectId).bind(2, volume).bind(3, iterator);
  path.clear();
  mask = 0;
  next = iterator;
  if (s.step()) {
    Place p;
    p.volume = volume;
    p.rel = s.text(0);
    path = displayPath(p, '\\');
    mask = static_cast<uint16_t>(s.integer(1));
    next = static_cast<uint16_t>(iterator + 1);
  }
  return s.failed() ? code::kServerFailure : 0;
}

// Every assignment of the object on every volume, with no rights check here.
std::vector<std::pair<Place, uint16_t>> FileSystem::trusteePaths(uint32_t objectId) {
  std::vector<std::pair<Place, uint16_t>> list;
  auto s = db_.prepare(
      "SELECT volume, path, rights FROM trustees WHERE object_id=? ORDER BY volume, path");
  s.bind(1, objectId);
  while (s.step()) {
    Place p;
    p.volume = static_cast<uint8_t>(s.integer(0));
    p.rel = s.text(1);
    list.emplace_back(p, static_cast<uint16_t>(s.integer(2)));
  }
  return list;
}

// seq is an offset into the place's assignments in object id order; kFailure past the last. The
// caller needs some right on the place.
uint16_t FileSystem::scanDirectoryTrustees(const Place& place, uint16_t seq, uint16_t& next,
                                           uint32_t& objectId, uint16_t& mask) {
  if (!caller_.loggedIn()) return code::kNoDirectoryRights;
  HostPlace host;
  if (uint16_t rc = resolve(place, host)) return rc;
  if (!host.exists) return code::kInvalidPath;
  if (rights(place) == 0) return code::kNoDirectoryRights;
  auto s = db_.prepare(
      "SELECT object_id, rights FROM trustees WHERE volume=? AND path=? ORDER BY object_id"
      " LIMIT 1 OFFSET ?");
  s.bind(1, place.volume).bind(2, place.rel).bind(3, seq);
  if (!s.step()) return s.failed() ? code::kServerFailure : code::kFailure;
  objectId = static_cast<uint32_t>(s.integer(0));
  mask = static_cast<uint16_t>(s.integer(1));
  next = static_cast<uint16_t>(seq + 1);
  return 0;
}

// Without a limits row the limit reads 0x40000000, the value setLimit treats as no limit. The
// blocks in use are counted anew by walking the host folders.
uint16_t FileSystem::getRestriction(uint8_t volume, uint32_t objectId, uint32_t& limit,
                                    uint32_t& inUse) {
  std::string name;
  if (!volumeName(volume, name)) return code::kNoSuchVolume;
  if (uint16_t rc = checkObject(objectId)) return rc;
  if (!caller_.supervisor && caller_.id != objectId) return code::kNoObjectReadPrivilege;
  auto s = db_.prepare("SELECT blocks FROM limits WHERE object_id=? AND volume=?");
  s.bind(1, objectId).bind(2, volume);
  limit = s.step() ? static_cast<uint32_t>(s.integer(0)) : 0x40000000u;
  inUse = blocksInUse(objectId, volume);
  return 0;
}

uint16_t FileSystem::setLimit(uint8_t volume, uint32_t objectId, uint32_t limit) {
  std::string name;
  if (!volumeName(volume, name)) return code::kNoSuchVolume;
  if (uint16_t rc = checkObject(objectId)) return rc;
  if (!caller_.supervisor) return code::kNoPropertyWritePrivilege;
  // A limit at or above 0x40000000 deletes the row, so the next read gives 0x40000000 again.
  if (limit >= 0x40000000u) return removeRestriction(volume, objectId);
  auto s = db_.prepare(
      "INSERT INTO limits(object_id, volume, blocks) VALUES(?, ?, ?)"
      " ON CONFLICT(object_id, volume) DO UPDATE SET blocks=excluded.blocks");
  s.bind(1, objectId).bind(2, volume).bind(3, limit);
  return s.run() ? 0 : code::kServerFailure;
}

uint16_t FileSystem::removeRestriction(uint8_t volume, uint32_t objectId) {
  std::string name;
  if (!volumeName(volume, name)) return code::kNoSuchVolume;
  if (uint16_t rc = checkObject(objectId)) return rc;
  if (!caller_.supervisor) return code::kNoPropertyWritePrivilege;
  auto s = db_.prepare("DELETE FROM limits WHERE object_id=? AND volume=?");
  s.bind(1, objectId).bind(2, volume);
  return s.run() ? 0 : code::kServerFailure;
}

namespace {

// 4096-byte blocks rounded up: 0 bytes is 0 blocks, 1 to 4096 bytes is 1, 4097 is 2.
uint64_t blocksOf(uint64_t size) { return (size + 4095) / 4096; }
uint32_t clampBlocks(uint64_t total) {
  return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

// An object that owns more entries than this on a volume has its files counted in one
// walk of the volume rather than one walk from each of its entries.
constexpr int64_t kOneWalkAbove = 64;

}  // namespace

// COUNT(*) always returns one row; MAX(path='') is 1 only when the root is among the owned
// entries. An object with 65 owned entries on the volume, or owning the root, or the supervisor,
// takes the single walk; one with 3 has each entry walked.
uint32_t FileSystem::blocksInUse(uint32_t objectId, uint8_t volume) {
  // The volume's root (and so whatever nobody else owns) is the supervisor's unless an
  // entry says otherwise; an object that owns the root or many entries (the supervisor
  // owns every directory he made) is counted in one walk of the whole volume.
  auto count = db_.prepare("SELECT COUNT(*), MAX(path='') FROM entries WHERE owner_id=? AND volume=?");
  count.bind(1, objectId).bind(2, volume);
  const bool found = count.step();
  const int64_t owned = found ? count.integer(0) : 0;
  const bool ownsRoot = found && count.integer(1) == 1;
  count.reset();
  if (ownsRoot || owned > kOneWalkAbove ||
      objectId == supervisorId(db_)) {
    return blocksInUseInOneWalk(objectId, volume);
  }
  return blocksInUseByEntries(objectId, volume);
}

// Both counts give the same owner to each file, so the choice between them changes only the cost.
uint32_t FileSystem::blocksInUseInOneWalk(uint32_t objectId, uint8_t volume) {
  // Every recorded owner of the volume, read once: a file is its own owner's, else that of
  // the nearest directory above it with one, else the root's. An entry whose kind is not
  // what the host holds there (a directory recorded, a file found) gives what lies there
  // to nobody, as the walk from each entry does.
  struct Recorded {
    uint32_t owner;
    bool isDir;
  };
  std::unordered_map<std::string, Recorded> recorded;
  auto s = db_.prepare(
      "SELECT path, owner_id, is_dir FROM entries WHERE volume=? AND owner_id IS NOT NULL");
  s.bind(1, volume);
  while (s.step()) {
    recorded[s.text(0)] = Recorded{static_cast<uint32_t>(s.integer(1)), s.integer(2) != 0};
  }
  s.reset();
  constexpr uint32_t kNobody = 0;
  HostPlace root;
  // An unreadable volume root counts as nothing in use.
  if (resolve(Place{volume, ""}, root) != 0 || !root.exists || !root.isDir) return 0;
  uint32_t rootOwner = supervisorId(db_);
  if (auto it = recorded.find(""); it != recorded.end()) {
    // A root recorded as a file gives the whole volume to nobody.
    rootOwner = it->second.isDir ? it->second.owner : kNobody;
  }
  uint64_t total = 0;
  std::error_code ec;
  struct Pending {
    Place place;
    fs::path host;
    uint32_t owner;
  };
  std::vector<Pending> stack{{Place{volume, ""}, root.path, rootOwner}};
  while (!stack.empty()) {
    Pending dir = std::move(stack.back());
    stack.pop_back();
    Listing list = listDirectory(dir.host);
    if (!list) continue;
    for (const Listed& l : *list) {
      if (l.isLink) continue;
      Place child = dir.place.child(l.name);
      uint32_t owner = dir.owner;
      if (auto it = recorded.find(child.rel); it != recorded.end()) {
        // A recorded entry whose kind differs from the host's belongs to nobody, and a directory
        // passes that on to everything below it without an owner of its own.
        owner = it->second.isDir == l.isDir ? it->second.owner : kNobody;
      }
      if (l.isDir) {
        stack.push_back(Pending{std::move(child), l.host, owner});
      } else if (owner == objectId && objectId != kNobody) {
        total += blocksOf(fs::file_size(l.host, ec));
      }
    }
  }
  return clampBlocks(total);
}

// For each owned entry: a file counts when the host holds a file there, a directory is walked down
// to, but not into, children that have their own owner, and a kind that differs from the host's
// counts nothing. The supervisor gets the root added when no root row is his.
uint32_t FileSystem::blocksInUseByEntries(uint32_t objectId, uint8_t volume) {
  auto blocks = [](uint64_t size) { return static_cast<uint64_t>((size + 4095) / 4096); };
  uint64_t total = 0;
  auto s = db_.prepare("SELECT path, is_dir FROM entries WHERE owner_id=? AND volume=?");
  s.bind(1, objectId).bind(2, volume);
  std::vector<std::pair<Place, bool>> owned;
  while (s.step()) {
    Place p;
    p.volume = volume;
    p.rel = s.text(0);
    owned.emplace_back(p, s.integer(1) != 0);
  }
  bool hasRoot = std::any_of(owned.begin(), owned.end(),
                             [](const auto& o) { return o.first.rel.empty(); });
  if (!hasRoot && objectId == supervisorId(db_)) {
    // Whatever nobody else owns is the supervisor's: the volume's root counts as his.
    owned.emplace_back(Place{volume, ""}, true);
  }
  std::error_code ec;
  for (auto& [place, isDir] : owned) {
    HostPlace host;
    if (resolve(place, host) != 0 || !host.exists) continue;
    if (!isDir) {
      if (!host.isDir) total += blocks(fs::file_size(host.path, ec));
      continue;
    }
    if (!host.isDir) continue;
    // Walk the directory; a subdirectory or file with an owner of its own is not ours
    // (explicitly owned files of ours are counted from the list above).
    std::vector<std::pair<Place, fs::path>> stack{{place, host.path}};
    // Prepared once per owned directory; it is reset after each child so it can be bound again for
    // the next.
    auto owner = db_.prepare(
        "SELECT owner_id FROM entries WHERE volume=? AND path=? AND owner_id IS NOT NULL");
    while (!stack.empty()) {
      auto [dirPlace, dirHost] = stack.back();
      stack.pop_back();
      Listing list = listDirectory(dirHost);
      if (!list) continue;
      for (const Listed& l : *list) {
        if (l.isLink) continue;
        Place child = dirPlace.child(l.name);
        owner.bind(1, volume).bind(2, child.rel);
        bool hasOwner = owner.step();
        owner.reset();
        if (hasOwner) continue;
        if (l.isDir) {
          stack.emplace_back(child, l.host);
        } else {
          total += blocks(fs::file_size(l.host, ec));
        }
      }
    }
  }
  // Totals above 32 bits are clamped as clampBlocks does.
  return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

}  // namespace server
}  // namespace brivane
