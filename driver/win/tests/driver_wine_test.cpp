// BRIVANE.DRV loaded as Windows loads it, by a Windows program under Wine against a
// daemon (driver_fixture.sh starts it). One scenario per run:
//   noshell         no shell on the workstation: the NOLOAD dialog with its text, its
//                   "Disable warning" box written to WIN.INI, then a silent refusal
//   attach SERVER USER PASSWORD
//                   load with repaired settings, capabilities and error texts, attach and
//                   log in through the ATTACH dialog, WNETGETUSER, detach through DETACH
// With a resident shell (BRIVANE_SHELL names the workstation), whose tables another
// program sees:
//   attachonly SERVER USER PASSWORD
//                   attach and log in through ATTACH and leave it so; the shell's mode
//                   byte (in the workstation's TABLES) through the load, ENABLE, DISABLE
//                   and WEP
//   detachseen SERVER USER
//                   the user another program logged in, the server it attached offered
//                   by DETACH and detached
//   restore SERVER USER PASSWORD
//                   the permanent connections of WIN.INI restored by WNETRESTORECONNECTION
//                   with the RESTORE dialog shown, ATTACHME answered for SERVER (not
//                   attached), then one entry deleted through PERMANENT
//   connect LOCAL REMOTE
//                   WNETADDCONNECTION LOCAL to REMOTE and leave it so (other programs
//                   open files through it)
//   disconnect LOCAL
//                   WNETCANCELCONNECTION LOCAL; WNETGETCONNECTION no longer knows it
//   print PORT QUEUE TITLE
//                   a job on the captured PORT (connected to QUEUE by another program),
//                   opened and closed: WNETCLOSEJOB names QUEUE
// Dialogs and message boxes are answered by a thread timer, as a person would.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resource.h"

namespace {

// Count of failed checks. Every scenario returns it, and main turns any nonzero count into exit
// status 1.
int failures = 0;

// Failures are counted rather than fatal, so every later check still runs and prints its line. A
// run's output is one "ok  " or "FAIL" line per check, followed by what was checked.
void check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}

// If the file cannot be opened, this returns an empty string, so any find() check on it fails
// instead of throwing.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Binary mode keeps the callers' "\r\n" line ends unchanged, and the file is replaced whole each
// time.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Reads the same variable WinPlatform::windowsDirectory honours, so the test and the driver read
// and write the same INI files. Falls back to the current directory.
std::string windir() {
  const char* d = std::getenv("BRIVANE_WINDIR");
  return d ? d : ".";
}

// ---- the one who answers: what a dialog or box showed, and what to do with dialogs
struct Answers {
  std::vector<std::string> texts;     // static texts of boxes and NOLOAD
  std::string server, user, password; // ATTACH / DETACH
  int attempts = 0;                   // OKs given to ATTACH / DETACH; one, then Cancel
  // Whether the NOLOAD dialog's "Disable warning" box is ticked before its OK is pressed.
  bool tickNoLoad = false;
  int yes = IDNO;                     // the answer to Yes/No boxes
  bool pressHelp = false;             // press Help in the next ATTACH / DETACH first
  std::string helpCaption;            // the help window's caption it opened
  std::vector<std::string> restoring; // what RESTORE showed, local name and value
  int permanentItems = -1;            // the PERMANENT list's items when first seen
  // Makes PERMANENT's Delete be pressed once only. Every later visit presses Close.
  bool permanentDeleted = false;
};
// Global because a timer callback has no context argument. The scenarios set it, and the timer
// reads and updates it on the same thread.
Answers answers;

// Text longer than the fixed buffer is cut short. Because the buffer is zeroed first, a failed
// call gives an empty string.
std::string windowText(HWND w) {
  char buffer[1024] = {};
  GetWindowTextA(w, buffer, sizeof buffer);
  return buffer;
}

// Callback for EnumChildWindows. The LPARAM carries the vector to fill, only non-empty "Static"
// texts are kept, and TRUE keeps the enumeration going.
BOOL CALLBACK collectStatic(HWND child, LPARAM texts) {
  char cls[32] = {};
  GetClassNameA(child, cls, sizeof cls);
  if (lstrcmpiA(cls, "Static") == 0) {
    const std::string t = windowText(child);
    if (!t.empty()) reinterpret_cast<std::vector<std::string>*>(texts)->push_back(t);
  }
  return TRUE;
}

