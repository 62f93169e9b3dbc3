// Request blocks and a small client over a ServerLink, for the server's tests, the fuzz
// seeds and the benchmark. Each builder returns the block of one request exactly as the
// protocol table in docs/protocol.md lays it out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link.h"
#include "login_digest.h"
#include "protocol.h"

namespace brivane {
namespace testing {

using protocol::BlockReader;
using protocol::BlockWriter;
namespace code = protocol::code;
namespace svc = protocol::service;
namespace bq = protocol::bindery;
namespace dq = protocol::dir;

// Object type codes written as the u16 type field of the object requests; kUser is also the
// default type of loginPlain and Client::idOf.
constexpr uint16_t kUser = protocol::kTypeUser;
constexpr uint16_t kGroup = protocol::kTypeGroup;
constexpr uint16_t kQueue = protocol::kTypePrintQueue;
constexpr uint16_t kServer = protocol::kTypeFileServer;

// One request as the link sends it: the function byte apart, and a block whose first byte is the
// subfunction written by sub.
struct Req {
  uint8_t function;
  std::vector<uint8_t> block;
};

namespace req {

// Every builder starts from sub, so its subfunction byte always comes first and each later call
// adds one field after it in call order.
inline BlockWriter sub(uint8_t s) {
  BlockWriter w;
  w.u8(s);
  return w;
}
// The block is whatever w.finish() yields; the function byte travels beside it, not inside it.
inline Req make(uint8_t f, const BlockWriter& w) { return {f, w.finish()}; }

inline Req serverInfo() { return make(0xE3, sub(bq::kGetServerInfo)); }
// Type, then name, then password, each text field written by name(); the type defaults to kUser.
inline Req loginPlain(const std::string& name, const std::string& pw, uint16_t type = kUser) {
  return make(0xE3, sub(bq::kLoginPlain).u16(type).name(name).name(pw));
}
inline Req loginKey() { return make(0xE3, sub(bq::kGetLoginKey)); }
// Exactly eight bytes are copied from proof, so it must point to at least eight; the user type is
// fixed to kUser.
inline Req loginKeyed(const uint8_t proof[8], const std::string& name) {
  return make(0xE3, sub(bq::kLoginKeyed).bytes(proof, 8).u16(kUser).name(name));
}
inline Req connectionInfo(uint8_t n) { return make(0xE3, sub(bq::kGetConnectionInfo).u8(n)); }
inline Req objectId(const std::string& name, uint16_t type) {
  return make(0xE3, sub(bq::kGetObjectId).u16(type).name(name));
}
inline Req objectName(uint32_t id) { return make(0xE3, sub(bq::kGetObjectName).u32(id)); }
inline Req scanObject(uint32_t last, uint16_t type, const std::string& pattern) {
  return make(0xE3, sub(bq::kScanObject).u32(last).u16(type).name(pattern));
}
inline Req readValue(const std::string& obj, uint16_t type, uint8_t seg, const std::string& prop) {
  return make(0xE3, sub(bq::kReadPropertyValue).u16(type).name(obj).u8(seg).name(prop));
}
// The dynamic flag goes out as 1 or 0 ahead of the security byte, which defaults to 0x31.
inline Req createObject(const std::string& name, uint16_t type, uint8_t security = 0x31,
                        bool dynamic = false) {
  return make(0xF2, sub(svc::kCreateObject).u8(dynamic ? 1 : 0).u8(security).u16(type).name(name));
}
inline Req deleteObject(const std::string& name, uint16_t type) {
  return make(0xF2, sub(svc::kDeleteObject).u16(type).name(name));
}
inline Req renameObject(const std::string& name, uint16_t type, const std::string& to) {
  return make(0xF2, sub(svc::kRenameObject).u16(type).name(name).name(to));
}
inline Req createProperty(const std::string& obj, uint16_t type, const std::string& prop,
                          uint8_t flags, uint8_t security) {
  return make(0xF2, sub(svc::kCreateProperty).u16(type).name(obj).u8(flags).u8(security).name(prop));
}
inline Req deleteProperty(const std::string& obj, uint16_t type, const std::string& prop) {
  return make(0xF2, sub(svc::kDeleteProperty).u16(type).name(obj).name(prop));
}
inline Req scanProperty(const std::string& obj, uint16_t type, uint32_t seq, const std::string& pat) {
  return make(0xF2, sub(svc::kScanProperty).u16(type).name(obj).u32(seq).name(pat));
}
inline Req writeValue(const std::string& obj, uint16_t type, const std::string& prop, uint8_t seg,
                      bool more, const std::vector<uint8_t>& value) {
  // value is copied and resized to 128 bytes, so the segment field is always exactly 128 bytes.
  // For example, {1, 2, 3} goes out as those three bytes followed by 125 zeros, and a longer value
  // keeps only its first 128 bytes. The more flag is sent as 0xFF or 0.
  std::vector<uint8_t> v = value;
  v.resize(128, 0);
  return make(0xF2, sub(svc::kWritePropertyValue).u16(type).name(obj).u8(seg).u8(more ? 0xFF : 0)
                        .name(prop).bytes(v));
}
// One layout serves the set requests; s picks add, delete or membership test, and the member's
// type precedes the member's name.
inline Req setOp(uint8_t s, const std::string& obj, uint16_t type, const std::string& prop,
                 const std::string& member, uint16_t memberType) {
  return make(0xF2, sub(s).u16(type).name(obj).name(prop).u16(memberType).name(member));
}
inline Req changePassword(const std::string& obj, uint16_t type, const std::string& oldPw,
                          const std::string& newPw) {
  return make(0xF2, sub(svc::kChangePassword).u16(type).name(obj).name(oldPw).name(newPw));
}
inline Req accessLevel() { return make(0xF2, sub(svc::kGetAccessLevel)); }
// A request batch (F2h 25h), or a read batch (F2h 26h), of the given requests.
inline Req batch(const std::vector<Req>& requests, uint8_t kind = svc::kRequestBatch) {
  // kind defaults to a request batch; svc::kReadBatch builds a read batch with the same layout.
  BlockWriter w = sub(kind);
  // The count is a single byte holding the low eight bits of the number of requests.
  w.u8(static_cast<uint8_t>(requests.size()));
  // Each inner request is its function byte followed by its whole finished block unchanged, so a
  // batch can be nested the same way.
  for (const Req& r : requests) w.u8(r.function).bytes(r.block.data(), r.block.size());
  return make(0xF2, w);
}
inline Req logout() { return make(0xF2, sub(svc::kLogout)); }
inline Req connectionNumber() { return make(0xF2, sub(svc::kGetConnectionNumber)); }
inline Req volumeNumber(const std::string& name) {
  return make(0xF2, sub(svc::kGetVolumeNumber).name(name));
}
// Sent as function 0xE2, while volumeNumber goes out as 0xF2.
inline Req volumeName(uint8_t n) { return make(0xE2, sub(dq::kGetVolumeName).u8(n)); }
inline Req createDirectory(const std::string& path, uint8_t handle = 0, uint8_t mask = 0x20) {
  return make(0xF2, sub(svc::kCreateDirectory).u8(handle).u8(mask).name(path));
}
inline Req deleteDirectory(const std::string& path, uint8_t handle = 0) {
  return make(0xF2, sub(svc::kDeleteDirectory).u8(handle).name(path));
}
inline Req scanDirectoryInfo(const std::string& path, uint32_t seq, uint8_t handle = 0) {
  return make(0xF2, sub(svc::kScanDirectoryInfo).u8(handle).u32(seq).name(path));
}
inline Req addTrustee(const std::string& path, uint32_t id, uint16_t rights, uint8_t handle = 0) {
  return make(0xF2, sub(svc::kAddTrustee).u8(handle).u32(id).u16(rights).name(path));
}
inline Req deleteTrustee(const std::string& path, uint32_t id, uint8_t handle = 0) {
  return make(0xF2, sub(svc::kDeleteTrustee).u8(handle).u32(id).name(path));
}
inline Req trusteePaths(uint32_t id, uint8_t volume, uint16_t iterator) {
  return make(0xF2, sub(svc::kScanObjectTrusteePaths).u32(id).u8(volume).u16(iterator));
}
inline Req directoryTrustees(const std::string& path, uint16_t seq, uint8_t handle = 0) {
  return make(0xF2, sub(svc::kScanDirectoryTrustees).u8(handle).u16(seq).name(path));
}
inline Req effectiveRights(const std::string& path, uint8_t handle = 0) {
  return make(0xF2, sub(svc::kGetEffectiveRights).u8(handle).name(path));
}
inline Req getRestriction(uint8_t vol, uint32_t id) {
  return make(0xF2, sub(svc::kGetVolumeRestriction).u8(vol).u32(id));
}
inline Req setLimit(uint8_t vol, uint32_t id, uint32_t limit) {
  return make(0xF2, sub(svc::kSetVolumeLimit).u8(vol).u32(id).u32(limit));
}
inline Req removeRestriction(uint8_t vol, uint32_t id) {
  return make(0xF2, sub(svc::kRemoveVolumeRestriction).u8(vol).u32(id));
}
// allocTemp goes out as function 0xE2 with default drive '^', while allocPerm uses 0xF2 with
// default 'F'; the drive character is written as one byte.
inline Req allocTemp(const std::string& path, uint8_t source = 0, char drive = '^') {
  return make(0xE2, sub(dq::kAllocTempDirHandle).u8(source).u8(static_cast<uint8_t>(drive)).name(path));
}
inline Req allocPerm(const std::string& path, uint8_t source = 0, char drive = 'F') {
  return make(0xF2, sub(svc::kAllocPermDirHandle).u8(source).u8(static_cast<uint8_t>(drive)).name(path));
}
inline Req freeHandle(uint8_t h) { return make(0xE2, sub(dq::kFreeDirHandle).u8(h)); }
inline Req setHandle(uint8_t target, uint8_t source, const std::string& path) {
  return make(0xE2, sub(dq::kSetDirectoryHandle).u8(target).u8(source).name(path));
}
inline Req handlePath(uint8_t h) { return make(0xE2, sub(dq::kGetDirectoryPath).u8(h)); }
inline Req scanDirectory(uint8_t h, uint16_t seq, const std::string& pattern) {
  // Two zero bytes follow the pattern.
  return make(0xE2, sub(dq::kScanDirectory).u8(h).u16(seq).name(pattern).zeros(2));
}
inline Req dirRights(uint8_t h, const std::string& path) {
  return make(0xE2, sub(dq::kGetDirRights).u8(h).name(path));
}
// The block is the subfunction and one zero byte.
inline Req probeExtended() { return make(0xE2, sub(dq::kProbeExtendedDirectory).u8(0)); }
inline Req scanEntry(uint8_t h, uint8_t search, const std::string& name,
                     uint32_t seq = protocol::kScanStart) {
  return make(0xE2, sub(dq::kScanEntry).u8(h).u8(search).u32(seq).name(name));
}
inline Req setEntry(uint8_t h, uint8_t search, uint32_t number, uint32_t attributes) {
  // rec[0] is record byte 4, so the attributes written to rec[4..7] land at record bytes 8..11.
  std::vector<uint8_t> rec(128, 0);  // record bytes 4..131
  // Attributes are stored low byte first. For example, 0x80 gives rec[4] = 0x80 and zeros in
  // rec[5..7].
  rec[4] = static_cast<uint8_t>(attributes);
  rec[5] = static_cast<uint8_t>(attributes >> 8);
  rec[6] = static_cast<uint8_t>(attributes >> 16);
  rec[7] = static_cast<uint8_t>(attributes >> 24);
  // The entry number is written with u32le, followed by u16le(2), the 128 record bytes and four
  // zero bytes.
  return make(0xE2, sub(dq::kSetEntry).u8(h).u8(search).u32le(number).u16le(2).bytes(rec).zeros(4));
}
// SetEntry as a workstation sends it back: the 132-byte record of ScanEntry with its
// attributes changed, the entry number being the record's first four bytes.
inline Req setEntryRecord(uint8_t h, uint8_t search, const std::vector<uint8_t>& record) {
  // record must hold at least 132 bytes. Its first four bytes are copied raw, keeping the byte
  // order ScanEntry returned, and take the place of the u32le number in setEntry.
  std::vector<uint8_t> number(record.begin(), record.begin() + 4);
  std::vector<uint8_t> rest(record.begin() + 4, record.begin() + 132);
  return make(0xE2, sub(dq::kSetEntry).u8(h).u8(search).bytes(number).u16le(2).bytes(rest).zeros(4));
}
// SetFileInfo from a 92-byte old-style record (bytes 14..91 travel).
inline Req setFileInfoRecord(uint8_t h, const std::string& name, const std::vector<uint8_t>& record,
                             uint8_t search = 0xAF) {
  // record must hold at least 92 bytes. Bytes 14..91, 78 in all, are sent ahead of the handle,
  // search byte and name, and a zero byte ends the block.
  std::vector<uint8_t> tail(record.begin() + 14, record.begin() + 92);
  return make(0xE3, sub(bq::kSetFileInfo).bytes(tail).u8(h).u8(search).name(name).u8(0));
}
inline Req entryRights(uint8_t h, const std::string& name) {
  return make(0xE2, sub(dq::kGetEntryRights).u8(h).name(name));
}
// The sequence defaults to 0xFFFF and the search byte to 7.
inline Req scanFileInfo(uint8_t h, const std::string& name, uint16_t seq = 0xFFFF, uint8_t search = 7) {
  return make(0xE3, sub(bq::kScanFileInfo).u16(seq).u8(h).u8(search).name(name));
}
inline Req setFileInfo(uint8_t h, const std::string& name, uint8_t attr, uint8_t ext,
                       uint8_t search = 0xAF) {
  std::vector<uint8_t> rec(78, 0);  // record bytes 14..91
  // rec[0] is record byte 14, so attr lands at byte 14 and ext at byte 15; the rest stays zero.
  rec[0] = attr;
  rec[1] = ext;
  return make(0xE3, sub(bq::kSetFileInfo).bytes(rec).u8(h).u8(search).name(name).u8(0));
}
inline Req hostPath(uint8_t h, const std::string& path) {
  return make(0xF2, sub(svc::kGetHostPath).u8(h).name(path));
}
inline Req noteFile(uint8_t h, const std::string& path) {
  return make(0xF2, sub(svc::kNoteFileCreated).u8(h).name(path));
}
inline std::vector<uint8_t> jobRecord(const std::string& description) {
  // A 256-byte record: bytes 6..15 (ten bytes) are 0xFF, byte 27 is 0x20, and everything else is
  // zero apart from the description.
  std::vector<uint8_t> r(256, 0);
  for (int i = 6; i < 16; ++i) r[static_cast<size_t>(i)] = 0xFF;
  r[27] = 0x20;
  // At most 49 characters are copied, starting at byte 54. A shorter description is followed by
  // zeros, so "seed" fills bytes 54..57 and byte 58 stays 0.
  for (size_t i = 0; i < description.size() && i < 49; ++i) r[54 + i] = static_cast<uint8_t>(description[i]);
  return r;
}
inline Req createJob(uint32_t queue, const std::vector<uint8_t>& record) {
  return make(0xE3, sub(bq::kCreateQueueJob).u32(queue).bytes(record));
}
inline Req jobOp(uint8_t s, uint32_t queue, uint16_t job) {
  return make(0xE3, sub(s).u32(queue).u16(job));
}
inline Req jobList(uint32_t queue) { return make(0xE3, sub(bq::kGetQueueJobList).u32(queue)); }
inline Req changeJob(uint32_t queue, const std::vector<uint8_t>& record) {
  return make(0xE3, sub(bq::kChangeQueueJob).u32(queue).bytes(record));
}
inline Req writeJobData(uint32_t queue, uint16_t job, uint32_t offset, const std::string& data) {
  // The length field is data.size() cast to 16 bits, followed by the raw bytes.
  return make(0xF2, sub(svc::kWriteQueueJobData).u32(queue).u16(job).u32(offset)
                        .u16(static_cast<uint16_t>(data.size())).bytes(data.data(), data.size()));
}
inline Req readJobData(uint32_t queue, uint16_t job, uint32_t offset, uint16_t room) {
  return make(0xF2, sub(svc::kReadQueueJobData).u32(queue).u16(job).u32(offset).u16(room));
}
// The only builder here sent as function 0xE0.
inline Req printerQueue(uint8_t printer) { return make(0xE0, sub(protocol::print::kGetPrinterQueue).u8(printer)); }

}  // namespace req

// One connection with the reply of its last request.
class Client {
 public:
  // The Client owns the link; connected() is false only when the link pointer is null.
  explicit Client(std::unique_ptr<ServerLink> link) : link_(std::move(link)) {}
  bool connected() const { return link_ != nullptr; }
  // The full 89xxh code.
  uint16_t call(const Req& r) {
    // reply is cleared first, so afterwards it holds only this request's answer.
    reply.clear();
    // The link's result byte is widened by code::fromByte to the 16-bit code; 0 means success in
    // every check below.
    return code::fromByte(link_->request(r.function, r.block, reply));
  }
  // The reader is over reply, so read it before the next call, which clears reply.
  BlockReader read() const { return BlockReader(reply); }

