// The "group" command of the headless velmoran: what the new-group dialog does, for an
// administrator without a display (templates name the groups new accounts join).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "state.h"

namespace velm::cli {

// `velmoran group new NAME...`: creates each group on the server in use. Exit status 0
// when every group was created, 1 when one failed (the reason on `err`), 2 for a usage
// error.
int runGroupCommand(const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err);

// Creates the groups on the server of `state`, reporting each as the dialog does.
int createGroups(VelmoranState& state, const std::vector<std::string>& names, std::ostream& out,
                 std::ostream& err);

}  // namespace velm::cli
