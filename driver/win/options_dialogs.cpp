// DEVICE2 (the driver's options) with WNETDEVICEMODE, IDD_FLAGS (a port's capture
// options) and the spin control class "VrelScroll" they use.
// Not built yet: the entry point answers "not supported" and the procedures handle nothing.
#include <windows.h>

#include "dialogs.h"
#include "errors.h"

namespace bvdrv {
namespace win {

INT_PTR runDeviceDialog(HWND) { return -1; }

INT_PTR runFlagsDialog(HWND, int) { return -1; }

}  // namespace win
}  // namespace bvdrv

extern "C" {

WORD WINAPI WNETDEVICEMODE(HWND) { return bvdrv::WNET_NOT_SUPPORTED; }

INT_PTR CALLBACK DEVICEDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK FLAGSDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
LRESULT CALLBACK FLAGSEDITPROC(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
LRESULT CALLBACK SCROLLWNDPROC(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

}  // extern "C"
