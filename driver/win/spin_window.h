// The spin control's window class "VrelScroll" (SCROLLWNDPROC, spin_window.cpp): the
// messages 0401h..0406h, the notices WM_VSCROLL / WM_HSCROLL (code in the low word of
// wParam, value in its high word, the control in lParam), 0407h and 0408h (wParam the
// control) when a half is pressed and released.
#pragma once

#include <windows.h>

namespace bvdrv {
namespace win {

// Registers the class while a dialog that uses it is open; a class already registered (a
// dialog opened from another) is left to its owner.
class SpinClassScope {
 public:
  SpinClassScope();
  ~SpinClassScope();
  SpinClassScope(const SpinClassScope&) = delete;
  SpinClassScope& operator=(const SpinClassScope&) = delete;
  bool ok() const { return ok_; }

 private:
  bool owner_ = false;
  bool ok_ = false;
};

}  // namespace win
}  // namespace bvdrv

extern "C" LRESULT CALLBACK SCROLLWNDPROC(HWND w, UINT message, WPARAM wParam, LPARAM lParam);
