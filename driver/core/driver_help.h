// The driver's help: one topic per help context number its dialogs pass, from its own
// help source driver/help.txt (the help file the dialogs name, BRIVANE.HLP, is this
// book). Context 0 is the contents page.
#pragma once

#include <vector>

#include "helpbook.h"

namespace bvdrv {

// All topics, contents first, then by context number.
const std::vector<velm::HelpTopic>& driverHelpTopics();

}  // namespace bvdrv
