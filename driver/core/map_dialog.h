// The portable part of the MAP dialog (drive connections): the drive table it draws, each
// drive's display text, the path field's forms, Set Root's rewrite and what Map, Map
// Delete and Permanent do. MAPDLGPROC (driver/win/connection_dialogs.cpp) routes to these.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "driver.h"

namespace bvdrv {

constexpr uint32_t kHelpMap = 4020;
constexpr uint32_t kHelpBrowseVolumes = 4050;

// Drive flags as the list tells drives apart (a network drive has bit 0 or bit 1 set).
constexpr uint8_t kNoDrive = 0x00;
constexpr uint8_t kLocalDrive = 0x80;
constexpr uint8_t kNotSearchDrive = 0xFF;

struct DriveEntry {
  uint16_t connection = 0;  // from the drive connection table
  uint8_t handle = 0;       // from GetDirectoryHandle
  uint8_t flags = kNoDrive;
  uint8_t search = kNotSearchDrive;  // position 0..15 in the search drive vector
  uint8_t permanent = 0;
  uint8_t drawnSelected = 0;
};
using DriveTable = std::array<DriveEntry, 26>;

bool isNetworkDrive(const DriveEntry& e);
bool isSearchDrive(const DriveEntry& e);

// The table afresh from the shell: the search drive vector, the drive connection table and
// GetDirectoryHandle per drive. A drive the shell does not map is local when the workstation
// has it (its current directory can be read), else no drive. The permanent marks are the
// driver's.
void refreshDriveTable(Driver& d, DriveTable& table);

// "(S1:) " for a search drive, then "[" + remote name + "]  " + the drive's current
// directory; empty when the drive's remote name cannot be had.
std::string driveDisplay(Driver& d, const DriveTable& table, int drive);
// The same from its "[" on: the path field's text and the permanent list's value.
std::string permanentValue(const std::string& display);

// The connection and directory of the path field: "[SRV/VOL:ROOT] DIR" or "SRV/VOL:DIR".
void mapPathParts(const std::string& field, std::string& connection, std::string& directory);

// Set Root: the field rewritten as "[" + root + "]   " + rest, with the caret at `caret`.
std::string setRootText(const std::string& field, std::size_t caret);

// The string that tells a failed Map's WNet code (0: nothing to tell).
uint16_t mapErrorString(uint16_t code);

// The buttons a selected drive enables.
struct MapButtons {
  bool map = false, mapDelete = false, setRoot = false, browse = false;
};
MapButtons mapButtons(const DriveEntry* selected);

// The Permanent box for a selected drive: enabled, and ticked.
struct PermanentBox {
  bool enabled = true, checked = false;
};
PermanentBox permanentBox(const Driver& d, const DriveEntry* selected);

// A question with OK/Cancel under the warning caption: true for OK.
using Confirm = std::function<bool(uint16_t stringId)>;

// What a button did: the string to show as an error (0 none) and whether a connection was
// made or removed.
struct MapOutcome {
  uint16_t message = 0;
  bool changed = false;
};

// "&Map" on drive 0..25 (-1: none selected) with the path field and the Permanent box.
MapOutcome mapDrive(Driver& d, DriveTable& table, int drive, const std::string& field, bool permanent,
                    const Confirm& confirm);
// "Map &Delete".
MapOutcome mapDelete(Driver& d, DriveTable& table, int drive, bool permanent, const Confirm& confirm);
// "Perma&nent" toggled to `checked`: the WIN.INI entry written or deleted with the mark.
uint16_t setPermanent(Driver& d, DriveTable& table, int drive, bool checked);

// "A:" .. "Z:".
std::string driveName(int drive);

}  // namespace bvdrv
