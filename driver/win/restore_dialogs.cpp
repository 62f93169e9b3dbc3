// The RESTORE, ATTACHME and PERMANENT dialogs and WNETRESTORECONNECTION: routers to the
// portable work in restore_run.h.
#include <windows.h>

#include <string>
#include <vector>

#include "attach.h"
#include "brivane_main.h"
#include "dialog_text.h"
#include "dialogs.h"
#include "driver_strings.h"
#include "errors.h"
#include "resource.h"
#include "restore_run.h"
#include "startup.h"

namespace bvdrv {
namespace win {
namespace {

// Reaches RESTOREDLGPROC through lParam. table points at the vector that wnetRestoreConnection
// gives its callback, and it stays valid for the modal dialog. shown records whether the window
// has been made visible.
struct RestoreState {
  const std::vector<RestoreEntry>* table;
  RestoreSettings settings;
  bool shown;
};

// server is input to the dialog; user and password are filled only when OK is pressed.
struct AttachMeState {
  std::string server, user, password;
};

// Keeps the progress dialog painted while it waits out the display time.
void waitSince(DWORD start, DWORD ms) {
  // Unsigned subtraction stays correct when the tick count wraps: if start is 0xFFFFFFF0 and the
  // count is now 0x10, the difference is 0x20. Pending messages are pumped on each 10 ms pass so
  // the window keeps painting.
  while (GetTickCount() - start < ms) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(10);
  }
}

// Whatever the answer, user and password are overwritten, with empty strings after Cancel. The
// swap moves the caller's previous password into state.password, where wipe clears it. The
// function returns true only when OK ended the dialog with 1.
bool runAttachMe(HWND owner, const std::string& server, std::string& user, std::string& password) {
  AttachMeState state{server, {}, {}};
  const INT_PTR answer = DialogBoxParamA(instance(), "ATTACHME", owner, ATTACHMEDLGPROC,
                                         reinterpret_cast<LPARAM>(&state));
  user = state.user;
  password.swap(state.password);
  wipe(state.password);
  return answer == 1;
}

void restoreRun(HWND dialog, Driver& d) {
  auto* state = reinterpret_cast<RestoreState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (!state) return;
  for (const RestoreEntry& e : *state->table) {
    // With a displayMs of zero, the window is never shown, no texts are set and there is no
    // waiting, so the restore runs unseen. The first entry shown makes the window visible once.
    if (state->settings.displayMs != 0) {
      if (!state->shown) {
        ShowWindow(dialog, SW_SHOW);
        state->shown = true;
      }
      SetDlgItemTextA(dialog, IDC_RESTORE_LOCAL, e.local.c_str());
      SetDlgItemTextA(dialog, IDC_RESTORE_REMOTE, e.remote.c_str());
      // Paints the new texts now, before restoreEntry holds this procedure.
      UpdateWindow(dialog);
    }
    // The clock starts before restoreEntry, so its run time counts toward the display time. With
    // displayMs 1000 and a 300 ms entry, waitSince waits about 700 ms more; an entry that takes
    // longer gets no wait.
    const DWORD start = GetTickCount();
    // The lambda is how restoreEntry asks for a user and password; the ATTACHME dialog is then
    // owned by the progress dialog.
    restoreEntry(d, e, state->settings, reinterpret_cast<Window>(dialog),
                 [dialog](const std::string& server, std::string& user, std::string& password) {
                   return runAttachMe(dialog, server, user, password);
                 });
    if (state->settings.displayMs != 0) waitSince(start, state->settings.displayMs);
  }
  // Ends with 1 only after every entry; the lambda in WNETRESTORECONNECTION ignores this result.
  EndDialog(dialog, 1);
}

void attachMeInit(HWND dialog, AttachMeState* state) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  centerWindow(dialog, nullptr);
  SetDlgItemTextA(dialog, IDC_ATTACHME_SERVER, state->server.c_str());
  // Typing is limited to 47 characters, the same length attachMeOk reads back with itemText.
  SendDlgItemMessageA(dialog, IDC_ATTACHME_USER, EM_LIMITTEXT, 47, 0);
  SendDlgItemMessageA(dialog, IDC_ATTACHME_PASSWORD, EM_LIMITTEXT, 47, 0);
  SetFocus(GetDlgItem(dialog, IDC_ATTACHME_USER));
}

void attachMeOk(HWND dialog) {
  auto* state = reinterpret_cast<AttachMeState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (state) {
    state->user = itemText(dialog, IDC_ATTACHME_USER, 47);
    state->password = itemText(dialog, IDC_ATTACHME_PASSWORD, 47);
  }
  // The password control is emptied before the dialog closes.
  SetDlgItemTextA(dialog, IDC_ATTACHME_PASSWORD, "");
  EndDialog(dialog, 1);
}

// The list is filled from the driver and its first row selected. An empty list has no selection,
// so Delete then reports that nothing is selected.
void permanentInit(HWND dialog, Driver& d) {
  centerWindow(dialog, nullptr);
  HWND list = GetDlgItem(dialog, IDC_PERMANENT_LIST);
  fillList(list, permanentList(d));
  SendMessageA(list, LB_SETCURSEL, 0, 0);
}

void permanentDelete(HWND dialog, Driver& d) {
  HWND list = GetDlgItem(dialog, IDC_PERMANENT_LIST);
  const LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) {
    showDriverMessage(d, reinterpret_cast<Window>(dialog), 1, kMbOk | kMbIconError, IDS_PERMANENT_NOT_SELECTED);
    return;
  }
  const std::string item = listText(list, index);
  // Nothing is deleted unless the question is answered with OK.
  if (showDriverMessage(d, reinterpret_cast<Window>(dialog), 0, kMbOkCancel,
                        permanentDeleteQuestion(item)) != kIdOk) {
    return;
  }
  // The driver's entry is removed first, then the list row at the same index.
  deletePermanent(d, item);
  SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

}  // namespace

