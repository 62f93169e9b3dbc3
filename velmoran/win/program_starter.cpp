/*
 * Starts a program from its command line in a normal window and returns at once, reporting only a
 * failure to start.
 */
#include "program_starter.h"

#include <windows.h>

#include "msgbox.h"
#include "strings_ids.h"
#include "texts.h"
#include "win32_boxes.h"

namespace velm::win {

void startProgramShown(const std::string& commandLine) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  // CreateProcessA may write into its command-line buffer, so it gets a private copy.
  std::string line = commandLine;
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                     &pi)) {
    // The process is never waited on, so both handles are closed at once; closing them does not
    // end the program.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return;
  }
  const std::string text = loadText(IDS_PROGRAM_NOT_STARTED) + commandLine;
  Win32MessageBoxes owned(GetActiveWindow());
  messageBox(&owned, text, IDS_ERROR, MbIcon::Exclamation);
}

}  // namespace velm::win