// What the RESTORE dialog shows: the local name and the listed value.
void noteRestoring(HWND w) {
  // The local name and the listed value are joined by one space, e.g. "I: SERVER/SYS:", the form
  // restore() compares against.
  const std::string shown = windowText(GetDlgItem(w, IDC_RESTORE_LOCAL)) + " " +
                            windowText(GetDlgItem(w, IDC_RESTORE_REMOTE));
  // The timer sees the same entry on every 100 ms tick while it is shown, so a text is appended
  // only when it differs from the last one. Each entry is then recorded once.
  if (answers.restoring.empty() || answers.restoring.back() != shown) answers.restoring.push_back(shown);
}

// Called for each top-level window of this thread on every tick. It recognises a dialog by its
// caption (NOLOAD) or by which control IDs it has, in this order, and answers it with posted
// commands. RESTORE is tested before ATTACHME, so the owner is never mistaken for the dialog it
// owns.
BOOL CALLBACK answerWindow(HWND w, LPARAM) {
  char cls[32] = {};
  GetClassNameA(w, cls, sizeof cls);
  // A dialog under a message box waits for the box.
  if (lstrcmpA(cls, "#32770") != 0 || !IsWindowVisible(w) || !IsWindowEnabled(w)) return TRUE;
  const std::string caption = windowText(w);
  // NOLOAD is the only dialog recognised by caption rather than by a control.
  if (caption == "Ostrel Brivane") {
    answers.texts.push_back(windowText(GetDlgItem(w, IDC_NOLOAD_TEXT)));
    if (answers.tickNoLoad) CheckDlgButton(w, IDC_NOLOAD_DISABLE, BST_CHECKED);
    // Posting rather than sending lets this callback return before the dialog handles OK and ends
    // its modal loop.
    PostMessageA(w, WM_COMMAND, IDOK, 0);
  } else if (GetDlgItem(w, IDC_RESTORE_LOCAL)) {
    noteRestoring(w);  // RESTORE works by itself
  } else if (GetDlgItem(w, IDC_ATTACHME_USER)) {
    // RESTORE, its owner, shows the entry that asks.
    HWND owner = GetWindow(w, GW_OWNER);
    if (owner && IsWindowVisible(owner) && GetDlgItem(owner, IDC_RESTORE_LOCAL)) noteRestoring(owner);
    // The "ATTACHME: " prefix lets restore() find, through seen(), which server asked.
    answers.texts.push_back("ATTACHME: " + windowText(GetDlgItem(w, IDC_ATTACHME_SERVER)));
    SetDlgItemTextA(w, IDC_ATTACHME_USER, answers.user.c_str());
    SetDlgItemTextA(w, IDC_ATTACHME_PASSWORD, answers.password.c_str());
    PostMessageA(w, WM_COMMAND, IDOK, 0);
  } else if (GetDlgItem(w, IDC_PERMANENT_LIST)) {
    // The count is taken only on the first visit, before the deletion shrinks the list, so
    // restore() sees the original 2.
    if (answers.permanentItems < 0) {
      answers.permanentItems = static_cast<int>(SendDlgItemMessageA(w, IDC_PERMANENT_LIST, LB_GETCOUNT, 0, 0));
    }
    // The first visit presses Delete. The confirmation box that follows is answered by the last
    // branch, and while it is up this dialog is disabled and skipped. On the next visit Close is
    // pressed.
    if (!answers.permanentDeleted) {
      answers.permanentDeleted = true;
      PostMessageA(w, WM_COMMAND, IDC_PERMANENT_DELETE, 0);
    } else {
      PostMessageA(w, WM_COMMAND, IDC_PERMANENT_CLOSE, 0);
    }
  } else if (GetDlgItem(w, IDC_SERVER)) {
    // Help is sent, not posted, so the help window already exists when FindWindowA looks for it.
    // pressHelp is cleared so only the next ATTACH or DETACH presses it.
    if (answers.pressHelp) {
      answers.pressHelp = false;
      SendMessageA(w, WM_COMMAND, IDC_HELP_BUTTON, 0);
      HWND help = FindWindowA("BrivaneHelp", nullptr);
      answers.helpCaption = help ? windowText(help) : "no help window";
    }
    // Only the first visit gives OK. If the dialog is still there on a later tick, for example
    // after a wrong password's WARNING box, it is cancelled. Trace: tick 1, attempts 0→1, OK. The
    // box is answered. Tick 3, attempts 1>0, Cancel, and DialogBoxParamA returns 0.
    if (answers.attempts++ > 0) {
      PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    }
    HWND combo = GetDlgItem(w, IDC_SERVER);
    // A start index of -1 searches the whole list for an entry matching the server name exactly.
    const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(answers.server.c_str()));
    // The text "no SERVER in the list of CAPTION" is what detachSeen() rules out through seen("no
    // " + server).
    if (at == CB_ERR) {
      answers.texts.push_back("no " + answers.server + " in the list of " + caption);
      PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    }
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    // DETACH has only the server list. The user and password fields are filled only when the
    // dialog has them, as ATTACH does.
    if (GetDlgItem(w, IDC_USER)) {
      SetDlgItemTextA(w, IDC_USER, answers.user.c_str());
      SetDlgItemTextA(w, IDC_PASSWORD, answers.password.c_str());
    }
    PostMessageA(w, WM_COMMAND, IDOK, 0);
  } else {
    // A message box: note its text, answer it.
    std::vector<std::string> texts;
    EnumChildWindows(w, collectStatic, reinterpret_cast<LPARAM>(&texts));
    for (const std::string& t : texts) answers.texts.push_back(caption + ": " + t);
    // Yes/No boxes get the scenario's chosen answer. Any other box has its OK pressed.
    if (GetDlgItem(w, IDYES)) PostMessageA(w, WM_COMMAND, static_cast<WPARAM>(answers.yes), 0);
    else PostMessageA(w, WM_COMMAND, IDOK, 0);
  }
  return TRUE;
}

