// The report viewer DLG_VIEWLIST and its page-number dialog DLG_GOTOPAGE: routers over
// the viewer's logic of velmoran/forms (viewer.h).
#pragma once

#include <windows.h>

#include <string>

#include "commandtable.h"

namespace velm::win {

// Opens the viewer over `owner` on the report of `main.state.menuItem` (`FileName` for
// View > A File). 1 after OK; 0 after a failure (already shown in a message box) or a
// close.
int runViewListDialog(HMODULE resources, HWND owner, forms::MainWindowState& main);

// The page-number dialog: the page chosen (1 .. endPage), or -1 after Cancel.
int runGotoPageDialog(HMODULE resources, HWND owner, int16_t endPage, MessageBoxes* boxes);

// The display text for an edit control: every line feed preceded by a carriage return,
// and every TAB turned into the blanks up to the next multiple of 8 columns. An edit
// control places TABs by the dialog's font, not by its own fixed-pitch one, so the
// report's columns would not line up under their heading.
std::string editControlText(const std::string& text);

INT_PTR CALLBACK VIEWLISTMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GOTOPAGEMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velm::win
