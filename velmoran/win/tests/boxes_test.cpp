// Message boxes cannot be clicked by a test: their mapping to MessageBox styles and back
// from its answers is checked as tables.
#include <gtest/gtest.h>

#include "win32_boxes.h"

namespace {

using velm::MbAnswer;
using velm::MbButtons;
using velm::MbIcon;

TEST(MessageBoxMapping, StyleOfIconAndButtons) {
  struct Case {
    MbIcon icon;
    MbButtons buttons;
    UINT style;
  };
  const Case cases[] = {
      {MbIcon::None, MbButtons::Ok, MB_OK},
      {MbIcon::Information, MbButtons::Ok, MB_ICONINFORMATION | MB_OK},
      {MbIcon::Exclamation, MbButtons::OkCancel, MB_ICONEXCLAMATION | MB_OKCANCEL},
      {MbIcon::Question, MbButtons::YesNo, MB_ICONQUESTION | MB_YESNO},
      {MbIcon::Stop, MbButtons::YesNoCancel, MB_ICONSTOP | MB_YESNOCANCEL},
      {MbIcon::Information, MbButtons::YesNo, MB_ICONINFORMATION | MB_YESNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.icon) << "/"
                                    << static_cast<int>(c.buttons));
    EXPECT_EQ(velm::win::messageBoxStyle(c.icon, c.buttons), c.style);
  }
}

TEST(MessageBoxMapping, AnswerOfButtonId) {
  struct Case {
    int id;
    MbButtons buttons;
    MbAnswer answer;
  };
  const Case cases[] = {
      {IDOK, MbButtons::Ok, MbAnswer::Ok},
      {IDOK, MbButtons::OkCancel, MbAnswer::Ok},
      {IDCANCEL, MbButtons::OkCancel, MbAnswer::Cancel},
      {IDYES, MbButtons::YesNo, MbAnswer::Yes},
      {IDNO, MbButtons::YesNo, MbAnswer::No},
      {IDYES, MbButtons::YesNoCancel, MbAnswer::Yes},
      {IDNO, MbButtons::YesNoCancel, MbAnswer::No},
      {IDCANCEL, MbButtons::YesNoCancel, MbAnswer::Cancel},
      // A box that could not be shown (0), or an id the buttons do not offer, is the
      // cautious answer: never a Yes the user did not give.
      {0, MbButtons::Ok, MbAnswer::Ok},
      {0, MbButtons::YesNo, MbAnswer::No},
      {0, MbButtons::OkCancel, MbAnswer::Cancel},
      {0, MbButtons::YesNoCancel, MbAnswer::Cancel},
      {IDCANCEL, MbButtons::YesNo, MbAnswer::No},
      {IDYES, MbButtons::OkCancel, MbAnswer::Cancel},
      {IDABORT, MbButtons::YesNoCancel, MbAnswer::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << ", buttons "
                                    << static_cast<int>(c.buttons));
    EXPECT_EQ(velm::win::messageBoxAnswer(c.id, c.buttons), c.answer);
  }
}

}  // namespace
