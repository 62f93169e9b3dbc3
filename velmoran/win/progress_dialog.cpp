#include "progress_dialog.h"

#include <memory>

#include "addprogress.h"
#include "msgbox.h"
#include "resource.h"
#include "statusrun.h"
#include "strings_ids.h"
#include "win32_progress.h"

namespace velm::win {
namespace {

// DLG_USERIRPT: besides the run's texts, the counts of the adding run, shown whenever the
// run lets the dialog take its messages.
class AddingProgressWindow : public Win32ProgressWindow {
 public:
  AddingProgressWindow(HWND dialog, const AddingCounts& counts)
      : Win32ProgressWindow(dialog), counts_(counts) {}
  void pump() override {
    showCounts();
    Win32ProgressWindow::pump();
  }
  void showCounts() {
    const std::string text = forms::countsText(counts_);
    if (text == shown_) return;
    setItemText(forms::kCountsControl, text);
    shown_ = text;
  }

 private:
  const AddingCounts& counts_;
  std::string shown_;
};

// What one open progress dialog works with; lives on runProgressDialog's stack and
// reaches the procedure through DialogBoxParam's lParam and DWLP_USER.
struct ProgressDialogParams {
  VelmoranState& state;
  ProgressDialog which;
  bool buildAdding = false;  // DLG_USERIRPT builds "a1" itself (Add -> From a List, Individual)
  std::unique_ptr<Win32ProgressWindow> window;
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
  if (params->which == ProgressDialog::Adding) {
    params->state.addingCounts = AddingCounts{};
    params->window = std::make_unique<AddingProgressWindow>(hDlg, params->state.addingCounts);
  } else {
    params->window = std::make_unique<Win32ProgressWindow>(hDlg);
  }
  params->state.ghWnd = params->window.get();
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
  VelmoranState& state = params->state;
  if (params->buildAdding) {
    const bool individual = state.menuItem == IDM_ADD_INDIVIDUAL;
    const std::optional<std::string> command = forms::prepareAddingRun(state, individual);
    if (!command) {
      // Nothing ran: what stopped it is in the error line and the error log.
      params->result = 1;
      messageBox(state.messageBoxes, state.ghWnd->itemText(IDC_ADDRPT_ERROR), IDS_ERROR,
                 MbIcon::Information);
      EndDialog(hDlg, 1);
      return;
    }
    state.str = *command;
  }
  params->result = params->which == ProgressDialog::Adding ? runAddingDialogCommand(state)
                                                           : runStatusDialogCommand(state);
  if (auto* adding = dynamic_cast<AddingProgressWindow*>(params->window.get()))
    adding->showCounts();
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

std::optional<int32_t> runAddingProgressDialog(HMODULE resources, HWND owner,
                                               VelmoranState& state) {
  ProgressDialogParams params{state, ProgressDialog::Adding, true, nullptr, std::nullopt};
  ProgressWindow* const previous = state.ghWnd;
  const INT_PTR ended = DialogBoxParamA(resources, DLG_USERIRPT, owner, USERIRPTMSGPROC,
                                        reinterpret_cast<LPARAM>(&params));
  state.ghWnd = previous;
  if (ended == -1) return std::nullopt;
  return params.result;
}

std::optional<int32_t> runProgressDialog(HMODULE resources, HWND owner, VelmoranState& state,
                                         ProgressDialog which) {
  ProgressDialogParams params{state, which, false, nullptr, std::nullopt};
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
