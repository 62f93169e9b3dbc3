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

// DLG_MYIO as the directory dialog on the server in use: volumes in 102, the current
// path's subdirectories in 103. 1 with `FileName` the chosen path ("VOL:DIR\SUB"),
// upper-cased; 0 after Cancel.
int runHomeDirectoryDialog(HMODULE resources, HWND owner, forms::MainWindowState& main);

INT_PTR CALLBACK HOMEDIALOGMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OPENDIALOGMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SAVEDIALOGMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velm::win
