// CAPTURE (printer connections) and BROWQUE (print queues).
// Not built yet: the procedures handle nothing.
#include <windows.h>

#include <string>

#include "dialogs.h"
#include "errors.h"

namespace bvdrv {
namespace win {

WORD runCaptureDialog(HWND) { return WNET_NOT_SUPPORTED; }

WORD runBrowseQueueDialog(HWND, std::string&) { return WNET_NOT_SUPPORTED; }

}  // namespace win
}  // namespace bvdrv

extern "C" {

INT_PTR CALLBACK PRINTCONDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK QUEUEDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // extern "C"
