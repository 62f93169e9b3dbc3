// The first half of WNETRESTORECONNECTION: its settings and the restore table read from
// WIN.INI [Network], checked against what the workstation has now. Entries that are
// already right are marked permanent here (a port's capture options restored); the rest
// is what the RESTORE dialog works through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"
#include "restore_table.h"

namespace bvdrv {

struct RestoreSettings {
  bool force = false;         // ForceRestore: replace conflicting connections unasked
  uint32_t displayMs = 1000;  // RestoreDisplayTimeout, at most 60 seconds; 0 hides the dialog
};
RestoreSettings readRestoreSettings(Driver& d);

// DOS 3Bh: true when the current directory of the path's drive became the path.
bool changeDirectory(Driver& d, const std::string& path);

// The restore table of the permanent list; entries already right are left out and marked.
std::vector<RestoreEntry> restoreTable(Driver& d);

}  // namespace bvdrv
