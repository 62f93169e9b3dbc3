// Drives the modal dialogs of a test as a person would, from a timer of the test's
// thread: each step gets the dialog on top (the enabled, visible dialog) and returns
// true when it is done; the next step then waits for its dialog.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>

namespace velm::testing {

class DialogScript {
 public:
  using Step = std::function<bool(HWND dialog)>;

  // Starts the timer; the steps run while a modal loop (DialogBoxParam) pumps.
  explicit DialogScript(std::deque<Step> steps) : steps_(std::move(steps)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 30, tick);
  }
  ~DialogScript() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  bool finished() const { return steps_.empty() && !gaveUp_; }

  // The dialog on top of this thread, or null.
  static HWND topDialog() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), pick, reinterpret_cast<LPARAM>(&found));
    return found;
  }
  static std::string text(HWND dialog, int control) {
    char buffer[4096] = "";
    const UINT n = GetDlgItemTextA(dialog, control, buffer, sizeof buffer);
    return std::string(buffer, n);
  }
  static std::string caption(HWND window) {
    char buffer[256] = "";
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
  }
  static bool enabled(HWND dialog, int control) {
    return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE;
  }
  // A click as the button sends it; the dialog handles it when its loop next runs.
  static void click(HWND dialog, int control) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
  }

 private:
  static BOOL CALLBACK pick(HWND hwnd, LPARAM found) {
    char cls[32] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    if (std::string(cls) == "#32770" && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
      *reinterpret_cast<HWND*>(found) = hwnd;
      return FALSE;
    }
    return TRUE;
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    DialogScript* s = current_;
    if (s == nullptr || s->busy_) return;
    // A script that does not get through in time gives up: every dialog still open is
    // cancelled, so the test ends (and fails on finished()) instead of hanging.
    if (!s->steps_.empty() && ++s->ticks_ > kGiveUpTicks) s->steps_.clear(), s->gaveUp_ = true;
    if (s->gaveUp_) {
      if (HWND open = topDialog()) PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    if (s->steps_.empty()) return;
    HWND top = topDialog();
    if (top == nullptr) return;  // not up yet
    s->busy_ = true;
    if (s->steps_.front()(top)) s->steps_.pop_front();
    s->busy_ = false;
  }

  static inline DialogScript* current_ = nullptr;
  std::deque<Step> steps_;
  static constexpr int kGiveUpTicks = 500;  // 15 seconds
  UINT_PTR timer_ = 0;
  int ticks_ = 0;
  bool gaveUp_ = false;
  bool busy_ = false;
};

}  // namespace velm::testing
