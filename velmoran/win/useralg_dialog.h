// The username algorithm dialog DLG_USERALG (USERALGMSGPROC), opened from the add
// dialogs: a router over velmoran/forms/useralg.h; its arrow buttons are drawn from the
// bitmaps UPARROW and DOWNARROW (the _H ones while pressed).
#pragma once

#include <windows.h>

#include "commandtable.h"

namespace velm::win {

// Runs DLG_USERALG over `owner`: 1 after OK (`userAlgorithm` and the settings' code),
// 0 after Cancel (`userAlgorithm` as before).
int runUserAlgorithmDialog(HMODULE resources, HWND owner, forms::MainWindowState& main);

INT_PTR CALLBACK USERALGMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velm::win
