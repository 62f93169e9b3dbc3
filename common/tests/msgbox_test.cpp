// Message boxes by text id, and the one rule a terminal answers them by.
#include <gtest/gtest.h>

#include <sstream>

#include "msgbox.h"
#include "recording_boxes.h"
#include "strings_ids.h"
#include "terminal_boxes.h"

namespace velm {
namespace {

// Ids are looked up for both text and caption, a ready string is shown as it is, and the first
// call returns the queued Yes; the two later calls, given no buttons, answer Ok.
TEST(MessageBox, TextAndCaptionComeFromTheTable) {
  testing::RecordingMessageBoxes boxes;
  boxes.answers = {MbAnswer::Yes};
  EXPECT_EQ(messageBox(&boxes, IDS_YOU_MUST_LOAD_CREATE_TEMPLATES, IDS_ERROR, MbIcon::Stop, MbButtons::YesNo), MbAnswer::Yes);
  EXPECT_EQ(messageBox(&boxes, "CREATED.RPT" + std::string(" file does not exist."), IDS_ERROR,
                       MbIcon::Information),
            MbAnswer::Ok);
  EXPECT_EQ(messageBox(&boxes, IDS_ERROR_REGISTERING_WINDOW_CLASS, 0, MbIcon::Exclamation), MbAnswer::Ok);
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(boxes.shown[0].text, "You must load or create templates first.");
  EXPECT_EQ(boxes.shown[0].caption, "Error");
  EXPECT_EQ(boxes.shown[0].icon, MbIcon::Stop);
  EXPECT_EQ(boxes.shown[1].text, "CREATED.RPT file does not exist.");
  EXPECT_EQ(boxes.shown[2].caption, "");  // the platform's own caption
}

// With no boxes to show on, nothing is asked: Ok alone gives Ok, Yes/No gives No, and any set that
// holds Cancel gives Cancel.
TEST(MessageBox, WithoutBoxesTheCautiousAnswer) {
  EXPECT_EQ(messageBox(nullptr, IDS_YOU_MUST_LOAD_CREATE_TEMPLATES, IDS_ERROR, MbIcon::Stop, MbButtons::Ok), MbAnswer::Ok);
  EXPECT_EQ(messageBox(nullptr, IDS_YOU_MUST_LOAD_CREATE_TEMPLATES, IDS_ERROR, MbIcon::Stop, MbButtons::YesNo), MbAnswer::No);
  EXPECT_EQ(messageBox(nullptr, IDS_YOU_MUST_LOAD_CREATE_TEMPLATES, IDS_ERROR, MbIcon::Stop, MbButtons::OkCancel), MbAnswer::Cancel);
  EXPECT_EQ(messageBox(nullptr, IDS_YOU_MUST_LOAD_CREATE_TEMPLATES, IDS_ERROR, MbIcon::Stop, MbButtons::YesNoCancel),
            MbAnswer::Cancel);
}

// One table drives every question. The reply is trimmed and read without regard to case: y or yes
// agrees, and any other word declines. An empty line under Yes/No/Cancel cancels, end of input
// takes the cautious answer, and assumeYes agrees without reading.
TEST(TerminalMessageBoxes, OneRuleForEveryQuestion) {
  struct Case {
    const char* input;
    MbButtons buttons;
    bool assumeYes;
    MbAnswer answer;
  } cases[] = {
      {"", MbButtons::Ok, false, MbAnswer::Ok},
      {"y\n", MbButtons::YesNo, false, MbAnswer::Yes},
      {" y\n", MbButtons::YesNo, false, MbAnswer::Yes},  // blanks around do not count
      {" YES \r\n", MbButtons::YesNo, false, MbAnswer::Yes},
      {"n\n", MbButtons::YesNo, false, MbAnswer::No},
      {"no\n", MbButtons::YesNo, false, MbAnswer::No},
      {"maybe\n", MbButtons::YesNo, false, MbAnswer::No},
      {"", MbButtons::YesNo, false, MbAnswer::No},  // end of input: the cautious answer
      {"y\n", MbButtons::OkCancel, false, MbAnswer::Ok},
      {"n\n", MbButtons::OkCancel, false, MbAnswer::Cancel},
      {"", MbButtons::OkCancel, false, MbAnswer::Cancel},
      {"y\n", MbButtons::YesNoCancel, false, MbAnswer::Yes},
      {"n\n", MbButtons::YesNoCancel, false, MbAnswer::No},  // No, never Cancel
      {" N\n", MbButtons::YesNoCancel, false, MbAnswer::No},
      {"\n", MbButtons::YesNoCancel, false, MbAnswer::Cancel},
      {"", MbButtons::YesNo, true, MbAnswer::Yes},
      {"", MbButtons::OkCancel, true, MbAnswer::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.input << "\" buttons "
                                      << static_cast<int>(c.buttons));
    std::istringstream in(c.input);
    std::ostringstream err;
    // Each case gets new streams, so input left over from one case or output written by it cannot
    // reach the next.
    TerminalMessageBoxes boxes(in, err, c.assumeYes);
    EXPECT_EQ(boxes.show("Error saving user information. Do you want to view the errorlog?",
                         "Error", MbIcon::Question, c.buttons),
              c.answer);
    // rfind with start 0 can only match at position 0, so this checks that the prompt written to
    // the error stream begins with the caption, a colon and the text.
    EXPECT_EQ(err.str().rfind("Error: Error saving user information.", 0), 0u);
  }
}

}  // namespace
}  // namespace velm
