#include "help_window.h"

#include <string>

#include "help.h"

namespace velm::win {
namespace {

constexpr int kTopicList = 100;
constexpr int kTopicText = 101;
constexpr int kListWidth = 200;

HWND gHelp = nullptr;  // one help window per program, as the help viewer of the platform

// The Help button ids of the dialogs (9999, 2001, 202 and the per-dialog ones).
constexpr int kHelpButtonIds[] = {9999, 2001, 202, 5201, 101, 109};

void showTopicText(HWND hWnd, int index) {
  const auto& topics = forms::helpTopics();
  if (index < 0 || static_cast<std::size_t>(index) >= topics.size()) return;
  const forms::HelpTopic& t = topics[static_cast<std::size_t>(index)];
  SetDlgItemTextA(hWnd, kTopicText, (std::string(t.title) + "\r\n\r\n" + t.text).c_str());
  SetWindowTextA(hWnd, (std::string("Velmoran Help - ") + t.title).c_str());
}

void layout(HWND hWnd) {
  RECT r{};
  GetClientRect(hWnd, &r);
  MoveWindow(GetDlgItem(hWnd, kTopicList), 0, 0, kListWidth, r.bottom, TRUE);
  MoveWindow(GetDlgItem(hWnd, kTopicText), kListWidth, 0, r.right - kListWidth, r.bottom, TRUE);
}

LRESULT CALLBACK helpProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      HINSTANCE inst = GetModuleHandleA(nullptr);
      HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0, 0, 0,
                                  hWnd, reinterpret_cast<HMENU>(kTopicList), inst, nullptr);
      CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                          ES_AUTOVSCROLL,
                      0, 0, 0, 0, hWnd, reinterpret_cast<HMENU>(kTopicText), inst, nullptr);
      HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
      for (int id : {kTopicList, kTopicText})
        SendDlgItemMessageA(hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      for (const forms::HelpTopic& t : forms::helpTopics())
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.title));
      layout(hWnd);
      return 0;
    }
    case WM_SIZE: layout(hWnd); return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kTopicList && HIWORD(wParam) == LBN_SELCHANGE)
        showTopicText(hWnd, static_cast<int>(SendDlgItemMessageA(hWnd, kTopicList, LB_GETCURSEL, 0, 0)));
      return 0;
    case WM_DESTROY: gHelp = nullptr; return 0;
    default: return DefWindowProcA(hWnd, message, wParam, lParam);
  }
}

bool registerHelpClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = helpProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kHelpWindowClass;
  registered = RegisterClassA(&wc) != 0;
  return registered;
}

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

void showHelpTopic(HWND owner, int context) {
  if (gHelp == nullptr) {
    if (!registerHelpClass()) return;
    gHelp = CreateWindowExA(0, kHelpWindowClass, "Velmoran Help", WS_OVERLAPPEDWINDOW,
                            CW_USEDEFAULT, CW_USEDEFAULT, 620, 400, owner, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    if (gHelp == nullptr) return;
  }
  const auto& topics = forms::helpTopics();
  const forms::HelpTopic& wanted = forms::helpTopic(context);
  int index = 0;
  for (std::size_t k = 0; k < topics.size(); ++k)
    if (topics[k].context == wanted.context) index = static_cast<int>(k);
  SendDlgItemMessageA(gHelp, kTopicList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  showTopicText(gHelp, index);
  ShowWindow(gHelp, SW_SHOWNORMAL);
  SetForegroundWindow(gHelp);
}

void closeHelp() {
  if (gHelp != nullptr) DestroyWindow(gHelp);
  gHelp = nullptr;
}

HWND helpWindow() { return gHelp; }

HelpKey::HelpKey()
    : hook_(SetWindowsHookExA(WH_MSGFILTER, helpKeyHook, nullptr, GetCurrentThreadId())) {}

HelpKey::~HelpKey() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
}

}  // namespace velm::win
