// Message boxes on a terminal: the caption and text on standard error; a question is
// answered at a y/N prompt on standard input, or yes at once with --yes.
#pragma once

#include <istream>
#include <ostream>

#include "ui.h"

namespace velm::cli {

class TerminalMessageBoxes : public MessageBoxes {
 public:
  TerminalMessageBoxes(std::istream& in, std::ostream& err, bool assumeYes)
      : in_(in), err_(err), assumeYes_(assumeYes) {}

  // OK boxes only inform. A question takes "y" or "yes" (any case) as Yes or OK; "n" as
  // No where Cancel is offered too; anything else, or the end of the input, as the
  // cautious answer (No, or Cancel).
  MbAnswer show(const std::string& text, const std::string& caption, MbIcon icon,
                MbButtons buttons) override;

 private:
  std::istream& in_;
  std::ostream& err_;
  bool assumeYes_;
};

}  // namespace velm::cli
