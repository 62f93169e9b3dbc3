// The progress window (`ghWnd`) as an open Win32 dialog: the runs' texts go into its
// controls, and between units of work the run lets the dialog process its messages.
#pragma once

#include <windows.h>

#include <string>

#include "ui.h"

namespace velm::win {

class Win32ProgressWindow : public ProgressWindow {
 public:
  // `dialog` must stay open while this object is installed as `ghWnd`. Not owned.
  explicit Win32ProgressWindow(HWND dialog) : dialog_(dialog) {}

  // SetDlgItemText; a control the dialog does not have is skipped.
  void setItemText(int control, const std::string& text) override;
  // GetDlgItemText, the whole text; empty for a control the dialog does not have.
  std::string itemText(int control) const override;
  // Takes every message waiting in the thread's queue and dispatches it, keyboard
  // messages through the dialog's own handling (Esc and Enter reach its buttons). The
  // whole queue, not the dialog's alone: its buttons are child windows with messages of
  // their own, and the (disabled) owner must repaint too. A WM_QUIT is put back for the
  // program's loop and ends the pumping.
  void pump() override;

  HWND hwnd() const { return dialog_; }

 private:
  HWND dialog_;
};

}  // namespace velm::win