// A thread timer with no window. It fires only while this thread pumps messages, which the modal
// loops of DialogBoxParamA and MessageBoxA do, including the NOLOAD dialog shown inside
// LoadLibraryA.
void CALLBACK answerTimer(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), answerWindow, 0);
}

// Looks the export up by ordinal and casts it through void* to the function-pointer type. An
// ordinal that is not exported gives null, and most callers call the result without testing it.
template <typename F>
F proc(HMODULE m, int ordinal) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, MAKEINTRESOURCEA(ordinal))));
}

// Substring match over every recorded text, so a check may give only the start of a longer
// message.
bool seen(const std::string& text) {
  for (const std::string& t : answers.texts) {
    if (t.find(text) != std::string::npos) return true;
  }
  return false;
}

int noShell() {
  // Set before the load, because the NOLOAD dialog appears during LoadLibraryA itself.
  answers.tickNoLoad = true;
  HMODULE m = LoadLibraryA("BRIVANE.DRV");
  check(m == nullptr, "the load is refused without a shell");
  check(seen("The Brivane Shell has not been loaded.\r\n\r\nAll network functions will be disabled."),
        "NOLOAD shows the no-shell text");
  const std::string win = readFile(windir() + "\\WIN.INI");
  check(win.find("NetWarn=0") != std::string::npos, "WIN.INI NetWarn=0 written");
  // The second refusal must add no recorded text, meaning no dialog was shown once NetWarn=0 was
  // written.
  const std::size_t before = answers.texts.size();
  m = LoadLibraryA("BRIVANE.DRV");
  check(m == nullptr && answers.texts.size() == before, "refused again without a dialog");
  return failures;
}

using WordOfWord = WORD(WINAPI*)(WORD);
using GetUser = WORD(WINAPI*)(LPSTR, WORD*);
using GetErrorText = WORD(WINAPI*)(WORD, LPSTR, WORD*);
using Life = WORD(WINAPI*)();
using Wep = int(WINAPI*)(int);
using Pbr = WORD(WINAPI*)(WORD, WORD, WORD, WORD, DWORD, DWORD);

// Ordinal 16 is WNETGETUSER. A nonzero result becomes "<error N>", which matches neither a name
// nor "" and puts the code into the check's text.
std::string user(HMODULE m) {
  char name[49] = {};
  WORD size = sizeof name;
  const WORD r = proc<GetUser>(m, 16)(name, &size);
  return r == 0 ? std::string(name) : "<error " + std::to_string(r) + ">";
}

using GetConnection = WORD(WINAPI*)(LPSTR, LPSTR, WORD*);
using AddConnection = WORD(WINAPI*)(LPCSTR, LPCSTR, LPCSTR);
using CancelConnection = WORD(WINAPI*)(LPCSTR, BOOL);
using LockQueue = WORD(WINAPI*)(LPCSTR, LPCSTR, LPVOID*);
using OneName = WORD(WINAPI*)(LPCSTR);
using WatchQueue = WORD(WINAPI*)(HWND, LPCSTR, LPCSTR, WORD);
using JobOp = WORD(WINAPI*)(LPCSTR, WORD);
using GetError = WORD(WINAPI*)(LPINT);
using OpenJob = WORD(WINAPI*)(LPCSTR, LPCSTR, WORD, LPINT);
using CloseJob = WORD(WINAPI*)(WORD, LPINT, LPSTR);
using AbortJob = WORD(WINAPI*)(WORD, LPCSTR);
using WriteJob = WORD(WINAPI*)(HANDLE, LPCSTR, LPINT);

