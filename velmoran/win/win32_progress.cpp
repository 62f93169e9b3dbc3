/*
 * Wraps an open dialog handle for a progress run: texts are set and read through its controls, and
 * pump empties the thread's queue so the dialog keeps answering during long work.
 */
#include "win32_progress.h"

#include <vector>

namespace velm::win {

void Win32ProgressWindow::setItemText(int control, const std::string& text) {
  SetDlgItemTextA(dialog_, control, text.c_str());
}

std::string Win32ProgressWindow::itemText(int control) const {
  const HWND item = GetDlgItem(dialog_, control);
  if (item == nullptr) return {};
  const int length = GetWindowTextLengthA(item);
  if (length <= 0) return {};
  // One extra character for the terminator; the copied count trims the string if the text got
  // shorter.
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  const UINT copied = GetDlgItemTextA(dialog_, control, buffer.data(), length + 1);
  return std::string(buffer.data(), copied);
}

void Win32ProgressWindow::pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessage removed the WM_QUIT, so it is posted again with its exit code for the main
      // loop to see.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    // IsWindow skips the dialog's keyboard handling once the dialog is gone, and the message is
    // then dispatched normally.
    if (IsWindow(dialog_) && IsDialogMessageA(dialog_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace velm::win
