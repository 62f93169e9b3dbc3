// CAPTURE (printer connections) and BROWQUE (print queues): routers to the portable work
// in capture.h. CAPTURE's port list is owner-drawn, with the PERMPRINTER bitmap before a
// permanent port.
#include <windows.h>

#include <string>
#include <vector>

#include "attach_dialogs.h"
#include "brivane_main.h"
#include "capture.h"
#include "dialog_text.h"
#include "dialogs.h"
#include "driver_strings.h"
#include "errors.h"
#include "resource.h"
#include "startup.h"

extern "C" {
// Runs the CAPTURE and BROWQUE modal dialogs. runCaptureDialog and runBrowseQueueDialog keep a
// CaptureDialog or QueueDialog on their own stack and pass its address through DialogBoxParamA.
// The procedures store that address in DWLP_USER at WM_INITDIALOG, and every later message reads
// it back and goes to a helper. The helpers call the capture functions with the driver and
// CaptureState, then redraw the buttons and lists from the result. If the dialog cannot be
// created, the -1 result is turned into WNET_OUT_OF_MEMORY. Port list lines are owner-drawn from
// the port state and the driver's permPorts.
INT_PTR CALLBACK PRINTCONDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK QUEUEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}

namespace bvdrv {
namespace win {
namespace {

// What DialogBoxParamA returns when a dialog cannot be created; runFlagsDialog's result is
// compared with the same value.
constexpr INT_PTR kDialogFailed = -1;

// What CAPTURE keeps while it is open (DWLP_USER).
struct CaptureDialog {
  // Port table refreshed by refreshPorts; entry n belongs to list item n, so a list index is also
  // the index into ports.
  CaptureState state;
  HBITMAP permanent = nullptr;  // none when NoPermDisplay is set
  CaptureDialog() = default;
  // Not copyable, so the bitmap handle has one owner and the destructor deletes it once.
  CaptureDialog(const CaptureDialog&) = delete;
  CaptureDialog& operator=(const CaptureDialog&) = delete;
  // Runs when runCaptureDialog returns, after DialogBoxParamA has ended the dialog and no more
  // drawing can use the bitmap.
  ~CaptureDialog() {
    if (permanent) DeleteObject(permanent);
  }
};

// What BROWQUE keeps while it is open: where OK leaves the path.
struct QueueDialog {
  // Only queueOk writes through this pointer; Cancel and Close leave the caller's string as it
  // was.
  std::string* path = nullptr;
};

// Null until WM_INITDIALOG stores the pointer; the procedures give messages that arrive earlier
// default handling.
CaptureDialog* captureOf(HWND dialog) {
  return reinterpret_cast<CaptureDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}
QueueDialog* queueOf(HWND dialog) {
  return reinterpret_cast<QueueDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// ---- CAPTURE

int selectedPort(HWND dialog) {
  // No selection maps to kNoPort, which the capture functions and permanentBoxFor take as "no
  // port".
  const LRESULT at = SendDlgItemMessageA(dialog, IDC_CAPTURE_PORTS, LB_GETCURSEL, 0, 0);
  return at == LB_ERR ? kNoPort : static_cast<int>(at);
}

// The queue combo filled again from every attached server, the previous choice kept.
void fillQueues(HWND dialog, Driver& d) {
  HWND combo = GetDlgItem(dialog, IDC_CAPTURE_QUEUE);
  // Read before fillCombo replaces the combo's contents, otherwise the previous choice would be
  // lost.
  const std::string previous = windowText(combo);
  Hourglass wait;
  const std::vector<std::string> queues = captureQueueList(d);
  fillCombo(combo, queues);
  // A non-negative result means the previous text is in the new list, so the matching item is
  // selected by exact match.
  if (keptSelection(queues, previous) >= 0) {
    const LRESULT at =
        SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(previous.c_str()));
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  } else {
    SetWindowTextA(combo, previous.c_str());  // a typed queue stays
  }
}

// The buttons and the permanent box for the chosen port.
void showPort(HWND dialog, Driver& d, CaptureDialog& c) {
  const int port = selectedPort(dialog);
  // A port counts as connected only when one is selected; Options and Disconnect follow this
  // value, while Connect only needs a selection.
  const bool connected = port != kNoPort && c.state.ports[static_cast<std::size_t>(port)].connected();
  enable(dialog, IDC_CAPTURE_CONNECT, port != kNoPort);
  enable(dialog, IDC_CAPTURE_OPTIONS, connected);
  enable(dialog, IDC_CAPTURE_DISCONNECT, connected);
  // The box shows what permanentBoxFor decides for this port, not what the user last clicked.
  CheckDlgButton(dialog, IDC_CAPTURE_PERMANENT, permanentBoxFor(d, c.state, port) ? BST_CHECKED : BST_UNCHECKED);
  // Redrawn so the permanent bitmap and remote name follow the state that has just changed.
  InvalidateRect(GetDlgItem(dialog, IDC_CAPTURE_PORTS), nullptr, TRUE);
  // A button that has just been switched off (Disconnect after its work) hands the
  // keyboard to Close.
  HWND focus = GetFocus();
  if (!focus || (GetParent(focus) == dialog && !IsWindowEnabled(focus))) {
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_CAPTURE_CLOSE)), TRUE);
  }
}

