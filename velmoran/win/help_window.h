// The program's help window: the topics of the help source (velmoran/forms/help.h) in a
// list, the chosen topic's text beside it. Help > Contents, every dialog's Help button
// and F1 open it at a context number.
#pragma once

#include <windows.h>

namespace velm::win {

constexpr const char kHelpWindowClass[] = "VelmoranHelp";

// Shows the topic of `context` (0: the contents), creating the window when it is not
// open; the window is owned by `owner`.
void showHelpTopic(HWND owner, int context);

// Closes the help window, if open (at the program's end).
void closeHelp();

// The help window, or null.
HWND helpWindow();

// While it lives, F1 in a dialog presses the dialog's Help button (the one of the ids
// the dialogs use for it), as if it were clicked.
class HelpKey {
 public:
  HelpKey();
  ~HelpKey();
  HelpKey(const HelpKey&) = delete;
  HelpKey& operator=(const HelpKey&) = delete;

 private:
  HHOOK hook_;
};

}  // namespace velm::win
