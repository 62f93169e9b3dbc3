// The dialog procedures are routers: each case calls a named helper, the work is in the
// portable core (attach_dialogs.h, startup.h).
#include "dialogs.h"

#include <vector>

#include "attach_dialogs.h"
#include "brivane_main.h"
#include "dialog_text.h"
#include "driver_help.h"
#include "driver_strings.h"
#include "resource.h"
#include "helpbook_window.h"
#include "startup.h"

namespace bvdrv {
namespace win {
namespace {

// The help file the dialogs call, BRIVANE.HLP, is the driver's own help book
// (driver/help.txt), shown in the driver's help window.
const velm::win::HelpBook kDriverHelp{"BrivaneHelp", "Brivane Help", &driverHelpTopics};

// The IDC_SERVER selection. With nothing selected, index is CB_ERR and "" is returned, so callers
// can tell no selection apart from a selected empty line.
std::string comboSelection(HWND dialog, LRESULT& index) {
  index = SendDlgItemMessageA(dialog, IDC_SERVER, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return {};
  const LRESULT length = SendDlgItemMessageA(dialog, IDC_SERVER, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  std::vector<char> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  SendDlgItemMessageA(dialog, IDC_SERVER, CB_GETLBTEXT, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}

// ---- NOLOAD
void noLoadInit(HWND dialog, NoLoadState* state) {
  // The state pointer is kept in DWLP_USER so that noLoadOk, which runs on a later message, can
  // reach it.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  centerWindow(dialog, nullptr);
  SetDlgItemTextA(dialog, IDC_NOLOAD_TEXT, state->text.c_str());
  CheckDlgButton(dialog, IDC_NOLOAD_DISABLE, BST_UNCHECKED);
}

void noLoadOk(HWND dialog) {
  auto* state = reinterpret_cast<NoLoadState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // disable is written only on OK; Cancel leaves it as the caller set it.
  if (state) state->disable = IsDlgButtonChecked(dialog, IDC_NOLOAD_DISABLE) == BST_CHECKED;
  EndDialog(dialog, IDOK);
}

// ---- ATTACH (DWLP_USER: 1 when the user is logged in somewhere)
void attachInit(HWND dialog, Driver& d) {
  centerWindow(dialog, nullptr);
  const std::string user = currentUser(d);
  // The logged-in flag is kept in DWLP_USER for attachOk, which passes it to attachFromDialog.
  SetWindowLongPtrA(dialog, DWLP_USER, user.empty() ? 0 : 1);
  fillCombo(GetDlgItem(dialog, IDC_SERVER), attachServerList(d, !user.empty()));
  SetDlgItemTextA(dialog, IDC_USER, user.c_str());
}

void attachOk(HWND dialog, Driver& d) {
  LRESULT index = 0;
  const std::string server = comboSelection(dialog, index);
  // With no server chosen, the dialog stays open after the error.
  if (index == CB_ERR) {
    MessageBeep(0);
    showDriverMessage(d, reinterpret_cast<Window>(dialog), 1, kMbOk | kMbIconError,
                      IDS_ATTACH_BAD_SERVER);
    return;
  }
  // A selected empty line closes the dialog as if the attach had succeeded.
  if (server.empty()) {
    EndDialog(dialog, 1);
    return;
  }
  const std::string user = itemText(dialog, IDC_USER, 48);
  // Read straight into the buffer that is wiped after the attempt.
  std::string password(49, '\0');
  // 49 bytes hold up to 48 characters; the resize then trims the string to the text actually read.
  GetDlgItemTextA(dialog, IDC_PASSWORD, &password[0], 49);
  password.resize(std::char_traits<char>::length(password.c_str()));
  const bool loggedIn = GetWindowLongPtrA(dialog, DWLP_USER) != 0;
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // The mouse is captured while the blocking attach runs and released afterwards.
  SetCapture(dialog);
  const uint16_t message = attachFromDialog(d, server, user, password, loggedIn);
  // The password field is emptied whether or not the attach worked.
  SetDlgItemTextA(dialog, IDC_PASSWORD, "");
  ReleaseCapture();
  SetCursor(previous);
  // A message id of 0 means success; any other id is shown with the IDS_WARNING title and the
  // dialog stays open for another try.
  if (message == 0) {
    EndDialog(dialog, 1);
    return;
  }
  MessageBeep(0);
  MessageBoxA(dialog, driverText(d, message).c_str(), driverText(d, IDS_WARNING).c_str(), MB_OK | MB_ICONHAND);
}

// ---- DETACH
void detachInit(HWND dialog, Driver& d) {
  centerWindow(dialog, nullptr);
  std::vector<std::string> names;
  // The logged-in test is made again here, as in attachInit.
  for (const DetachEntry& e : detachServerList(d, !currentUser(d).empty())) names.push_back(e.name);
  fillCombo(GetDlgItem(dialog, IDC_SERVER), names);
}

void detachOk(HWND dialog, Driver& d) {
  LRESULT index = 0;
  const std::string server = comboSelection(dialog, index);
  // Unlike ATTACH, DETACH only beeps when no server is chosen.
  if (index == CB_ERR) {
    MessageBeep(0);
    return;
  }
  if (server.empty()) {
    EndDialog(dialog, 1);
    return;
  }
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // When detachFromDialog calls this lambda, it asks IDS_DETACH_PRIMARY with OK/Cancel, and only
  // OK answers true.
  const DetachOutcome outcome = detachFromDialog(d, server, [&] {
    return showDriverMessage(d, reinterpret_cast<Window>(dialog), 0, kMbOkCancel,
                             IDS_DETACH_PRIMARY) == kIdOk;
  });
  SetCursor(previous);
  // Any other outcome leaves the dialog open.
  if (outcome == DetachOutcome::closed) EndDialog(dialog, 1);
}

}  // namespace

void showDialogHelp(HWND dialog, DWORD context) {
  velm::win::showHelp(kDriverHelp, dialog, static_cast<int>(context));
}

bool answerHelp(HWND dialog, UINT message, WPARAM wParam, uint32_t context) {
  switch (message) {
    case WM_COMMAND:
      // Other commands return false, so the caller's switch still sees IDOK and IDCANCEL.
      if (LOWORD(wParam) != IDC_HELP_BUTTON) return false;
      break;
    case WM_HELP:
    case kHelpMessage:
      break;
    case WM_DESTROY:
      velm::win::closeHelp(kDriverHelp);
      return false;
    default:
      return false;
  }
  showDialogHelp(dialog, context);
  return true;
}

INT_PTR runAttachDialog(HWND owner) {
  return DialogBoxParamA(instance(), "ATTACH", owner, ATTACHDLGPROC, 0);
}

INT_PTR runDetachDialog(HWND owner) {
  return DialogBoxParamA(instance(), "DETACH", owner, DETACHDLGPROC, 0);
}

namespace {

// ATTACH and DETACH answer the same messages: their own opening and OK, Cancel, and help
// by their context (the Help button, F1) with the help window closed at the end.
using ServerDialogStep = void (*)(HWND, Driver&);
INT_PTR routeServerDialog(HWND dialog, UINT message, WPARAM wParam, ServerDialogStep init,
                          ServerDialogStep ok, uint32_t helpContext) {
  Driver* d = driver();
  if (!d) return FALSE;
  // Help is tried before the switch, so WM_DESTROY closes the help window for both dialogs.
  if (answerHelp(dialog, message, wParam, helpContext)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      init(dialog, *d);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: ok(dialog, *d); return TRUE;
        // Cancel ends with 0, the cancelled value of runAttachDialog.
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace
}  // namespace win
}  // namespace bvdrv

using namespace bvdrv;
using namespace bvdrv::win;

extern "C" INT_PTR CALLBACK NOLOADDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // lParam is the NoLoadState given to DialogBoxParam; it must live until the dialog ends.
      noLoadInit(dialog, reinterpret_cast<NoLoadState*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: noLoadOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

extern "C" INT_PTR CALLBACK ATTACHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // ATTACH and DETACH differ only in their opening and OK steps and their help context.
  return routeServerDialog(dialog, message, wParam, attachInit, attachOk, kHelpAttach);
}

extern "C" INT_PTR CALLBACK DETACHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return routeServerDialog(dialog, message, wParam, detachInit, detachOk, kHelpDetach);
}
