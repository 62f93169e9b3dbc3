#include "help.h"

namespace velm::forms {

const std::vector<HelpTopic>& helpTopics() {
  static const std::vector<HelpTopic> topics = {
#include "help_topics.inc"
  };
  return topics;
}

const HelpTopic& helpTopic(int context) {
  for (const HelpTopic& t : helpTopics())
    if (t.context == context) return t;
  return helpTopics().front();
}

}  // namespace velm::forms
