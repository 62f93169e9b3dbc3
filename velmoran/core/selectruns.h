// Wires the selection, list, modify, delete and directory removal runs to the
// dispatcher's entry points.
#pragma once

#include "runfunctions.h"

namespace velm {

// Sets allUsers, runGroupSelection, expirationOlderThan, loginOlderThan, fileSelection,
// disabledAccounts, the four bulk deletes, killDir, searchAllVolsForDir and
// deleteUserSelection (the single-user delete, which refuses SUPERVISOR).
void installSelectionRuns(RunFunctions& runs);

}  // namespace velm
