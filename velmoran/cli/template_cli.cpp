#include "template_cli.h"

#include <iostream>

#include "templcmd.h"

namespace velm::cli {

int runTemplateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return templateCommand(args, std::cin, out, err);
}

}  // namespace velm::cli
