// The Print Manager: a window on one queue (a port LPT1..LPT3 or SERVER/QUEUE) that the
// driver tells when the queue may have changed (WNETWATCHQUEUE; notice 0500h), read on
// each notice through the queue-data block (WNETLOCKQUEUEDATA / WNETUNLOCKQUEUEDATA),
// with Hold, Release, Cancel Job and Copies of the selected job. Each failure is shown
// with the driver's text for it.
//   QUEUEWINDOW NAME           the window, until it is closed
//   QUEUE NAME                 the job lines once
//   HOLD|RELEASE|CANCEL NAME JOB, COPIES NAME JOB COUNT
#include <cctype>
#include <cstdlib>

#include "host_commands.h"
#include "host_dialog.h"
#include "host_driver.h"
#include "queue_view.h"

namespace nethost {
namespace {

using Args = std::vector<std::string>;
using LockQueue = WORD(WINAPI*)(LPSTR, LPSTR, LPVOID*);
using OneName = WORD(WINAPI*)(LPSTR);
using WatchQueue = WORD(WINAPI*)(HWND, LPSTR, LPSTR, WORD);
using JobOp = WORD(WINAPI*)(LPSTR, WORD);
using SetCopies = WORD(WINAPI*)(LPSTR, WORD, WORD);
using GetConnection = WORD(WINAPI*)(LPSTR, LPSTR, WORD*);

constexpr UINT kQueueNotice = 0x0500;
constexpr int kList = 200, kHold = 201, kRelease = 202, kCancelJob = 203, kCopies = 204,
              kRefresh = 205, kStatus = 206;
constexpr char kCaption[] = "Print Manager";
constexpr char kClass[] = "NetHostQueue";

// The columns' left edges in pixels from the list's left edge: Job, Title, User, Status,
// Size, Copies. The headings sit above them; the list's tab stops are set from them.
constexpr int kColumns[] = {0, 44, 224, 324, 394, 464};
constexpr const char* kHeadings[] = {"Job", "Title", "User", "Status", "Size", "Copies"};
constexpr int kFirstHeading = 210;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Port names as the driver takes them: "LPT1:" is LPT1.
bool isPort(const std::string& name) {
  const std::string u = upper(name);
  return (u.size() == 4 || (u.size() == 5 && u[4] == ':')) && u.compare(0, 3, "LPT") == 0 &&
         u[3] >= '1' && u[3] <= '3';
}

std::string connectionOf(const std::string& local) {
  std::string name = local;
  char remote[128] = {};
  WORD size = sizeof remote;
  return entry<GetConnection>(12)(&name[0], remote, &size) == 0 ? remote : "";
}

// The name the driver is asked to watch (at most five characters): the port itself, or
// the port connected to the queue; empty when no port prints to it.
std::string watchName(const std::string& queue) {
  if (isPort(queue)) return upper(queue.substr(0, 4));
  for (const char* port : {"LPT1", "LPT2", "LPT3"}) {
    if (upper(connectionOf(port)) == upper(queue)) return port;
  }
  return "";
}

// The MaxBufSize the driver builds its blocks with, from the driver's settings.
std::size_t blockSize() {
  std::string dir;
  if (const char* d = std::getenv("BRIVANE_WINDIR")) {
    dir = d;
  } else {
    char buffer[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryA(buffer, MAX_PATH);
    dir.assign(buffer, n < MAX_PATH ? n : 0);
  }
  const std::string ini = dir + "\\Brivane.INI";
  const auto setting = static_cast<int16_t>(GetPrivateProfileIntA("MSW30-PrtQ", "MaxBufSize", 3500, ini.c_str()));
  return queueBlockSize(setting);
}

// The queue's jobs now; the WNet code, or 2 with `error` for a block that does not read.
WORD readQueue(const std::string& queue, QueueView& view, std::string& error) {
  std::string name = queue;
  LPVOID block = nullptr;
  const WORD r = entry<LockQueue>(10)(&name[0], nullptr, &block);
  if (r != 0) return r;
  const bool read = readQueueData(static_cast<const uint8_t*>(block), blockSize(), view, error);
  entry<OneName>(11)(&name[0]);
  return read ? 0 : 2;
}

WORD jobOperation(const std::string& command, const std::string& queue, WORD job, WORD copies) {
  std::string name = queue;
  if (command == "HOLD") return entry<JobOp>(4)(&name[0], job);
  if (command == "RELEASE") return entry<JobOp>(5)(&name[0], job);
  if (command == "CANCEL") return entry<JobOp>(6)(&name[0], job);
  return entry<SetCopies>(7)(&name[0], job, copies);
}

const char* entryName(const std::string& command) {
  if (command == "HOLD") return "WNETHOLDJOB";
  if (command == "RELEASE") return "WNETRELEASEJOB";
  if (command == "CANCEL") return "WNETCANCELJOB";
  return "WNETSETJOBCOPIES";
}

// ---- the window

struct QueueWindow {
  std::string queue;
  std::string watched;  // the name the driver watches, empty when none
  std::vector<QueueJob> jobs;
  HWND list = nullptr;
  HWND status = nullptr;
};

QueueWindow* stateOf(HWND window) {
  return reinterpret_cast<QueueWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void showFailure(HWND window, WORD result) {
  MessageBoxA(window, wnetErrorText(result).c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

// A title cut (with "...") to `width` pixels of the list's font, so that it keeps to its
// column.
std::string fitted(HWND list, const std::string& text, int width) {
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
  auto wide = [&](const std::string& t) {
    SIZE size{};
    GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &size);
    return size.cx;
  };
  std::string out = text;
  if (wide(out) > width) {
    while (!out.empty() && wide(out + "...") > width) out.pop_back();
    out += "...";
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return out;
}

void refresh(QueueWindow& q) {
  const LRESULT at = SendMessageA(q.list, LB_GETCURSEL, 0, 0);
  const WORD selected = at >= 0 && static_cast<std::size_t>(at) < q.jobs.size()
                            ? q.jobs[static_cast<std::size_t>(at)].id
                            : 0;
  QueueView view;
  std::string error;
  const WORD r = readQueue(q.queue, view, error);
  SendMessageA(q.list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(q.list, LB_RESETCONTENT, 0, 0);
  q.jobs = view.jobs;
  for (std::size_t i = 0; i < q.jobs.size(); ++i) {
    QueueJob shown = q.jobs[i];
    shown.title = fitted(q.list, shown.title, kColumns[2] - kColumns[1] - 8);
    SendMessageA(q.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(jobLine(shown).c_str()));
    if (q.jobs[i].id == selected) SendMessageA(q.list, LB_SETCURSEL, i, 0);
  }
  if (SendMessageA(q.list, LB_GETCURSEL, 0, 0) < 0 && !q.jobs.empty()) {
    SendMessageA(q.list, LB_SETCURSEL, 0, 0);
  }
  SendMessageA(q.list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(q.list, nullptr, TRUE);
  std::string line;
  if (r != 0) {
    line = error.empty() ? wnetErrorText(r) : error;
  } else {
    line = std::to_string(q.jobs.size()) + (q.jobs.size() == 1 ? " job" : " jobs");
    line += q.watched.empty() ? "; not watched (no port prints to it): Refresh reads it again"
                              : "; watched through " + q.watched;
  }
  SetWindowTextA(q.status, line.c_str());
}

// The job selected, or 0 (with a word to the user) when none is.
WORD selectedJob(HWND window, QueueWindow& q) {
  const LRESULT at = SendMessageA(q.list, LB_GETCURSEL, 0, 0);
  if (at < 0 || static_cast<std::size_t>(at) >= q.jobs.size()) {
    MessageBoxA(window, "Select a job first.", kCaption, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  return q.jobs[static_cast<std::size_t>(at)].id;
}

void operate(HWND window, QueueWindow& q, const std::string& command) {
  const WORD job = selectedJob(window, q);
  if (job == 0) return;
  WORD copies = 0;
  if (command == "COPIES") {
    std::vector<DialogField> fields = {{"&Copies:", 101, "1", false, false}};
    for (const QueueJob& j : q.jobs) {
      if (j.id == job) fields[0].value = std::to_string(j.copies);
    }
    if (!runFieldsDialog(window, "Job Copies", fields)) return;
    const int n = std::atoi(fields[0].value.c_str());
    if (n < 1 || n > 255) {
      MessageBoxA(window, "The copies are a number from 1 to 255.", kCaption, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    copies = static_cast<WORD>(n);
  }
  const WORD r = jobOperation(command, q.queue, job, copies);
  if (r != 0) showFailure(window, r);
  refresh(q);
  SetFocus(q.list);  // the next job is chosen from the list again
}

HWND child(HWND parent, const char* cls, const char* text, DWORD style, int id) {
  HWND w = CreateWindowA(cls, text, style | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  return w;
}

void layout(HWND window, QueueWindow& q) {
  RECT r{};
  GetClientRect(window, &r);
  const int w = r.right, h = r.bottom, buttonW = 84, buttonH = 24, m = 8;
  const int listW = w - 3 * m - buttonW;
  for (int i = 0; i < 6; ++i) {
    const int right = i < 5 ? kColumns[i + 1] : listW;
    MoveWindow(GetDlgItem(window, kFirstHeading + i), m + 3 + kColumns[i], m, right - kColumns[i], 16, TRUE);
  }
  MoveWindow(q.list, m, m + 18, listW, h - 3 * m - 18 - 18, TRUE);
  MoveWindow(q.status, m, h - m - 16, w - 2 * m, 16, TRUE);
  int y = m + 18;
  for (int id : {kHold, kRelease, kCancelJob, kCopies, kRefresh}) {
    MoveWindow(GetDlgItem(window, id), w - m - buttonW, y, buttonW, buttonH, TRUE);
    y += buttonH + 6;
  }
}

int averageWidth(HWND control) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, kLetters, 52, &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx > 0 ? static_cast<int>((size.cx + 26) / 52) : 6;
}

void create(HWND window, QueueWindow& q) {
  for (int i = 0; i < 6; ++i) child(window, "STATIC", kHeadings[i], SS_LEFT, kFirstHeading + i);
  q.list = child(window, "LISTBOX", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS, kList);
  // A list box's tab stops are in quarters of its font's average character width.
  const int average = averageWidth(q.list);
  INT stops[5];
  for (int i = 0; i < 5; ++i) stops[i] = kColumns[i + 1] * 4 / average;
  SendMessageA(q.list, LB_SETTABSTOPS, 5, reinterpret_cast<LPARAM>(stops));
  child(window, "BUTTON", "&Hold", BS_PUSHBUTTON | WS_TABSTOP, kHold);
  child(window, "BUTTON", "&Release", BS_PUSHBUTTON | WS_TABSTOP, kRelease);
  child(window, "BUTTON", "&Cancel Job", BS_PUSHBUTTON | WS_TABSTOP, kCancelJob);
  child(window, "BUTTON", "C&opies...", BS_PUSHBUTTON | WS_TABSTOP, kCopies);
  child(window, "BUTTON", "Re&fresh", BS_PUSHBUTTON | WS_TABSTOP, kRefresh);
  q.status = child(window, "STATIC", "", SS_LEFT, kStatus);
  q.watched = watchName(q.queue);
  if (!q.watched.empty()) {
    std::string name = q.watched;
    const WORD r = entry<WatchQueue>(8)(window, &name[0], nullptr, 0);
    if (r != 0) {
      showFailure(window, r);
      q.watched.clear();
    }
  }
  layout(window, q);
  refresh(q);
  SetFocus(q.list);
}

LRESULT CALLBACK queueWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QueueWindow* q = stateOf(window);
  switch (message) {
    case WM_CREATE: {
      q = static_cast<QueueWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(q));
      create(window, *q);
      return 0;
    }
    case kQueueNotice:
      if (q) refresh(*q);
      return 0;
    case WM_SIZE:
      if (q && q->list) layout(window, *q);
      return 0;
    case WM_COMMAND:
      if (!q) return 0;
      switch (LOWORD(wParam)) {
        case kHold: operate(window, *q, "HOLD"); break;
        case kRelease: operate(window, *q, "RELEASE"); break;
        case kCancelJob: operate(window, *q, "CANCEL"); break;
        case kCopies: operate(window, *q, "COPIES"); break;
        case kRefresh: refresh(*q); break;
        default: break;
      }
      return 0;
    case WM_DESTROY:
      if (q && !q->watched.empty()) {
        std::string name = q->watched;
        entry<OneName>(9)(&name[0]);  // WNETUNWATCHQUEUE
      }
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// Opens the window on `queue`; it ends itself (and its state) when closed.
HWND openQueueWindow(HWND owner, const std::string& queue, QueueWindow& state) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = queueWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClass;
    registered = RegisterClassA(&wc) != 0;
  }
  state.queue = queue;
  const std::string caption = std::string(kCaption) + " - " + upper(queue);
  HWND w = CreateWindowA(kClass, caption.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                         680, 300, owner, nullptr, GetModuleHandleA(nullptr), &state);
  if (w) ShowWindow(w, SW_SHOW);
  return w;
}

// The window until it is closed, with a message loop of its own.
std::string queueWindowCommand(HWND owner, const Args& args) {
  std::string queue = args.empty() ? "" : args[0];
  if (queue.empty()) {
    std::vector<DialogField> fields = {{"&Queue or port:", 101, "LPT1", false, true}};
    if (!runFieldsDialog(owner, "Open Queue", fields) || fields[0].value.empty()) return "QUEUEWINDOW cancelled";
    queue = fields[0].value;
  }
  QueueWindow state;
  HWND w = openQueueWindow(owner, queue, state);
  if (!w) return "QUEUEWINDOW 11";
  if (owner) EnableWindow(owner, FALSE);
  MSG msg;
  while (IsWindow(w) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // Tab, the arrow keys and the buttons' Alt letters work as in a dialog.
    if (IsDialogMessageA(w, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (owner) {
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  return "QUEUEWINDOW 0";
}

std::string queueCommand(HWND, const Args& args) {
  if (args.empty()) return "QUEUE 5 usage: QUEUE NAME";
  QueueView view;
  std::string error;
  const WORD r = readQueue(args[0], view, error);
  if (r != 0) return "QUEUE " + std::to_string(r) + " " + escape(error.empty() ? wnetErrorText(r) : error);
  std::string out = "QUEUE 0 " + std::to_string(view.jobs.size()) + " " + view.name;
  for (const QueueJob& j : view.jobs) out += "\nJOB " + escape(jobLine(j));
  return out;
}

std::string jobCommand(const std::string& command, const Args& args) {
  const std::size_t need = command == "COPIES" ? 3 : 2;
  if (args.size() < need) {
    return std::string(entryName(command)) + " 5 usage: " + command + " QUEUE JOB" +
           (command == "COPIES" ? " COUNT" : "");
  }
  const WORD job = static_cast<WORD>(std::atoi(args[1].c_str()));
  const WORD copies = need == 3 ? static_cast<WORD>(std::atoi(args[2].c_str())) : 0;
  const WORD r = jobOperation(command, args[0], job, copies);
  std::string out = std::string(entryName(command)) + " " + std::to_string(r);
  if (r != 0) out += " " + escape(wnetErrorText(r));
  return out;
}

}  // namespace

CommandTable queueCommands() {
  return {
      {"&Print", "&Queue Window...", "QUEUEWINDOW", queueWindowCommand, false},
      {nullptr, nullptr, "QUEUE", queueCommand},
      {nullptr, nullptr, "HOLD", [](HWND, const Args& a) { return jobCommand("HOLD", a); }},
      {nullptr, nullptr, "RELEASE", [](HWND, const Args& a) { return jobCommand("RELEASE", a); }},
      {nullptr, nullptr, "CANCEL", [](HWND, const Args& a) { return jobCommand("CANCEL", a); }},
      {nullptr, nullptr, "COPIES", [](HWND, const Args& a) { return jobCommand("COPIES", a); }},
  };
}

}  // namespace nethost
