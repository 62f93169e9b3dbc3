// The restriction-entry dialogs: DLG_EN_GROUP (with DLG_NEWGROUP), DLG_EN_VOL (with
// DLG_VRESTR), DLG_EN_HOME (with the server-directory dialog), DLG_EN_PATH and
// DLG_EN_BATCH, routers over velmoran/forms/entry and newgroup. Each works on the shared
// `gchange`, writes it only on OK and returns 1 (OK) or 0 (Cancel, close).
#pragma once

#include <windows.h>

#include <string>

#include "dialog_host.h"
#include "entry.h"

namespace velm::win {

int runGroupsDialog(const DialogHost& host);
// The new group's name into `created` on OK (emptied otherwise).
int runNewGroupDialog(const DialogHost& host, std::string& created);
int runVolumesDialog(const DialogHost& host);
int runHomeDialog(const DialogHost& host);
// DLG_EN_PATH (login script) or DLG_EN_BATCH; Edit starts the editor through
// `host.startProgram`.
int runPathDialog(const DialogHost& host, forms::PathDialog dialog);

INT_PTR CALLBACK EN_GROUPMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK NEWGROUPMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EN_VOLMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK VRESTRMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EN_HOMEMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EN_PATHMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EN_BATCHMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velm::win