// On failure this returns "size N", with the size the driver wrote back. LPT1 uncaptured, for
// instance, must give result 48 and "size 1".
std::string connection(HMODULE m, const char* local, WORD& result) {
  char remote[128] = {};
  WORD size = sizeof remote;
  result = proc<GetConnection>(m, 12)(const_cast<LPSTR>(local), remote, &size);
  return result == 0 ? std::string(remote) : "size " + std::to_string(size);
}

// The jobs in a queue as its queue-data block counts them.
int queuedJobs(HMODULE m, const std::string& queue) {
  LPVOID block = nullptr;
  if (proc<LockQueue>(m, 10)(queue.c_str(), nullptr, &block) != 0 || !block) return -1;
  const auto* b = static_cast<const unsigned char*>(block);
  const int jobs = b[6] | b[7] << 8;
  proc<OneName>(m, 11)(queue.c_str());
  return jobs;
}

// A job opened on the captured port LPT1, closed: it waits in the queue under the number
// WNETCLOSEJOB gave, which hold and cancel take. An aborted job leaves none.
void printJobs(HMODULE m, const std::string& queue) {
  // The steps depend on each other. The closed job is queued (1), held and released by its number,
  // then cancelled (0). The queue-named job counts 1 while open and 0 after its abort.
  auto open = proc<OpenJob>(m, 1);
  auto close = proc<CloseJob>(m, 2);
  auto abort = proc<AbortJob>(m, 3);
  int handle = 0, job = 0;
  char name[49] = {};
  check(open("LPT1", "Wine job", 1, &handle) == 0 && handle != 0, "WNETOPENJOB LPT1");
  // Four is the length of "data".
  int size = 4;
  check(proc<WriteJob>(m, 24)(nullptr, "data", &size) == 1,
        "WNETWRITEJOB: not supported, the caller writes to the handle");
  check(close(static_cast<WORD>(handle), &job, name) == 0 && std::string(name) == "LASER",
        "WNETCLOSEJOB gives the job number and the queue LASER");
  check(queuedJobs(m, queue) == 1, "the job waits in the queue");
  check(proc<JobOp>(m, 4)(queue.c_str(), static_cast<WORD>(job)) == 0 &&
            proc<JobOp>(m, 5)(queue.c_str(), static_cast<WORD>(job)) == 0,
        "WNETHOLDJOB and WNETRELEASEJOB take the job number");
  // The same handle closed a second time must give 68.
  check(close(static_cast<WORD>(handle), nullptr, nullptr) == 68, "closed already: 68");
  check(proc<JobOp>(m, 6)(queue.c_str(), static_cast<WORD>(job)) == 0 && queuedJobs(m, queue) == 0,
        "WNETCANCELJOB of the job");
  check(open(queue.c_str(), "Aborted", 2, &handle) == 0 && queuedJobs(m, queue) == 1,
        "WNETOPENJOB on the queue's name");
  check(abort(static_cast<WORD>(handle), queue.c_str()) == 0 && queuedJobs(m, queue) == 0,
        "WNETABORTJOB leaves no job");
  // Appending "X" gives a name no queue has.
  check(open((queue + "X").c_str(), "None", 1, &handle) == 67, "WNETOPENJOB of no queue: 67");
}

