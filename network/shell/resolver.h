// Network paths through the workstation's file system: "SERVER/VOL:PATH", "VOL:PATH"
// (on the preferred, else the default server) and "X:\PATH" on a mapped drive lead to
// a host path inside the server's volume folder. The server matches the names without
// regard to case and names a missing last part in upper case; nothing that would leave
// the volume resolves. Every program uses this one resolver: the batch runner to work on
// a mapped drive, account creation to copy login scripts, directory removal to walk
// trustee directories.
#pragma once

#include <cstdint>
#include <string>

#include "shell.h"

namespace brivane {

// 0 and the host path (as the daemon's or this machine's file system names it), or a
// code: 899Ch bad path, 8801h no such connection or drive, 89xxh from the server.
uint16_t resolveNetworkPath(ShellAccess& shell, const std::string& text, std::string& hostPath);

}  // namespace brivane