void captureInit(HWND dialog, Driver& d, CaptureDialog& c) {
  centerWindow(dialog, nullptr);
  // When NoPermDisplay is set, permanent stays null, so the bitmap and legend are hidden and
  // drawPort reserves no bitmap column.
  if (d.noPermDisplay == 0) c.permanent = LoadBitmapA(instance(), "PERMPRINTER");
  ShowWindow(GetDlgItem(dialog, IDC_CAPTURE_PERM_BITMAP), c.permanent ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(dialog, IDC_CAPTURE_PERM_LEGEND), c.permanent ? SW_SHOW : SW_HIDE);
  refreshPorts(d, c.state.ports);
  HWND list = GetDlgItem(dialog, IDC_CAPTURE_PORTS);
  // kPorts items whose value is the port number; drawPort reads it back from itemData.
  for (int p = 0; p < kPorts; ++p) SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(p));
  fillQueues(dialog, d);
  // No port is selected yet, so all three buttons wait for the first LBN_SELCHANGE, which runs
  // showPort.
  enable(dialog, IDC_CAPTURE_OPTIONS, false);
  enable(dialog, IDC_CAPTURE_DISCONNECT, false);
  enable(dialog, IDC_CAPTURE_CONNECT, false);
  CheckDlgButton(dialog, IDC_CAPTURE_PERMANENT, permanentBoxFor(d, c.state, kNoPort) ? BST_CHECKED : BST_UNCHECKED);
}

bool permanentTicked(HWND dialog) { return IsDlgButtonChecked(dialog, IDC_CAPTURE_PERMANENT) == BST_CHECKED; }

void captureConnectButton(HWND dialog, Driver& d, CaptureDialog& c) {
  // Shows the wait cursor while captureConnect talks to the shell.
  Hourglass wait;
  const std::string queue = windowText(GetDlgItem(dialog, IDC_CAPTURE_QUEUE));
  // Questions from captureConnect go to askOkCancel; the returned message id goes to tellError,
  // and showPort then reads the updated state.
  const uint16_t message = captureConnect(d, c.state, selectedPort(dialog), queue, permanentTicked(dialog),
                                          [&](uint16_t id) { return askOkCancel(dialog, d, id); });
  tellError(dialog, d, message);
  showPort(dialog, d, c);
}

void captureDisconnectButton(HWND dialog, Driver& d, CaptureDialog& c) {
  const uint16_t message = captureDisconnect(d, c.state, selectedPort(dialog), permanentTicked(dialog),
                                             [&](uint16_t id) { return askOkCancel(dialog, d, id); });
  tellError(dialog, d, message);
  showPort(dialog, d, c);
}

void capturePermanentBox(HWND dialog, Driver& d, CaptureDialog& c) {
  const bool ticked = permanentTicked(dialog);
  // The click has already toggled the box, so a nonzero message means the old state must be put
  // back before the error is shown.
  const uint16_t message = capturePermanent(d, c.state, selectedPort(dialog), ticked);
  if (message != 0) {
    // Nothing was made permanent or removed: the box goes back to what it showed.
    CheckDlgButton(dialog, IDC_CAPTURE_PERMANENT, ticked ? BST_UNCHECKED : BST_CHECKED);
    tellError(dialog, d, message);
  }
  // Redrawn in either case so the bitmap column matches the driver's permPorts.
  InvalidateRect(GetDlgItem(dialog, IDC_CAPTURE_PORTS), nullptr, TRUE);
}

