#include "help_window.h"

#include "helpbook_window.h"
#include "help.h"

namespace velm::win {
namespace {

// The Help button ids of the dialogs (9999, 2001, 202 and the per-dialog ones).
constexpr int kHelpButtonIds[] = {9999, 2001, 202, 5201, 101, 109};

const HelpBook kVelmoranHelp{kHelpWindowClass, "Velmoran Help", &forms::helpTopics};

// F1 in a dialog: its Help button's command, as a click would send it.
LRESULT CALLBACK helpKeyHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && msg != nullptr && msg->message == WM_KEYDOWN &&
      msg->wParam == VK_F1) {
    HWND dialog = GetAncestor(msg->hwnd, GA_ROOT);
    for (int id : kHelpButtonIds) {
      HWND button = GetDlgItem(dialog, id);
      char cls[16] = "";
      if (button != nullptr && GetClassNameA(button, cls, sizeof cls) > 0 &&
          lstrcmpiA(cls, "Button") == 0 && IsWindowEnabled(button)) {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        return 1;
      }
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void showHelpTopic(HWND owner, int context) { showHelp(kVelmoranHelp, owner, context); }

void closeHelp() { closeHelp(kVelmoranHelp); }

HWND helpWindow() { return helpWindow(kVelmoranHelp); }

HelpKey::HelpKey()
    : hook_(SetWindowsHookExA(WH_MSGFILTER, helpKeyHook, nullptr, GetCurrentThreadId())) {}

HelpKey::~HelpKey() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
}

}  // namespace velm::win
