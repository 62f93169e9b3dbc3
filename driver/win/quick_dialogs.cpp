// The QUICK menu and the HOTKEY dialog, and the hot key's keyboard hook.
// Not built yet: the procedures handle nothing and the hook passes everything on.
#include <windows.h>

#include "dialogs.h"

extern "C" {

INT_PTR CALLBACK QUICKDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK HOTKEYDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
LRESULT CALLBACK KEYBOARDFILTERFUNC(int code, WPARAM key, LPARAM data) {
  return CallNextHookEx(nullptr, code, key, data);
}

}  // extern "C"
