/*
 * Forwards each DriveClient operation to the matching client library call, passing zero or null
 * for the arguments the program leaves unused, and copies the library's fixed buffers into
 * strings. objectIdText turns the stored id bytes into hexadecimal text.
 */
#include "drives.h"

#include <cstdio>
#include <cstring>

#include "bvcalls.h"

namespace velm::pellixor {

uint16_t BvcallsDrives::init() { return BVCALLSINIT(nullptr, nullptr); }

uint16_t BvcallsDrives::connectionHandle(const std::string& server, uint16_t& conn) {
  return BVGETCONNECTIONHANDLE(server.c_str(), 0, &conn, nullptr);
}

uint16_t BvcallsDrives::objectId(uint16_t conn, const std::string& username, uint32_t& id) {
  return BVGETOBJECTID(conn, username.c_str(), kObjectTypeUser, &id);
}

uint16_t BvcallsDrives::setDriveBase(uint16_t drive, uint16_t conn, const std::string& path) {
  return BVSETDRIVEBASE(drive, conn, 0, path.c_str(), 0);
}

uint16_t BvcallsDrives::getDrivePath(uint16_t drive, uint16_t& conn, std::string& path) {
  char buffer[100] = {};
  const uint16_t rc = BVGETDRIVEPATH(drive, 0, &conn, buffer, nullptr);
  // Ends the text even if the library filled all 100 bytes, so at most 99 characters are kept.
  buffer[sizeof buffer - 1] = '\0';
  path = buffer;
  return rc;
}

uint16_t BvcallsDrives::deleteDriveBase(uint16_t drive) { return BVDELETEDRIVEBASE(drive, 0); }

uint16_t BvcallsDrives::resolvePath(const std::string& networkPath, std::string& hostPath) {
  char buffer[1024] = {};
  const uint16_t rc = BVRESOLVEPATH(networkPath.c_str(), buffer, sizeof buffer);
  // On failure the host path is emptied rather than left holding part of a buffer.
  hostPath = rc == kBvOk ? buffer : "";
  return rc;
}

std::string objectIdText(uint32_t storedId) {
  unsigned char bytes[4];
  // Copying the bytes in memory order makes the result independent of the host's byte order: 00 01
  // 2A 3F read as 0x00012A3F on any machine.
  std::memcpy(bytes, &storedId, sizeof bytes);
  const unsigned long value = (static_cast<unsigned long>(bytes[0]) << 24) |
                              (static_cast<unsigned long>(bytes[1]) << 16) |
                              (static_cast<unsigned long>(bytes[2]) << 8) |
                              static_cast<unsigned long>(bytes[3]);
  // Eight hexadecimal digits and the terminator fit easily.
  char text[16];
  std::snprintf(text, sizeof text, "%lX", value);
  return text;
}

}  // namespace velm::pellixor
