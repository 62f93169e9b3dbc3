/*
 * Builds the request blocks for the shell's E0h, E2h and E3h functions, and runs the ones the
 * driver needs against its replies. Each builder starts from a subfunction byte, then adds numbers
 * high byte first through word and names as a length byte plus characters. The runners hand a
 * block and the reply size they expect to shellRequest and return its completion code. Before
 * reading fixed offsets they either pad a short reply with zeros or report it as 0xFF.
 */
#include "requests.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "shellcalls.h"

namespace bvdrv {
namespace {

constexpr uint8_t kBindery = 0xE3;
constexpr uint8_t kDirectory = 0xE2;

// A block's first bytes, with room for the rest (a request is at most 261 bytes).
Bytes start(std::initializer_list<uint8_t> head) {
  Bytes b;
  // Reserved once so the appends that follow do not reallocate.
  b.reserve(300);
  for (uint8_t v : head) b.push_back(v);
  return b;
}

void word(Bytes& b, uint16_t v) {
  // High byte first: 0x0102 goes out as 01 02.
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

void name(Bytes& b, const std::string& s) {
  // The length byte, then the characters with no terminator.
  b.push_back(static_cast<uint8_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

}  // namespace

// Stops at the first zero or at `size`: "AB", 0, "C" with size 4 gives "AB".
std::string fieldName(const uint8_t* p, std::size_t size) {
  std::size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

namespace request {

Bytes getServerInfo() { return start({0x11}); }

Bytes loginPlain(const std::string& user, const std::string& password) {
  Bytes b = start({0x14});
  word(b, kObjectUser);
  name(b, user);
  name(b, password);
  return b;
}

Bytes getConnectionInfo(uint8_t connection) { return start({0x16, connection}); }

Bytes getLoginKey() { return start({0x17}); }

Bytes loginKeyed(const uint8_t encrypted[8], const std::string& user) {
  Bytes b = start({0x18});
  b.insert(b.end(), encrypted, encrypted + 8);
  word(b, kObjectUser);
  name(b, user);
  return b;
}

Bytes getObjectId(uint16_t type, const std::string& n) {
  Bytes b = start({0x35});
  word(b, type);
  name(b, n);
  return b;
}

Bytes getObjectName(const ObjectId& id) {
  Bytes b = start({0x36});
  b.insert(b.end(), id.begin(), id.end());
  return b;
}

Bytes scanObject(const ObjectId& last, uint16_t type, const std::string& pattern) {
  Bytes b = start({0x37});
  b.insert(b.end(), last.begin(), last.end());
  word(b, type);
  name(b, pattern);
  return b;
}

Bytes readNetAddress(const std::string& server) {
  Bytes b = start({0x3D});
  word(b, kObjectFileServer);
  name(b, server);
  b.push_back(1);  // segment 1
  name(b, "NET_ADDRESS");
  return b;
}

Bytes getPrinterQueue(uint8_t printer) { return start({0x0A, printer}); }

namespace {
// Subfunction, the 4-byte queue id, then the job number high byte first: 7 bytes.
Bytes queueJob(uint8_t sub, const ObjectId& queue, uint16_t job) {
  Bytes b = start({sub});
  b.insert(b.end(), queue.begin(), queue.end());
  word(b, job);
  return b;
}
}  // namespace

Bytes createQueueJob(const ObjectId& queue, const std::array<uint8_t, 256>& job) {
  Bytes b = start({0x68});
  b.insert(b.end(), queue.begin(), queue.end());
  b.insert(b.end(), job.begin(), job.end());
  return b;
}

Bytes startQueueJob(const ObjectId& queue, uint16_t job) { return queueJob(0x69, queue, job); }
Bytes removeQueueJob(const ObjectId& queue, uint16_t job) { return queueJob(0x6A, queue, job); }

Bytes getQueueJobList(const ObjectId& queue) {
  Bytes b = start({0x6B});
  b.insert(b.end(), queue.begin(), queue.end());
  return b;
}

Bytes readQueueJob(const ObjectId& queue, uint16_t job) { return queueJob(0x6C, queue, job); }

Bytes changeQueueJob(const ObjectId& queue, const std::array<uint8_t, 256>& read) {
  std::array<uint8_t, 256> job = read;
  // Bytes 0..5 go out as zero whatever was read; the copy leaves the caller's record as it was.
  std::fill_n(job.begin(), 6, uint8_t{0});
  Bytes b = start({0x6D});
  b.insert(b.end(), queue.begin(), queue.end());
  b.insert(b.end(), job.begin(), job.end());
  return b;
}

Bytes getQueueJobSize(const ObjectId& queue, uint16_t job) { return queueJob(0x78, queue, job); }

Bytes setDirectoryHandle(uint8_t target, const std::string& path) {
  Bytes b = start({0x00, target, 0x00});
  name(b, path);
  return b;
}

Bytes getDirectoryPath(uint8_t handle) { return start({0x01, handle}); }

Bytes scanDirectory(uint8_t handle, uint16_t sequence, const std::string& pattern) {
  Bytes b = start({0x02, handle});
  word(b, sequence);
  name(b, pattern);
  // L = name length + 7: two reserved bytes end the block.
  b.push_back(0);
  b.push_back(0);
  return b;
}

Bytes getVolumeName(uint8_t volume) { return start({0x06, volume}); }

Bytes allocTempDirHandle(char drive, const std::string& path) {
  // The drive letter travels as its raw byte.
  Bytes b = start({0x13, 0x00, static_cast<uint8_t>(drive)});
  name(b, path);
  return b;
}

Bytes freeDirHandle(uint8_t handle) { return start({0x14, handle}); }

std::array<uint8_t, 256> jobRecord(const uint8_t* flags, uint16_t copies, const std::string& title,
                                   const std::string& bannerUser) {
  std::array<uint8_t, 256> job{};
  std::fill_n(job.begin() + 6, 4, uint8_t{0xFF});   // any server
  std::fill_n(job.begin() + 10, 6, uint8_t{0xFF});  // as soon as possible
  job[25] = flags[5];                               // form number
  job[27] = 0x20;                                   // entry still open
  // Up to 49 title characters at 54, so the last byte of the 50-byte field stays zero.
  std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 49), job.begin() + 54);
  // Client area from 104; copies land at 106..107 high byte first, where buildQueueData reads them
  // back.
  uint8_t* client = job.data() + 104;
  client[1] = flags[2];
  client[2] = static_cast<uint8_t>(copies >> 8);
  client[3] = static_cast<uint8_t>(copies);
  client[5] = flags[1];
  std::copy_n(flags + 25, 2, client + 6);
  std::copy_n(flags + 27, 2, client + 8);
  std::copy_n(flags + 29, 13, client + 10);
  // Up to 12 banner characters at byte 136.
  std::copy_n(bannerUser.begin(), std::min<std::size_t>(bannerUser.size(), 12), client + 32);
  std::copy_n(flags + 7, 13, client + 45);
  return job;
}

}  // namespace request

uint16_t getVolumeName(Driver& d, uint8_t volume, std::string& n) {
  n.clear();
  Bytes reply;
  const uint8_t code = shellRequest(d, 0xE2, request::getVolumeName(volume), 17, reply);
  // A failed request, an empty reply or a zero length all give 152 and an empty name.
  if (code != 0 || reply.empty() || reply[0] == 0) return kNoSuchVolume;
  // The reply is a length byte then the name; the length is capped at 16 and at the bytes
  // received.
  const std::size_t length = std::min<std::size_t>({reply[0], 16, reply.size() - 1});
  n.assign(reinterpret_cast<const char*>(reply.data() + 1), length);
  return 0;
}

uint8_t allocTempDirHandle(Driver& d, char drive, const std::string& path, uint8_t& handle) {
  Bytes reply;
  const uint8_t code = shellRequest(d, kDirectory, request::allocTempDirHandle(drive, path), 2, reply);
  // Success with no reply byte is reported as 0xFF, and the handle is left as it was.
  if (code == 0 && reply.empty()) return 0xFF;
  if (code == 0) handle = reply[0];
  return code;
}

uint8_t freeDirHandle(Driver& d, uint8_t handle) {
  Bytes reply;
  return shellRequest(d, kDirectory, request::freeDirHandle(handle), 0, reply);
}

uint8_t setDirectoryHandle(Driver& d, uint8_t handle, const std::string& path) {
  Bytes reply;
  return shellRequest(d, kDirectory, request::setDirectoryHandle(handle, path), 0, reply);
}

uint8_t scanDirectory(Driver& d, uint8_t handle, uint16_t& sequence, const std::string& pattern,
                      std::string& n) {
  n.clear();
  Bytes reply;
  const uint8_t code = shellRequest(d, kDirectory, request::scanDirectory(handle, sequence, pattern), 30, reply);
  if (code != 0) return code;
  // A reply too short to reach the sequence word gives 0xFF. The name is the first 16 bytes, and
  // the sequence comes from bytes 26..27 high first.
  if (reply.size() < 28) return 0xFF;
  n = fieldName(reply.data(), 16);
  sequence = static_cast<uint16_t>(reply[26] << 8 | reply[27]);
  return 0;
}

uint8_t getQueueJobList(Driver& d, const ObjectId& queue, std::vector<uint16_t>& jobs) {
  jobs.clear();
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::getQueueJobList(queue), 502, reply);
  if (code != 0 || reply.size() < 2) return code;
  // The count is capped at 250 and again by the reply's length: a count of 300 in a full 502-byte
  // reply gives 250 numbers.
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(reply[0] << 8 | reply[1]), kMaxListedJobs);
  for (std::size_t i = 0; i < count && 2 + 2 * i + 1 < reply.size(); ++i) {
    jobs.push_back(static_cast<uint16_t>(reply[2 + 2 * i] << 8 | reply[3 + 2 * i]));
  }
  return 0;
}

uint8_t getConnectionInfo(Driver& d, uint8_t connection, ObjectId& id, std::string& n) {
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::getConnectionInfo(connection), 68, reply);
  if (code != 0) return code;
  // Padded to 54 so short replies read as zeros: id at 0..3, name from 6, at most 48.
  reply.resize(std::max<std::size_t>(reply.size(), 54), 0);
  std::copy_n(reply.begin(), 4, id.begin());
  n = fieldName(reply.data() + 6, kNameSize);
  return 0;
}

