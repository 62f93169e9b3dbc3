// The selection criteria dialogs: DLG_CR_GROUP, DLG_CR_EXPIR, DLG_CR_LOGIN, DLG_CR_TODAY,
// DLG_GC_RESTR, DLG_GC_SURE, DLG_SELUSER and DLG_CHANGEPWD, routers over
// velmoran/forms/selcrit. Each runs modal over `host.owner`, centred on it, and returns 1
// for OK and 0 for Cancel or a close (DLG_SELUSER: 0 when closed).
#pragma once

#include <windows.h>

#include "dialog_host.h"
#include "selcrit.h"

namespace velm::win {

int runGroupDialog(const DialogHost& host);
int runDateDialog(const DialogHost& host, forms::DateDialog dialog);
int runRestrictionChoiceDialog(const DialogHost& host);
int runSureDialog(const DialogHost& host);
// One account after another; for Modify and List it opens the restriction pages through
// the table, for Delete it deletes the account under the progress dialog.
int runSelectUserDialog(const DialogHost& host);
int runChangePasswordDialog(const DialogHost& host);

INT_PTR CALLBACK CR_GROUPMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CR_EXPIRMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CR_LOGINMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CR_TODAYMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GC_RESTRMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GC_SUREMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SELUSERMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CHANGEPWDMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velm::win
