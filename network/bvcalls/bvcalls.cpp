// The client library's operations: each builds its request block, sends it through the
// workstation shell to the connection's server and unpacks the reply.
#include "bvcalls.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "net_config.h"
#include "protocol.h"
#include "read_ahead.h"
#include "resolver.h"
#include "shell_codes.h"
#include "resident_shell.h"
#include "workstation.h"

namespace brivane {
namespace {

namespace pr = protocol;

// The longest path a request may carry; Call::path uses it as the limit, and Call::name tells
// paths from names by it.
constexpr std::size_t kMaxPath = 255;

// One program thread at a time talks to the shell.
std::mutex& libraryMutex() {
  static std::mutex m;
  return m;
}

// The wire form of a type passed with its bytes swapped (user 0x0100 -> 0001h).
uint16_t wireType(uint16_t passed) {
  return static_cast<uint16_t>(((passed & 0xFF) << 8) | (passed >> 8));
}
// The swap is its own inverse, so passedType(wireType(t)) is t.
uint16_t passedType(uint16_t wire) { return wireType(wire); }

// Object ids travel as the 4 bytes lie in memory.
uint32_t wireId(uint32_t id) {
  // The bytes of id in memory order become the digits of the result, most significant first. On a
  // little-endian host id 1, stored as 01 00 00 00, gives 0x01000000.
  uint8_t b[4];
  std::memcpy(b, &id, 4);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}
// The inverse of wireId: the four reply bytes are copied as they lie into the id.
uint32_t memoryId(const uint8_t* wire) {
  uint32_t id;
  std::memcpy(&id, wire, 4);
  return id;
}
// Big-endian reads of reply fields.
uint32_t readU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Copies a name of at most n bytes, stopping at a NUL, into room bytes. It keeps at most room - 1
// characters and zero-fills the rest, so out always ends in NUL; room must be at least 1. 48
// non-NUL bytes into room 48 keep 47.
void copyName(char* out, const uint8_t* p, std::size_t n, std::size_t room) {
  std::size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  len = std::min(len, room - 1);
  std::memcpy(out, p, len);
  std::memset(out + len, 0, room - len);
}

// Sends a message of this library's own (F2h) to the connection's server, through the
// program's shell, in this process or resident.
uint16_t sendService(uint16_t conn, const Block& message, Block& reply) {
  // No workstation, or a connection not in use, gives kInvalidConnection without sending.
  Workstation* ws = currentWorkstation();
  if (!ws || !ws->access().inUse(static_cast<uint8_t>(conn))) return kInvalidConnection;
  return ws->access().request(static_cast<uint8_t>(conn), pr::kFunctionService, message, reply);
}

// A request batch of one connection (BVBEGINREQUESTBATCH .. BVSENDREQUESTBATCH): the
// held requests travel to the server together, in as few F2h 25h messages as their
// number and size allow, and the server carries them out in order up to the first that
// fails. What a client that waited for every answer would have seen is kept exactly:
// the first failure stops the batch, whether the server gave it or the library found the
// request malformed before sending it, and nothing after it is carried out.
struct HeldBatch {
  std::vector<std::pair<uint8_t, Block>> pending;  // function, request block
  std::size_t pendingBytes = 0;
  uint16_t held = 0;     // requests given to the batch so far
  uint16_t sent = 0;     // of them, sent in earlier messages and carried out
  bool stopped = false;  // a request failed: `failure` at `failedAt`; nothing more goes
  uint16_t failure = 0;
  uint16_t failedAt = 0;
  uint16_t localFailure = 0;  // a request the library refused, after the pending ones

  // held counts every call, even after the batch stopped, so failedAt is the request's index in
  // call order. After a failure, from the server or local, later requests are counted and dropped.
  // The pending requests are sent first when one more would pass kMaxBatchRequests or
  // kMaxBatchBlock; each costs its block plus one function byte.
  void hold(uint16_t conn, uint8_t function, Block block, uint16_t refused) {
    const uint16_t index = held++;
    if (stopped || localFailure != 0) return;
    if (refused != kOk) {
      localFailure = refused;
      failedAt = index;
      return;
    }
    if (pending.size() == pr::kMaxBatchRequests ||
        pendingBytes + block.size() + 1 > pr::kMaxBatchBlock) {
      send(conn);
      if (stopped) return;
    }
    pendingBytes += block.size() + 1;
    pending.emplace_back(function, std::move(block));
  }

