#include "requests.h"

#include <algorithm>
#include <cstring>

#include "shellcalls.h"

namespace bvdrv {
namespace {

constexpr uint8_t kBindery = 0xE3;

void word(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

void name(Bytes& b, const std::string& s) {
  b.push_back(static_cast<uint8_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

}  // namespace

std::string fieldName(const uint8_t* p, std::size_t size) {
  std::size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

namespace request {

Bytes getServerInfo() { return {0x11}; }

Bytes loginPlain(const std::string& user, const std::string& password) {
  Bytes b{0x14};
  word(b, kObjectUser);
  name(b, user);
  name(b, password);
  return b;
}

Bytes getConnectionInfo(uint8_t connection) { return {0x16, connection}; }

Bytes getLoginKey() { return {0x17}; }

Bytes loginKeyed(const uint8_t encrypted[8], const std::string& user) {
  Bytes b{0x18};
  b.insert(b.end(), encrypted, encrypted + 8);
  word(b, kObjectUser);
  name(b, user);
  return b;
}

Bytes getObjectId(uint16_t type, const std::string& n) {
  Bytes b{0x35};
  word(b, type);
  name(b, n);
  return b;
}

Bytes getObjectName(const ObjectId& id) {
  Bytes b{0x36};
  b.insert(b.end(), id.begin(), id.end());
  return b;
}

Bytes scanObject(const ObjectId& last, uint16_t type, const std::string& pattern) {
  Bytes b{0x37};
  b.insert(b.end(), last.begin(), last.end());
  word(b, type);
  name(b, pattern);
  return b;
}

Bytes readNetAddress(const std::string& server) {
  Bytes b{0x3D};
  word(b, kObjectFileServer);
  name(b, server);
  b.push_back(1);  // segment 1
  name(b, "NET_ADDRESS");
  return b;
}

}  // namespace request

uint8_t getConnectionInfo(Driver& d, uint8_t connection, ObjectId& id, std::string& n) {
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::getConnectionInfo(connection), 68, reply);
  if (code != 0) return code;
  reply.resize(std::max<std::size_t>(reply.size(), 54), 0);
  std::copy_n(reply.begin(), 4, id.begin());
  n = fieldName(reply.data() + 6, kNameSize);
  return 0;
}

uint8_t getLoginKey(Driver& d, std::array<uint8_t, 8>& key) {
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::getLoginKey(), 8, reply);
  if (code != 0) return code;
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
  std::copy_n(reply.begin(), 4, last.begin());
  n = fieldName(reply.data() + 6, kNameSize);
  return 0;
}

uint8_t readNetAddress(Driver& d, const std::string& server, std::array<uint8_t, 12>& address) {
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::readNetAddress(server), 148, reply);
  if (code != 0) return code;
  reply.resize(std::max<std::size_t>(reply.size(), 12), 0);
  std::copy_n(reply.begin(), 12, address.begin());
  return 0;
}

}  // namespace bvdrv
