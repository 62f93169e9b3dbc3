// The drive connection calls of the File Manager: its connection dialog (MAP) and the
// browse dialog for volumes and directories (BROWCON); for scripts also the calls that
// look at, cancel and restore a drive's connection.
#include <string>

#include "host_commands.h"
#include "host_driver.h"

namespace nethost {
namespace {

using Args = std::vector<std::string>;
using ConnectionDialog = WORD(WINAPI*)(HWND, WORD);
using BrowseDialog = WORD(WINAPI*)(HWND, WORD, LPSTR);

std::string mapDrives(HWND owner, const Args&) {
  return "WNETCONNECTIONDIALOG " + std::to_string(entry<ConnectionDialog>(27)(owner, 1));
}

std::string browseVolumes(HWND owner, const Args&) {
  char path[256] = {};
  const WORD r = entry<BrowseDialog>(15)(owner, 1, path);
  return "WNETBROWSEDIALOG " + std::to_string(r) + " " + path;
}

}  // namespace

CommandTable mapCommands() {
  return {
      {"&Disk", "&Map drives...", "MAPDRIVES", mapDrives, false},
      {"&Disk", "&Browse volumes...", "BROWSEVOLUMES", browseVolumes},
  };
}

}  // namespace nethost
