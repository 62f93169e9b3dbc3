// The calls of the printer side of Windows: the printer connection dialog (as the control
// panel's printer settings open it) and the print queue browser.
#include <string>

#include "host_commands.h"
#include "host_driver.h"

namespace nethost {
namespace {

using Args = std::vector<std::string>;
using ConnectionDialog = WORD(WINAPI*)(HWND, WORD);
using BrowseDialog = WORD(WINAPI*)(HWND, WORD, LPSTR);

WORD typeOr(const Args& args, WORD type) {
  return static_cast<WORD>(args.empty() ? type : std::stoi(args[0]));
}

// Type 3 (printers) unless the caller names another.
std::string mapPrinters(HWND owner, const Args& args) {
  return "WNETCONNECTIONDIALOG " + std::to_string(entry<ConnectionDialog>(27)(owner, typeOr(args, 3)));
}

// Type 2 (a print queue) unless the caller names another.
std::string browseQueues(HWND owner, const Args& args) {
  char path[128] = {};
  const WORD r = entry<BrowseDialog>(15)(owner, typeOr(args, 2), path);
  return "WNETBROWSEDIALOG " + std::to_string(r) + (r == 0 ? " " + std::string(path) : std::string());
}

}  // namespace

CommandTable captureCommands() {
  return {
      {"&Print", "&Map printers...", "MAPPRINTERS", mapPrinters},
      {"&Print", "&Browse queues...", "BROWSEQUEUES", browseQueues},
  };
}

}  // namespace nethost