void captureOptions(HWND dialog, Driver& d) {
  const int port = selectedPort(dialog);
  if (port == kNoPort) {
    tellError(dialog, d, IDS_CAPTURE_NO_PORT);
    return;
  }
  // A flags dialog that cannot be created is reported as the no-memory message.
  if (runFlagsDialog(dialog, port) == kDialogFailed) tellError(dialog, d, IDS_RESTORE_NO_MEMORY);
}

void captureServers(HWND dialog, Driver& d, CaptureDialog& c, bool attach) {
  // The result of the attach or detach dialog is ignored; queues and ports are re-read every time,
  // unlike queueServers.
  if (attach) runAttachDialog(dialog);
  else runDetachDialog(dialog);
  fillQueues(dialog, d);
  // A detach may have taken ports with it.
  refreshPorts(d, c.state.ports);
  showPort(dialog, d, c);
}

void measurePort(HWND dialog, MEASUREITEMSTRUCT& m) {
  // Runs before WM_INITDIALOG, so it measures with the dialog's font through a temporary DC rather
  // than stored state.
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  // The height is exactly the font height, with no padding.
  m.itemHeight = static_cast<UINT>(tm.tmHeight);
}

// A line of the port list: the permanent bitmap (scaled to the widest character and the
// text height) in the space before the text, then "LPTn:", a tab and the remote name.
void drawPort(Driver& d, const CaptureDialog& c, const DRAWITEMSTRUCT& item) {
  // itemID -1 is sent for an empty list; nothing is drawn, not even a focus rectangle.
  if (item.itemID == static_cast<UINT>(-1)) return;
  const int port = static_cast<int>(item.itemData);
  // itemData indexes ports and permPorts, so values outside 0..kPorts-1 are skipped.
  if (port < 0 || port >= kPorts) return;
  HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  int x = item.rcItem.left + 2;
  // The column is reserved whenever the bitmap is loaded, so port names line up whether or not a
  // port is permanent.
  if (c.permanent) {
    if (d.permPorts[static_cast<std::size_t>(port)] != 0) {
      HDC memory = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(memory, c.permanent);
      BITMAP bm{};
      GetObjectA(c.permanent, sizeof bm, &bm);
      // The bitmap is stretched to one widest character by one text line.
      StretchBlt(dc, x, item.rcItem.top, tm.tmMaxCharWidth, tm.tmHeight, memory, 0, 0, bm.bmWidth,
                 bm.bmHeight, SRCCOPY);
      SelectObject(memory, old);
      DeleteDC(memory);
    }
    x += tm.tmMaxCharWidth + 2;
  }
  const std::string line = portKey(port) + "\t" + c.state.ports[static_cast<std::size_t>(port)].remote;
  // The tab stop is six average character widths from x; with tmAveCharWidth 7, the remote name
  // starts 42 pixels after the port name's origin.
  const int tab = 6 * tm.tmAveCharWidth;
  TabbedTextOutA(dc, x, item.rcItem.top, line.c_str(), static_cast<int>(line.size()), 1, &tab, x);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &item.rcItem);
}

