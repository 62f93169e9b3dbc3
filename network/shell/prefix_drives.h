// Drives of the Wine prefix: a drive the redirector maps to a server volume becomes a
// drive of the prefix ($WINEPREFIX/dosdevices/"f:", a link to the volume path's host
// folder), so every Windows program of the prefix opens F:\... ; cancelling removes it.
// The shell reaches the host folder through the network's data folder on this machine
// (BRIVANE_NET=dir:FOLDER, or BRIVANE_NET_FOLDER for a daemon serving FOLDER here):
// FOLDER/SERVER/volumes/VOL/DIR..., every component matched without regard to case.
// A drive never points outside its volume's folder: a component ".." or one holding a
// separator, and a link leading out of the volume, are refused.
// Without WINEPREFIX (native programs) or a known data folder nothing is made. A Windows
// shell under Wine makes and removes the drives through Wine's mount manager (the
// functions below then leave the prefix's path alone).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace brivane {

struct PrefixDrives {
  std::filesystem::path prefix;   // the Wine prefix; empty: none
  std::filesystem::path network;  // the network's data folder; empty: not known here
  bool active() const { return !prefix.empty() && !network.empty(); }
  // WINEPREFIX, and BRIVANE_NET_FOLDER else the folder of BRIVANE_NET=dir:FOLDER.
  static PrefixDrives fromEnvironment();
};

// The host folder of "VOL:DIR\SUB" on `server` below the network folder, resolved
// (links followed); false when a name is unsafe, a folder is missing or the result is
// not inside the volume's folder.
bool hostFolderOf(const std::filesystem::path& network, const std::string& server,
                  const std::string& volumePath, std::filesystem::path& out);

// The prefix's link of drive `drive` (0 = A): dosdevices/"a:".
std::filesystem::path prefixDriveLink(const std::filesystem::path& prefix, uint8_t drive);
// True when the prefix already has the drive (a local drive or another's link).
bool prefixHasDrive(const std::filesystem::path& prefix, uint8_t drive);
// Makes the drive's link to `folder`; false when it cannot.
bool linkPrefixDrive(const std::filesystem::path& prefix, uint8_t drive,
                     const std::filesystem::path& folder);
// Removes the drive's link (a link only: a real folder there is never removed).
void unlinkPrefixDrive(const std::filesystem::path& prefix, uint8_t drive);

}  // namespace brivane
