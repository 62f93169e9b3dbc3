// DLG_MYIO as the open and save dialogs: routers over the file dialogs' logic of
// velmoran/forms (fileio.h), listing with the system's directory listing.
#pragma once

#include <windows.h>

#include "commandtable.h"

namespace velm::win {

enum class FileDialogKind { Open, Save };

// Runs the dialog over `owner` with the caller's shared variables (`main.io`, and
// `FileName` as the save dialog's starting name). 1 with `FileName` the chosen full name,
// upper-cased; 0 after Cancel. The current directory is the program's own afterwards.
int runFileDialog(HMODULE resources, HWND owner, forms::MainWindowState& main,
                  FileDialogKind kind);

INT_PTR CALLBACK OPENDIALOGMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SAVEDIALOGMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velm::win
