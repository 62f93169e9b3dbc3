// The network operations the batch runner needs, behind one small interface: the DOS
// form of the client library (connection, object id, drive bases) and the step that
// turns a mapped drive into the host folder a program can be started in. The program
// uses BvcallsDrives; tests may wrap it to make chosen calls fail.
#pragma once

#include <cstdint>
#include <string>

namespace velm::pellixor {

// Results the program looks at; every other non-zero result is a failure.
constexpr uint16_t kBvOk = 0;
constexpr uint16_t kBvDriveInUse = 85;  // the drive letter is already redirected

// The object type of a user as the library takes it (type 1, high byte first).
constexpr uint16_t kObjectTypeUser = 0x0100;

class DriveClient {
 public:
  virtual ~DriveClient() = default;
  // BVCALLSINIT: prepares the library; the result is not looked at.
  virtual uint16_t init() = 0;
  // BVGETCONNECTIONHANDLE: the workstation's attachment to `server`.
  virtual uint16_t connectionHandle(const std::string& server, uint16_t& conn) = 0;
  // BVGETOBJECTID: the user's object id as the server sends it (high byte first in
  // memory); `id` receives those four bytes unconverted.
  virtual uint16_t objectId(uint16_t conn, const std::string& username, uint32_t& id) = 0;
  // BVSETDRIVEBASE (`drive` 1 = A): the letter leads to "VOL:DIR\SUB"; 85 when in use.
  virtual uint16_t setDriveBase(uint16_t drive, uint16_t conn, const std::string& path) = 0;
  // BVGETDRIVEPATH: the connection and the path (at most 99 characters) of the letter.
  virtual uint16_t getDrivePath(uint16_t drive, uint16_t& conn, std::string& path) = 0;
  // BVDELETEDRIVEBASE: the letter leads nowhere.
  virtual uint16_t deleteDriveBase(uint16_t drive) = 0;
  // BVRESOLVEPATH: the host folder a network path ("S:\DIR") leads to, as this program
  // reaches it.
  virtual uint16_t resolvePath(const std::string& networkPath, std::string& hostPath) = 0;
};

// The client library itself.
class BvcallsDrives : public DriveClient {
 public:
  uint16_t init() override;
  uint16_t connectionHandle(const std::string& server, uint16_t& conn) override;
  uint16_t objectId(uint16_t conn, const std::string& username, uint32_t& id) override;
  uint16_t setDriveBase(uint16_t drive, uint16_t conn, const std::string& path) override;
  uint16_t getDrivePath(uint16_t drive, uint16_t& conn, std::string& path) override;
  uint16_t deleteDriveBase(uint16_t drive) override;
  uint16_t resolvePath(const std::string& networkPath, std::string& hostPath) override;
};

// The object id text: the four bytes as stored (high byte first) read as one 32-bit
// number, in upper-case hexadecimal without leading zeros ("%lX"): bytes 00 01 2A 3F
// give "12A3F".
std::string objectIdText(uint32_t storedId);

}  // namespace velm::pellixor