  uint16_t login(const std::string& user, const std::string& pw) {
    return call(req::loginPlain(user, pw));
  }
  uint16_t loginKeyed(const std::string& user, const std::string& pw) {
    // Any failing step returns its code at once, and the later steps are not sent.
    if (uint16_t rc = call(req::loginKey())) return rc;
    // The key is copied out because the objectId call below clears reply.
    std::vector<uint8_t> key = reply;
    uint32_t id = 0;
    if (uint16_t rc = objectId(user, kUser, id)) return rc;
    // The id bytes go most significant first; 0x01020304 becomes 01 02 03 04.
    uint8_t idBytes[4] = {static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16),
                          static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
    std::string upper = pw;
    // Only ASCII a..z are raised, by subtracting 32, so "pw2" becomes "PW2" and other bytes pass
    // unchanged.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    uint8_t digest[16], proof[8];
    // The 16-byte digest is made from the id bytes and the uppercased password, then encrypted
    // with the server's key into the 8-byte proof sent in the keyed login.
    ServerDigest(idBytes, reinterpret_cast<const uint8_t*>(upper.data()), upper.size(), digest);
    EncryptWithKey(key.data(), digest, proof);
    return call(req::loginKeyed(proof, user));
  }
  uint16_t objectId(const std::string& name, uint16_t type, uint32_t& id) {
    uint16_t rc = call(req::objectId(name, type));
    // id is written only on success; on failure it keeps the caller's value.
    if (rc == 0) id = read().u32();
    return rc;
  }
  // Returns 0 when the lookup fails, which the tests take to mean the object does not exist.
  uint32_t idOf(const std::string& name, uint16_t type = kUser) {
    uint32_t id = 0;
    objectId(name, type, id);
    return id;
  }
  uint16_t readValue(const std::string& obj, uint16_t type, const std::string& prop, uint8_t seg,
                     std::vector<uint8_t>& value, bool& more) {
    uint16_t rc = call(req::readValue(obj, type, seg, prop));
    if (rc == 0) {
      // On success the first 128 reply bytes are the segment and byte 128 is the more flag, so
      // reply must hold at least 129 bytes.
      value.assign(reply.begin(), reply.begin() + 128);
      more = reply[128] != 0;
    }
    return rc;
  }
  // A user as the management program makes one: object, its properties, password.
  uint16_t createUser(const std::string& name, const std::string& pw) {
    // Each later step runs only while rc is 0, so the first failing code is returned and nothing
    // after it is sent.
    uint16_t rc = call(req::createObject(name, kUser));
    if (!rc) rc = call(req::createProperty(name, kUser, "LOGIN_CONTROL", 0, 0x31));
    std::vector<uint8_t> lc(128, 0);
    // LOGIN_CONTROL is 128 bytes with bytes 7, 10 and 14..55 set to 0xFF and the rest zero.
    lc[7] = lc[10] = 0xFF;
    for (int i = 14; i < 56; ++i) lc[static_cast<size_t>(i)] = 0xFF;
    if (!rc) rc = call(req::writeValue(name, kUser, "LOGIN_CONTROL", 1, false, lc));
    if (!rc) rc = call(req::createProperty(name, kUser, "GROUPS_I'M_IN", 2, 0x31));
    if (!rc) rc = call(req::createProperty(name, kUser, "IDENTIFICATION", 0, 0x31));
    // IDENTIFICATION holds the name's bytes, which writeValue pads with zeros to 128.
    std::vector<uint8_t> full(name.begin(), name.end());
    if (!rc) rc = call(req::writeValue(name, kUser, "IDENTIFICATION", 1, false, full));
    // PASSWORD is created before changePassword sets it, with an empty old password.
    if (!rc) rc = call(req::createProperty(name, kUser, "PASSWORD", 0, 0x44));
    if (!rc) rc = call(req::changePassword(name, kUser, "", pw));
    if (!rc) rc = call(req::createProperty(name, kUser, "SECURITY_EQUALS", 2, 0x32));
    return rc;
  }
  uint16_t addToGroup(const std::string& user, const std::string& group) {
    // Three set writes: the user's GROUPS_I'M_IN and SECURITY_EQUALS, then the group's
    // GROUP_MEMBERS. They stop at the first failure, leaving any earlier writes in place.
    uint16_t rc = call(req::setOp(svc::kAddObjectToSet, user, kUser, "GROUPS_I'M_IN", group, kGroup));
    if (!rc) rc = call(req::setOp(svc::kAddObjectToSet, user, kUser, "SECURITY_EQUALS", group, kGroup));
    if (!rc) rc = call(req::setOp(svc::kAddObjectToSet, group, kGroup, "GROUP_MEMBERS", user, kUser));
    return rc;
  }

  // Raw bytes of the last answer, cleared by each call.
  std::vector<uint8_t> reply;

 private:
  std::unique_ptr<ServerLink> link_;
};

}  // namespace testing
}  // namespace brivane
