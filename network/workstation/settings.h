// The workstation settings: which servers the workstation attaches to when a program
// starts, which one is primary, and the login kept for each (`brivane login`). A login
// is kept as the user name and the 16-byte login digest the server's keyed login takes
// (never the password); the file is readable by its owner only.
//
// Where: $BRIVANE_WORKSTATION, else $XDG_CONFIG_HOME/brivane/workstation.ini, else
// ~/.config/brivane/workstation.ini. Format (docs/workstation.md):
//   [Workstation]
//   Servers=FS1,FS2
//   Primary=FS1
//   [Login FS1]
//   User=ADMIN
//   Digest=32 hexadecimal digits
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brivane {

struct KeptLogin {
  std::string user;
  std::array<uint8_t, 16> digest{};
};

struct WorkstationSettings {
  std::vector<std::string> servers;  // attached at start, in this order
  std::string primary;               // empty: the first attached
  std::map<std::string, KeptLogin> logins;  // by server name
};

std::string workstationSettingsPath();
// A missing file gives empty settings and true; an unreadable or malformed one false.
bool loadWorkstationSettings(const std::string& path, WorkstationSettings& out,
                             std::string& error);
// Writes the file whole (a new file renamed over the old), owner-only.
bool saveWorkstationSettings(const std::string& path, const WorkstationSettings& settings,
                             std::string& error);

}  // namespace brivane
