// The request blocks the driver hands to the shell (E0h, E2h, E3h) and the parts of the
// replies it reads. Each builder gives the bytes after the length word; numbers that
// belong to the server travel high byte first, names are length-prefixed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"

namespace bvdrv {

using Bytes = std::vector<uint8_t>;
using ObjectId = std::array<uint8_t, 4>;  // as received, high byte first

constexpr uint16_t kObjectUser = 0x0001;
constexpr uint16_t kObjectPrintQueue = 0x0003;
constexpr uint16_t kObjectFileServer = 0x0004;
constexpr std::size_t kNameSize = 48;

namespace request {
Bytes getServerInfo();
Bytes loginPlain(const std::string& user, const std::string& password);
Bytes getConnectionInfo(uint8_t connection);
Bytes getLoginKey();
Bytes loginKeyed(const uint8_t encrypted[8], const std::string& user);
Bytes getObjectId(uint16_t type, const std::string& name);
Bytes getObjectName(const ObjectId& id);
Bytes scanObject(const ObjectId& last, uint16_t type, const std::string& pattern);
Bytes readNetAddress(const std::string& server);
}  // namespace request

// The operations: completion code, the reply's fields as the driver uses them.
uint8_t getConnectionInfo(Driver& d, uint8_t connection, ObjectId& id, std::string& name);
uint8_t getLoginKey(Driver& d, std::array<uint8_t, 8>& key);
uint8_t loginPlain(Driver& d, const std::string& user, const std::string& password);
uint8_t loginKeyed(Driver& d, const uint8_t encrypted[8], const std::string& user);
uint8_t getObjectId(Driver& d, uint16_t type, const std::string& name, ObjectId& id);
// One step of a scan: `last` goes in and comes back as the found object's id.
uint8_t scanObject(Driver& d, ObjectId& last, uint16_t type, const std::string& pattern,
                   std::string& name);
uint8_t readNetAddress(Driver& d, const std::string& server, std::array<uint8_t, 12>& address);

// A zero-padded name field cut at its terminator and at `size`.
std::string fieldName(const uint8_t* p, std::size_t size);

}  // namespace bvdrv