// The legend beside "= Permanent connection".
void drawLegend(const CaptureDialog& c, const DRAWITEMSTRUCT& item) {
  // The background is always painted; the bitmap is drawn only when it was loaded.
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (!c.permanent) return;
  HDC memory = CreateCompatibleDC(item.hDC);
  HGDIOBJ old = SelectObject(memory, c.permanent);
  BITMAP bm{};
  GetObjectA(c.permanent, sizeof bm, &bm);
  StretchBlt(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right - item.rcItem.left,
             item.rcItem.bottom - item.rcItem.top, memory, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

// captureResult turns the port state into the value that runCaptureDialog returns.
void captureEnd(HWND dialog, const CaptureDialog& c) { EndDialog(dialog, captureResult(c.state)); }

INT_PTR captureCommand(HWND dialog, Driver& d, CaptureDialog& c, WORD id, WORD code) {
  // Ids with no case return FALSE, so the dialog manager handles them.
  switch (id) {
    case IDC_CAPTURE_PORTS:
      if (code == LBN_SELCHANGE) showPort(dialog, d, c);
      return TRUE;
    case IDC_CAPTURE_CONNECT: captureConnectButton(dialog, d, c); return TRUE;
    case IDC_CAPTURE_DISCONNECT: captureDisconnectButton(dialog, d, c); return TRUE;
    case IDC_CAPTURE_PERMANENT:
      if (code == BN_CLICKED) capturePermanentBox(dialog, d, c);
      return TRUE;
    case IDC_CAPTURE_OPTIONS: captureOptions(dialog, d); return TRUE;
    case IDC_BROWSE_ATTACH: captureServers(dialog, d, c, true); return TRUE;
    case IDC_BROWSE_DETACH: captureServers(dialog, d, c, false); return TRUE;
    // Close, Cancel and Escape all end with the same result computed from the state.
    case IDC_CAPTURE_CLOSE:
    case IDCANCEL: captureEnd(dialog, c); return TRUE;
    default: return FALSE;
  }
}

// ---- BROWQUE

// Logged in nowhere, no server is listed.
void fillServers(HWND dialog, Driver& d) {
  // The queue list is emptied because a new server list makes its queues obsolete.
  SendDlgItemMessageA(dialog, IDC_BROWQUE_QUEUES, LB_RESETCONTENT, 0, 0);
  fillList(GetDlgItem(dialog, IDC_BROWQUE_SERVERS),
           currentUser(d).empty() ? std::vector<std::string>() : attachedServers(d));
}

std::string selectedServer(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_BROWQUE_SERVERS);
  const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
  // Empty when nothing is selected; callers take an empty name as "no server".
  return at == LB_ERR ? std::string() : listText(list, at);
}

void queueServerChosen(HWND dialog, Driver& d) {
  const std::string server = selectedServer(dialog);
  if (server.empty()) return;
  // The path shows "SERVER/" until a queue is picked, and then queueChosen writes "SERVER/QUEUE".
  SetDlgItemTextA(dialog, IDC_BROWQUE_PATH, (server + "/").c_str());
  Hourglass wait;
  fillList(GetDlgItem(dialog, IDC_BROWQUE_QUEUES), readableQueues(d, server));
}

void queueChosen(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_BROWQUE_QUEUES);
  const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (at == LB_ERR) return;
  SetDlgItemTextA(dialog, IDC_BROWQUE_PATH, (selectedServer(dialog) + "/" + listText(list, at)).c_str());
}

void queueInit(HWND dialog, Driver& d) {
  centerWindow(dialog, nullptr);
  // 127 characters, the same length queueOk keeps.
  SendDlgItemMessageA(dialog, IDC_BROWQUE_PATH, EM_LIMITTEXT, 127, 0);
  fillServers(dialog, d);
  showBrowseButtons(dialog, d, IDC_BROWQUE_SERVERS, IDC_BROWQUE_QUEUES);
}

void queueOk(HWND dialog, QueueDialog& q) {
  // substr keeps the result within 127 characters even if the control holds more.
  if (q.path) *q.path = windowText(GetDlgItem(dialog, IDC_BROWQUE_PATH)).substr(0, 127);
  EndDialog(dialog, 1);
}

void queueServers(HWND dialog, Driver& d, bool attach) {
  // Only a result of 1 changes the lists; the path is cleared because the server it named may be
  // gone.
  const INT_PTR done = attach ? runAttachDialog(dialog) : runDetachDialog(dialog);
  if (done != 1) return;
  SetDlgItemTextA(dialog, IDC_BROWQUE_PATH, "");
  fillServers(dialog, d);
  showBrowseButtons(dialog, d, IDC_BROWQUE_SERVERS, IDC_BROWQUE_QUEUES);
}

