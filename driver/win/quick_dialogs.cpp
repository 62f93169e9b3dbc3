// The QUICK menu and the HOTKEY dialog, the hot key's keyboard hook and the help key's
// message filter.
// Not built yet: the procedures handle nothing and the hooks pass everything on.
#include <windows.h>

#include "dialogs.h"

extern "C" {

INT_PTR CALLBACK QUICKDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK HOTKEYDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
LRESULT CALLBACK HELPFILTERFUNC(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
LRESULT CALLBACK KEYBOARDFILTERFUNC(int code, WPARAM key, LPARAM data) {
  return CallNextHookEx(nullptr, code, key, data);
}

}  // extern "C"
