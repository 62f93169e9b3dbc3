/*
 * Turns the program's message box requests into MessageBoxA calls: messageBoxStyle builds the
 * style bits, Win32MessageBoxes::show picks the owning window, and messageBoxAnswer maps the
 * returned button id back to an MbAnswer.
 */
#include "win32_boxes.h"

#include "msgbox.h"

namespace velm::win {

// Icon and buttons are separate bit groups, so they are ORed; MB_OK is 0, so an OK box adds only
// its icon.
UINT messageBoxStyle(MbIcon icon, MbButtons buttons) {
  UINT style = 0;
  switch (icon) {
    case MbIcon::None: break;
    case MbIcon::Information: style |= MB_ICONINFORMATION; break;
    case MbIcon::Exclamation: style |= MB_ICONEXCLAMATION; break;
    case MbIcon::Question: style |= MB_ICONQUESTION; break;
    case MbIcon::Stop: style |= MB_ICONSTOP; break;
  }
  switch (buttons) {
    case MbButtons::Ok: style |= MB_OK; break;
    case MbButtons::OkCancel: style |= MB_OKCANCEL; break;
    case MbButtons::YesNo: style |= MB_YESNO; break;
    case MbButtons::YesNoCancel: style |= MB_YESNOCANCEL; break;
  }
  return style;
}

MbAnswer messageBoxAnswer(int id, MbButtons buttons) {
  // An id is accepted only when the box offered that button, so an IDOK from a Yes/No box falls
  // through to the cautious answer.
  const bool offersCancel = buttons == MbButtons::OkCancel || buttons == MbButtons::YesNoCancel;
  const bool offersYesNo = buttons == MbButtons::YesNo || buttons == MbButtons::YesNoCancel;
  const bool offersOk = buttons == MbButtons::Ok || buttons == MbButtons::OkCancel;
  switch (id) {
    case IDOK:
      if (offersOk) return MbAnswer::Ok;
      break;
    case IDCANCEL:
      if (offersCancel) return MbAnswer::Cancel;
      break;
    case IDYES:
      if (offersYesNo) return MbAnswer::Yes;
      break;
    case IDNO:
      if (offersYesNo) return MbAnswer::No;
      break;
    default:
      break;
  }
  return cautiousAnswer(buttons);
}

MbAnswer Win32MessageBoxes::show(const std::string& text, const std::string& caption,
                                 MbIcon icon, MbButtons buttons) {
  UINT style = messageBoxStyle(icon, buttons);
  // With no owner, MB_TASKMODAL disables the thread's top-level windows while the box is open.
  if (owner_ == nullptr) style |= MB_TASKMODAL;
  // A box asked for while a dialog of the program is active belongs to that dialog, so
  // that the dialog waits for it and has the keyboard again afterwards.
  HWND owner = owner_;
  HWND active = GetActiveWindow();
  // The active window replaces the owner only when it is enabled and on this thread; with no
  // owner_ the box is never redirected.
  if (owner != nullptr && active != nullptr && active != owner && IsWindowEnabled(active) &&
      GetWindowThreadProcessId(active, nullptr) == GetCurrentThreadId())
    owner = active;
  return messageBoxAnswer(MessageBoxA(owner, text.c_str(), caption.c_str(), style), buttons);
}

}  // namespace velm::win
