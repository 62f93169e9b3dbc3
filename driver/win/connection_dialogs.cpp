// MAP (drive connections) and BROWCON (volumes and directories), with the connection and
// browse entry points Windows calls.
// Not built yet: the entry points answer "not supported" and the procedures handle nothing.
#include <windows.h>

#include <string>

#include "dialogs.h"
#include "errors.h"

namespace bvdrv {
namespace win {

WORD runMapDialog(HWND) { return WNET_NOT_SUPPORTED; }

WORD runBrowseDialog(HWND, WORD, std::string&) { return WNET_NOT_SUPPORTED; }

}  // namespace win
}  // namespace bvdrv

extern "C" {

WORD WINAPI WNETCONNECTIONDIALOG(HWND, WORD) { return bvdrv::WNET_NOT_SUPPORTED; }
WORD WINAPI WNETCONNECTDIALOG(HWND, WORD) { return bvdrv::WNET_NOT_SUPPORTED; }
WORD WINAPI WNETDISCONNECTDIALOG(HWND, WORD) { return bvdrv::WNET_NOT_SUPPORTED; }
WORD WINAPI WNETBROWSEDIALOG(HWND, WORD, LPSTR) { return bvdrv::WNET_NOT_SUPPORTED; }

INT_PTR CALLBACK MAPDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK CONNDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
LRESULT CALLBACK KEYBOARDDIREDITPROC(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

}  // extern "C"
