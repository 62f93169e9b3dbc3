/*
 * Builds the help topic list once, on first call, from the generated include.
 */
#include "driver_help.h"

namespace bvdrv {

const std::vector<velm::HelpTopic>& driverHelpTopics() {
  static const std::vector<velm::HelpTopic> topics = {
#include "driver_help_topics.inc"
  };
  return topics;
}

}  // namespace bvdrv