uint8_t getLoginKey(Driver& d, std::array<uint8_t, 8>& key) {
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::getLoginKey(), 8, reply);
  if (code != 0) return code;
  // A short key is padded with zeros to 8 bytes.
  reply.resize(8, 0);
  std::copy_n(reply.begin(), 8, key.begin());
  return 0;
}

uint8_t loginPlain(Driver& d, const std::string& user, const std::string& password) {
  Bytes reply;
  Bytes block = request::loginPlain(user, password);
  const uint8_t code = shellRequest(d, kBindery, block, 0, reply);
  std::fill(block.begin(), block.end(), uint8_t{0});  // the password leaves no copy here
  return code;
}

uint8_t loginKeyed(Driver& d, const uint8_t encrypted[8], const std::string& user) {
  Bytes reply;
  return shellRequest(d, kBindery, request::loginKeyed(encrypted, user), 0, reply);
}

uint8_t getObjectId(Driver& d, uint16_t type, const std::string& n, ObjectId& id) {
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::getObjectId(type, n), 56, reply);
  if (code != 0) return code;
  // Padded so a short reply yields zeros in the id.
  reply.resize(std::max<std::size_t>(reply.size(), 4), 0);
  std::copy_n(reply.begin(), 4, id.begin());
  return 0;
}

uint8_t scanObject(Driver& d, ObjectId& last, uint16_t type, const std::string& pattern,
                   std::string& n) {
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::scanObject(last, type, pattern), 57, reply);
  if (code != 0) return code;
  reply.resize(std::max<std::size_t>(reply.size(), 54), 0);
  // `last` becomes the found id, so the next call continues after it.
  std::copy_n(reply.begin(), 4, last.begin());
  n = fieldName(reply.data() + 6, kNameSize);
  return 0;
}

uint8_t readNetAddress(Driver& d, const std::string& server, std::array<uint8_t, 12>& address) {
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::readNetAddress(server), 148, reply);
  if (code != 0) return code;
  // The first 12 reply bytes, zero-padded when short.
  reply.resize(std::max<std::size_t>(reply.size(), 12), 0);
  std::copy_n(reply.begin(), 12, address.begin());
  return 0;
}

}  // namespace bvdrv
