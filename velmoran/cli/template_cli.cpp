/*
 * Runs the core template command on the terminal. Terminal message boxes answer its one question,
 * and a usage status is followed by the template usage text on `err`.
 */
#include "template_cli.h"

#include <algorithm>
#include <iostream>

#include "templcmd.h"
#include "terminal_boxes.h"

namespace velm::cli {
namespace {

const char kTemplateUsage[] =
    "usage: velmoran template new FILE [--force]\n"
    "       velmoran template list FILE\n"
    "       velmoran template show FILE TITLE\n"
    "       velmoran template set FILE TITLE [NAME=VALUE...]\n"
    "       velmoran template delete FILE TITLE\n"
    "       velmoran template convert FILE [--yes]\n"
    "NAME is a field of the template record; an array field takes its index, as in\n"
    "volName[0]=SYS or acctExpiryDate[0]=12 (the month).\n";

}  // namespace

int runTemplateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The one question (converting an old file) is asked on the terminal unless --yes.
  const bool assumeYes = std::find(args.begin(), args.end(), "--yes") != args.end();
  TerminalMessageBoxes boxes(std::cin, err, assumeYes);
  const int rc = templateCommand(args, boxes, out, err);
  if (rc == kExitUsage) err << kTemplateUsage;
  return rc;
}

}  // namespace velm::cli
