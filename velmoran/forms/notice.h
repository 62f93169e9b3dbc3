// What a dialog's logic asks its window to show: one message box, by its text and
// caption (string ids joined with names by the logic), icon and buttons. An empty text
// means: nothing to show.
#pragma once

#include <string>

#include "msgbox.h"
#include "strings_ids.h"
#include "ui.h"

namespace velm::forms {

struct Notice {
  std::string text;
  MbIcon icon = MbIcon::Information;
  int caption = IDS_ERROR;
  MbButtons buttons = MbButtons::Ok;

  bool empty() const { return text.empty(); }
};

// Shows the notice on `boxes` (none when it is empty: the answer is then OK).
inline MbAnswer show(MessageBoxes* boxes, const Notice& n) {
  if (n.empty()) return MbAnswer::Ok;
  return messageBox(boxes, n.text, n.caption, n.icon, n.buttons);
}

// The range sentence "Value must be between LOW and HIGH inclusive.".
std::string rangeText(int32_t low, int32_t high);

// The Yes/No question after a failure the error log explains: `text`, then " Do you want
// to view the errorlog?".
Notice errorLogQuestion(const std::string& text, MbIcon icon = MbIcon::Question);

// True when `text` holds only digits and "-" (an empty text does).
bool onlyDigitsAndMinus(const std::string& text);

// The number a field holds, read as the standard text-to-long conversion reads it
// (leading blanks, a sign, the leading digits; none is 0), saturated to 32 bits.
int32_t fieldNumber(const std::string& text);

}  // namespace velm::forms
