// The template dialogs on Windows: the template list DLG_TEMPL (TEMPLMSGPROC), the
// duplicate dialog DLG_DUPTEMPL (DUPTEMPLMSGPROC) and the template selection DLG_SELTEMPL
// (SELTEMPLMSGPROC), routers over velmoran/forms/templlist.
#pragma once

#include <windows.h>

#include "commandtable.h"

namespace velm::win {

// DLG_TEMPL on `FileName`: 1 when the working copy (`tdata.ptfilename`) is to be saved,
// 0 otherwise (the working copy is then gone). Edit opens the restriction pages.
int runTemplateListDialog(HMODULE resources, HWND owner, forms::CommandContext& ctx);

// DLG_SELTEMPL on the loaded template file: 1 when `gchange` holds the chosen template's
// settings (or no template file is loaded), 0 on Cancel (`gchange` as it was).
int runSelectTemplateDialog(HMODULE resources, HWND owner, forms::MainWindowState& main);

INT_PTR CALLBACK TEMPLMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DUPTEMPLMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SELTEMPLMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velm::win
