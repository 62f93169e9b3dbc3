// The help window of a program: the topics of its help book in a list, the chosen
// topic's text beside it. The management program and the driver each have a book of
// their own (their help sources); every Help button opens its book at a context number.
// Windows build only.
#pragma once

#include <windows.h>

#include <vector>

#include "helpbook.h"

namespace velm::win {

struct HelpBook {
  const char* windowClass;  // one class per book
  const char* caption;      // the window shows "<caption> - <topic title>"
  const std::vector<HelpTopic>& (*topics)();
};

// Shows the topic of `context` (0: the contents), creating the book's window when it is
// not open; the window is owned by `owner`.
void showHelp(const HelpBook& book, HWND owner, int context);
// Closes the book's window, if open (the help engine's quit).
void closeHelp(const HelpBook& book);
// The book's window, or null.
HWND helpWindow(const HelpBook& book);

}  // namespace velm::win
