// The hot key's callers (the QUICK menu as the hot key opens it, the HOTKEY dialog) and
// the broadcast pop-up program: a window registered with SETBSERVER that, on the driver's
// notice, fetches the waiting message from the shell (E1h 01h through PBRIVANEREQUEST,
// as a program would) and shows it, then registers again.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host_commands.h"
#include "host_driver.h"

namespace nethost {
namespace {

using Args = std::vector<std::string>;
using SetBServer = void(WINAPI*)(HWND);
using Pbr = WORD(WINAPI*)(WORD, WORD, WORD, WORD, DWORD, DWORD);
using DosAlloc = DWORD(WINAPI*)(WORD, LPVOID*);
using DosFree = void(WINAPI*)(DWORD);

constexpr UINT kNotice = 0x0400;  // the driver's broadcast notice
constexpr UINT_PTR kGiveUpTimer = 1;

// The driver's own dialog by its template name and exported procedure.
std::string driverDialog(HWND owner, const char* name, int ordinal) {
  const INT_PTR r = DialogBoxParamA(driverModule(), name, owner, entry<DLGPROC>(ordinal), 0);
  return std::string(name) + " " + std::to_string(r);
}

// Conventional memory for a request or reply block, given back when it goes.
class DosBlock {
 public:
  explicit DosBlock(WORD bytes) : block_(entry<DosAlloc>(1100)(bytes, &address_)) {}
  ~DosBlock() {
    if (block_) entry<DosFree>(1101)(block_);
  }
  DosBlock(const DosBlock&) = delete;
  DosBlock& operator=(const DosBlock&) = delete;
  bool ok() const { return block_ != 0 && address_ != nullptr; }
  uint8_t* bytes() const { return static_cast<uint8_t*>(address_); }
  DWORD farPointer() const { return static_cast<DWORD>(MAKELONG(0, LOWORD(block_))); }  // selector:0

 private:
  LPVOID address_ = nullptr;
  DWORD block_;
};

// The oldest message the shell holds (E1h 01h); false when it cannot be asked.
bool fetchMessage(std::string& text) {
  constexpr WORD kRoom = 64;
  DosBlock request(8), reply(kRoom + 2);
  if (!request.ok() || !reply.ok()) return false;
  const uint8_t ask[] = {1, 0, 0x01};  // length 1, GetBroadcastMessage
  std::copy(ask, ask + sizeof ask, request.bytes());
  reply.bytes()[0] = kRoom;
  reply.bytes()[1] = 0;
  const WORD code = entry<Pbr>(1001)(0xE100, 0, 0, 0, request.farPointer(), reply.farPointer());
  if (code != 0) return false;
  const uint8_t* r = reply.bytes();
  const std::size_t got = static_cast<std::size_t>(r[0] | (r[1] << 8));
  const std::size_t n = got > 0 ? std::min<std::size_t>(r[2], got - 1) : 0;
  text.assign(reinterpret_cast<const char*>(r + 3), n);
  return true;
}

// The pop-up window: hidden; `printed` set for a scripted wait, which ends at the first
// message.
struct Popup {
  HWND window = nullptr;
  bool printed = false;
  bool done = false;
  std::string answer;
};
Popup popup;

void registerWindow() { entry<SetBServer>(509)(popup.window); }

LRESULT CALLBACK popupWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kNotice) {
    std::string text;
    const bool fetched = fetchMessage(text);
    if (popup.printed) {
      popup.answer = "MESSAGE " + std::to_string(wParam) + " " +
                     (fetched ? escape(text) : std::string("(not fetched)"));
      popup.done = true;
      return 0;
    }
    if (fetched && !text.empty()) {
      MessageBoxA(nullptr, text.c_str(), "Broadcast Message", MB_OK | MB_ICONINFORMATION);
    }
    registerWindow();
    return 0;
  }
  if (message == WM_TIMER && wParam == kGiveUpTimer) {
    popup.answer = "MESSAGE none";
    popup.done = true;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool makePopup(bool printed) {
  popup.printed = printed;
  if (popup.window) return true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = popupWindow;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "NetHostPopup";
  RegisterClassA(&wc);
  popup.window = CreateWindowA("NetHostPopup", "Broadcast", 0, 0, 0, 0, 0, nullptr, nullptr,
                               wc.hInstance, nullptr);
  return popup.window != nullptr;
}

// WAITMESSAGE SECONDS: registers, says "WAITING" with the server's number of this
// workstation's connection (for `brivane send --connection`), and waits for the first
// notice: "MESSAGE CX TEXT", or "MESSAGE none" when none came in time.
std::string waitMessage(HWND, const Args& args) {
  if (!makePopup(true)) return "MESSAGE no window";
  const int seconds = args.empty() ? 30 : std::atoi(args[0].c_str());
  const WORD connection = entry<Pbr>(1001)(0xDC00, 0, 0, 0, 0, 0);
  popup.done = false;
  registerWindow();
  std::printf("WAITING %u\n", connection);
  std::fflush(stdout);
  SetTimer(popup.window, kGiveUpTimer, static_cast<UINT>(seconds > 0 ? seconds : 1) * 1000u, nullptr);
  MSG msg;
  while (!popup.done && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  KillTimer(popup.window, kGiveUpTimer);
  return popup.answer;
}

}  // namespace

void startMessagePopup() {
  if (makePopup(false)) registerWindow();
}

CommandTable quickCommands() {
  return {
      {"&Network", "&Quick menu...", "QUICK",
       [](HWND, const Args&) { return driverDialog(nullptr, "QUICK", 520); }, false},
      {"&Network", "Change &hot key...", "HOTKEY",
       [](HWND o, const Args&) { return driverDialog(o, "HOTKEY", 522); }, false},
      {nullptr, nullptr, "WAITMESSAGE", waitMessage},
  };
}

}  // namespace nethost
