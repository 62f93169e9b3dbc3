// MAP (drive connections) and BROWCON (volumes and directories).
// Not built yet: the procedures handle nothing.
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

INT_PTR CALLBACK MAPDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK CONNDLGPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
LRESULT CALLBACK KEYBOARDDIREDITPROC(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

}  // extern "C"
