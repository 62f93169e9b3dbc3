/*
 * Builds the topic list once, from help_topics.inc, on first use; lookups by context go through
 * findHelpTopic.
 */
#include "help.h"

namespace velm::forms {

const std::vector<HelpTopic>& helpTopics() {
  static const std::vector<HelpTopic> topics = {
#include "help_topics.inc"
  };
  return topics;
}

const HelpTopic& helpTopic(int context) { return findHelpTopic(helpTopics(), context); }

}  // namespace velm::forms
