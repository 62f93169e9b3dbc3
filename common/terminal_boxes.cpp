/*
 * Turns message boxes into terminal prompts: show prints the box and reads one line unless the box
 * has only OK or --yes was given, and terminalAnswer maps that line to an answer.
 */
#include "terminal_boxes.h"

#include "msgbox.h"

namespace velm {

MbAnswer terminalAnswer(const std::string& typed, MbButtons buttons) {
  // Blanks are trimmed from both ends first, and then only ASCII capitals are lowered.
  const auto first = typed.find_first_not_of(" \t\r\n");
  const auto last = typed.find_last_not_of(" \t\r\n");
  std::string answer =
      first == std::string::npos ? std::string() : typed.substr(first, last - first + 1);
  for (char& c : answer)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const bool okCancel = buttons == MbButtons::OkCancel;
  if (answer == "y" || answer == "yes") {
    if (buttons == MbButtons::Ok || okCancel) return MbAnswer::Ok;
    return MbAnswer::Yes;
  }
  // A no counts only where No is a button; on any other box it falls through to the cautious
  // answer.
  if (answer == "n" || answer == "no") {
    if (buttons == MbButtons::YesNo || buttons == MbButtons::YesNoCancel) return MbAnswer::No;
  }
  return cautiousAnswer(buttons);
}

MbAnswer TerminalMessageBoxes::show(const std::string& text, const std::string& caption,
                                    MbIcon, MbButtons buttons) {
  err_ << (caption.empty() ? std::string() : caption + ": ") << text;
  if (buttons == MbButtons::Ok) {
    err_ << '\n';
    err_.flush();
    return MbAnswer::Ok;
  }
  if (assumeYes_) {
    err_ << "\n(yes: --yes given)\n";
    err_.flush();
    return buttons == MbButtons::OkCancel ? MbAnswer::Ok : MbAnswer::Yes;
  }
  err_ << (buttons == MbButtons::YesNoCancel ? " [y/n/C] " : " [y/N] ");
  err_.flush();
  std::string line;
  // End of input or a read failure ends the prompt line and takes the cautious answer without
  // parsing anything.
  if (!std::getline(in_, line)) {
    err_ << '\n';
    return cautiousAnswer(buttons);
  }
  return terminalAnswer(line, buttons);
}

}  // namespace velm
