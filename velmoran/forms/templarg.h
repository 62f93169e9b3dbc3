// VELMORAN.EXE FILE: a template file named on the program's command line is loaded at
// the start, as Load Templates leaves it (the loaded file, by its full upper-cased name),
// so that an administrator (or a script) can go straight to the Add commands.
#pragma once

#include <string>

#include "state.h"

namespace velm::forms {

// Makes `name` the loaded template file. It must open and be of the current layout (a
// file of the old layout is converted by Load Templates only). Returns an empty text when
// it was loaded; else the text for the box (nothing is loaded then): "Error opening file
// NAME while loading templates" or text 403 "Error reading in template file.".
std::string loadTemplateArgument(VelmoranState& state, const std::string& name);

}  // namespace velm::forms