INT_PTR runPermanentDialog(HWND owner) {
  return DialogBoxParamA(instance(), "PERMANENT", owner, PERMDLGPROC, 0);
}

}  // namespace win
}  // namespace bvdrv

using namespace bvdrv;
using namespace bvdrv::win;

extern "C" {

// The LPSTR argument is unused. wnetRestoreConnection decides what to restore and calls the lambda
// with the table and settings; the lambda's stack holds the state for the modal dialog.
WORD WINAPI WNETRESTORECONNECTION(HWND owner, LPSTR) {
  Driver* d = driver();
  if (!d) return WNET_NET_ERROR;
  return wnetRestoreConnection(*d, [owner](const std::vector<RestoreEntry>& table,
                                           const RestoreSettings& settings) {
    RestoreState state{&table, settings, false};
    DialogBoxParamA(instance(), "RESTORE", owner, RESTOREDLGPROC, reinterpret_cast<LPARAM>(&state));
  });
}

INT_PTR CALLBACK RESTOREDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Driver* d = driver();
  if (!d) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      centerWindow(dialog, nullptr);
      // The work is posted, not run here, so WM_INITDIALOG returns and creation finishes first;
      // restoreRun then runs from the dialog's message loop.
      PostMessageA(dialog, WM_COMMAND, IDM_RESTORE_RUN, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDM_RESTORE_RUN) {
        restoreRun(dialog, *d);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

// Needs no driver: it only moves text between its state and the controls.
INT_PTR CALLBACK ATTACHMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      attachMeInit(dialog, reinterpret_cast<AttachMeState*>(lParam));
      return FALSE;  // the focus is on the user name
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: attachMeOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

INT_PTR CALLBACK PERMDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  Driver* d = driver();
  if (!d) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      permanentInit(dialog, *d);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PERMANENT_DELETE: permanentDelete(dialog, *d); return TRUE;
        // Close ends with 1 and Cancel with 0; deletions already made remain either way.
        case IDC_PERMANENT_CLOSE: EndDialog(dialog, 1); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // extern "C"
