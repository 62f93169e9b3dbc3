// Requests on objects, properties, sets and passwords.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "bindery.h"
#include "connection.h"
#include "queues.h"

namespace brivane {
namespace server {

namespace code = protocol::code;
namespace sub = protocol::service;
using protocol::kFunctionBindery;
using protocol::kFunctionService;

namespace {

// Writes the 54-byte object record shared by the lookups and scans below: the id in 4 bytes, the
// type in 2, then the name in a fixed 48-byte field.
void putObject(protocol::BlockWriter& out, const ObjectInfo& o) {
  out.u32(o.id).u16(o.type).fixed(o.name, 48);
}

// Reads the type before the name. Bytes left over after the name make the request malformed. A
// nonzero code from findObject becomes the handler's result as it is, and no reply bytes are
// written.
uint16_t getObjectId(Request& r) {
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  ObjectInfo o;
  // A connection that is not logged in may look up users: the keyed login needs the id.
  if (uint16_t rc = Bindery(r.db, r.caller).findObject(name, type, o, true)) return rc;
  putObject(r.out, o);
  return 0;
}

// The reverse lookup: the reply is the same 54-byte record that getObjectId gives, found by id
// instead of by name and type.
uint16_t getObjectName(Request& r) {
  uint32_t id = r.in.u32();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  ObjectInfo o;
  if (uint16_t rc = Bindery(r.db, r.caller).objectById(id, o)) return rc;
  putObject(r.out, o);
  return 0;
}

// `last` is the id the scan continues after, so a client passes back the id of the previous
// answer. The reply is the 54-byte record and three more bytes: 0xFF or 0 for dynamic, the
// security byte, and 0xFF or 0 for whether the object has properties. That makes 57 bytes in all.
uint16_t scanObject(Request& r) {
  uint32_t last = r.in.u32();
  uint16_t type = r.in.u16();
  std::string pattern = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  ObjectInfo o;
  bool hasProperties = false;
  if (uint16_t rc = Bindery(r.db, r.caller).scanObject(last, type, pattern, o, hasProperties)) {
    return rc;
  }
  putObject(r.out, o);
  r.out.u8(o.dynamic ? 0xFF : 0).u8(o.security).u8(hasProperties ? 0xFF : 0);
  return 0;
}

// Up to `count` objects after `last`, each as a scan of one answers it: a reader of every
// user asks for them a page at a time. No object at all gives the code a scan of one
// would give.
uint16_t scanObjects(Request& r) {
  uint32_t last = r.in.u32();
  uint16_t type = r.in.u16();
  std::string pattern = r.in.name();
  uint8_t count = r.in.u8();
  // A count of zero, or one above protocol::kMaxScanObjects, is refused. This keeps a page between
  // 1 and kMaxScanObjects records.
  if (!r.in.atEnd() || count == 0 || count > protocol::kMaxScanObjects) {
    return code::kMalformedRequest;
  }
  Bindery bindery(r.db, r.caller);
  // The records gather in their own writer, so that the count byte can be written ahead of them
  // once it is known.
  protocol::BlockWriter objects;
  uint8_t found = 0;
  while (found < count) {
    ObjectInfo o;
    bool hasProperties = false;
    if (uint16_t rc = bindery.scanObject(last, type, pattern, o, hasProperties)) {
      // A failure after at least one match ends the page instead of failing it. For example, a
      // count of 5 with only 2 matches left gives found = 2 and code 0.
      if (found == 0) return rc;
      break;
    }
    putObject(objects, o);
    objects.u8(o.dynamic ? 0xFF : 0).u8(o.security).u8(hasProperties ? 0xFF : 0);
    // Each further scan starts after the object just found, as a client's next single scan would.
    last = o.id;
    ++found;
  }
  // Reply: the number found, then that many 57-byte records laid out as in scanObject.
  r.out.u8(found).bytes(objects.data());
  return 0;
}

// The segment number comes between the object name and the property name in the block. The reply
// is the value bytes, then 0xFF or 0 for more segments, then the property's flags.
uint16_t readProperty(Request& r) {
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  uint8_t segment = r.in.u8();
  std::string property = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  std::vector<uint8_t> value;
  bool more = false;
  uint8_t flags = 0;
  if (uint16_t rc = Bindery(r.db, r.caller).readValue(name, type, property, segment, value, more, flags)) {
    return rc;
  }
  r.out.bytes(value).u8(more ? 0xFF : 0).u8(flags);
  return 0;
}

// A unit of work that was rolled back (its client died) gives its object ids back, but
// not the mail folders it made on the host: such ids are skipped, so that a new object
// never finds another's mail folder and login script waiting for it.
bool skipIdsWithMailFolders(Request& r) {
  // When no next_object_id value is stored, the walk starts at 0x10001.
  const int64_t next = metaInt(r.db, "next_object_id", 0x10001);
  const std::filesystem::path mail = r.files.volumes() / "SYS" / "MAIL";
  int64_t id = next;
  std::error_code ec;
  char hex[16];
  // Stops at the first id with no mail folder. Ids at or below zero, or at 0xFFFFFFFF and above,
  // also end the walk.
  for (; id > 0 && id < 0xFFFFFFFFLL; ++id) {
    // Folder names are the id in upper-case hex with no leading zeros. For example, id 0x10001
    // gives the folder "10001".
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(id));
    // With an error code passed, exists gives false on an error, so a failing check ends the walk
    // at that id as well.
    if (!std::filesystem::exists(mail / hex, ec)) break;
  }
  // The value is written only when the walk moved. For example, if folders 10001 and 10002 exist,
  // next_object_id becomes "65539" (that is, 0x10003, written in decimal). When nothing moved, the
  // result is true with no write.
  return id == next || setMeta(r.db, "next_object_id", std::to_string(id));
}

uint16_t createObject(Request& r) {
  uint8_t flags = r.in.u8();
  uint8_t security = r.in.u8();
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  // The ids are moved past before the object is made. If the new start cannot be stored, the
  // request ends with a server failure and creates no object.
  if (!skipIdsWithMailFolders(r)) return code::kServerFailure;
  // Only the protocol::kObjectDynamic bit of the flags byte is passed on; all other bits are
  // dropped.
  return Bindery(r.db, r.caller).createObject(name, type, flags & protocol::kObjectDynamic, security);
}

uint16_t deleteObject(Request& r) {
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Bindery b(r.db, r.caller);
  ObjectInfo o;
  // The type and id are taken before the delete, because the object can no longer be found
  // afterwards. o.id then names the queue's folder.
  bool isQueue = b.findObject(name, type, o) == 0 && o.type == protocol::kTypePrintQueue;
  // A failed delete returns before any folder is touched.
  if (uint16_t rc = b.deleteObject(name, type)) return rc;
  if (isQueue) {
    // The job files go with the queue (its jobs leave the database by cascade).
    std::error_code ec;
    // A folder that cannot be removed does not fail the request: the error lands in ec and the
    // result stays 0.
    std::filesystem::remove_all(Queues(r.db, r.files, r.caller).queueFolder(o.id), ec);
  }
  return 0;
}

uint16_t renameObject(Request& r) {
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  std::string newName = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  return Bindery(r.db, r.caller).renameObject(name, type, newName);
}

uint16_t changeObjectSecurity(Request& r) {
  uint8_t security = r.in.u8();
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  return Bindery(r.db, r.caller).changeObjectSecurity(name, type, security);
}

uint16_t createProperty(Request& r) {
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  uint8_t flags = r.in.u8();
  uint8_t security = r.in.u8();
  std::string property = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  return Bindery(r.db, r.caller).createProperty(name, type, property, flags, security);
}

uint16_t deleteProperty(Request& r) {
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  std::string property = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  return Bindery(r.db, r.caller).deleteProperty(name, type, property);
}

uint16_t changePropertySecurity(Request& r) {
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  uint8_t security = r.in.u8();
  std::string property = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  return Bindery(r.db, r.caller).changePropertySecurity(name, type, property, security);
}

uint16_t scanProperty(Request& r) {
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  uint32_t seq = r.in.u32();
  std::string pattern = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  PropertyInfo p;
  bool hasValue = false, more = false;
  if (uint16_t rc = Bindery(r.db, r.caller).scanProperty(name, type, seq, pattern, p, hasValue, more)) {
    return rc;
  }
  // Reply: the property name in 16 bytes, flags, security, the sequence number in 4 bytes, then
  // 0xFF or 0 for has-value, and 0xFF or 0 for more.
  r.out.fixed(p.name, 16).u8(p.flags).u8(p.security).u32(p.seq);
  r.out.u8(hasValue ? 0xFF : 0).u8(more ? 0xFF : 0);
  return 0;
}

uint16_t writeProperty(Request& r) {
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  uint8_t segment = r.in.u8();
  uint8_t more = r.in.u8();
  std::string property = r.in.name();
  std::vector<uint8_t> value = r.in.bytes(protocol::kSegmentSize);
  if (!r.in.atEnd()) return code::kMalformedRequest;
  // Any nonzero more byte counts as more segments to follow.
  return Bindery(r.db, r.caller).writeValue(name, type, property, segment, more != 0, value);
}

// One body serves add, delete and membership test, picked by the member pointer, because all three
// take the same block: type, name, property, member type, member. The member type comes before the
// member in the block but goes last in the call.
template <uint16_t (Bindery::*Op)(const std::string&, uint16_t, const std::string&,
                                  const std::string&, uint16_t)>
uint16_t setRequest(Request& r) {
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  std::string property = r.in.name();
  uint16_t memberType = r.in.u16();
  std::string member = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Bindery b(r.db, r.caller);
  return (b.*Op)(name, type, property, member, memberType);
}

uint16_t changePassword(Request& r) {
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  std::string oldPassword = r.in.name();
  std::string newPassword = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  return Bindery(r.db, r.caller).changePassword(name, type, oldPassword, newPassword);
}

}  // namespace

// Built once on first use; each call returns the same list.
const std::vector<HandlerEntry>& binderyHandlers() {
  static const std::vector<HandlerEntry> list = {
      {kFunctionBindery, protocol::bindery::kGetObjectId, getObjectId, false},
      {kFunctionBindery, protocol::bindery::kGetObjectName, getObjectName, false},
      {kFunctionBindery, protocol::bindery::kScanObject, scanObject, false},
      {kFunctionBindery, protocol::bindery::kReadPropertyValue, readProperty, false},
      {kFunctionService, sub::kCreateObject, createObject, true},
      {kFunctionService, sub::kDeleteObject, deleteObject, true},
      {kFunctionService, sub::kRenameObject, renameObject, true},
      {kFunctionService, sub::kChangeObjectSecurity, changeObjectSecurity, true},
      {kFunctionService, sub::kCreateProperty, createProperty, true},
      {kFunctionService, sub::kDeleteProperty, deleteProperty, true},
      {kFunctionService, sub::kChangePropertySecurity, changePropertySecurity, true},
      {kFunctionService, sub::kScanProperty, scanProperty, false},
      {kFunctionService, sub::kWritePropertyValue, writeProperty, true},
      {kFunctionService, sub::kAddObjectToSet, setRequest<&Bindery::addToSet>, true},
      {kFunctionService, sub::kDeleteObjectFromSet, setRequest<&Bindery::deleteFromSet>, true},
      {kFunctionService, sub::kIsObjectInSet, setRequest<&Bindery::isInSet>, false},
      {kFunctionService, sub::kScanObjects, scanObjects, false},
      {kFunctionService, sub::kChangePassword, changePassword, true},
  };
  return list;
}

}  // namespace server
}  // namespace brivane
