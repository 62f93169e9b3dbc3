/*
 * Answers message boxes on a terminal. The caption and text always go to `err`, and OK boxes
 * return at once. A question resolves either to its affirmative answer, through --yes or a typed
 * yes, or otherwise to a cautious answer.
 */
#include "terminal_boxes.h"

#include <string>

namespace velm::cli {

MbAnswer TerminalMessageBoxes::show(const std::string& text, const std::string& caption,
                                    MbIcon icon, MbButtons buttons) {
  (void)icon;
  err_ << caption << ": " << text << '\n';
  if (buttons == MbButtons::Ok) {
    err_.flush();
    return MbAnswer::Ok;
  }
  // For OkCancel the affirmative answer is Ok. For YesNo the cautious answer is No, and for the
  // other question kinds it is Cancel.
  const MbAnswer yes = buttons == MbButtons::OkCancel ? MbAnswer::Ok : MbAnswer::Yes;
  const MbAnswer cautious = buttons == MbButtons::YesNo ? MbAnswer::No : MbAnswer::Cancel;
  if (assumeYes_) {
    err_ << "(yes: --yes given)\n";
    err_.flush();
    return yes;
  }
  err_ << (buttons == MbButtons::YesNoCancel ? "[y/n/C] " : "[y/N] ");
  err_.flush();
  std::string answer;
  if (!std::getline(in_, answer)) return cautious;
  const auto first = answer.find_first_not_of(" \t");
  const auto last = answer.find_last_not_of(" \t\r");
  // Trims leading blanks and tabs and trailing blanks, tabs and carriage returns, so "  YES\r"
  // becomes "yes" after lowering case.
  answer = first == std::string::npos ? std::string() : answer.substr(first, last - first + 1);
  for (char& c : answer)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (answer == "y" || answer == "yes") return yes;
  // An explicit "n" is told apart from the cautious answer only when Cancel is also offered.
  if (buttons == MbButtons::YesNoCancel && (answer == "n" || answer == "no")) return MbAnswer::No;
  return cautious;
}

}  // namespace velm::cli