// Drive and printer connections, queue data, watching and job operations through the
// exports, on the logged-in server's queue LASER.
void connectionsAndQueues(HMODULE m, const std::string& server) {
  WORD result = 0;
  // Starts from an uncaptured LPT1, which the later lock, watch and job steps need connected.
  check(connection(m, "LPT1", result) == "size 1" && result == 48, "LPT1 not captured: 48, size 1");
  const std::string queue = server + "/LASER";
  auto add = proc<AddConnection>(m, 17);
  auto cancel = proc<CancelConnection>(m, 18);
  check(add(queue.c_str(), "", "LPT1:") == 0, "WNETADDCONNECTION LPT1: " + queue);
  check(connection(m, "LPT1:", result) == queue, "WNETGETCONNECTION LPT1: " + queue);
  check(add(queue.c_str(), "", "LPT1") == 52, "LPT1 already connected: 52");
  // The connection is made to SYS:PUBLIC, but WNETGETCONNECTION is expected to report only
  // server/SYS:.
  check(add((server + "/SYS:PUBLIC").c_str(), "", "F:") == 0 &&
            connection(m, "F:", result) == server + "/SYS:",
        "WNETADDCONNECTION F: and its remote name");

  LPVOID block = nullptr;
  auto lock = proc<LockQueue>(m, 10);
  check(lock("LPT1", nullptr, &block) == 0 && block != nullptr, "WNETLOCKQUEUEDATA LPT1");
  if (block) {
    const auto* b = static_cast<const unsigned char*>(block);
    // Bytes 0–1 hold the offset of the queue's name from the block's start. Bytes 6–7 hold the job
    // count and bytes 8–9 the printer count.
    const WORD nameAt = static_cast<WORD>(b[0] | b[1] << 8);
    check(std::string(reinterpret_cast<const char*>(b + nameAt)) == queue &&
              (b[6] | b[7] << 8) == 0 && (b[8] | b[9] << 8) == 1,
          "the block names the queue, no jobs, one printer");
  }
  LPVOID second = nullptr;
  // The first lock is still held here. The unlock that follows lets queuedJobs() lock again later.
  check(lock(queue.c_str(), nullptr, &second) == 70, "a second lock: 70");
  check(proc<OneName>(m, 11)("LPT1") == 0, "WNETUNLOCKQUEUEDATA");

  auto watch = proc<WatchQueue>(m, 8);
  auto unwatch = proc<OneName>(m, 9);
  // LPT123 must be refused with 51.
  check(watch(nullptr, "LPT1", nullptr, 1) == 0 && watch(nullptr, "LPT123", nullptr, 2) == 51,
        "WNETWATCHQUEUE");
  // "lpt1" unwatches the queue watched as "LPT1". Once it is no longer watched, a second unwatch
  // gives 67.
  check(unwatch("lpt1") == 0 && unwatch("LPT1") == 67, "WNETUNWATCHQUEUE");

  // Job 7 is a number with no job. Hold fails with 2, WNETGETERROR reports D7h, release and cancel
  // give 0, and set-copies gives 69.
  check(proc<JobOp>(m, 4)(queue.c_str(), 7) == 2, "WNETHOLDJOB of a job not there: 2");
  int code = 0;
  check(proc<GetError>(m, 19)(&code) == 0 && code == 0xD7, "its error is D7h");
  check(proc<JobOp>(m, 5)(queue.c_str(), 7) == 0 && proc<JobOp>(m, 6)(queue.c_str(), 7) == 0,
        "WNETRELEASEJOB and WNETCANCELJOB of a job not there: 0");
  using SetCopies = WORD(WINAPI*)(LPCSTR, WORD, WORD);
  check(proc<SetCopies>(m, 7)(queue.c_str(), 7, 2) == 69, "WNETSETJOBCOPIES of a job not there: 69");

  printJobs(m, queue);

  // After the cancel, LPT1 is back to the uncaptured "size 1" it started with. F: cancelled twice
  // gives 48 the second time.
  check(cancel("LPT1", FALSE) == 0 && connection(m, "LPT1", result) == "size 1",
        "WNETCANCELCONNECTION LPT1");
  check(cancel("F:", FALSE) == 0 && cancel("F:", FALSE) == 48, "WNETCANCELCONNECTION F:");
}

