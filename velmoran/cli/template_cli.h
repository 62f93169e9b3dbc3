// The "template" command of the headless velmoran: keeps template files without a
// display. The work is in velmoran/core (templcmd), where the tests reach it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "commands.h"

namespace velm::cli {

// `args` are the words after "template". Exit status: 0 done, 1 failed, 2 usage.
// Questions (converting an old file without --yes) are asked on standard input.
int runTemplateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velm::cli
