// Volumes, paths, directories, trustees, space limits and the file entries of a server.
// A volume is a host folder (volumes/<NAME>); what the host file system does not hold
// (owners, attributes, trustees, limits) is kept in the database. Paths are checked the
// DOS way and can never leave their volume's folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "store.h"

namespace brivane {
namespace server {

// A place on a volume: `rel` is the upper-case path below the volume's root, components
// joined by "\" ("" is the root).
struct Place {
  uint8_t volume = 0;
  std::string rel;
  Place parent() const;
  std::string lastName() const;
  Place child(const std::string& name) const;
};

struct DirHandle {
  Place place;
  bool temporary = false;
};

struct EntryInfo {
  uint32_t number = 0;      // the server's entry number
  uint32_t seq = 0;         // position in the directory's name order, from 1
  std::string name;
  bool isDir = false;
  uint32_t attributes = 0;
  uint32_t owner = 0;
  std::time_t created = 0, modified = 0, accessed = 0, archived = 0;
  uint64_t size = 0;
  uint8_t maxRights = 0xFF;
};

// What SetFileInfo asks of an entry: the attributes, and packed DOS dates and times
// (0 leaves one as it is) and an owner (0 leaves it). A date or time that packs to what
// the entry has already is no change.
struct FileInfoChange {
  uint32_t attributes = 0;
  uint16_t createdDate = 0, accessedDate = 0, modifiedDate = 0, modifiedTime = 0;
  uint16_t archivedDate = 0, archivedTime = 0;
  uint32_t owner = 0;
};

struct HostPlace {
  std::filesystem::path path;
  bool exists = false;
  bool isDir = false;
};

class FileSystem {
 public:
  FileSystem(Database& db, const ServerFiles& files, const Caller& caller)
      : db_(db), files_(files), caller_(caller) {}

  // Volumes.
  std::vector<std::pair<uint8_t, std::string>> volumes();
  bool volumeName(uint8_t number, std::string& name);
  int volumeNumber(const std::string& name);  // -1 when there is none
  std::filesystem::path volumeRoot(uint8_t number);

  // Paths. `base` is the directory handle a relative path starts from (or null).
  // parse: every component a DOS name. parsePattern: the last component is a pattern and
  // comes back separately.
  uint16_t parse(const std::string& text, const DirHandle* base, Place& out);
  uint16_t parsePattern(const std::string& text, const DirHandle* base, Place& dir,
                        std::string& pattern);
  uint16_t resolve(const Place& place, HostPlace& out);
  // "SYS:PUBLIC/FONTS" with sep '/', "SYS:USERS\JDOE" with sep '\'.
  std::string displayPath(const Place& place, char sep);

  // Effective rights of the caller at a place.
  uint16_t rights(const Place& place);

  // Directories.
  uint16_t createDirectory(const Place& place, uint8_t maxRights);
  uint16_t deleteDirectory(const Place& place);
  // The directory's entries in name order; `search` as the protocol's search attributes.
  // Returns the first matching entry whose sequence is above `after` (0: from the start).
  uint16_t scan(const Place& dir, const std::string& pattern, uint8_t search, uint32_t after,
                bool directoriesOnly, EntryInfo& out);
  uint16_t entryByNumber(const Place& dir, uint32_t number, EntryInfo& out);
  uint16_t setAttributes(const Place& entry, uint32_t attributes);
  // Attributes and dates need Modify in the entry's directory; a new owner needs a
  // supervisor and an existing object. All checks come before any change.
  uint16_t setFileInfo(const Place& entry, const FileInfoChange& change);
  uint16_t noteFileCreated(const Place& file);

  // Trustees.
  uint16_t addTrustee(const Place& place, uint32_t objectId, uint16_t rights);
  uint16_t deleteTrustee(const Place& place, uint32_t objectId);
  uint16_t scanObjectTrusteePaths(uint32_t objectId, uint8_t volume, uint16_t iterator,
                                  uint16_t& next, uint16_t& rights, std::string& path);
  uint16_t scanDirectoryTrustees(const Place& place, uint16_t seq, uint16_t& next,
                                 uint32_t& objectId, uint16_t& rights);
  std::vector<std::pair<Place, uint16_t>> trusteePaths(uint32_t objectId);

  // Space limits in 4 KB blocks; 0x40000000 means no limit.
  uint16_t getRestriction(uint8_t volume, uint32_t objectId, uint32_t& limit, uint32_t& inUse);
  uint16_t setLimit(uint8_t volume, uint32_t objectId, uint32_t limit);
  uint16_t removeRestriction(uint8_t volume, uint32_t objectId);
  // The 4 KB blocks of the files `objectId` owns on `volume`, as the host holds them now
  // (files written straight into the volume's folder count as they are). Two ways that
  // always agree: a walk from each entry the object owns (cheap for an object that owns
  // a few), and one walk of the whole volume with every recorded owner read once (for
  // the supervisor, whose are the root and every directory he made); blocksInUse picks.
  uint32_t blocksInUse(uint32_t objectId, uint8_t volume);
  uint32_t blocksInUseByEntries(uint32_t objectId, uint8_t volume);
  uint32_t blocksInUseInOneWalk(uint32_t objectId, uint8_t volume);

  // Entries known to the database (set-up and tools).
  bool recordDirectory(const Place& place, uint32_t owner, uint8_t maxRights);
  uint32_t ownerOf(const Place& place);

 private:
  uint16_t checkObject(uint32_t objectId);
  int64_t entryNumber(const Place& place, bool isDir);
  bool fillEntry(const Place& place, const std::filesystem::path& host, bool isDir,
                 EntryInfo& out);
  uint32_t callerOwnerId();
  bool dropBelow(const Place& place);
  // Whether assignments or entries are recorded for the place or below it.
  bool recordsAtOrBelow(const Place& place);

  Database& db_;
  const ServerFiles& files_;
  const Caller& caller_;
};

}  // namespace server
}  // namespace brivane
