/*
 * Shows a help book in a top-level window of a class registered in this module: a topic list box
 * on the left and a read-only multiline edit on the right. showHelp creates the window once per
 * book and passes the book through the creation parameters. WM_CREATE stores it in the window's
 * user data, where later messages find it. A map from book to window lets later calls reuse the
 * open window, and both WM_DESTROY and closeHelp drop the entry, so the next showHelp creates a
 * new one.
 */
#include "helpbook_window.h"

#include <map>
#include <string>

namespace velm::win {
namespace {

constexpr int kTopicList = 100;
constexpr int kTopicText = 101;
constexpr int kListWidth = 200;

// One window per book, as the help viewer of the platform keeps one per help file.
std::map<const HelpBook*, HWND>& windows() {
  // A function-local static, so the map exists on first use from any caller. It is keyed by the
  // book's address, and the window reads the book back through that same pointer, so each HelpBook
  // object must outlive its window.
  static std::map<const HelpBook*, HWND> open;
  return open;
}

// The module this code is in (the program, or the driver's DLL): its window class.
HINSTANCE thisModule() {
  HMODULE self = nullptr;
  // Asks for the module that holds this function's own address without raising its reference
  // count. The class is then registered, and windows created, in whichever module this code is
  // linked into.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&thisModule), &self);
  return self;
}

const HelpBook* bookOf(HWND hWnd) {
  return reinterpret_cast<const HelpBook*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
}

void showTopicText(HWND hWnd, int index) {
  const HelpBook* book = bookOf(hWnd);
  if (!book) return;
  const auto& topics = book->topics();
  // LB_GETCURSEL gives a negative value when nothing is selected; that, like any index past the
  // last topic, leaves the window as it is.
  if (index < 0 || static_cast<std::size_t>(index) >= topics.size()) return;
  const HelpTopic& t = topics[static_cast<std::size_t>(index)];
  SetDlgItemTextA(hWnd, kTopicText, (std::string(t.title) + "\r\n\r\n" + t.text).c_str());
  SetWindowTextA(hWnd, (std::string(book->caption) + " - " + t.title).c_str());
}

void layout(HWND hWnd) {
  RECT r{};
  GetClientRect(hWnd, &r);
  MoveWindow(GetDlgItem(hWnd, kTopicList), 0, 0, kListWidth, r.bottom, TRUE);
  MoveWindow(GetDlgItem(hWnd, kTopicText), kListWidth, 0, r.right - kListWidth, r.bottom, TRUE);
}

void create(HWND hWnd, const HelpBook* book) {
  // Stored before anything else, because layout, showTopicText and the later message handlers all
  // read the book back through bookOf.
  SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(book));
  HINSTANCE inst = thisModule();
  HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0, 0, 0, hWnd,
                              reinterpret_cast<HMENU>(kTopicList), inst, nullptr);
  CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                  0, 0, 0, 0, hWnd, reinterpret_cast<HMENU>(kTopicText), inst, nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (int id : {kTopicList, kTopicText})
    SendDlgItemMessageA(hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (const HelpTopic& t : book->topics())
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.title));
  // The children were made with zero size; layout fits them to the current client area.
  layout(hWnd);
}

LRESULT CALLBACK helpProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      create(hWnd, static_cast<const HelpBook*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
      return 0;
    case WM_SIZE: layout(hWnd); return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kTopicList && HIWORD(wParam) == LBN_SELCHANGE)
        showTopicText(hWnd, static_cast<int>(SendDlgItemMessageA(hWnd, kTopicList, LB_GETCURSEL, 0, 0)));
      return 0;
    case WM_DESTROY:
      if (const HelpBook* book = bookOf(hWnd)) windows().erase(book);
      return 0;
    default: return DefWindowProcA(hWnd, message, wParam, lParam);
  }
}

bool registerClass(const HelpBook& book) {
  WNDCLASSA existing{};
  // A class that an earlier call already registered in this module is reused as it is.
  if (GetClassInfoA(thisModule(), book.windowClass, &existing)) return true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = helpProc;
  wc.hInstance = thisModule();
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = book.windowClass;
  return RegisterClassA(&wc) != 0;
}

}  // namespace

void showHelp(const HelpBook& book, HWND owner, int context) {
  HWND window = helpWindow(book);
  if (window == nullptr) {
    if (!registerClass(book)) return;
    window = CreateWindowExA(0, book.windowClass, book.caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, 620, 400, owner, nullptr, thisModule(),
                             const_cast<HelpBook*>(&book));
    if (window == nullptr) return;
    windows()[&book] = window;
  }
  const auto& topics = book.topics();
  const HelpTopic& wanted = findHelpTopic(topics, context);
  int index = 0;
  // The selected index is that of the last topic whose context equals the context of the topic
  // findHelpTopic returns, and stays 0 when no topic matches.
  for (std::size_t k = 0; k < topics.size(); ++k)
    if (topics[k].context == wanted.context) index = static_cast<int>(k);
  SendDlgItemMessageA(window, kTopicList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  showTopicText(window, index);
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
}

void closeHelp(const HelpBook& book) {
  if (HWND window = helpWindow(book)) DestroyWindow(window);
  windows().erase(&book);
}

HWND helpWindow(const HelpBook& book) {
  const auto it = windows().find(&book);
  return it == windows().end() ? nullptr : it->second;
}

}  // namespace velm::win