int attach(const std::string& server, const std::string& userName, const std::string& password) {
  // Written before the load because the driver reads the INI files while loading. MaxJobs=0 must
  // be reported and rewritten as 1, and with Messages=off the checks below expect broadcast mode
  // 3.
  writeFile(windir() + "\\Brivane.INI", "[MSW30-PrtQ]\r\nMaxJobs=0\r\n[Options]\r\nMessages=off\r\n");
  writeFile(windir() + "\\SYSTEM.INI", "[386Enh]\r\nFileSysChange=off\r\n");
  HMODULE m = LoadLibraryA("BRIVANE.DRV");
  check(m != nullptr, "the driver loads");
  if (!m) return failures;
  check(seen("Brivane.INI: Maximum Queue Jobs are less that 1;"), "MaxJobs 0 is told");
  check(readFile(windir() + "\\Brivane.INI").find("MaxJobs=1") != std::string::npos,
        "MaxJobs=1 written back");
  char path[MAX_PATH] = {};
  GetModuleFileNameA(m, path, MAX_PATH);
  check(std::string(path).find("BRIVANE.DRV") != std::string::npos, "module BRIVANE.DRV");

  // Ordinal 13 is WNETGETCAPS. The expected word is checked for three indexes, with index 5 giving
  // 0.
  check(proc<WordOfWord>(m, 13)(1) == 0x0310 && proc<WordOfWord>(m, 13)(7) == 0x3FF6 &&
            proc<WordOfWord>(m, 13)(5) == 0,
        "WNETGETCAPS");
  char text[256] = {};
  WORD size = sizeof text;
  check(proc<GetErrorText>(m, 20)(217, text, &size) == 0 &&
            std::string(text) == "No available connections;\nDetach an unused server and try again.",
        "WNETGETERRORTEXT 217");
  Life enable = proc<Life>(m, 21), disable = proc<Life>(m, 22);
  Pbr request = proc<Pbr>(m, 1001);
  check(enable && disable && request, "ENABLE, DISABLE, PBRIVANEREQUEST by ordinal");
  // The same ordinal-1001 request is repeated after each step. The check texts read its result as
  // the broadcast mode.
  check(request(0xDE00, 0, 0, 4, 0, 0) == 3, "messages off: broadcast mode 3 after the load");
  enable();
  check(request(0xDE00, 0, 0, 4, 0, 0) == 3, "ENABLE leaves it with messages off");
  check(user(m).empty(), "no user before the login");

  answers.server = server;
  answers.user = userName;
  using AttachProc = DLGPROC;
  // The "not-" prefix guarantees a wrong password. With attempts reset, the timer gives one OK and
  // then cancels.
  answers.password = "not-" + password;
  answers.attempts = 0;
  // The dialog comes from the driver module's resources and runs with its dialog procedure,
  // ordinal 505, with no owner window.
  const INT_PTR refused = DialogBoxParamA(m, "ATTACH", nullptr, proc<AttachProc>(m, 505), 0);
  check(refused == 0 && seen("WARNING: Cannot attach to server;\nCheck to ensure the file server"),
        "a wrong password: string 1085 under WARNING, the dialog stays until Cancel");
  check(user(m).empty(), "still no user");

  answers.password = password;
  answers.attempts = 0;
  // Help is pressed before OK, and its window must be gone once the dialog closes.
  answers.pressHelp = true;
  const INT_PTR attached = DialogBoxParamA(m, "ATTACH", nullptr, proc<AttachProc>(m, 505), 0);
  check(attached == 1, "ATTACH closes with 1");
  check(answers.helpCaption == "Brivane Help - Attaching to a file server",
        "Help in ATTACH opens the driver's topic 4070: " + answers.helpCaption);
  check(FindWindowA("BrivaneHelp", nullptr) == nullptr, "the help window goes with the dialog");
  check(user(m) == userName, "WNETGETUSER after the login: " + user(m));
  // Needs the login above, because the queue and connection steps run on the logged-in server.
  connectionsAndQueues(m, server);

  answers.attempts = 0;
  answers.pressHelp = true;
  // DETACH takes only answers.server, which is still set from the ATTACH above.
  const INT_PTR detached = DialogBoxParamA(m, "DETACH", nullptr, proc<AttachProc>(m, 506), 0);
  check(detached == 1, "DETACH closes with 1");
  check(answers.helpCaption == "Brivane Help - Detaching a file server",
        "Help in DETACH opens the driver's topic 4040: " + answers.helpCaption);
  check(user(m).empty(), "the last attachment is logged out: " + user(m));

  disable();
  check(request(0xDE00, 0, 0, 4, 0, 0) == 3, "DISABLE: mode 3");
  // WEP is called directly before FreeLibrary and must bring back mode 0, the mode saved at the
  // load.
  proc<Wep>(m, 33)(0);
  check(request(0xDE00, 0, 0, 4, 0, 0) == 0, "WEP puts back the mode saved at the load");
  FreeLibrary(m);
  return failures;
}

// The shell's mode byte, read from the workstation's tables file (the shell's memory).
constexpr std::size_t kModeByteOffset = 736;
// Builds a Z: path from BRIVANE_SHELL, with '/' turned into '\\'. It returns -1 when the variable
// is unset or the file is too short, so the checks fail instead of reading out of range.
int modeByte() {
  const char* ws = std::getenv("BRIVANE_SHELL");
  if (!ws) return -1;
  std::string path = std::string("Z:") + ws + "/TABLES";
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  const std::string tables = readFile(path);
  return tables.size() > kModeByteOffset ? static_cast<unsigned char>(tables[kModeByteOffset]) : -1;
}