  // Sends the pending requests in one message and notes how far the server went.
  void send(uint16_t conn) {
    // The message is the batch subfunction, a count byte, then each request's function byte and
    // block. The reply's three bytes are how many were carried out and a 16-bit code. With sent at
    // 10, a message of 5 and a reply of 3 and a code, sent becomes 13 and failedAt 13, the fourth
    // request of this message.
    if (pending.empty()) return;
    pr::BlockWriter w;
    w.u8(pr::service::kRequestBatch).u8(static_cast<uint8_t>(pending.size()));
    for (const auto& [function, block] : pending) w.u8(function).bytes(block.data(), block.size());
    const auto count = static_cast<uint16_t>(pending.size());
    pending.clear();
    pendingBytes = 0;
    Block reply;
    const uint16_t code = sendService(conn, w.finish(), reply);
    if (code == kOk && reply.size() == 3 && reply[0] <= count) {
      const uint16_t stoppedBy = readU16(&reply[1]);
      sent = static_cast<uint16_t>(sent + reply[0]);
      if (stoppedBy == 0 && reply[0] == count) return;
      stopped = true;
      // A short count with a zero code still stops the batch, reported as kServerFailure.
      failure = stoppedBy != 0 ? stoppedBy : pr::code::kServerFailure;
      failedAt = sent;
      return;
    }
    // The message itself failed (a lost link, ...): which of its requests the server
    // carried out is unknown; the first of them takes the failure.
    stopped = true;
    failure = code != kOk ? code : pr::code::kServerFailure;
    failedAt = sent;
  }
};

// What a connection has open (a batch, a read-ahead), by connection; guarded by the
// library's mutex.
template <typename T>
std::map<uint16_t, T>& byConnection() {
  // One map per T, shared by every connection.
  static std::map<uint16_t, T> open;
  return open;
}

template <typename T>
T* openFor(uint16_t conn) {
  auto& open = byConnection<T>();
  auto it = open.find(conn);
  return it == open.end() ? nullptr : &it->second;
}

std::map<uint16_t, HeldBatch>& heldBatches() { return byConnection<HeldBatch>(); }
HeldBatch* heldBatch(uint16_t conn) { return openFor<HeldBatch>(conn); }

std::map<uint16_t, ReadAhead>& readAheads() { return byConnection<ReadAhead>(); }
ReadAhead* readAhead(uint16_t conn) { return openFor<ReadAhead>(conn); }

class Call {
 public:
  explicit Call(uint16_t conn) : conn_(conn) {}
  // Checks the connection and the texts before anything is sent.
  uint16_t check() const {
    Workstation* w = currentWorkstation();
    if (!w || conn_ == 0 || conn_ > 8 || !w->access().inUse(static_cast<uint8_t>(conn_))) {
      return kInvalidConnection;
    }
    return bad_;
  }
  // A null text is written as one zero byte and marks the call kInvalidParameter, replacing any
  // earlier error. A text longer than max records an error only if none was recorded yet:
  // kInvalidPath when max is kMaxPath, else kInvalidName. The text is still written, cut to 255
  // bytes, so later fields keep their place, and check returns the error before anything is sent.
  Call& name(const char* s, std::size_t max = pr::kMaxObjectName) {
    if (!s) {
      bad_ = kInvalidParameter;
      w_.u8(0);
      return *this;
    }
    const std::size_t n = std::strlen(s);
    if (n > max && bad_ == kOk) bad_ = max == kMaxPath ? pr::code::kInvalidPath : pr::code::kInvalidName;
    w_.name(std::string(s, std::min<std::size_t>(n, 255)));
    return *this;
  }
  Call& path(const char* s) { return name(s, kMaxPath); }
  Call& u8(uint8_t v) {
    w_.u8(v);
    return *this;
  }
  Call& u16(uint16_t v) {
    w_.u16(v);
    return *this;
  }
  Call& u32(uint32_t v) {
    w_.u32(v);
    return *this;
  }
  Call& bytes(const uint8_t* p, std::size_t n) {
    w_.bytes(p, n);
    return *this;
  }
  // An open batch on the connection takes the request and drops any read-ahead answers; otherwise
  // check runs, then the read-ahead, then the server. While a read-ahead is noting, only reads
  // that pr::readBatchable accepts for the function and the block's byte at offset 2 are kept,
  // answered kReadNoted with an empty reply. After it has fetched, a stored answer returns without
  // contacting the server, and any request that is not such a read drops the stored answers.
  uint16_t send(uint8_t function, Block& reply) {
    reply.clear();
    ReadAhead* ahead = readAhead(conn_);
    if (HeldBatch* batch = heldBatch(conn_)) {
      if (ahead) ahead->forget();
      return hold(*batch, function);
    }
    const uint16_t c = check();
    if (c != kOk) return c;
    Block block = w_.finish();
    if (ahead) {
      const bool read = block.size() >= 3 && pr::readBatchable(function, block[2]);
      if (ahead->noting()) {
        if (!read) return kInvalidParameter;  // only reads are noted
        ahead->note(function, std::move(block));
        return kReadNoted;
      }
      if (!read) {
        ahead->forget();
      } else if (const ReadAhead::Answer* a = ahead->answer(function, block)) {
        reply = a->reply;
        return a->code;
      }
    }
    return currentWorkstation()->access().request(static_cast<uint8_t>(conn_), function,
                                                block, reply);
  }
  // Sends and checks that the reply holds at least `need` bytes.
  uint16_t send(uint8_t function, Block& reply, std::size_t need) {
    const uint16_t c = send(function, reply);
    if (c == kOk && reply.size() < need) return pr::code::kServerFailure;
    return c;
  }

