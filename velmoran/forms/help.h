// The program's help: one topic per context number the dialogs pass, from the one help
// source resources/help.txt. Context 0 is the contents page.
#pragma once

#include <vector>

namespace velm::forms {

struct HelpTopic {
  int context;
  const char* title;
  const char* text;  // lines end in CR LF, for an edit control
};

// All topics, contents first, then by context number.
const std::vector<HelpTopic>& helpTopics();

// The topic of `context`; the contents page for a number without a topic of its own.
const HelpTopic& helpTopic(int context);

}  // namespace velm::forms
