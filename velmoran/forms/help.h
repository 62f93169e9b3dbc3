// The program's help: one topic per context number the dialogs pass, from the one help
// source resources/help.txt. Context 0 is the contents page.
#pragma once

#include <vector>

#include "helpbook.h"

namespace velm::forms {

using HelpTopic = velm::HelpTopic;

// All topics, contents first, then by context number.
const std::vector<HelpTopic>& helpTopics();

// The topic of `context`; the contents page for a number without a topic of its own.
const HelpTopic& helpTopic(int context);

}  // namespace velm::forms