INT_PTR queueCommand(HWND dialog, Driver& d, QueueDialog& q, WORD id, WORD code) {
  switch (id) {
    case IDC_BROWQUE_SERVERS:
      if (code == LBN_SELCHANGE) queueServerChosen(dialog, d);
      return TRUE;
    case IDC_BROWQUE_QUEUES:
      if (code == LBN_SELCHANGE) queueChosen(dialog);
      // A double-click is preceded by its selection change, so the path is already set when OK
      // runs.
      if (code == LBN_DBLCLK) queueOk(dialog, q);
      return TRUE;
    case IDOK: queueOk(dialog, q); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case IDC_BROWSE_ATTACH: queueServers(dialog, d, true); return TRUE;
    case IDC_BROWSE_DETACH: queueServers(dialog, d, false); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// The state lives on this frame for the whole modal loop, and its destructor frees the bitmap
// afterwards; any result except -1 is captureResult's value narrowed to WORD.
WORD runCaptureDialog(HWND owner) {
  CaptureDialog state;
  const INT_PTR r =
      DialogBoxParamA(instance(), "CAPTURE", owner, PRINTCONDLGPROC, reinterpret_cast<LPARAM>(&state));
  if (r == kDialogFailed) return WNET_OUT_OF_MEMORY;
  return static_cast<WORD>(r);
}

// 1 comes only from queueOk; any other result except -1 counts as cancelled.
WORD runBrowseQueueDialog(HWND owner, std::string& path) {
  QueueDialog state{&path};
  const INT_PTR r =
      DialogBoxParamA(instance(), "BROWQUE", owner, QUEUEDLGPROC, reinterpret_cast<LPARAM>(&state));
  if (r == kDialogFailed) return WNET_OUT_OF_MEMORY;
  return r == 1 ? WNET_SUCCESS : WNET_CANCELLED;
}

}  // namespace win
}  // namespace bvdrv

using namespace bvdrv;
using namespace bvdrv::win;

extern "C" {

// The state is the runner's (runCaptureDialog, runBrowseQueueDialog), passed at creation;
// a dialog made without it ends at once.
INT_PTR CALLBACK PRINTCONDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // When the load was refused there is no driver, and every message gets default handling.
  Driver* d = driver();
  if (!d) return FALSE;
  if (message == WM_MEASUREITEM) {  // the owner-drawn list asks before WM_INITDIALOG
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // Only the port list is measured; other controls fall back to their defaults.
    if (m->CtlID != IDC_CAPTURE_PORTS) return FALSE;
    measurePort(dialog, *m);
    return TRUE;
  }
  if (message == WM_INITDIALOG) {
    auto* c = reinterpret_cast<CaptureDialog*>(lParam);
    // Without state the dialog ends with -1, which the runner reports as out of memory.
    if (!c) {
      EndDialog(dialog, -1);
      return TRUE;
    }
    // Stored before captureInit, so any message sent while it runs finds the state.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    captureInit(dialog, *d, *c);
    return TRUE;
  }
  CaptureDialog* c = captureOf(dialog);
  if (!c) return FALSE;
  // Help gets the first pick of every message after initialisation.
  if (answerHelp(dialog, message, wParam, kHelpCapture)) return TRUE;
  switch (message) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // IDC_CAPTURE_PERM_BITMAP is the legend control beside the permanent text.
      if (item->CtlID == IDC_CAPTURE_PORTS) drawPort(*d, *c, *item);
      else if (item->CtlID == IDC_CAPTURE_PERM_BITMAP) drawLegend(*c, *item);
      else return FALSE;
      return TRUE;
    }
    case WM_COMMAND: return captureCommand(dialog, *d, *c, LOWORD(wParam), HIWORD(wParam));
    // Closing from the title bar gives the same result as Close.
    case WM_CLOSE: captureEnd(dialog, *c); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK QUEUEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Driver* d = driver();
  if (!d) return FALSE;
  if (message == WM_INITDIALOG) {
    if (lParam == 0) {
      EndDialog(dialog, -1);
      return TRUE;
    }
    // Stored before queueInit so messages sent while it runs find the state.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    // queueInit may move the focus to Attach through showBrowseButtons; returning FALSE keeps it
    // there.
    queueInit(dialog, *d);
    return currentUser(*d).empty() ? FALSE : TRUE;  // not logged in: the focus is on Attach
  }
  QueueDialog* q = queueOf(dialog);
  if (!q) return FALSE;
  // Help gets the first pick here too, with BROWQUE's help id.
  if (answerHelp(dialog, message, wParam, kHelpBrowseQueue)) return TRUE;
  switch (message) {
    case WM_COMMAND: return queueCommand(dialog, *d, *q, LOWORD(wParam), HIWORD(wParam));
    // The title bar's close acts like Cancel.
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

}  // extern "C"
