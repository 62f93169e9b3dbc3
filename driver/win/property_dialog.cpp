// PROPERTY (a file's server attributes, owner, size and dates) with the entry points the
// File Manager calls for its "&Network..." button.
// Not built yet: the entry points answer "not supported" and the procedure handles nothing.
#include <windows.h>

#include "dialogs.h"
#include "errors.h"

extern "C" {

WORD WINAPI WNETPROPERTYDIALOG(HWND, WORD, WORD, LPSTR, WORD) { return bvdrv::WNET_NOT_SUPPORTED; }
WORD WINAPI WNETGETPROPERTYTEXT(WORD, WORD, LPSTR, LPSTR, WORD, WORD) { return bvdrv::WNET_NOT_SUPPORTED; }

INT_PTR CALLBACK PROPERTYDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // extern "C"
