/*
 * Looks up a help topic by context number, falling back to the first topic.
 */
#include "helpbook.h"

namespace velm {

const HelpTopic& findHelpTopic(const std::vector<HelpTopic>& topics, int context) {
  for (const HelpTopic& t : topics)
    if (t.context == context) return t;
  return topics.front();
}

}  // namespace velm
