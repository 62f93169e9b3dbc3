// Starting another program (the text editor, the batch runner) by its command line, shown
// normally, without waiting for it: the program's one way of doing so.
#pragma once

#include <functional>
#include <string>

namespace velm::win {

using ProgramStarter = std::function<void(const std::string& commandLine)>;

// Starts `commandLine`; when the system cannot start it, a message box over the active
// window says so with the command line. Nothing comes back from the program.
void startProgramShown(const std::string& commandLine);

}  // namespace velm::win
