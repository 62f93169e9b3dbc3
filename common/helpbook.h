// A program's help: topics keyed by the context numbers its dialogs pass, each from a
// help source of the program's own (resources/help.txt for the management program,
// driver/help.txt for the driver) turned into a table at build time (resources/gen_help.py).
#pragma once

#include <vector>

namespace velm {

struct HelpTopic {
  int context;
  const char* title;
  const char* text;  // lines end in CR LF, for an edit control
};

// The topic of `context` in `topics` (contents first); the contents page for a number
// without a topic of its own.
const HelpTopic& findHelpTopic(const std::vector<HelpTopic>& topics, int context);

}  // namespace velm
