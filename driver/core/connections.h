// Drive and printer connections: what a local drive or printer port is connected to, and
// making and breaking connections through the shell's DOS redirector; the port routines
// the print-job and queue entry points share.
#pragma once

#include <cstdint>
#include <string>

#include "driver.h"

namespace bvdrv {

// `size` counts bytes with the terminator (in: the room, out: what the answer needs).
uint16_t wnetGetConnection(Driver& d, const char* local, char* remote, uint16_t& size);
// The password is not used.
uint16_t wnetAddConnection(Driver& d, const char* netPath, const char* password, const char* local);
// The force flag is not used.
uint16_t wnetCancelConnection(Driver& d, const char* name, bool force);

// A port name LPT1..LPT3 is replaced by the port's remote name; then the text is split
// into server and the rest (splitQueueName).
void splitPortConnection(Driver& d, const std::string& name, std::string& server,
                         std::string& rest);
// Whether one of the 8 entries of the server name table is `server` (any case).
bool isServerAttached(Driver& d, const std::string& server);
// The capture options of a permanent port (0..2) from WIN.INI [Network] LPTn-OPTIONS.
void restorePortOptions(Driver& d, int port);

// The server name of connection `id` (1..8) from the shell's table; empty when none.
std::string connectionServerName(Driver& d, uint8_t id);
// GetObjectName: the name of an object id (wire order); completion code.
uint8_t getObjectName(Driver& d, const std::array<uint8_t, 4>& id, std::string& name);

}  // namespace bvdrv
