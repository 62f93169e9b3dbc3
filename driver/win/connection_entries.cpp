// The connection and browse dialogs as Windows asks for them: WNETCONNECTIONDIALOG (and
// its two older names) runs MAP or CAPTURE, WNETBROWSEDIALOG runs BROWCON or BROWQUE.
#include <windows.h>

#include <cstring>
#include <string>

#include "brivane_main.h"
#include "dialogs.h"
#include "driver_strings.h"
#include "errors.h"

namespace {

using namespace bvdrv;
using namespace bvdrv::win;

// The box for a dialog that could not be made: system-modal, error icon.
void tellNoMemory() {
  std::string text;
  Driver* d = driver();
  if (!d || !d->platform.loadString(IDS_RESTORE_NO_MEMORY, text, 256) || text.empty()) {
    text = "Insufficient memory to perform the selected operation";
  }
  MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
}

WORD connectionDialog(HWND owner, WORD type) {
  if (!driver()) return WNET_NET_ERROR;
  if (type != 1 && type != 3) return WNET_NET_ERROR;
  if (!owner) owner = GetFocus();
  HelpFilterScope helpKey;
  const WORD result = type == 1 ? runMapDialog(owner) : runCaptureDialog(owner);
  if (result == WNET_OUT_OF_MEMORY) tellNoMemory();
  return result;
}

}  // namespace

extern "C" {

WORD WINAPI WNETCONNECTIONDIALOG(HWND owner, WORD type) { return connectionDialog(owner, type); }
WORD WINAPI WNETCONNECTDIALOG(HWND owner, WORD type) { return connectionDialog(owner, type); }
WORD WINAPI WNETDISCONNECTDIALOG(HWND owner, WORD type) { return connectionDialog(owner, type); }

// OK leaves the chosen path (at most 127 characters) in `path`.
WORD WINAPI WNETBROWSEDIALOG(HWND owner, WORD type, LPSTR path) {
  if (!driver()) return WNET_NET_ERROR;
  if (!path) return WNET_BAD_POINTER;
  if (type < 1 || type > 3) return WNET_BAD_VALUE;
  HelpFilterScope helpKey;
  std::string chosen;
  const WORD result = type == 1 ? runBrowseDialog(owner, type, chosen) : runBrowseQueueDialog(owner, chosen);
  if (result == WNET_OUT_OF_MEMORY) tellNoMemory();
  if (result == WNET_SUCCESS) {
    const std::size_t n = chosen.size() < 127 ? chosen.size() : 127;
    std::memcpy(path, chosen.data(), n);
    path[n] = '\0';
  }
  return result;
}

}  // extern "C"
