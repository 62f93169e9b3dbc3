// Message boxes as the system's MessageBox shows them, owned by one window.
#pragma once

#include <windows.h>

#include <string>

#include "ui.h"

namespace velm::win {

// The MessageBox style for an icon and a set of buttons.
UINT messageBoxStyle(MbIcon icon, MbButtons buttons);

// The answer for the button id MessageBox returned. A box that could not be shown (0)
// or an id the buttons do not offer gives the cautious answer of those buttons: OK for
// an OK box, No for Yes/No, else Cancel.
MbAnswer messageBoxAnswer(int id, MbButtons buttons);

class Win32MessageBoxes : public MessageBoxes {
 public:
  // `owner` may be null: the box is then modal to the whole program. Not owned. A box
  // shown while another window of the thread is active (a dialog) belongs to that window.
  explicit Win32MessageBoxes(HWND owner) : owner_(owner) {}

  MbAnswer show(const std::string& text, const std::string& caption, MbIcon icon,
                MbButtons buttons) override;

  void setOwner(HWND owner) { owner_ = owner; }
  HWND owner() const { return owner_; }

 private:
  HWND owner_;
};

}  // namespace velm::win