// enhanced comes from BRIVANE_MODE, and an unset variable counts as enhanced.
int attachOnly(const std::string& server, const std::string& userName, const std::string& password,
               bool enhanced) {
  // The workstation's Windows directory, as the programs after this one find it.
  writeFile(windir() + "\\SYSTEM.INI", "[386Enh]\r\nFileSysChange=off\r\n");
  HMODULE m = LoadLibraryA("BRIVANE.DRV");
  check(m != nullptr, "the driver loads on the resident shell");
  if (!m) return failures;
  // Real and standard mode mark the byte 4 while the driver is loaded; enhanced mode
  // leaves it.
  const int loaded = enhanced ? 2 : 4;
  check(modeByte() == loaded, "after the load the mode byte is " + std::to_string(modeByte()));
  Life enable = proc<Life>(m, 21), disable = proc<Life>(m, 22);
  Pbr request = proc<Pbr>(m, 1001);
  // Taken right after the load and before ENABLE, because WEP must restore this value.
  const WORD savedMode = request(0xDE00, 0, 0, 4, 0, 0);
  enable();
  check(modeByte() == loaded && request(0xDE00, 0, 0, 4, 0, 0) == 0,
        "ENABLE: messages on, broadcast mode 0, the mode byte unchanged");
  answers.server = server;
  answers.user = userName;
  answers.password = password;
  answers.attempts = 0;
  const INT_PTR attached = DialogBoxParamA(m, "ATTACH", nullptr, proc<DLGPROC>(m, 505), 0);
  check(attached == 1 && user(m) == userName, "attached and logged in: " + user(m));
  disable();
  check(modeByte() == loaded && request(0xDE00, 0, 0, 4, 0, 0) == 0,
        "DISABLE with messages on: broadcast mode 0, the mode byte unchanged");
  // There is no DETACH before WEP, so the login stays for the later detachseen program.
  proc<Wep>(m, 33)(0);
  check(modeByte() == 2, "WEP puts the mode byte back to 2: " + std::to_string(modeByte()));
  check(request(0xDE00, 0, 0, 4, 0, 0) == savedMode, "WEP puts back the broadcast mode of the load");
  FreeLibrary(m);
  return failures;
}

// Depends on an earlier attachonly run. Only the server is set, because DETACH needs no user or
// password.
int detachSeen(const std::string& server, const std::string& userName) {
  check(modeByte() == 2, "the other program's WEP left the mode byte 2: " + std::to_string(modeByte()));
  HMODULE m = LoadLibraryA("BRIVANE.DRV");
  check(m != nullptr, "the driver loads on the resident shell");
  if (!m) return failures;
  check(user(m) == userName, "the user the other program logged in: " + user(m));
  answers.server = server;
  answers.attempts = 0;
  const INT_PTR detached = DialogBoxParamA(m, "DETACH", nullptr, proc<DLGPROC>(m, 506), 0);
  // If the server was not in DETACH's list, the timer recorded "no SERVER" and cancelled, which
  // fails this check.
  check(detached == 1 && !seen("no " + server), "DETACH offers " + server + " and closes with 1");
  check(user(m).empty(), "its last attachment logged out: " + user(m));
  proc<Wep>(m, 33)(0);
  FreeLibrary(m);
  return failures;
}

using Restore = WORD(WINAPI*)(HWND, LPSTR);

int restore(const std::string& server, const std::string& userName, const std::string& password) {
  // WIN.INI gets two permanent entries, I: and LPT2, plus LPT2's options line. SERVER is not
  // attached, so restoring them must raise ATTACHME, which is answered with this user and
  // password.
  writeFile(windir() + "\\Brivane.INI", "[Options]\r\nRestoreDisplayTimeout=1\r\n");
  writeFile(windir() + "\\WIN.INI", "[windows]\r\nload=\r\n[Network]\r\nI:=" + server +
                                         "/SYS:\r\nLPT2:=" + server + "/LASER\r\nLPT2-OPTIONS=0,2,8,0,0,,\r\n");
  HMODULE m = LoadLibraryA("BRIVANE.DRV");
  check(m != nullptr, "the driver loads");
  if (!m) return failures;
  answers.user = userName;
  answers.password = password;
  // Called with no owner window and a null name.
  check(proc<Restore>(m, 23)(nullptr, nullptr) == 0, "WNETRESTORECONNECTION gives 0");
  WORD result = 0;
  check(connection(m, "I:", result) == server + "/SYS:", "I: restored after ATTACHME: " + connection(m, "I:", result));
  check(connection(m, "LPT2", result) == server + "/LASER", "LPT2 restored");
  check(seen("ATTACHME: " + server), "ATTACHME asked for " + server);
  check(!seen("BRIVANE ERROR"), "no error shown");
  std::string shown;
  for (const std::string& r : answers.restoring) shown += "[" + r + "]";
  // The expected order is I: then LPT2, each once, as noteRestoring's de-duplication records them.
  check(shown == "[I: " + server + "/SYS:][LPT2: " + server + "/LASER]",
        "RESTORE shows each entry: " + shown);
  check(user(m) == userName, "logged in as " + user(m));

  // PERMANENT uses dialog procedure ordinal 524. The timer deletes one entry, confirms the
  // deletion and closes. WIN.INI must then lack I: but keep LPT2's options.
  const INT_PTR closed = DialogBoxParamA(m, "PERMANENT", nullptr, proc<DLGPROC>(m, 524), 0);
  check(closed == 1 && answers.permanentItems == 2, "PERMANENT lists 2 and closes with 1");
  check(seen("Brivane Warning: Delete network drive from the permanent connection list?"),
        "the deletion is asked");
  const std::string win = readFile(windir() + "\\WIN.INI");
  check(win.find("I:=") == std::string::npos && win.find("LPT2-OPTIONS=0,2,8,0,0,,") != std::string::npos,
        "I: deleted from WIN.INI, the port's options kept");
  proc<Wep>(m, 33)(0);
  FreeLibrary(m);
  return failures;
}

