// The QUICK menu and the HOTKEY dialog, and the hot key's keyboard hook: routers to the
// decisions of quick.h.
#include <windows.h>

#include <memory>

#include "brivane_main.h"
#include "dialog_text.h"
#include "dialogs.h"
#include "driver_strings.h"
#include "quick.h"
#include "resource.h"
#include "startup.h"

namespace bvdrv {
namespace win {
namespace {

// The help filter, when the QUICK menu was the first to want it.
std::unique_ptr<HelpFilterScope> quickHelpFilter;

// ---- QUICK
void quickInit(HWND dialog, Driver& d) {
  d.quickMenuOpen = true;
  if (quickMenuUsesRememberedPlace(d)) {
    SetWindowPos(dialog, nullptr, d.quickX, d.quickY, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    centerWindow(dialog, nullptr);
  }
  d.quickShown = true;
  SetWindowLongPtrA(dialog, DWLP_USER, 1);  // placed: moves from now on are remembered
  if (!quickHelpFilter) quickHelpFilter = std::make_unique<HelpFilterScope>();
}

void quickMoved(HWND dialog, Driver& d, LPARAM lParam) {
  // The move of the dialog's creation, before it is placed, is not the user's.
  if (GetWindowLongPtrA(dialog, DWLP_USER) == 0) return;
  rememberQuickMenuPlace(d, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                         GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME),
                         GetSystemMetrics(SM_CYCAPTION));
}

// MAP changed the drives: the File Manager, when it runs, refreshes its windows.
void refreshFileManager() {
  if (HWND manager = FindWindowA("WFS_Frame", "File Manager")) {
    SendMessageA(manager, WM_COMMAND, kFileManagerRefresh, kFileManagerRefreshParam);
  }
}

// The sub-dialogs are owned by the menu. Those another part of the driver has not built
// yet answer "not supported" (or -1 when they cannot be made): the menu simply stays.
void quickCommand(HWND dialog, Driver&, int id) {
  switch (id) {
    case IDC_QUICK_MAP:
      if (runMapDialog(dialog) == 0) refreshFileManager();
      break;
    case IDC_QUICK_PRINTERS: runCaptureDialog(dialog); break;
    case IDC_QUICK_ATTACH: runAttachDialog(dialog); break;
    case IDC_QUICK_DETACH: runDetachDialog(dialog); break;
    case IDC_QUICK_OPTIONS: runDeviceDialog(dialog); break;
    case IDC_QUICK_PERMANENT: runPermanentDialog(dialog); break;
    case IDC_QUICK_HOTKEY: runHotKeyDialog(dialog); break;
    case IDC_QUICK_CLOSE: EndDialog(dialog, 1); break;
    case IDCANCEL: EndDialog(dialog, 0); break;
    default: break;
  }
}

// After answerHelp closed the help window.
void quickDestroy(Driver& d) {
  quickHelpFilter.reset();
  d.quickMenuOpen = false;
}

// ---- HOTKEY (DWLP_USER: the key the radio buttons select, 0 = none)
uint16_t selectedKey(HWND dialog) {
  return static_cast<uint16_t>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void hotKeyInit(HWND dialog, Driver& d) {
  centerWindow(dialog, nullptr);
  const int button = hotKeyButton(d.hotKey);
  SetWindowLongPtrA(dialog, DWLP_USER, button ? d.hotKey : 0);
  if (button) CheckRadioButton(dialog, IDC_HOTKEY_F1, IDC_HOTKEY_F12, button);
  CheckDlgButton(dialog, IDC_HOTKEY_DISABLE, BST_UNCHECKED);
  SetFocus(GetDlgItem(dialog, button ? button : IDC_HOTKEY_F1));
}

void hotKeyDisableToggled(HWND dialog) {
  const bool disable = IsDlgButtonChecked(dialog, IDC_HOTKEY_DISABLE) == BST_CHECKED;
  const int selected = hotKeyButton(selectedKey(dialog));
  for (int id = IDC_HOTKEY_F1; id <= IDC_HOTKEY_F12; ++id) {
    enable(dialog, id, !disable);
  }
  if (selected) CheckDlgButton(dialog, selected, disable ? BST_UNCHECKED : BST_CHECKED);
}

void hotKeyOk(HWND dialog, Driver& d) {
  const HotKeyChoice choice{selectedKey(dialog),
                            IsDlgButtonChecked(dialog, IDC_HOTKEY_DISABLE) == BST_CHECKED};
  if (!applyHotKeyChoice(d, choice)) {
    showDriverMessage(d, reinterpret_cast<Window>(dialog), 1, kMbOk | kMbIconError,
                      IDS_HOTKEY_NOT_WRITTEN);
  }
  EndDialog(dialog, 1);
}

void hotKeyCommand(HWND dialog, Driver& d, int id) {
  if (hotKeyOfButton(id) != 0) {
    SetWindowLongPtrA(dialog, DWLP_USER, hotKeyOfButton(id));
    return;
  }
  switch (id) {
    case IDC_HOTKEY_DISABLE: hotKeyDisableToggled(dialog); break;
    case IDOK: hotKeyOk(dialog, d); break;
    case IDCANCEL: EndDialog(dialog, 0); break;
    default: break;
  }
}

}  // namespace

INT_PTR runQuickMenu(HWND owner) {
  return DialogBoxParamA(instance(), "QUICK", owner, QUICKDLGPROC, 0);
}

INT_PTR runHotKeyDialog(HWND owner) {
  return DialogBoxParamA(instance(), "HOTKEY", owner, HOTKEYDLGPROC, 0);
}

}  // namespace win
}  // namespace bvdrv

using namespace bvdrv;
using namespace bvdrv::win;

extern "C" {

INT_PTR CALLBACK QUICKDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Driver* d = driver();
  if (!d) return FALSE;
  if (answerHelp(dialog, message, wParam, kHelpQuick)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: quickInit(dialog, *d); return TRUE;
    case WM_MOVE: quickMoved(dialog, *d, lParam); return FALSE;
    case WM_COMMAND: quickCommand(dialog, *d, LOWORD(wParam)); return TRUE;
    case WM_DESTROY: quickDestroy(*d); return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK HOTKEYDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  Driver* d = driver();
  if (!d) return FALSE;
  if (answerHelp(dialog, message, wParam, kHelpHotKey)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: hotKeyInit(dialog, *d); return FALSE;  // the focus is set
    case WM_COMMAND: hotKeyCommand(dialog, *d, LOWORD(wParam)); return TRUE;
    default: return FALSE;
  }
}

// The hot key: pressed while no QUICK menu is up, it runs the menu with no owner and is
// swallowed; the menu's open mark keeps a second press from nesting another.
LRESULT CALLBACK KEYBOARDFILTERFUNC(int code, WPARAM key, LPARAM data) {
  Driver* d = driver();
  if (!d) return CallNextHookEx(nullptr, code, key, data);
  switch (keyboardFilterAction(*d, code, static_cast<uint16_t>(key), static_cast<uint32_t>(data))) {
    case KeyAction::kPassToNextHook: return CallNextHookEx(nullptr, code, key, data);
    case KeyAction::kLetThrough: return 0;
    case KeyAction::kOpenQuickMenu: break;
  }
  d->quickMenuOpen = true;
  runQuickMenu(nullptr);
  d->quickMenuOpen = false;
  return 1;
}

}  // extern "C"
