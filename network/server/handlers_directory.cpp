// Requests on volumes, directories, directory handles, trustees, space limits and file
// entries.
#include "connection.h"

namespace brivane {
namespace server {

namespace code = protocol::code;
namespace dir = protocol::dir;
namespace svc = protocol::service;
using protocol::kFunctionBindery;
using protocol::kFunctionDirectory;
using protocol::kFunctionService;

namespace {

// The extended_directory value defaults to 1, so the extended requests stay on unless it is stored
// as 0.
bool extendedDirectory(Request& r) { return metaInt(r.db, "extended_directory", 1) != 0; }

// Rights above one byte become 0xFF. For example, 0x1FF gives 0xFF, while 0x3F stays 0x3F.
uint8_t rightsByte(uint16_t rights) { return static_cast<uint8_t>(rights > 0xFF ? 0xFF : rights); }

// ---------------------------------------------------------------------- handles, volumes

uint16_t setDirectoryHandle(Request& r) {
  // `target` must already be an open handle. `source` and the path give the new place. Only a
  // place that exists and is a directory replaces the handle's place; any failure leaves the
  // handle as it was.
  uint8_t target = r.in.u8();
  uint8_t source = r.in.u8();
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  if (!r.caller.loggedIn()) return code::kNoDirectoryRights;
  auto it = r.session.handles.find(target);
  if (it == r.session.handles.end()) return code::kBadDirectoryHandle;
  Place place;
  if (uint16_t rc = placeOf(r, source, path, place)) return rc;
  HostPlace host;
  if (uint16_t rc = FileSystem(r.db, r.files, r.caller).resolve(place, host)) return rc;
  if (!host.exists || !host.isDir) return code::kInvalidPath;
  it->second.place = place;
  return 0;
}

uint16_t getDirectoryPath(Request& r) {
  uint8_t handle = r.in.u8();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  auto it = r.session.handles.find(handle);
  if (it == r.session.handles.end()) return code::kBadDirectoryHandle;
  // The handle's place is written as a display path with '/' between parts.
  r.out.name(FileSystem(r.db, r.files, r.caller).displayPath(it->second.place, '/'));
  return 0;
}

uint16_t getVolumeName(Request& r) {
  uint8_t number = r.in.u8();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  if (!r.caller.loggedIn()) return code::kNoDirectoryRights;
  // Volume numbers run from 0 to 31. The result of volumeName is not checked; the reply carries
  // the name it leaves, with its length byte first and then the name in 16 bytes.
  if (number > 31) return code::kNoSuchVolume;
  std::string name;
  FileSystem(r.db, r.files, r.caller).volumeName(number, name);
  r.out.u8(static_cast<uint8_t>(name.size())).fixed(name, 16);
  return 0;
}

uint16_t getVolumeNumber(Request& r) {
  std::string name = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  if (!r.caller.loggedIn()) return code::kNoDirectoryRights;
  // A negative number means no volume has that name.
  int number = FileSystem(r.db, r.files, r.caller).volumeNumber(name);
  if (number < 0) return code::kNoSuchVolume;
  r.out.u8(static_cast<uint8_t>(number));
  return 0;
}

uint16_t allocTemp(Request& r) {
  uint8_t source = r.in.u8();
  r.in.u8();  // the drive letter the shell will bind to the handle
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  // The last argument marks the handle as temporary; allocPerm passes false for the same request
  // layout.
  return allocHandle(r, source, path, true);
}

uint16_t allocPerm(Request& r) {
  uint8_t source = r.in.u8();
  r.in.u8();
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  return allocHandle(r, source, path, false);
}

uint16_t freeDirHandle(Request& r) {
  uint8_t handle = r.in.u8();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  // erase gives the number of handles removed, so 0 means the handle was not open.
  if (!r.session.handles.erase(handle)) return code::kBadDirectoryHandle;
  return 0;
}

uint16_t getDirRights(Request& r) {
  uint8_t handle = r.in.u8();
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Place place;
  if (uint16_t rc = placeOf(r, handle, path, place)) return rc;
  // Gives one byte of rights, cut by rightsByte; getEffectiveRights sends all 16 bits.
  r.out.u8(rightsByte(FileSystem(r.db, r.files, r.caller).rights(place)));
  return 0;
}

uint16_t getEffectiveRights(Request& r) {
  uint8_t handle = r.in.u8();
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Place place;
  if (uint16_t rc = placeOf(r, handle, path, place)) return rc;
  r.out.u16(FileSystem(r.db, r.files, r.caller).rights(place));
  return 0;
}

uint16_t getHostPath(Request& r) {
  uint8_t handle = r.in.u8();
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  if (!r.caller.loggedIn()) return code::kNoDirectoryRights;
  Place place;
  if (uint16_t rc = placeOf(r, handle, path, place)) return rc;
  FileSystem fsys(r.db, r.files, r.caller);
  HostPlace host;
  if (uint16_t rc = fsys.resolve(place, host)) return rc;
  std::string text = host.path.string();
  // The length goes in 16 bits, so a host path over 65535 bytes is refused.
  if (text.size() > 0xFFFF) return code::kInvalidPath;
  r.out.u16(static_cast<uint16_t>(text.size())).bytes(text.data(), text.size());
  // The kind byte is 0 when missing, 1 for a file and 2 for a directory, followed by the caller's
  // rights there.
  r.out.u8(!host.exists ? 0 : host.isDir ? 2 : 1).u16(fsys.rights(place));
  return 0;
}

// ---------------------------------------------------------------------- directories

uint16_t createDirectory(Request& r) {
  uint8_t handle = r.in.u8();
  uint8_t maxRights = r.in.u8();
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Place place;
  if (uint16_t rc = placeOf(r, handle, path, place)) return rc;
  // maxRights is passed to the file system as sent, one byte wide.
  return FileSystem(r.db, r.files, r.caller).createDirectory(place, maxRights);
}

uint16_t deleteDirectory(Request& r) {
  uint8_t handle = r.in.u8();
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Place place;
  if (uint16_t rc = placeOf(r, handle, path, place)) return rc;
  return FileSystem(r.db, r.files, r.caller).deleteDirectory(place);
}

// A 26-byte record: the name in 16 bytes, creation date and time, owner, maximum rights, and a
// zero byte.
void putDirInfo(protocol::BlockWriter& out, const EntryInfo& e) {
  out.fixed(e.name, 16).u16(dosDate(e.created)).u16(dosTime(e.created)).u32(e.owner);
  out.u8(e.maxRights).u8(0);
}

uint16_t scanDirectory(Request& r) {
  uint8_t handle = r.in.u8();
  uint16_t sequence = r.in.u16();
  std::string pattern = r.in.name();
  r.in.skip(2);  // reserved: the block is two bytes longer than its fields
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Place dirPlace;
  std::string pat;
  if (uint16_t rc = patternPlaceOf(r, handle, pattern, dirPlace, pat)) return rc;
  EntryInfo e;
  // Sequence 0 starts the scan; any other value continues after one less. For example, 5 gives
  // after = 4.
  uint32_t after = sequence == 0 ? 0 : sequence - 1u;
  if (uint16_t rc = FileSystem(r.db, r.files, r.caller).scan(dirPlace, pat, 0, after, true, e)) {
    return rc;
  }
  putDirInfo(r.out, e);
  // The entry's sequence number is cut to 16 bits for this older reply.
  r.out.u16(static_cast<uint16_t>(e.seq));
  return 0;
}

uint16_t scanDirectoryInfo(Request& r) {
  uint8_t handle = r.in.u8();
  uint32_t sequence = r.in.u32();
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Place dirPlace;
  std::string pat;
  if (uint16_t rc = patternPlaceOf(r, handle, path, dirPlace, pat)) return rc;
  EntryInfo e;
  // The start marker becomes 0; any other value continues after itself, unlike the 16-bit form
  // above, which subtracts one.
  uint32_t after = sequence == protocol::kScanStart ? 0 : sequence;
  if (uint16_t rc = FileSystem(r.db, r.files, r.caller).scan(dirPlace, pat, 0, after, true, e)) {
    return rc;
  }
  putDirInfo(r.out, e);
  r.out.u32(e.seq);
  return 0;
}

// ---------------------------------------------------------------------- trustees, limits

uint16_t addTrustee(Request& r) {
  uint8_t handle = r.in.u8();
  uint32_t object = r.in.u32();
  uint16_t rights = r.in.u16();
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Place place;
  if (uint16_t rc = placeOf(r, handle, path, place)) return rc;
  return FileSystem(r.db, r.files, r.caller).addTrustee(place, object, rights);
}

uint16_t deleteTrustee(Request& r) {
  uint8_t handle = r.in.u8();
  uint32_t object = r.in.u32();
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Place place;
  if (uint16_t rc = placeOf(r, handle, path, place)) return rc;
  return FileSystem(r.db, r.files, r.caller).deleteTrustee(place, object);
}

uint16_t scanObjectTrusteePaths(Request& r) {
  uint32_t object = r.in.u32();
  uint8_t volume = r.in.u8();
  uint16_t iterator = r.in.u16();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  uint16_t next = 0, rights = 0;
  std::string path;
  if (uint16_t rc = FileSystem(r.db, r.files, r.caller)
                        .scanObjectTrusteePaths(object, volume, iterator, next, rights, path)) {
    return rc;
  }
  // `next` is what the client sends back as the iterator to get the following path.
  r.out.u16(next).u16(rights).name(path);
  return 0;
}

uint16_t scanDirectoryTrustees(Request& r) {
  uint8_t handle = r.in.u8();
  uint16_t sequence = r.in.u16();
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Place place;
  if (uint16_t rc = placeOf(r, handle, path, place)) return rc;
  uint16_t next = 0, rights = 0;
  uint32_t object = 0;
  if (uint16_t rc = FileSystem(r.db, r.files, r.caller)
                        .scanDirectoryTrustees(place, sequence, next, object, rights)) {
    return rc;
  }
  // `next` is sent back as the sequence of the following request.
  r.out.u16(next).u32(object).u16(rights);
  return 0;
}

uint16_t getVolumeRestriction(Request& r) {
  uint8_t volume = r.in.u8();
  uint32_t object = r.in.u32();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  uint32_t limit = 0, inUse = 0;
  if (uint16_t rc = FileSystem(r.db, r.files, r.caller).getRestriction(volume, object, limit, inUse)) {
    return rc;
  }
  // Reply: the limit, then the amount in use, each in 4 bytes.
  r.out.u32(limit).u32(inUse);
  return 0;
}

uint16_t setVolumeLimit(Request& r) {
  uint8_t volume = r.in.u8();
  uint32_t object = r.in.u32();
  uint32_t limit = r.in.u32();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  return FileSystem(r.db, r.files, r.caller).setLimit(volume, object, limit);
}

uint16_t removeVolumeRestriction(Request& r) {
  uint8_t volume = r.in.u8();
  uint32_t object = r.in.u32();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  return FileSystem(r.db, r.files, r.caller).removeRestriction(volume, object);
}

// ---------------------------------------------------------------------- file entries

void putExtendedRecord(protocol::BlockWriter& out, const EntryInfo& e) {
  // Built in its own writer so that the offsets count from the record's start. Most numbers are
  // low byte first, but the owner goes high byte first. The layout is: entry number at 0,
  // attributes at 8, creation time and date at 28, owner at 32, archive at 36, modify at 44, size
  // at 52, name length at 56, and the name at 57 in 12 bytes.
  protocol::BlockWriter w;
  w.u32le(e.number).zeros(4).u32le(e.attributes).zeros(16);
  w.u16le(dosTime(e.created)).u16le(dosDate(e.created)).u32(e.owner);
  w.u16le(dosTime(e.archived)).u16le(dosDate(e.archived)).zeros(4);
  w.u16le(dosTime(e.modified)).u16le(dosDate(e.modified)).zeros(4);
  // Sizes above 0xFFFFFFFF are sent as 0xFFFFFFFF.
  w.u32le(static_cast<uint32_t>(e.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : e.size));
  w.u8(static_cast<uint8_t>(e.name.size())).fixed(e.name, 12);
  // Pads to offset 102, puts the access date there, then pads with 28 zeros to a 132-byte record.
  w.zeros(102 - w.size()).u16le(dosDate(e.accessed)).zeros(132 - 104);
  out.bytes(w.data());
}

// A 92-byte record: the name in 14 bytes, the low and high bytes of the attributes (bits above 15
// are dropped), the size, and the dates and times. Its numbers go high byte first, and zeros fill
// from offset 36.
void putOldRecord(protocol::BlockWriter& out, const EntryInfo& e) {
  protocol::BlockWriter w;
  w.fixed(e.name, 14).u8(static_cast<uint8_t>(e.attributes)).u8(static_cast<uint8_t>(e.attributes >> 8));
  w.u32(static_cast<uint32_t>(e.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : e.size));
  w.u16(dosDate(e.created)).u16(dosDate(e.accessed));
  w.u16(dosDate(e.modified)).u16(dosTime(e.modified)).u32(e.owner);
  w.u16(dosDate(e.archived)).u16(dosTime(e.archived)).zeros(92 - 36);
  out.bytes(w.data());
}

uint16_t probeExtended(Request& r) {
  r.in.u8();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  if (!r.caller.loggedIn()) return code::kNoDirectoryRights;
  if (!extendedDirectory(r)) return code::kNoSuchProperty;
  // The positive answer is 1 followed by 127 zero bytes: 128 in all.
  r.out.u8(1).zeros(127);
  return 0;
}

uint16_t scanEntry(Request& r) {
  uint8_t handle = r.in.u8();
  uint8_t search = r.in.u8();
  uint32_t sequence = r.in.u32();
  std::string name = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  if (!extendedDirectory(r)) return code::kNoSuchProperty;
  Place dirPlace;
  std::string pattern;
  if (uint16_t rc = patternPlaceOf(r, handle, name, dirPlace, pattern)) return rc;
  EntryInfo e;
  uint32_t after = sequence == protocol::kScanStart ? 0 : sequence;
  // Unlike scanDirectory, this passes the search byte and false, giving full entry records.
  if (uint16_t rc = FileSystem(r.db, r.files, r.caller).scan(dirPlace, pattern, search, after, false, e)) {
    return rc;
  }
  putExtendedRecord(r.out, e);
  return 0;
}

uint16_t setEntry(Request& r) {
  uint8_t handle = r.in.u8();
  uint8_t search = r.in.u8();
  // The entry number and the mask are the extended record's kind of number, low byte
  // first: a workstation sends the entry number back as ScanEntry gave it.
  uint32_t number = r.in.u32le();
  uint16_t mask = r.in.u16le();
  std::vector<uint8_t> record = r.in.bytes(128);  // record bytes 4..131
  r.in.skip(4);
  if (!r.in.atEnd()) return code::kMalformedRequest;
  if (!extendedDirectory(r)) return code::kNoSuchProperty;
  auto it = r.session.handles.find(handle);
  if (it == r.session.handles.end()) return code::kBadDirectoryHandle;
  if (!r.caller.loggedIn()) return code::kNoDirectoryRights;
  FileSystem fsys(r.db, r.files, r.caller);
  EntryInfo e;
  // The entry is found by its number inside the handle's own place, not by a path in the block.
  if (uint16_t rc = fsys.entryByNumber(it->second.place, number, e)) return rc;
  // A directory entry is changed only when the search byte allows directories.
  if (e.isDir && !(search & protocol::kSearchDirectories)) return code::kFailure;
  // Only mask bit 0x0002 leads to a change. Without it the request succeeds and nothing is
  // written.
  if (!(mask & 0x0002)) return 0;
  // record[4..7] are record bytes 8..11, where putExtendedRecord puts the attributes, low byte
  // first. For example, bytes 20 00 00 00 give 0x20.
  uint32_t attributes = record[4] | (static_cast<uint32_t>(record[5]) << 8) |
                        (static_cast<uint32_t>(record[6]) << 16) |
                        (static_cast<uint32_t>(record[7]) << 24);
  return fsys.setAttributes(it->second.place.child(e.name), attributes);
}

uint16_t getEntryRights(Request& r) {
  uint8_t handle = r.in.u8();
  std::string name = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  if (!r.caller.loggedIn()) return code::kNoDirectoryRights;
  Place place;
  if (uint16_t rc = placeOf(r, handle, name, place)) return rc;
  FileSystem fsys(r.db, r.files, r.caller);
  HostPlace host;
  if (uint16_t rc = fsys.resolve(place, host)) return rc;
  if (!host.exists) return code::kFailure;
  // For a file, the rights are those of its directory.
  uint16_t rights = fsys.rights(host.isDir ? place : place.parent());
  // Sent low byte first, unlike getEffectiveRights.
  r.out.u16le(rights);
  return 0;
}

uint16_t scanFileInfo(Request& r) {
  uint16_t sequence = r.in.u16();
  uint8_t handle = r.in.u8();
  uint8_t search = r.in.u8();
  std::string name = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Place dirPlace;
  std::string pattern;
  if (uint16_t rc = patternPlaceOf(r, handle, name, dirPlace, pattern)) return rc;
  EntryInfo e;
  // 0xFFFF starts the scan; any other value continues after itself.
  uint32_t after = sequence == 0xFFFF ? 0 : sequence;
  if (uint16_t rc = FileSystem(r.db, r.files, r.caller).scan(dirPlace, pattern, search, after, false, e)) {
    return rc;
  }
  // The entry's sequence, cut to 16 bits, comes ahead of the 92-byte record.
  r.out.u16(static_cast<uint16_t>(e.seq));
  putOldRecord(r.out, e);
  return 0;
}

uint16_t setFileInfo(Request& r) {
  std::vector<uint8_t> record = r.in.bytes(78);  // record bytes 14..91
  uint8_t handle = r.in.u8();
  uint8_t search = r.in.u8();
  std::string name = r.in.name();
  r.in.skip(1);  // reserved
  if (!r.in.atEnd()) return code::kMalformedRequest;
  if (!r.caller.loggedIn()) return code::kNoDirectoryRights;
  Place place;
  if (uint16_t rc = placeOf(r, handle, name, place)) return rc;
  FileSystem fsys(r.db, r.files, r.caller);
  HostPlace host;
  if (uint16_t rc = fsys.resolve(place, host)) return rc;
  // A missing entry, or the volume root (an empty relative path), cannot take file information.
  if (!host.exists || place.rel.empty()) return code::kFailure;
  if (host.isDir && !(search & protocol::kSearchDirectories)) return code::kFailure;
  EntryInfo e;
  // The current entry is read through a scan of its parent for its own name, with every search bit
  // set. This supplies the attribute bits that the old record cannot carry.
  if (uint16_t rc = fsys.scan(place.parent(), place.lastName(), 0xFF, 0, false, e)) return rc;
  // The record's bytes 14..91 as they travel: +0 attributes, +1 extended attributes,
  // +6 creation date, +8 access date, +10 update date and time, +14 owner, +18 archive
  // date and time (numbers high byte first). The old form carries attribute bits 0..15;
  // the higher bits keep what the entry has.
  auto word = [&record](size_t at) { return static_cast<uint16_t>((record[at] << 8) | record[at + 1]); };
  FileInfoChange change;
  // For example, with entry attributes 0x00010020, record[0] = 0x01 and record[1] = 0x00, the
  // result is 0x00010001.
  change.attributes = (e.attributes & 0xFFFF0000u) | record[0] | (static_cast<uint32_t>(record[1]) << 8);
  change.createdDate = word(6);
  change.accessedDate = word(8);
  change.modifiedDate = word(10);
  change.modifiedTime = word(12);
  // The owner id is two words, the high word first.
  change.owner = (static_cast<uint32_t>(word(14)) << 16) | word(16);
  change.archivedDate = word(18);
  change.archivedTime = word(20);
  return fsys.setFileInfo(place, change);
}

uint16_t noteFileCreated(Request& r) {
  uint8_t handle = r.in.u8();
  std::string path = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Place place;
  if (uint16_t rc = placeOf(r, handle, path, place)) return rc;
  // The place is resolved against the handle and path before the file system records the creation.
  return FileSystem(r.db, r.files, r.caller).noteFileCreated(place);
}

}  // namespace

// Built once on first use; each call returns the same list.
const std::vector<HandlerEntry>& directoryHandlers() {
  static const std::vector<HandlerEntry> list = {
      {kFunctionDirectory, dir::kSetDirectoryHandle, setDirectoryHandle, false},
      {kFunctionDirectory, dir::kGetDirectoryPath, getDirectoryPath, false},
      {kFunctionDirectory, dir::kScanDirectory, scanDirectory, true},
      {kFunctionDirectory, dir::kGetDirRights, getDirRights, false},
      {kFunctionDirectory, dir::kGetVolumeName, getVolumeName, false},
      {kFunctionDirectory, dir::kAllocTempDirHandle, allocTemp, false},
      {kFunctionDirectory, dir::kFreeDirHandle, freeDirHandle, false},
      {kFunctionDirectory, dir::kScanEntry, scanEntry, true},
      {kFunctionDirectory, dir::kProbeExtendedDirectory, probeExtended, false},
      {kFunctionDirectory, dir::kSetEntry, setEntry, true},
      {kFunctionDirectory, dir::kGetEntryRights, getEntryRights, false},
      {kFunctionBindery, protocol::bindery::kScanFileInfo, scanFileInfo, true},
      {kFunctionBindery, protocol::bindery::kSetFileInfo, setFileInfo, true},
      {kFunctionService, svc::kGetVolumeNumber, getVolumeNumber, false},
      {kFunctionService, svc::kCreateDirectory, createDirectory, true},
      {kFunctionService, svc::kDeleteDirectory, deleteDirectory, true},
      {kFunctionService, svc::kScanDirectoryInfo, scanDirectoryInfo, true},
      {kFunctionService, svc::kAddTrustee, addTrustee, true},
      {kFunctionService, svc::kDeleteTrustee, deleteTrustee, true},
      {kFunctionService, svc::kScanObjectTrusteePaths, scanObjectTrusteePaths, false},
      {kFunctionService, svc::kScanDirectoryTrustees, scanDirectoryTrustees, false},
      {kFunctionService, svc::kGetEffectiveRights, getEffectiveRights, false},
      {kFunctionService, svc::kGetVolumeRestriction, getVolumeRestriction, false},
      {kFunctionService, svc::kSetVolumeLimit, setVolumeLimit, true},
      {kFunctionService, svc::kRemoveVolumeRestriction, removeVolumeRestriction, true},
      {kFunctionService, svc::kAllocPermDirHandle, allocPerm, false},
      {kFunctionService, svc::kGetHostPath, getHostPath, false},
      {kFunctionService, svc::kNoteFileCreated, noteFileCreated, true},
  };
  return list;
}

}  // namespace server
}  // namespace brivane
