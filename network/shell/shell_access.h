// What a program reaches of its workstation's shell: the register-level call and the
// C++ side the client library and the tools use. The shell object of a program's own
// process (`Shell`) is one; a resident shell process of the workstation, reached over its
// local link (network/workstation), is the other. Both answer alike: a program cannot
// tell them apart but by the tables being shared with the other programs of its
// workstation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell_types.h"

namespace brivane {

using Block = std::vector<uint8_t>;

class ShellAccess {
 public:
  virtual ~ShellAccess() = default;

  // The register-level call, shaped like the shell's interrupt interface.
  virtual void call(ShellRegs& regs, ShellBuffers& buffers) = 0;
  // Gives the shell time to learn of broadcast messages waiting on its servers; a shell
  // signals them to its broadcast callback as the broadcast mode says.
  virtual void pollMessages() {}

  // ---- connections (codes: 0, 89xxh from a server, 88xxh the workstation's own)
  virtual uint16_t attach(const std::string& server, uint8_t& id) = 0;
  virtual uint16_t detach(uint8_t id) = 0;
  virtual uint16_t logout(uint8_t id) = 0;
  virtual uint16_t login(uint8_t id, const std::string& user, const std::string& password) = 0;
  virtual uint16_t loginWithDigest(uint8_t id, const std::string& user,
                                   const uint8_t* digest16) = 0;
  virtual bool loginDigest(uint8_t id, std::array<uint8_t, 16>& digest) const = 0;
  virtual std::string loggedInUser(uint8_t id) const = 0;

  // Read from the connection id and server name tables.
  bool inUse(uint8_t id) const;
  std::string serverName(uint8_t id) const;
  uint8_t findServer(const std::string& server) const;  // any case; 0 when not attached
  std::vector<uint8_t> connectionIds() const;           // attached ids, in id order

  virtual uint8_t preferred() const = 0;
  virtual uint8_t primary() const = 0;
  virtual uint8_t defaultConnection() const = 0;
  virtual uint8_t effectiveConnection() const = 0;  // preferred if attached, else default
  virtual void setPreferred(uint8_t id) = 0;
  virtual void setPrimary(uint8_t id) = 0;

  // ---- requests: a block without its length word to connection `id`
  virtual uint16_t request(uint8_t id, uint8_t function, const Block& block, Block& reply) = 0;

  // ---- drives and directory handles
  virtual uint16_t mapDrive(uint8_t drive, uint8_t id, uint8_t base, const std::string& path,
                            bool temporary = false) = 0;
  virtual uint16_t unmapDrive(uint8_t drive) = 0;
  virtual uint16_t drivePath(uint8_t drive, uint8_t& id, std::string& path) = 0;
  virtual void setCurrentDrive(uint8_t drive) = 0;
  virtual uint16_t allocTempHandle(uint8_t id, uint8_t base, const std::string& path,
                                   uint8_t& handle, uint8_t& rights) = 0;
  virtual uint16_t freeHandle(uint8_t id, uint8_t handle) = 0;

  // ---- the tables, in the shell's own memory (the driver reads and writes them there)
  uint8_t* driveConnectionTable() { return tables().driveConn.data(); }
  uint8_t* driveHandleTable() { return tables().driveHandle.data(); }
  uint8_t* driveFlagTable() { return tables().driveFlags.data(); }
  uint8_t* connectionIdTable() { return tables().connTable.data(); }
  uint8_t* serverNameTable() { return tables().nameTable.data(); }
  virtual ShellTables& tables() = 0;
  virtual const ShellTables& tables() const = 0;
};

}  // namespace brivane
