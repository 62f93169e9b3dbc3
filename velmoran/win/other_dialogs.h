// The server dialog DLG_SERVER (SERVERMSGPROC), the batch dialog DLG_PELLIXOR
// (PELLIXORMSGPROC) and the About box DLG_ABOUT (ABOUTMSGPROC): routers over
// velmoran/forms (serverdlg.h, batchdlg.h).
#pragma once

#include <windows.h>

#include "commandtable.h"

namespace velm::win {

// 1 after OK with `gconn` and `serverInUse` the chosen server; 0 after Cancel.
int runServerDialog(HMODULE resources, HWND owner, forms::MainWindowState& main);

// 1 after OK with the batch runner's values in `main.batch`; 0 after Cancel. Browse
// opens the file dialog of `dialogs`.
int runPellixorDialog(HMODULE resources, HWND owner, forms::MainWindowState& main,
                      const forms::DialogTable& dialogs);

// 1 after OK, 0 after Esc or the window's close.
int runAboutDialog(HMODULE resources, HWND owner);

INT_PTR CALLBACK SERVERMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PELLIXORMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ABOUTMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velm::win
