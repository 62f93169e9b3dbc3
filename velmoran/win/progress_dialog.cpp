#include "progress_dialog.h"

#include "resource.h"
#include "statusrun.h"
#include "win32_progress.h"

namespace velm::win {
namespace {

// What one open progress dialog works with; lives on runProgressDialog's stack and
// reaches the procedure through DialogBoxParam's lParam and DWLP_USER.
struct ProgressDialogParams {
  VelmoranState& state;
  ProgressDialog which;
  std::optional<Win32ProgressWindow> window;
  std::optional<int32_t> result;
};

ProgressDialogParams* paramsOf(HWND hDlg) {
  return reinterpret_cast<ProgressDialogParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

// Opening: become the progress window, allow the run, and leave the run itself to a
// posted command so that the dialog is on the screen before the work starts.
INT_PTR becomeProgressWindow(HWND hDlg, LPARAM lParam) {
  auto* params = reinterpret_cast<ProgressDialogParams*>(lParam);
  SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
  centreOnOwner(hDlg);
  params->window.emplace(hDlg);
  params->state.ghWnd = &*params->window;
  params->state.contflag = 1;
  PostMessageA(hDlg, WM_COMMAND, kRunCommandId, 0);
  return TRUE;
}

void runCommandString(HWND hDlg) {
  ProgressDialogParams* params = paramsOf(hDlg);
  if (params == nullptr || params->result) return;  // runs once, even if posted again
  // A modal dialog is first shown when its queue runs empty, which the run's own pumping
  // never lets happen: show it now, so the run is seen and can be cancelled.
  ShowWindow(hDlg, SW_SHOWNORMAL);
  UpdateWindow(hDlg);
  params->result = params->which == ProgressDialog::Adding
                       ? runAddingDialogCommand(params->state)
                       : runStatusDialogCommand(params->state);
  EndDialog(hDlg, 1);
}

// The run stops at its next check; the dialog stays until the run returns.
void cancelRun(HWND hDlg) {
  if (ProgressDialogParams* params = paramsOf(hDlg)) params->state.contflag = 0;
}

}  // namespace

ProgressDialog progressDialogFor(const std::string& command) {
  const std::size_t first = command.find_first_not_of(' ');
  const bool adding =
      first != std::string::npos && (command[first] == 'a' || command[first] == 'A');
  return adding ? ProgressDialog::Adding : ProgressDialog::Status;
}

void centreOnOwner(HWND dialog) {
  // The owner's client area, in screen coordinates.
  RECT area{};
  const HWND owner = GetWindow(dialog, GW_OWNER);
  if (owner != nullptr && IsWindowVisible(owner) && GetClientRect(owner, &area)) {
    MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&area), 2);
  } else {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  RECT box{};
  GetWindowRect(dialog, &box);
  const LONG x = area.left + ((area.right - area.left) - (box.right - box.left)) / 2;
  const LONG y = area.top + ((area.bottom - area.top) - (box.bottom - box.top)) / 2;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Cancel (2) and the window's close stop the run; the text controls' notifications
// (201..203) are ignored.
INT_PTR CALLBACK STATUSMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return becomeProgressWindow(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kRunCommandId: runCommandString(hDlg); return TRUE;
        case IDCANCEL: cancelRun(hDlg); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE:
      cancelRun(hDlg);
      return TRUE;
    default:
      return FALSE;
  }
}

// The adding dialog's Cancel button is 1; 2 (Esc) cancels too. Closing the window by the
// system menu does nothing while the run goes on.
INT_PTR CALLBACK USERIRPTMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return becomeProgressWindow(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kRunCommandId: runCommandString(hDlg); return TRUE;
        case IDOK:
        case IDCANCEL: cancelRun(hDlg); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE:
      return TRUE;
    default:
      return FALSE;
  }
}

std::optional<int32_t> runProgressDialog(HMODULE resources, HWND owner, VelmoranState& state,
                                         ProgressDialog which) {
  ProgressDialogParams params{state, which, std::nullopt, std::nullopt};
  ProgressWindow* const previous = state.ghWnd;
  const bool adding = which == ProgressDialog::Adding;
  const INT_PTR ended =
      DialogBoxParamA(resources, adding ? DLG_USERIRPT : DLG_STATUS, owner,
                      adding ? USERIRPTMSGPROC : STATUSMSGPROC,
                      reinterpret_cast<LPARAM>(&params));
  state.ghWnd = previous;
  if (ended == -1) return std::nullopt;
  return params.result;
}

}  // namespace velm::win
