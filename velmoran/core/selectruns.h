// Wires the selection, list, modify, delete and directory removal runs to the
// dispatcher's entry points.
#pragma once

#include <string>

#include "runfunctions.h"
#include "state.h"

namespace velm {

// Sets allUsers, runGroupSelection, expirationOlderThan, loginOlderThan, fileSelection,
// disabledAccounts, the four bulk deletes, killDir, searchAllVolsForDir and
// deleteUserSelection (the single-user delete, which refuses SUPERVISOR).
void installSelectionRuns(RunFunctions& runs);

// Makes `gchange` the template titled `title` (letter case ignored) of the template file
// `filename`: what the restriction pages and the restriction choice leave there before a
// modify or list run, for a run without windows. True when loaded; otherwise `problem`
// says why and `gchange` is unchanged.
bool loadRunTemplate(VelmoranState& state, const std::string& filename,
                     const std::string& title, std::string& problem);

}  // namespace velm
