// The restriction pages on Windows: the summary page DLG_IDDTEMPL (DLG_IDDTEMPL_2 while
// templates are edited) and the detail pages DLG_IDDACT, DLG_IDDPWD and DLG_IDDCONN, each
// a router over velmoran/forms/restrpages. The dialogs they open from other helpers'
// work (groups, volumes, paths, the password change, the template selection) are reached
// through the command table's dialogs, so a dialog not there yet says so.
#pragma once

#include <windows.h>

#include "commandtable.h"
#include "win32_boxes.h"

namespace velm::win {

// Opens the summary page over `owner` on `gchange`, for `menuItem`. Returns 1 on OK (for
// Modify -> Individual User after "c6" was dispatched), 0 on Cancel or when the page
// could not be opened. The current directory is the start-up one afterwards.
int runRestrictionPages(HMODULE resources, HWND owner, forms::CommandContext& ctx);

// Redraws every section of an open summary page from `g`.
void refreshIDDTEMPL(HWND hDlg, const CHANGES& g);

// While it lives, the program's message boxes (when they are Win32 boxes) are owned by
// `window`, so that a message of a dialog stands over that dialog.
class BoxOwner {
 public:
  BoxOwner(MessageBoxes* boxes, HWND window);
  ~BoxOwner();
  BoxOwner(const BoxOwner&) = delete;
  BoxOwner& operator=(const BoxOwner&) = delete;

 private:
  Win32MessageBoxes* boxes_;
  HWND previous_ = nullptr;
};

// The dialog procedures, for the system's names.
INT_PTR CALLBACK IDDTEMPLMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK IDDACTMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK IDDPWDMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK IDDCONNMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velm::win
