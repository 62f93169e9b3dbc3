// The help key: while a driver dialog runs, F1 in any of its controls asks the dialog for
// its help (kHelpMessage to the control's parent).
#include <windows.h>

#include "dialogs.h"

namespace {

HHOOK helpFilter = nullptr;

}  // namespace

namespace bvdrv {
namespace win {

HelpFilterScope::HelpFilterScope() {
  if (helpFilter) return;
  helpFilter = SetWindowsHookExA(WH_MSGFILTER, HELPFILTERFUNC, nullptr, GetCurrentThreadId());
  owner_ = helpFilter != nullptr;
}

HelpFilterScope::~HelpFilterScope() {
  if (!owner_) return;
  UnhookWindowsHookEx(helpFilter);
  helpFilter = nullptr;
}

}  // namespace win
}  // namespace bvdrv

extern "C" LRESULT CALLBACK HELPFILTERFUNC(int code, WPARAM wParam, LPARAM lParam) {
  if (code < 0) return CallNextHookEx(helpFilter, code, wParam, lParam);
  if (code != MSGF_DIALOGBOX) return 0;
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  if (message && message->message == WM_KEYDOWN && message->wParam == VK_F1) {
    PostMessageA(GetParent(message->hwnd), bvdrv::win::kHelpMessage,
                 reinterpret_cast<WPARAM>(message->hwnd), 0);
    return 1;
  }
  return 0;
}
