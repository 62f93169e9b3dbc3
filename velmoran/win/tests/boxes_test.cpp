// Message boxes: their mapping to MessageBox styles and back from its answers as tables,
// and real boxes answered by a timer of the test while MessageBox waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errmsg.h"
#include "resource_library.h"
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

// Answers the first message box that comes up on this thread with `button`, noting what
// it showed. Timer procedures take no context, hence the one pointer.
struct BoxAnswerer {
  HWND owner = nullptr;
  int button = IDOK;
  bool answered = false;
  bool ownerEnabled = true;
  HWND boxOwner = nullptr;
  std::string caption;
  std::vector<std::string> texts;
  int ticks = 0;
};
BoxAnswerer* gAnswerer = nullptr;

BOOL CALLBACK findShownDialog(HWND hwnd, LPARAM found) {
  char cls[32] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  if (std::string(cls) != "#32770" || !IsWindowVisible(hwnd)) return TRUE;
  if (gAnswerer != nullptr && hwnd == gAnswerer->owner) return TRUE;  // a dialog, not the box
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

BOOL CALLBACK collectText(HWND hwnd, LPARAM texts) {
  char text[256] = "";
  GetWindowTextA(hwnd, text, sizeof text);
  if (text[0] != '\0') reinterpret_cast<std::vector<std::string>*>(texts)->push_back(text);
  return TRUE;
}

void CALLBACK answerBox(HWND, UINT, UINT_PTR timer, DWORD) {
  BoxAnswerer& a = *gAnswerer;
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), findShownDialog, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr && ++a.ticks < 200) return;  // not up yet
  KillTimer(nullptr, timer);
  if (box == nullptr) return;
  char caption[128] = "";
  GetWindowTextA(box, caption, sizeof caption);
  a.caption = caption;
  EnumChildWindows(box, collectText, reinterpret_cast<LPARAM>(&a.texts));
  a.ownerEnabled = IsWindowEnabled(a.owner) != FALSE;
  a.boxOwner = GetWindow(box, GW_OWNER);
  a.answered = true;
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(a.button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, a.button)));
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const auto& t : texts)
    if (t == text) return true;
  return false;
}

TEST(Win32MessageBoxes, ShowTheTextOverTheOwnerAndGiveTheAnswer) {
  velm::win::ResourceLibrary library;
  ASSERT_TRUE(library.loaded());
  velm::win::LibraryTextSource texts(library);
  const HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     100, 100, 500, 300, nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  velm::win::Win32MessageBoxes boxes(owner);

  // A question answered Yes, then the error box of the range check answered OK.
  BoxAnswerer question;
  question.owner = owner;
  question.button = IDYES;
  gAnswerer = &question;
  SetTimer(nullptr, 0, 50, answerBox);
  EXPECT_EQ(boxes.show("Delete 12 accounts?", "Delete Users", MbIcon::Question,
                       MbButtons::YesNo),
            MbAnswer::Yes);
  EXPECT_TRUE(question.answered);
  EXPECT_FALSE(question.ownerEnabled) << "the box is modal to its owner";
  EXPECT_EQ(question.caption, "Delete Users");
  EXPECT_TRUE(contains(question.texts, "Delete 12 accounts?"));

  BoxAnswerer range;
  range.owner = owner;
  range.button = IDOK;
  gAnswerer = &range;
  SetTimer(nullptr, 0, 50, answerBox);
  velm::errorHandler(boxes, velm::kErrValueRange, 1, 365);
  EXPECT_TRUE(range.answered);
  EXPECT_EQ(range.caption, "Error");
  EXPECT_TRUE(contains(range.texts, "Value must be between 1 and 365 inclusive."));

  gAnswerer = nullptr;
  DestroyWindow(owner);
}

INT_PTR CALLBACK plainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// A box shown while a dialog of the program is active belongs to that dialog: the dialog
// waits for it and has the keyboard again afterwards, not the main window behind it.
TEST(Win32MessageBoxes, ABoxOverAnOpenDialogBelongsToTheDialog) {
  velm::win::ResourceLibrary library;
  ASSERT_TRUE(library.loaded());
  const HWND main = CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                    100, 500, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(main, nullptr);
  const HWND dialog = CreateDialogParamA(library.handle(), "DLG_GC_SURE", main, plainDialog, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  SetActiveWindow(dialog);
  EnableWindow(main, FALSE);  // as under a modal dialog
  velm::win::Win32MessageBoxes boxes(main);

  BoxAnswerer answer;
  answer.owner = dialog;
  gAnswerer = &answer;
  SetTimer(nullptr, 0, 50, answerBox);
  EXPECT_EQ(boxes.show("Passwords are not the same.", "Error", MbIcon::Information, MbButtons::Ok),
            MbAnswer::Ok);
  EXPECT_TRUE(answer.answered);
  EXPECT_EQ(answer.boxOwner, dialog);
  EXPECT_FALSE(answer.ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(dialog));

  gAnswerer = nullptr;
  EnableWindow(main, TRUE);
  DestroyWindow(dialog);
  DestroyWindow(main);
}

}  // namespace
