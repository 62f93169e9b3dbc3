// Message boxes on a terminal, for every command-line program: the caption and text on
// the error stream; a question is answered on the input stream, or yes at once when the
// user gave --yes. One rule for every question (terminalAnswer).
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "ui.h"

namespace velm {

// The answer a typed line gives to a box with `buttons`. Blanks around the answer and
// letter case do not count. "y" or "yes" is Yes (OK where the box offers OK and
// Cancel); "n" or "no" is No where the box offers No, and Cancel where it offers OK and
// Cancel; anything else, an empty line included, is the cautious answer (No for
// Yes/No, Cancel where Cancel is offered).
MbAnswer terminalAnswer(const std::string& typed, MbButtons buttons);

class TerminalMessageBoxes : public MessageBoxes {
 public:
  TerminalMessageBoxes(std::istream& in, std::ostream& err, bool assumeYes)
      : in_(in), err_(err), assumeYes_(assumeYes) {}

  // "caption: text" on one line; a question adds its prompt ("[y/N]", or "[y/n/C]" when
  // Cancel is offered beside No) and reads one line. The end of the input gives the
  // cautious answer.
  MbAnswer show(const std::string& text, const std::string& caption, MbIcon icon,
                MbButtons buttons) override;

 private:
  std::istream& in_;
  std::ostream& err_;
  bool assumeYes_;
};

}  // namespace velm
