// Template files from the command line, for an administrator without a display:
//   template new FILE [--force]            an empty template file
//   template list FILE                     the titles as the template list shows them
//   template show FILE TITLE               every field, one name=value line each
//   template set FILE TITLE [NAME=VALUE...] changes or adds a template
//   template delete FILE TITLE
//   template convert FILE [--yes]          old layout to the current one
// The work is done by the template operations of common/, so a file kept here is the
// file the dialogs keep.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ui.h"

namespace velm {

// `args` are the words after "template". Returns 0 when done, 1 when it failed (the
// reason on `err`, the file unchanged), 2 for a usage error (the caller shows its usage).
// Errors of the template operations and their one question (converting an old file;
// "--yes" is accepted there, and the caller's `boxes` give its answer) go to `boxes`.
int templateCommand(const std::vector<std::string>& args, MessageBoxes& boxes,
                    std::ostream& out, std::ostream& err);

}  // namespace velm
