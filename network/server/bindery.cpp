/*
 * Keeps bindery objects, properties, item segments and set members in SQL tables through db_, and
 * checks each request against the caller's access levels. Nearly every request starts with lookup,
 * which upper-cases and checks the name and returns the first matching object the caller may see.
 * Property requests then fetch the property row with propertyOf and test the read or write nibble
 * of a security byte through caller_.may. Results are completion codes, with 0 for success.
 * Changes that can alter what a connection acts as (deleting objects, changing SECURITY_EQUALS)
 * call db_.noteCallersChanged.
 */
#include "bindery.h"

#include <algorithm>

#include "login_digest.h"
#include "names.h"
#include "protocol.h"

namespace brivane {
namespace server {

namespace code = protocol::code;

namespace {

// The set whose members a logged-in object acts as (the connection keeps its caller).
const std::string kSecurityEquals = "SECURITY_EQUALS";

// A security byte is valid when both nibbles lie in 0..4 (anyone through server): 0x31 passes and
// 0x51 fails.
bool validSecurity(uint8_t s) { return (s & 0x0F) <= 4 && (s >> 4) <= 4; }
uint8_t readLevel(uint8_t s) { return static_cast<uint8_t>(s & 0x0F); }
uint8_t writeLevel(uint8_t s) { return static_cast<uint8_t>(s >> 4); }

// The column indexes must follow the order in kObjectColumns: id, type, name, dynamic, security.
ObjectInfo rowToObject(const Statement& s) {
  ObjectInfo o;
  o.id = static_cast<uint32_t>(s.integer(0));
  o.type = static_cast<uint16_t>(s.integer(1));
  o.name = s.text(2);
  o.dynamic = s.integer(3) != 0;
  o.security = static_cast<uint8_t>(s.integer(4));
  return o;
}

// The trailing space lets callers append a WHERE clause directly.
const char kObjectColumns[] = "SELECT id, type, name, dynamic, security FROM objects ";

}  // namespace

// Visibility goes by the object's read level, the low nibble of its security byte.
bool Bindery::visible(const ObjectInfo& o) const { return caller_.may(readLevel(o.security), o.id); }

// Hands out ids from a meta counter that starts at 0x10001, and stores next+1 before returning. It
// returns 0 when the counter is out of range or cannot be saved, so 0 never serves as a new id.
uint32_t Bindery::nextObjectId() {
  int64_t next = metaInt(db_, "next_object_id", 0x10001);
  if (next <= 0 || next >= 0xFFFFFFFFLL) return 0;
  if (!setMeta(db_, "next_object_id", std::to_string(next + 1))) return 0;
  return static_cast<uint32_t>(next);
}

// With the wild type several objects can share a name, so rows come in id order and the first
// visible one wins. A login lookup also accepts a user object the caller cannot see. The result is
// kServerFailure only when the statement itself failed, otherwise kNoSuchObject.
uint16_t Bindery::lookup(const std::string& rawName, uint16_t type, ObjectInfo& out,
                         bool forLogin) {
  std::string name = upperCase(rawName);
  if (!validObjectName(name)) return code::kInvalidName;
  Statement s = type == protocol::kTypeWild
                    ? db_.prepare(std::string(kObjectColumns) + "WHERE name=? ORDER BY id")
                    : db_.prepare(std::string(kObjectColumns) + "WHERE name=? AND type=?");
  s.bind(1, name);
  if (type != protocol::kTypeWild) s.bind(2, type);
  while (s.step()) {
    ObjectInfo o = rowToObject(s);
    if (visible(o) || (forLogin && o.type == protocol::kTypeUser)) {
      out = o;
      return 0;
    }
  }
  return s.failed() ? code::kServerFailure : code::kNoSuchObject;
}

uint16_t Bindery::findObject(const std::string& name, uint16_t type, ObjectInfo& out,
                             bool forLogin) {
  return lookup(name, type, out, forLogin);
}

// A hidden object answers kNoSuchObject, the same as a missing one.
uint16_t Bindery::objectById(uint32_t id, ObjectInfo& out) {
  auto s = db_.prepare(std::string(kObjectColumns) + "WHERE id=?");
  s.bind(1, id);
  if (!s.step()) return code::kNoSuchObject;
  ObjectInfo o = rowToObject(s);
  if (!visible(o)) return code::kNoSuchObject;
  out = o;
  return 0;
}

// Only a supervisor may create an object, and the type may be neither wild nor zero. Names only
// need to be unique within a type, so a user and a group may share a name.
uint16_t Bindery::createObject(const std::string& rawName, uint16_t type, bool dynamic,
                               uint8_t security, uint32_t* newId) {
  if (!caller_.supervisor) return code::kNoObjectCreatePrivilege;
  std::string name = upperCase(rawName);
  if (!validObjectName(name) || type == protocol::kTypeWild || type == 0) return code::kInvalidName;
  if (!validSecurity(security)) return code::kInvalidSecurity;
  auto exists = db_.prepare("SELECT 1 FROM objects WHERE name=? AND type=?");
  exists.bind(1, name).bind(2, type);
  if (exists.step()) return code::kObjectExists;
  // Called only after every check has passed, so a refused request does not use up an id.
  uint32_t id = nextObjectId();
  if (id == 0) return code::kServerFailure;
  auto ins = db_.prepare(
      "INSERT INTO objects(id, name, type, dynamic, security) VALUES(?, ?, ?, ?, ?)");
  ins.bind(1, id).bind(2, name).bind(3, type).bind(4, dynamic ? 1 : 0).bind(5, security);
  if (!ins.run()) return code::kServerFailure;
  if (newId) *newId = id;
  return 0;
}

// The lookup runs before the supervisor test, so an object the caller cannot see answers
// kNoSuchObject even for a non-supervisor.
uint16_t Bindery::deleteObject(const std::string& name, uint16_t type) {
  ObjectInfo o;
  if (uint16_t rc = lookup(name, type, o, false)) return rc;
  if (!caller_.supervisor) return code::kNoObjectDeletePrivilege;
  // The supervisor and the server's own object hold the server together.
  if (o.id == supervisorId(db_) ||
      (o.type == protocol::kTypeFileServer && o.name == metaText(db_, "server_name"))) {
    return code::kNoObjectDeletePrivilege;
  }
  auto del = db_.prepare("DELETE FROM objects WHERE id=?");
  del.bind(1, o.id);
  // Noted before the delete runs, so it is noted even when the delete then fails.
  db_.noteCallersChanged();
  return del.run() ? 0 : code::kServerFailure;
}

// Has the same guards as deleteObject, and the new name must be free within the object's own type.
uint16_t Bindery::renameObject(const std::string& name, uint16_t type, const std::string& newRaw) {
  ObjectInfo o;
  if (uint16_t rc = lookup(name, type, o, false)) return rc;
  if (!caller_.supervisor) return code::kNoObjectRenamePrivilege;
  if (o.id == supervisorId(db_) ||
      (o.type == protocol::kTypeFileServer && o.name == metaText(db_, "server_name"))) {
    return code::kNoObjectRenamePrivilege;
  }
  std::string newName = upperCase(newRaw);
  if (!validObjectName(newName)) return code::kInvalidName;
  auto exists = db_.prepare("SELECT 1 FROM objects WHERE name=? AND type=?");
  exists.bind(1, newName).bind(2, o.type);
  if (exists.step()) return code::kObjectExists;
  auto up = db_.prepare("UPDATE objects SET name=? WHERE id=?");
  up.bind(1, newName).bind(2, o.id);
  return up.run() ? 0 : code::kServerFailure;
}

// A non-supervisor is refused here with kNoObjectCreatePrivilege.
uint16_t Bindery::changeObjectSecurity(const std::string& name, uint16_t type, uint8_t security) {
  ObjectInfo o;
  if (uint16_t rc = lookup(name, type, o, false)) return rc;
  if (!caller_.supervisor) return code::kNoObjectCreatePrivilege;
  if (!validSecurity(security)) return code::kInvalidSecurity;
  auto up = db_.prepare("UPDATE objects SET security=? WHERE id=?");
  up.bind(1, security).bind(2, o.id);
  return up.run() ? 0 : code::kServerFailure;
}

// Returns the first object after lastId, in id order, whose name matches the pattern and which the
// caller may see. kScanStart maps to -1, so an id of 0 would also qualify. hasProperties is set
// only on success. The client goes on by passing the returned id as the next lastId.
uint16_t Bindery::scanObject(uint32_t lastId, uint16_t type, const std::string& rawPattern,
                             ObjectInfo& out, bool& hasProperties) {
  std::string pattern = upperCase(rawPattern);
  if (!validNamePattern(pattern, protocol::kMaxObjectName)) return code::kInvalidName;
  int64_t after = lastId == protocol::kScanStart ? -1 : static_cast<int64_t>(lastId);
  Statement s = type == protocol::kTypeWild
                    ? db_.prepare(std::string(kObjectColumns) + "WHERE id>? ORDER BY id")
                    : db_.prepare(std::string(kObjectColumns) + "WHERE type=? AND id>? ORDER BY id");
  if (type == protocol::kTypeWild) {
    s.bind(1, after);
  } else {
    s.bind(1, type).bind(2, after);
  }
  while (s.step()) {
    ObjectInfo o = rowToObject(s);
    if (!wildcardMatch(pattern, o.name) || !visible(o)) continue;
    auto props = db_.prepare("SELECT 1 FROM properties WHERE object_id=? LIMIT 1");
    props.bind(1, o.id);
    hasProperties = props.step();
    out = o;
    return 0;
  }
  return s.failed() ? code::kServerFailure : code::kNoSuchObject;
}

// Expects the property name already upper-cased, and makes no access check.
bool Bindery::propertyOf(uint32_t objectId, const std::string& property, PropertyInfo& out) {
  auto s = db_.prepare(
      "SELECT name, flags, security, seq FROM properties WHERE object_id=? AND name=?");
  s.bind(1, objectId).bind(2, property);
  if (!s.step()) return false;
  out.name = s.text(0);
  out.flags = static_cast<uint8_t>(s.integer(1));
  out.security = static_cast<uint8_t>(s.integer(2));
  out.seq = static_cast<uint32_t>(s.integer(3));
  return true;
}

// Lists properties in creation order (seq), with no access check.
std::vector<PropertyInfo> Bindery::properties(uint32_t objectId) {
  std::vector<PropertyInfo> list;
  auto s = db_.prepare(
      "SELECT name, flags, security, seq FROM properties WHERE object_id=? ORDER BY seq");
  s.bind(1, objectId);
  while (s.step()) {
    PropertyInfo p;
    p.name = s.text(0);
    p.flags = static_cast<uint8_t>(s.integer(1));
    p.security = static_cast<uint8_t>(s.integer(2));
    p.seq = static_cast<uint32_t>(s.integer(3));
    list.push_back(p);
  }
  return list;
}

// Adding a property needs write access to the object, the high nibble of the object's security
// byte. Only the two low flag bits are stored.
uint16_t Bindery::createProperty(const std::string& object, uint16_t type,
                                 const std::string& rawProperty, uint8_t flags, uint8_t security) {
  ObjectInfo o;
  if (uint16_t rc = lookup(object, type, o, false)) return rc;
  std::string property = upperCase(rawProperty);
  if (!validPropertyName(property)) return code::kInvalidName;
  if (!validSecurity(security)) return code::kInvalidSecurity;
  if (!caller_.may(writeLevel(o.security), o.id)) return code::kNoPropertyCreatePrivilege;
  PropertyInfo existing;
  if (propertyOf(o.id, property, existing)) return code::kPropertyExists;
  // seq is one more than the object's highest so far, starting at 1, so scanProperty can resume
  // after the last seq it returned.
  auto ins = db_.prepare(
      "INSERT INTO properties(object_id, name, flags, security, seq) VALUES(?, ?, ?, ?,"
      " (SELECT COALESCE(MAX(seq), 0) + 1 FROM properties WHERE object_id=?))");
  ins.bind(1, o.id).bind(2, property).bind(3, flags & 0x03).bind(4, security).bind(5, o.id);
  return ins.run() ? 0 : code::kServerFailure;
}

uint16_t Bindery::deleteProperty(const std::string& object, uint16_t type,
                                 const std::string& rawProperty) {
  ObjectInfo o;
  if (uint16_t rc = lookup(object, type, o, false)) return rc;
  std::string property = upperCase(rawProperty);
  if (!validPropertyName(property)) return code::kInvalidName;
  PropertyInfo p;
  if (!propertyOf(o.id, property, p)) return code::kNoSuchProperty;
  // Checks the object's write level, not the property's.
  if (!caller_.may(writeLevel(o.security), o.id)) return code::kNoPropertyDeletePrivilege;
  auto del = db_.prepare("DELETE FROM properties WHERE object_id=? AND name=?");
  del.bind(1, o.id).bind(2, property);
  // A change to SECURITY_EQUALS alters what connections act as.
  if (property == kSecurityEquals) db_.noteCallersChanged();
  return del.run() ? 0 : code::kServerFailure;
}

uint16_t Bindery::changePropertySecurity(const std::string& object, uint16_t type,
                                         const std::string& rawProperty, uint8_t security) {
  ObjectInfo o;
  if (uint16_t rc = lookup(object, type, o, false)) return rc;
  std::string property = upperCase(rawProperty);
  if (!validPropertyName(property)) return code::kInvalidName;
  PropertyInfo p;
  if (!propertyOf(o.id, property, p)) return code::kNoSuchProperty;
  if (!validSecurity(security)) return code::kInvalidSecurity;
  // Checks the object's write level, and a refusal answers kNoPropertyDeletePrivilege.
  if (!caller_.may(writeLevel(o.security), o.id)) return code::kNoPropertyDeletePrivilege;
  auto up = db_.prepare("UPDATE properties SET security=? WHERE object_id=? AND name=?");
  up.bind(1, security).bind(2, o.id).bind(3, property);
  return up.run() ? 0 : code::kServerFailure;
}

// Reads one matching row past the first to set more. With matches at seq 2 and 5 and lastSeq
// kScanStart, out is seq 2 and more is true. Properties the caller may not read are skipped as if
// absent. hasValue tells whether the set has members or the item has segments.
uint16_t Bindery::scanProperty(const std::string& object, uint16_t type, uint32_t lastSeq,
                               const std::string& rawPattern, PropertyInfo& out, bool& hasValue,
                               bool& more) {
  ObjectInfo o;
  if (uint16_t rc = lookup(object, type, o, false)) return rc;
  std::string pattern = upperCase(rawPattern);
  if (!validNamePattern(pattern, protocol::kMaxPropertyName)) return code::kInvalidName;
  int64_t after = lastSeq == protocol::kScanStart ? -1 : static_cast<int64_t>(lastSeq);
  auto s = db_.prepare(
      "SELECT name, flags, security, seq FROM properties WHERE object_id=? AND seq>?"
      " ORDER BY seq");
  s.bind(1, o.id).bind(2, after);
  bool found = false;
  while (s.step()) {
    PropertyInfo p;
    p.name = s.text(0);
    p.flags = static_cast<uint8_t>(s.integer(1));
    p.security = static_cast<uint8_t>(s.integer(2));
    p.seq = static_cast<uint32_t>(s.integer(3));
    if (!wildcardMatch(pattern, p.name) || !caller_.may(readLevel(p.security), o.id)) continue;
    if (found) {
      more = true;
      return 0;
    }
    found = true;
    out = p;
    more = false;
    auto v = db_.prepare(p.isSet()
                             ? "SELECT 1 FROM members WHERE object_id=? AND property=? LIMIT 1"
                             : "SELECT 1 FROM segments WHERE object_id=? AND property=? LIMIT 1");
    v.bind(1, o.id).bind(2, p.name);
    hasValue = v.step();
  }
  return found ? 0 : code::kNoSuchProperty;
}

uint16_t Bindery::readValue(const std::string& object, uint16_t type, const std::string& rawProperty,
                            uint8_t segment, std::vector<uint8_t>& value, bool& more,
                            uint8_t& flags) {
  ObjectInfo o;
  if (uint16_t rc = lookup(object, type, o, false)) return rc;
  std::string property = upperCase(rawProperty);
  if (!validPropertyName(property)) return code::kInvalidName;
  PropertyInfo p;
  if (!propertyOf(o.id, property, p)) return code::kNoSuchProperty;
  if (property == "PASSWORD" || !caller_.may(readLevel(p.security), o.id)) {
    return code::kNoPropertyReadPrivilege;
  }
  // Segments are numbered from 1. The value always comes back as 128 bytes, padded with zeros.
  if (segment == 0) return code::kNoSuchSegment;
  value.assign(protocol::kSegmentSize, 0);
  flags = p.flags;
  // A set segment holds 32 ids of 4 bytes each, so segment 2 starts at member 32. One extra row is
  // fetched to set more: 33 rows make more true. An empty first segment answers success with an
  // all-zero value.
  if (p.isSet()) {
    auto s = db_.prepare(
        "SELECT member_id FROM members WHERE object_id=? AND property=? ORDER BY seq"
        " LIMIT 33 OFFSET ?");
    s.bind(1, o.id).bind(2, property).bind(3, (segment - 1) * 32);
    size_t rows = 0;
    while (s.step()) {
      if (rows < 32) putId(value.data() + 4 * rows, static_cast<uint32_t>(s.integer(0)));
      ++rows;
    }
    if (s.failed()) return code::kServerFailure;
    if (rows == 0 && segment > 1) return code::kNoSuchSegment;
    more = rows > 32;
    return 0;
  }
  auto s = db_.prepare("SELECT data FROM segments WHERE object_id=? AND property=? AND segment=?");
  s.bind(1, o.id).bind(2, property).bind(3, segment);
  if (!s.step()) return code::kNoSuchSegment;
  std::vector<uint8_t> data = s.blob(0);
  // A stored blob longer than 128 bytes is cut, and a shorter one leaves zeros behind it.
  std::copy_n(data.begin(), std::min(data.size(), value.size()), value.begin());
  auto next = db_.prepare(
      "SELECT 1 FROM segments WHERE object_id=? AND property=? AND segment>? LIMIT 1");
  next.bind(1, o.id).bind(2, property).bind(3, segment);
  more = next.step();
  return 0;
}

uint16_t Bindery::writeValue(const std::string& object, uint16_t type,
                             const std::string& rawProperty, uint8_t segment, bool more,
                             const std::vector<uint8_t>& value) {
  ObjectInfo o;
  if (uint16_t rc = lookup(object, type, o, false)) return rc;
  std::string property = upperCase(rawProperty);
  if (!validPropertyName(property)) return code::kInvalidName;
  PropertyInfo p;
  if (!propertyOf(o.id, property, p)) return code::kNoSuchProperty;
  if (property == "PASSWORD" || !caller_.may(writeLevel(p.security), o.id)) {
    return code::kNoPropertyWritePrivilege;
  }
  if (p.isSet()) return code::kWrongPropertyKind;
  // Segments must be written in order: segment n is taken only when n-1 already exists, so a value
  // grows without gaps. more=false marks the written segment as the last.
  if (segment == 0) return code::kNoSuchSegment;
  if (segment > 1) {
    auto prev = db_.prepare(
        "SELECT 1 FROM segments WHERE object_id=? AND property=? AND segment=?");
    prev.bind(1, o.id).bind(2, property).bind(3, segment - 1);
    if (!prev.step()) return code::kNoSuchSegment;
  }
  if (!writeItem(o.id, property, segment, value)) return code::kServerFailure;
  if (!more) {
    // Segments beyond the last are dropped. Most values have none: the delete (which
    // makes a temporary table of what it removes) is run only when there are.
    auto beyond = db_.prepare(
        "SELECT 1 FROM segments WHERE object_id=? AND property=? AND segment>? LIMIT 1");
    beyond.bind(1, o.id).bind(2, property).bind(3, segment);
    if (beyond.step()) {
      auto trim = db_.prepare("DELETE FROM segments WHERE object_id=? AND property=? AND segment>?");
      trim.bind(1, o.id).bind(2, property).bind(3, segment);
      if (!trim.run()) return code::kServerFailure;
    } else if (beyond.failed()) {
      return code::kServerFailure;
    }
  }
  return 0;
}

// The checks shared by the three set requests: the object, a property of set kind, the property's
// write or read level, and then the member lookup. obj and mem are filled on success.
uint16_t Bindery::setTarget(const std::string& object, uint16_t type, const std::string& rawProperty,
                            const std::string& member, uint16_t memberType, bool write,
                            ObjectInfo& obj, ObjectInfo& mem) {
  if (uint16_t rc = lookup(object, type, obj, false)) return rc;
  std::string property = upperCase(rawProperty);
  if (!validPropertyName(property)) return code::kInvalidName;
  PropertyInfo p;
  if (!propertyOf(obj.id, property, p)) return code::kNoSuchProperty;
  if (!p.isSet()) return code::kWrongPropertyKind;
  if (write && !caller_.may(writeLevel(p.security), obj.id)) return code::kNoPropertyWritePrivilege;
  if (!write && !caller_.may(readLevel(p.security), obj.id)) return code::kNoPropertyReadPrivilege;
  return lookup(member, memberType, mem, false);
}

uint16_t Bindery::addToSet(const std::string& object, uint16_t type, const std::string& property,
                           const std::string& member, uint16_t memberType) {
  ObjectInfo o, m;
  if (uint16_t rc = setTarget(object, type, property, member, memberType, true, o, m)) return rc;
  std::string prop = upperCase(property);
  auto has = db_.prepare("SELECT 1 FROM members WHERE object_id=? AND property=? AND member_id=?");
  has.bind(1, o.id).bind(2, prop).bind(3, m.id);
  if (has.step()) return code::kAlreadyMember;
  return addMember(o.id, prop, m.id) ? 0 : code::kServerFailure;
}

uint16_t Bindery::deleteFromSet(const std::string& object, uint16_t type,
                                const std::string& property, const std::string& member,
                                uint16_t memberType) {
  ObjectInfo o, m;
  if (uint16_t rc = setTarget(object, type, property, member, memberType, true, o, m)) return rc;
  const std::string prop = upperCase(property);
  auto del = db_.prepare("DELETE FROM members WHERE object_id=? AND property=? AND member_id=?");
  del.bind(1, o.id).bind(2, prop).bind(3, m.id);
  if (prop == kSecurityEquals) db_.noteCallersChanged();
  if (!del.run()) return code::kServerFailure;
  // A delete that removed no row means the object was not in the set.
  return db_.changes() > 0 ? 0 : code::kNotMember;
}

uint16_t Bindery::isInSet(const std::string& object, uint16_t type, const std::string& property,
                          const std::string& member, uint16_t memberType) {
  ObjectInfo o, m;
  if (uint16_t rc = setTarget(object, type, property, member, memberType, false, o, m)) return rc;
  auto has = db_.prepare("SELECT 1 FROM members WHERE object_id=? AND property=? AND member_id=?");
  has.bind(1, o.id).bind(2, upperCase(property)).bind(3, m.id);
  return has.step() ? 0 : code::kNotMember;
}

bool Bindery::readItem(uint32_t objectId, const std::string& property, uint8_t segment,
                       std::vector<uint8_t>& value) {
  auto s = db_.prepare("SELECT data FROM segments WHERE object_id=? AND property=? AND segment=?");
  s.bind(1, objectId).bind(2, property).bind(3, segment);
  if (!s.step()) return false;
  value = s.blob(0);
  return true;
}

// Writes a new segment, or replaces the data of an existing one in place.
bool Bindery::writeItem(uint32_t objectId, const std::string& property, uint8_t segment,
                        const std::vector<uint8_t>& value) {
  auto s = db_.prepare(
      "INSERT INTO segments(object_id, property, segment, data) VALUES(?, ?, ?, ?)"
      " ON CONFLICT(object_id, property, segment) DO UPDATE SET data=excluded.data");
  s.bind(1, objectId).bind(2, property).bind(3, segment).bind(4, value);
  return s.run();
}

std::vector<uint32_t> Bindery::setMembers(uint32_t objectId, const std::string& property) {
  std::vector<uint32_t> ids;
  auto s = db_.prepare(
      "SELECT member_id FROM members WHERE object_id=? AND property=? ORDER BY seq");
  s.bind(1, objectId).bind(2, property);
  while (s.step()) ids.push_back(static_cast<uint32_t>(s.integer(0)));
  return ids;
}

// seq is one past the set's highest, so setMembers and readValue list members in the order they
// were added.
bool Bindery::addMember(uint32_t objectId, const std::string& property, uint32_t memberId) {
  if (property == kSecurityEquals) db_.noteCallersChanged();
  auto s = db_.prepare(
      "INSERT OR IGNORE INTO members(object_id, property, seq, member_id) VALUES(?, ?,"
      " (SELECT COALESCE(MAX(seq), 0) + 1 FROM members WHERE object_id=? AND property=?), ?)");
  s.bind(1, objectId).bind(2, property).bind(3, objectId).bind(4, property).bind(5, memberId);
  return s.run();
}

// The password is upper-cased before it is hashed with the object id, so letter case never matters
// for a password.
Digest Bindery::passwordDigest(uint32_t objectId, const std::string& password) {
  uint8_t id[4];
  putId(id, objectId);
  std::string upper = upperCase(password);
  Digest d{};
  ServerDigest(id, reinterpret_cast<const uint8_t*>(upper.data()), upper.size(), d.data());
  return d;
}

// Only the first 16 bytes of segment 1 of PASSWORD count; a missing or shorter value gives
// nullopt.
std::optional<Digest> Bindery::storedDigest(uint32_t objectId) {
  std::vector<uint8_t> v;
  if (readItem(objectId, "PASSWORD", 1, v) && v.size() >= 16) {
    Digest d{};
    std::copy_n(v.begin(), 16, d.begin());
    return d;
  }
  return std::nullopt;
}

}  // namespace server
}  // namespace brivane