// The connection is left in place for other programs. Only WEP and FreeLibrary follow.
int connectDrive(const std::string& local, const std::string& remote) {
  HMODULE m = LoadLibraryA("BRIVANE.DRV");
  check(m != nullptr, "the driver loads on the resident shell");
  if (!m) return failures;
  const WORD added = proc<AddConnection>(m, 17)(remote.c_str(), "", local.c_str());
  check(added == 0, "WNETADDCONNECTION " + local + " " + remote + ": " + std::to_string(added));
  WORD result = 0;
  const std::string seenRemote = connection(m, local.c_str(), result);
  check(result == 0, "WNETGETCONNECTION " + local + ": " + seenRemote);
  proc<Wep>(m, 33)(0);
  FreeLibrary(m);
  return failures;
}

// The port must already be captured by another program. WNETCLOSEJOB's name buffer is compared
// with the QUEUE argument.
int printToPort(const std::string& port, const std::string& queue, const std::string& title) {
  HMODULE m = LoadLibraryA("BRIVANE.DRV");
  check(m != nullptr, "the driver loads on the resident shell");
  if (!m) return failures;
  WORD result = 0;
  const std::string remote = connection(m, port.c_str(), result);
  check(result == 0, "WNETGETCONNECTION " + port + ": " + remote);
  int handle = 0, job = 0;
  char name[49] = {};
  const WORD opened = proc<OpenJob>(m, 1)(port.c_str(), title.c_str(), 1, &handle);
  check(opened == 0 && handle != 0, "WNETOPENJOB " + port + ": " + std::to_string(opened));
  const WORD closed = proc<CloseJob>(m, 2)(static_cast<WORD>(handle), &job, name);
  check(closed == 0 && name == queue, "WNETCLOSEJOB: " + std::to_string(closed) + " queue " + name);
  proc<Wep>(m, 33)(0);
  FreeLibrary(m);
  return failures;
}

int disconnectDrive(const std::string& local) {
  HMODULE m = LoadLibraryA("BRIVANE.DRV");
  check(m != nullptr, "the driver loads on the resident shell");
  if (!m) return failures;
  // After this cancel, WNETGETCONNECTION must fail for the same name.
  const WORD cancelled = proc<CancelConnection>(m, 18)(local.c_str(), TRUE);
  check(cancelled == 0, "WNETCANCELCONNECTION " + local + ": " + std::to_string(cancelled));
  WORD result = 0;
  connection(m, local.c_str(), result);
  check(result != 0, "WNETGETCONNECTION " + local + " after the cancel: " + std::to_string(result));
  proc<Wep>(m, 33)(0);
  FreeLibrary(m);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before any scenario runs, because LoadLibraryA itself may show NOLOAD. Every 100 ms the
  // open windows are answered.
  SetTimer(nullptr, 0, 100, answerTimer);
  const std::string what = argc > 1 ? argv[1] : "";
  // Starts at 1, so an unknown scenario or a wrong argument count ends in failure.
  int result = 1;
  if (what == "noshell") result = noShell();
  else if (what == "attach" && argc == 5) result = attach(argv[2], argv[3], argv[4]);
  else if (what == "attachonly" && argc == 5) {
    const char* mode = std::getenv("BRIVANE_MODE");
    result = attachOnly(argv[2], argv[3], argv[4], !mode || std::string(mode) == "enhanced");
  } else if (what == "detachseen" && argc == 4) result = detachSeen(argv[2], argv[3]);
  else if (what == "restore" && argc == 5) result = restore(argv[2], argv[3], argv[4]);
  else if (what == "connect" && argc == 4) result = connectDrive(argv[2], argv[3]);
  else if (what == "disconnect" && argc == 3) result = disconnectDrive(argv[2]);
  else if (what == "print" && argc == 5) result = printToPort(argv[2], argv[3], argv[4]);
  else std::fprintf(stderr, "usage: driver_wine_test noshell | attach SERVER USER PASSWORD\n");
  // Every text the dialogs and boxes showed is printed, to show why a check failed.
  for (const std::string& t : answers.texts) std::printf("  shown: %s\n", t.c_str());
  return result == 0 ? 0 : 1;
}