 private:
  // Inside a request batch: the request is held (answered 0) to travel with the others.
  uint16_t hold(HeldBatch& batch, uint8_t function) {
    const uint16_t c = check();
    Block block = w_.finish();
    if (c == kOk && (block.size() < 3 || !pr::batchable(function, block[2]))) {
      return kInvalidParameter;  // a request with answer data never waits in a batch
    }
    batch.hold(conn_, function, std::move(block), c);
    return kOk;
  }

  uint16_t conn_;
  uint16_t bad_ = kOk;
  pr::BlockWriter w_;
};

// The first byte of a bindery or directory request is its subfunction.
Call bindery(uint16_t conn, uint8_t sub) { return Call(conn).u8(sub); }
Call directory(uint16_t conn, uint8_t sub) { return Call(conn).u8(sub); }

// Each exported call below takes the library mutex for its whole body, except where its own
// comment says otherwise.
#define BV_LOCK std::lock_guard<std::mutex> bvLock(libraryMutex())
#define BV_REQUIRE(p) \
  do {                \
    if (!(p)) return kInvalidParameter; \
  } while (0)

}  // namespace
}  // namespace brivane

using namespace brivane;

extern "C" {

// Returns kOk at once when a workstation is already current, so repeated calls change nothing. A
// resident shell that cannot be reached gives kConnectionLost, unreadable settings give
// kInvalidParameter, and a workstation that cannot start gives kConnectionLost.
uint16_t BVCALLSINIT(void*, void*) {
  BV_LOCK;
  if (currentWorkstation()) return kOk;
  std::string error;
  // A program of a workstation with a resident shell shares it; the shell was loaded
  // with the workstation's settings when it started.
  const std::string folder = residentShellFolder();
  if (!folder.empty()) {
    auto resident = connectWorkstation(folder, error);
    if (!resident) return kConnectionLost;
    setCurrentWorkstation(std::move(resident));
    return kOk;
  }
  WorkstationSettings settings;
  if (!loadWorkstationSettings(hostPathForProgram(workstationSettingsPath()), settings, error)) {
    return kInvalidParameter;
  }
  auto w = startWorkstation(netConfigFromEnvironment(), settings, error);
  if (!w) return kConnectionLost;
  setCurrentWorkstation(std::move(w));
  return kOk;
}

uint16_t BVGETPRIMARYCONNECTIONID(uint16_t* conn) {
  BV_LOCK;
  BV_REQUIRE(conn);
  *conn = 0;
  Workstation* w = currentWorkstation();
  if (!w) return kInvalidConnection;
  // The primary connection when it is in use, otherwise the default one; 0 from either means none.
  const uint8_t p = w->access().inUse(w->access().primary()) ? w->access().primary()
                                                          : w->access().defaultConnection();
  if (p == 0) return kInvalidConnection;
  *conn = p;
  return kOk;
}

uint16_t BVGETCONNECTIONHANDLE(const char* serverName, uint16_t, uint16_t* conn, void*) {
  BV_LOCK;
  BV_REQUIRE(serverName && conn);
  *conn = 0;
  Workstation* w = currentWorkstation();
  if (!w) return kInvalidConnection;
  const uint8_t id = w->access().findServer(serverName);
  if (id == 0) return kInvalidConnection;
  *conn = id;
  return kOk;
}

uint16_t BVGETCONNECTIONLIST(uint16_t, uint16_t* list, uint16_t listSize, uint16_t* count) {
  BV_LOCK;
  BV_REQUIRE(list && count);
  *count = 0;
  Workstation* w = currentWorkstation();
  if (!w) return kOk;
  // Stops silently when list is full, leaving count equal to listSize. No workstation is not an
  // error: count stays 0.
  for (uint8_t id : w->access().connectionIds()) {
    if (*count >= listSize) break;
    list[(*count)++] = id;
  }
  return kOk;
}

uint16_t BVGETFILESERVERINFORMATION(uint16_t conn, char* serverName, uint8_t* osMajor,
                                    uint8_t* osMinor, uint8_t* revision,
                                    uint16_t* maxConnections, uint16_t* connectionsInUse,
                                    uint16_t* maxVolumes) {
  BV_LOCK;
  Block r;
  // Reply: name 0-47, OS major 48, minor 49, max connections 50-51, connections in use 52-53, max
  // volumes 54-55, revision 56, so 57 bytes are required. Each output pointer may be null.
  const uint16_t c = bindery(conn, pr::bindery::kGetServerInfo).send(pr::kFunctionBindery, r, 57);
  if (c != kOk) return c;
  if (serverName) copyName(serverName, r.data(), 48, 48);
  if (osMajor) *osMajor = r[48];
  if (osMinor) *osMinor = r[49];
  if (maxConnections) *maxConnections = readU16(&r[50]);
  if (connectionsInUse) *connectionsInUse = readU16(&r[52]);
  if (maxVolumes) *maxVolumes = readU16(&r[54]);
  if (revision) *revision = r[56];
  return kOk;
}

uint16_t BVGETFILESERVERNAME(uint16_t conn, char* serverName) {
  // The lock covers only the table lookup. The buffer must hold 48 bytes; it is zeroed first and
  // at most 47 are copied, so it ends in NUL, and it stays empty when kInvalidConnection comes
  // back.
  BV_REQUIRE(serverName);
  std::memset(serverName, 0, 48);
  {
    BV_LOCK;
    Workstation* w = currentWorkstation();
    if (w && conn >= 1 && conn <= 8 && w->access().inUse(static_cast<uint8_t>(conn))) {
      // The shell's server name table holds it; no need to ask the server.
      const std::string name = w->access().serverName(static_cast<uint8_t>(conn));
      std::memcpy(serverName, name.data(), std::min<std::size_t>(name.size(), 47));
      return kOk;
    }
  }
  return kInvalidConnection;
}

uint16_t BVSCANOBJECT(uint16_t conn, const char* searchName, uint16_t searchType,
                      uint32_t* objectId, char* objectName, uint16_t* objectType,
                      uint8_t* hasProperties, uint8_t* dynamic, uint8_t* security) {
  BV_LOCK;
  BV_REQUIRE(searchName && objectId);
  Block r;
  // *objectId is the scan cursor, sent and then replaced with the id found, so repeated calls walk
  // the objects. Reply: id 0-3 in memory order, type 4-5, name 6-53, dynamic 54, security 55,
  // has-properties 56.
  const uint16_t c = bindery(conn, pr::bindery::kScanObject)
                         .u32(wireId(*objectId))
                         .u16(wireType(searchType))
                         .name(searchName)
                         .send(pr::kFunctionBindery, r, 57);
  if (c != kOk) return c;
  *objectId = memoryId(&r[0]);
  if (objectName) copyName(objectName, &r[6], 48, 48);
  if (objectType) *objectType = passedType(readU16(&r[4]));
  if (dynamic) *dynamic = r[54];
  if (security) *security = r[55];
  if (hasProperties) *hasProperties = r[56];
  return kOk;
}

uint16_t BVGETOBJECTID(uint16_t conn, const char* objectName, uint16_t objectType,
                       uint32_t* objectId) {
  BV_LOCK;
  BV_REQUIRE(objectName && objectId);
  Block r;
  const uint16_t c = bindery(conn, pr::bindery::kGetObjectId)
                         .u16(wireType(objectType))
                         .name(objectName)
                         .send(pr::kFunctionBindery, r, 4);
  if (c != kOk) return c;
  *objectId = memoryId(&r[0]);
  return kOk;
}

uint16_t BVGETOBJECTNAME(uint16_t conn, uint32_t objectId, char* objectName,
                         uint16_t* objectType) {
  BV_LOCK;
  BV_REQUIRE(objectName);
  Block r;
  const uint16_t c =
      bindery(conn, pr::bindery::kGetObjectName).u32(wireId(objectId)).send(pr::kFunctionBindery, r, 54);
  if (c != kOk) return c;
  copyName(objectName, &r[6], 48, 48);
  if (objectType) *objectType = passedType(readU16(&r[4]));
  return kOk;
}

// Requests with no answer data go through the service function: the subfunction, then the fields
// in order; the reply is not read.
uint16_t BVCREATEOBJECT(uint16_t conn, const char* objectName, uint16_t objectType,
                        uint8_t flags, uint8_t security) {
  BV_LOCK;
  Block r;
  return Call(conn)
      .u8(pr::service::kCreateObject)
      .u8(flags)
      .u8(security)
      .u16(wireType(objectType))
      .name(objectName)
      .send(pr::kFunctionService, r);
}

uint16_t BVDELETEOBJECT(uint16_t conn, const char* objectName, uint16_t objectType) {
  BV_LOCK;
  Block r;
  return Call(conn)
      .u8(pr::service::kDeleteObject)
      .u16(wireType(objectType))
      .name(objectName)
      .send(pr::kFunctionService, r);
}

uint16_t BVCREATEPROPERTY(uint16_t conn, const char* objectName, uint16_t objectType,
                          const char* propertyName, uint8_t flags, uint8_t security) {
  BV_LOCK;
  Block r;
  return Call(conn)
      .u8(pr::service::kCreateProperty)
      .u16(wireType(objectType))
      .name(objectName)
      .u8(flags)
      .u8(security)
      .name(propertyName, pr::kMaxPropertyName)
      .send(pr::kFunctionService, r);
}

// Reply: the segment bytes, then the more-segments byte at 128 and the property flags at 129.
uint16_t BVREADPROPERTYVALUE(uint16_t conn, const char* objectName, uint16_t objectType,
                             const char* propertyName, uint8_t segment, uint8_t* value,
                             uint8_t* moreSegments, uint8_t* propertyFlags) {
  BV_LOCK;
  BV_REQUIRE(value);
  Block r;
  const uint16_t c = bindery(conn, pr::bindery::kReadPropertyValue)
                         .u16(wireType(objectType))
                         .name(objectName)
                         .u8(segment)
                         .name(propertyName, pr::kMaxPropertyName)
                         .send(pr::kFunctionBindery, r, 130);
  if (c != kOk) return c;
  std::memcpy(value, r.data(), pr::kSegmentSize);
  if (moreSegments) *moreSegments = r[128];
  if (propertyFlags) *propertyFlags = r[129];
  return kOk;
}

uint16_t BVWRITEPROPERTYVALUE(uint16_t conn, const char* objectName, uint16_t objectType,
                              const char* propertyName, uint8_t segment, const uint8_t* value,
                              uint8_t moreSegments) {
  BV_LOCK;
  BV_REQUIRE(value);
  Block r;
  // Any nonzero moreSegments goes out as 0xFF; exactly kSegmentSize bytes are always sent from
  // value.
  return Call(conn)
      .u8(pr::service::kWritePropertyValue)
      .u16(wireType(objectType))
      .name(objectName)
      .u8(segment)
      .u8(moreSegments ? 0xFF : 0)
      .name(propertyName, pr::kMaxPropertyName)
      .bytes(value, pr::kSegmentSize)
      .send(pr::kFunctionService, r);
}

namespace {
// Takes the library lock itself, so the three wrappers below must not: std::mutex is not
// recursive, and locking it twice on one thread is undefined.
uint16_t setRequest(uint8_t sub, uint16_t conn, const char* objectName, uint16_t objectType,
                    const char* propertyName, const char* memberName, uint16_t memberType) {
  BV_LOCK;
  Block r;
  return Call(conn)
      .u8(sub)
      .u16(wireType(objectType))
      .name(objectName)
      .name(propertyName, pr::kMaxPropertyName)
      .u16(wireType(memberType))
      .name(memberName)
      .send(pr::kFunctionService, r);
}
}  // namespace

uint16_t BVISOBJECTINSET(uint16_t conn, const char* objectName, uint16_t objectType,
                         const char* propertyName, const char* memberName, uint16_t memberType) {
  return setRequest(pr::service::kIsObjectInSet, conn, objectName, objectType, propertyName,
                    memberName, memberType);
}

uint16_t BVADDOBJECTTOSET(uint16_t conn, const char* objectName, uint16_t objectType,
                          const char* propertyName, const char* memberName, uint16_t memberType) {
  return setRequest(pr::service::kAddObjectToSet, conn, objectName, objectType, propertyName,
                    memberName, memberType);
}

uint16_t BVDELETEOBJECTFROMSET(uint16_t conn, const char* objectName, uint16_t objectType,
                               const char* propertyName, const char* memberName,
                               uint16_t memberType) {
  return setRequest(pr::service::kDeleteObjectFromSet, conn, objectName, objectType,
                    propertyName, memberName, memberType);
}

// A null old password is sent as empty; a null new one marks the call kInvalidParameter through
// name().
uint16_t BVCHANGEOBJECTPASSWORD(uint16_t conn, const char* objectName, uint16_t objectType,
                                const char* oldPassword, const char* newPassword) {
  BV_LOCK;
  Block r;
  return Call(conn)
      .u8(pr::service::kChangePassword)
      .u16(wireType(objectType))
      .name(objectName)
      .name(oldPassword ? oldPassword : "", pr::kMaxPassword)
      .name(newPassword, pr::kMaxPassword)
      .send(pr::kFunctionService, r);
}

uint16_t BVCREATEDIRECTORY(uint16_t conn, uint8_t dirHandle, const char* path, uint8_t rightsMask) {
  BV_LOCK;
  Block r;
  return Call(conn)
      .u8(pr::service::kCreateDirectory)
      .u8(dirHandle)
      .u8(rightsMask)
      .path(path)
      .send(pr::kFunctionService, r);
}

uint16_t BVADDTRUSTEE(uint16_t conn, uint8_t dirHandle, const char* path, uint32_t objectId,
                      uint16_t rights) {
  BV_LOCK;
  Block r;
  return Call(conn)
      .u8(pr::service::kAddTrustee)
      .u8(dirHandle)
      .u32(wireId(objectId))
      .u16(rights)
      .path(path)
      .send(pr::kFunctionService, r);
}

uint16_t BVSCANOBJECTTRUSTEEPATHS(uint16_t conn, uint32_t objectId, uint16_t volumeNumber,
                                  uint16_t* iterator, uint16_t* rights, char* path) {
  BV_LOCK;
  BV_REQUIRE(iterator && path);
  path[0] = 0;
  // Volume numbers travel in one byte, so larger ones are refused before sending. *iterator is
  // sent and replaced with the server's next value. path needs room for 256 bytes, and it stays
  // empty, with kOk, when the reply is too short for the length its length byte gives.
  if (volumeNumber > 255) return pr::code::kNoSuchVolume;
  Block r;
  const uint16_t c = Call(conn)
                         .u8(pr::service::kScanObjectTrusteePaths)
                         .u32(wireId(objectId))
                         .u8(static_cast<uint8_t>(volumeNumber))
                         .u16(*iterator)
                         .send(pr::kFunctionService, r, 4);
  if (c != kOk) return c;
  *iterator = readU16(&r[0]);
  if (rights) *rights = readU16(&r[2]);
  // The path follows as a length byte and its characters.
  if (r.size() >= 5 && r.size() >= 5u + r[4]) {
    const std::size_t n = std::min<std::size_t>(r[4], kMaxPath);
    std::memcpy(path, &r[5], n);
    path[n] = 0;
  }
  return kOk;
}

uint16_t BVGETVOLUMENAME(uint16_t conn, uint16_t volumeNumber, char* volumeName) {
  BV_LOCK;
  BV_REQUIRE(volumeName);
  volumeName[0] = 0;
  if (volumeNumber > 255) return pr::code::kNoSuchVolume;
  Block r;
  const uint16_t c = directory(conn, pr::dir::kGetVolumeName)
                         .u8(static_cast<uint8_t>(volumeNumber))
                         .send(pr::kFunctionDirectory, r, 1);
  if (c != kOk) return c;
  // The name is cut to its length byte, 16 characters or what the reply holds, whichever is least;
  // volumeName needs 17 bytes.
  const std::size_t n = std::min<std::size_t>({r[0], 16, r.size() - 1});
  std::memcpy(volumeName, &r[1], n);
  volumeName[n] = 0;
  return kOk;
}

uint16_t BVGETVOLUMENUMBER(uint16_t conn, const char* volumeName, uint16_t* volumeNumber) {
  BV_LOCK;
  BV_REQUIRE(volumeNumber);
  Block r;
  const uint16_t c = Call(conn)
                         .u8(pr::service::kGetVolumeNumber)
                         .name(volumeName, 16)
                         .send(pr::kFunctionService, r, 1);
  if (c != kOk) return c;
  *volumeNumber = r[0];
  return kOk;
}

uint16_t BVGETOBJDISKRESTRICTIONS(uint16_t conn, uint8_t volumeNumber, uint32_t objectId,
                                  uint32_t* restriction, uint32_t* inUse) {
  BV_LOCK;
  BV_REQUIRE(restriction && inUse);
  Block r;
  // Reply: restriction at 0-3 and inUse at 4-7, both big-endian.
  const uint16_t c = Call(conn)
                         .u8(pr::service::kGetVolumeRestriction)
                         .u8(volumeNumber)
                         .u32(wireId(objectId))
                         .send(pr::kFunctionService, r, 8);
  if (c != kOk) return c;
  *restriction = readU32(&r[0]);
  *inUse = readU32(&r[4]);
  return kOk;
}

uint16_t BVSETOBJECTVOLSPACELIMIT(uint16_t conn, uint16_t volumeNumber, uint32_t objectId,
                                  uint32_t restriction) {
  BV_LOCK;
  if (volumeNumber > 255) return pr::code::kNoSuchVolume;
  Block r;
  return Call(conn)
      .u8(pr::service::kSetVolumeLimit)
      .u8(static_cast<uint8_t>(volumeNumber))
      .u32(wireId(objectId))
      .u32(restriction)
      .send(pr::kFunctionService, r);
}

uint16_t BVREMOVEOBJECTDISKRESTRICTIONS(uint16_t conn, uint8_t volumeNumber, uint32_t objectId) {
  BV_LOCK;
  Block r;
  return Call(conn)
      .u8(pr::service::kRemoveVolumeRestriction)
      .u8(volumeNumber)
      .u32(wireId(objectId))
      .send(pr::kFunctionService, r);
}

uint16_t BVINTSCANDIRECTORYINFORMATION2(uint16_t conn, uint8_t dirHandle, const char* searchPath,
                                        uint32_t* sequence, char* directoryName,
                                        uint8_t* maxRights, uint32_t* ownerId) {
  BV_LOCK;
  BV_REQUIRE(sequence && directoryName);
  directoryName[0] = 0;
  Block r;
  // *sequence is the cursor, sent and replaced. Reply: name 0-15, owner id 20-23 in memory order,
  // maximum rights 24, next sequence 26-29.
  const uint16_t c = Call(conn)
                         .u8(pr::service::kScanDirectoryInfo)
                         .u8(dirHandle)
                         .u32(*sequence)
                         .path(searchPath)
                         .send(pr::kFunctionService, r, 30);
  if (c != kOk) return c;
  copyName(directoryName, &r[0], 16, 16);
  if (ownerId) *ownerId = memoryId(&r[20]);
  if (maxRights) *maxRights = r[24];
  *sequence = readU32(&r[26]);
  return kOk;
}

// Handled by the workstation itself, not through Call, so it is neither batched nor read ahead;
// effectiveRights is set even on failure.
uint16_t BVALLOCTEMPORARYDIRECTORYHANDLE(uint16_t conn, uint8_t dirHandle, const char* path,
                                         uint8_t* newDirHandle, uint8_t* effectiveRights) {
  BV_LOCK;
  BV_REQUIRE(path && newDirHandle);
  *newDirHandle = 0;
  Workstation* w = currentWorkstation();
  if (!w || conn == 0 || conn > 8 || !w->access().inUse(static_cast<uint8_t>(conn))) {
    return kInvalidConnection;
  }
  if (std::strlen(path) > kMaxPath) return pr::code::kInvalidPath;
  uint8_t rights = 0;
  const uint16_t c =
      w->access().allocTempHandle(static_cast<uint8_t>(conn), dirHandle, path, *newDirHandle, rights);
  if (effectiveRights) *effectiveRights = rights;
  return c;
}

uint16_t BVDEALLOCATEDIRECTORYHANDLE(uint16_t conn, uint8_t dirHandle) {
  BV_LOCK;
  Workstation* w = currentWorkstation();
  // Only the range is checked here, not whether the connection is in use; freeHandle decides.
  if (!w || conn == 0 || conn > 8) return kInvalidConnection;
  return w->access().freeHandle(static_cast<uint8_t>(conn), dirHandle);
}

uint16_t BVSETDRIVEBASE(uint16_t driveNumber, uint16_t conn, uint8_t dirHandle, const char* path,
                        uint16_t) {
  BV_LOCK;
  BV_REQUIRE(path);
  // Drive numbers 1 to 26 map to indexes 0 to 25.
  if (driveNumber < 1 || driveNumber > 26) return kDosInvalidDrive;
  Workstation* w = currentWorkstation();
  if (!w || conn == 0 || conn > 8 || !w->access().inUse(static_cast<uint8_t>(conn))) {
    return kInvalidConnection;
  }
  if (std::strlen(path) > kMaxPath) return pr::code::kInvalidPath;
  return w->access().mapDrive(static_cast<uint8_t>(driveNumber - 1), static_cast<uint8_t>(conn),
                            dirHandle, path);
}

uint16_t BVGETDRIVEPATH(uint16_t driveNumber, uint16_t, uint16_t* conn, char* path, void*) {
  BV_LOCK;
  BV_REQUIRE(conn && path);
  *conn = 0;
  path[0] = 0;
  if (driveNumber < 1 || driveNumber > 26) return kDosInvalidDrive;
  Workstation* w = currentWorkstation();
  if (!w) return kInvalidConnection;
  uint8_t id = 0;
  std::string p;
  const uint16_t c = w->access().drivePath(static_cast<uint8_t>(driveNumber - 1), id, p);
  if (c != kOk) return c;
  // The form BVSETDRIVEBASE takes back: volume, colon, directories with backslashes.
  for (char& ch : p) {
    if (ch == '/') ch = '\\';
  }
  // path must hold 100 bytes; a longer path gives kBufferTooSmall with path empty and conn 0.
  // "SYS:PUBLIC/X" comes back as "SYS:PUBLIC\X".
  if (p.size() > 99) return kBufferTooSmall;
  std::memcpy(path, p.c_str(), p.size() + 1);
  *conn = id;
  return kOk;
}

uint16_t BVDELETEDRIVEBASE(uint16_t driveNumber, uint16_t) {
  BV_LOCK;
  if (driveNumber < 1 || driveNumber > 26) return kDosInvalidDrive;
  Workstation* w = currentWorkstation();
  if (!w) return kInvalidConnection;
  return w->access().unmapDrive(static_cast<uint8_t>(driveNumber - 1));
}

uint16_t BVRESOLVEPATH(const char* networkPath, char* hostPath, uint16_t size) {
  BV_LOCK;
  BV_REQUIRE(networkPath && hostPath && size > 0);
  hostPath[0] = 0;
  Workstation* w = currentWorkstation();
  if (!w) return kInvalidConnection;
  std::string host;
  const uint16_t c = resolveNetworkPath(w->access(), networkPath, host);
  if (c != kOk) return c;
  const std::string program = hostPathForProgram(host);
  // size counts the NUL: a 10-character host path needs size 11.
  if (program.size() + 1 > size) return kBufferTooSmall;
  std::memcpy(hostPath, program.c_str(), program.size() + 1);
  return kOk;
}

uint16_t BVSETPREFERREDCONNECTIONID(uint16_t conn) {
  BV_LOCK;
  Workstation* w = currentWorkstation();
  if (!w) return kInvalidConnection;
  // 0 clears the preferred connection; any other must be 1 to 8 and in use.
  if (conn != 0 && (conn > 8 || !w->access().inUse(static_cast<uint8_t>(conn)))) {
    return kInvalidConnection;
  }
  w->access().setPreferred(static_cast<uint8_t>(conn));
  return kOk;
}

uint16_t BVGETPREFERREDCONNECTIONID(uint16_t* conn) {
  BV_LOCK;
  BV_REQUIRE(conn);
  // No workstation, or a preferred connection not in use, reads as 0, still with kOk.
  Workstation* w = currentWorkstation();
  *conn = w && w->access().inUse(w->access().preferred()) ? w->access().preferred() : 0;
  return kOk;
}

uint16_t BVBEGINUNITOFWORK(uint16_t conn) {
  BV_LOCK;
  Block r;
  return Call(conn).u8(pr::service::kBeginUnit).send(pr::kFunctionService, r);
}

// Any nonzero commit is sent as 1.
uint16_t BVENDUNITOFWORK(uint16_t conn, uint16_t commit) {
  BV_LOCK;
  Block r;
  return Call(conn)
      .u8(pr::service::kEndUnit)
      .u8(commit != 0 ? 1 : 0)
      .send(pr::kFunctionService, r);
}

// Refused when a batch is already open on conn or a read-ahead is noting. A read-ahead that has
// fetched may stay, and the batch's first request drops its answers.
uint16_t BVBEGINREQUESTBATCH(uint16_t conn) {
  BV_LOCK;
  if (const uint16_t c = Call(conn).check(); c != kOk) return c;
  if (heldBatch(conn) != nullptr) return kInvalidParameter;
  if (const ReadAhead* ahead = readAhead(conn); ahead != nullptr && ahead->noting()) {
    return kInvalidParameter;
  }
  heldBatches().emplace(conn, HeldBatch{});
  return kOk;
}

uint16_t BVSENDREQUESTBATCH(uint16_t conn, uint16_t* done) {
  BV_LOCK;
  BV_REQUIRE(done);
  *done = 0;
  auto it = heldBatches().find(conn);
  if (it == heldBatches().end()) return kInvalidParameter;
  // The batch leaves the map before sending, so it ends whatever the result. Pending requests go
  // unless it already stopped, and a local refusal counts only when everything before it was
  // carried out. With 6 held, a refusal at 4 and the first 4 carried out, done is 4 and the code
  // is the refusal; with no failure, done is 6.
  HeldBatch batch = std::move(it->second);
  heldBatches().erase(it);
  if (!batch.stopped) batch.send(conn);
  if (!batch.stopped && batch.localFailure != 0) {
    batch.stopped = true;
    batch.failure = batch.localFailure;
  }
  *done = batch.stopped ? batch.failedAt : batch.held;
  return batch.stopped ? batch.failure : kOk;
}

uint16_t BVBEGINREADAHEAD(uint16_t conn) {
  BV_LOCK;
  if (const uint16_t c = Call(conn).check(); c != kOk) return c;
  // Refused while a read-ahead or a batch is open on conn.
  if (readAhead(conn) != nullptr || heldBatch(conn) != nullptr) return kInvalidParameter;
  readAheads().emplace(conn, ReadAhead{});
  return kOk;
}

uint16_t BVSENDREADAHEAD(uint16_t conn) {
  BV_LOCK;
  ReadAhead* ahead = readAhead(conn);
  // Only while noting; the noted reads are fetched through sendService on this connection.
  if (ahead == nullptr || !ahead->noting()) return kInvalidParameter;
  return ahead->fetch([conn](const Block& message, Block& reply) {
    return sendService(conn, message, reply);
  });
}

uint16_t BVENDREADAHEAD(uint16_t conn) {
  BV_LOCK;
  // erase gives the count removed: 1 when a read-ahead was open, else the call answers
  // kInvalidParameter.
  return readAheads().erase(conn) == 1 ? kOk : kInvalidParameter;
}

uint16_t BVSCANOBJECTS(uint16_t conn, const char* searchName, uint16_t searchType,
                       uint32_t* objectId, BVSCANENTRY* objects, uint16_t room,
                       uint16_t* count) {
  BV_LOCK;
  BV_REQUIRE(searchName && objectId && objects && count);
  *count = 0;
  BV_REQUIRE(room >= 1 && room <= pr::kMaxScanObjects);
  Block r;
  const uint16_t c = Call(conn)
                         .u8(pr::service::kScanObjects)
                         .u32(wireId(*objectId))
                         .u16(wireType(searchType))
                         .name(searchName)
                         .u8(static_cast<uint8_t>(room))
                         .send(pr::kFunctionService, r, 1);
  if (c != kOk) return c;
  constexpr std::size_t kEntry = 57;  // as a scan of one object answers it
  const std::size_t n = r[0];
  // The reply must hold 1 to room entries of 57 bytes, laid out as for BVSCANOBJECT, and nothing
  // else: room 10 with n 3 needs exactly 172 bytes. The last entry's id becomes the cursor for the
  // next call.
  if (n == 0 || n > room || r.size() != 1 + n * kEntry) return pr::code::kServerFailure;
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t* e = &r[1 + i * kEntry];
    BVSCANENTRY& o = objects[i];
    o.objectId = memoryId(e);
    o.objectType = passedType(readU16(e + 4));
    copyName(o.objectName, e + 6, 48, sizeof o.objectName);
    o.dynamic = e[54];
    o.security = e[55];
    o.hasProperties = e[56];
  }
  *objectId = objects[n - 1].objectId;
  *count = static_cast<uint16_t>(n);
  return kOk;
}

// Any nonzero take is sent as 1.
uint16_t BVLOCKADDINGRUN(uint16_t conn, uint16_t take) {
  BV_LOCK;
  Block r;
  return Call(conn)
      .u8(pr::service::kAddingRunLock)
      .u8(take != 0 ? 1 : 0)
      .send(pr::kFunctionService, r);
}

}  // extern "C"
