/*
 * Implements the driver's platform calls with Win32: string-table texts, message boxes, the NOLOAD
 * dialog, directories, posted messages, a keyboard hook and two timers. The hook and both timers
 * are created for the calling thread with no window, so their C-linkage procedures run only when
 * that thread pumps messages. Their handles are kept in members, which lets a second install be
 * refused or ignored and a removal clear them.
 */
#include "win_platform.h"

#include <cstdlib>
#include <vector>

#include "dialogs.h"

// The hook and timer procedures handed to Windows below.
extern "C" LRESULT CALLBACK KEYBOARDFILTERFUNC(int code, WPARAM key, LPARAM data);
extern "C" void CALLBACK DriverTimerProc(HWND, UINT, UINT_PTR, DWORD);
extern "C" void CALLBACK ShellTimeProc(HWND, UINT, UINT_PTR, DWORD);

namespace bvdrv {
namespace win {

bool WinPlatform::loadString(uint16_t id, std::string& text, std::size_t size) {
  // A size of 0 is raised to 1 so the buffer is usable. LoadStringA cuts the text at size-1
  // characters, so size 4 and "Hello" give "Hel". A missing string returns false and leaves text
  // untouched.
  if (size == 0) size = 1;
  std::vector<char> buffer(size, '\0');
  const int n = LoadStringA(instance_, id, buffer.data(), static_cast<int>(size));
  if (n <= 0) return false;
  text.assign(buffer.data(), static_cast<std::size_t>(n));
  return true;
}

int WinPlatform::messageBox(Window owner, const std::string& text, const std::string& caption,
                            uint32_t style) {
  return MessageBoxA(reinterpret_cast<HWND>(owner), text.c_str(), caption.c_str(), style);
}

bool WinPlatform::noLoadDialog(const std::string& text, bool& disableWarning) {
  // The state reaches NOLOADDLGPROC through the dialog's LPARAM. disableWarning is copied back
  // whichever button closed the dialog.
  NoLoadState state{text, false};
  const INT_PTR answer = DialogBoxParamA(instance_, "NOLOAD", nullptr, NOLOADDLGPROC,
                                         reinterpret_cast<LPARAM>(&state));
  disableWarning = state.disable;
  return answer == IDOK;
}

Window WinPlatform::focusWindow() { return reinterpret_cast<Window>(GetFocus()); }

std::string WinPlatform::windowsDirectory() {
  if (const char* dir = std::getenv("BRIVANE_WINDIR")) return dir;
  char buffer[MAX_PATH] = {};
  const UINT n = GetWindowsDirectoryA(buffer, MAX_PATH);
  // Both a failure (0) and a buffer too small (n ≥ MAX_PATH) give an empty string.
  return std::string(buffer, n < MAX_PATH ? n : 0);
}

std::string WinPlatform::systemDirectory() {
  char buffer[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryA(buffer, MAX_PATH);
  return std::string(buffer, n < MAX_PATH ? n : 0);
}

void WinPlatform::postMessage(Window window, uint32_t message, uint16_t wParam, uint32_t lParam) {
  PostMessageA(reinterpret_cast<HWND>(window), message, wParam, static_cast<LPARAM>(lParam));
}

bool WinPlatform::installKeyboardHook() {
  hook_ = SetWindowsHookExA(WH_KEYBOARD, KEYBOARDFILTERFUNC, nullptr, GetCurrentThreadId());
  return hook_ != nullptr;
}

void WinPlatform::removeKeyboardHook() {
  if (hook_) UnhookWindowsHookEx(hook_);
  hook_ = nullptr;
}

uint16_t WinPlatform::setTimer(uint32_t ms) {
  // Only one timer at a time: a second call returns 0. The caller always gets id 1, whatever
  // Windows assigned, and killTimer accepts only that id.
  if (timer_ != 0) return 0;
  timer_ = SetTimer(nullptr, 0, ms, DriverTimerProc);
  return timer_ != 0 ? 1 : 0;
}

bool WinPlatform::killTimer(uint16_t id) {
  if (id != 1 || timer_ == 0 || !KillTimer(nullptr, timer_)) return false;
  timer_ = 0;
  return true;
}

void WinPlatform::shellTime(bool on) {
  constexpr UINT kShellTimeMs = 1000;
  // Repeating the same state does nothing. The timer fires once a second.
  if (on && shellTimer_ == 0) {
    shellTimer_ = SetTimer(nullptr, 0, kShellTimeMs, ShellTimeProc);
  } else if (!on && shellTimer_ != 0) {
    KillTimer(nullptr, shellTimer_);
    shellTimer_ = 0;
  }
}

}  // namespace win
}  // namespace bvdrv
