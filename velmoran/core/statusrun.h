// What the progress dialogs do around one dispatched command, apart from being a
// window: the run progress dialog DLG_STATUS (delete, modify and list commands) and the
// adding progress dialog DLG_USERIRPT ("a1"). The Windows dialogs and the headless
// front end both call these with themselves installed as `ghWnd`.
#pragma once

#include <cstdint>
#include <string>

#include "state.h"

namespace velm {

// The command group (`menuNumber`) that a command string belongs to by its letter:
// 3000 delete ("d"), 4000 modify ("c"), 5000 list ("g"), 0 otherwise.
int16_t menuNumberForCommand(const std::string& command);

// The category text DLG_STATUS shows for a command group: 704 "Delete Users: " (3000),
// 902 "Modify Users: " (4000), 903 "List Users: " (5000); 0 for any other group.
int categoryTextFor(int16_t menuNumber);

// DLG_STATUS: deletes the standard report file, sets `contflag` to 1, shows the
// category text of `state.menuNumber` and the status 904 "Processing...", dispatches
// `state.str`, and reports 213 "*** User halted process." when the run was cancelled.
// Returns the dispatcher's result.
int32_t runStatusDialogCommand(VelmoranState& state);

// DLG_USERIRPT: sets `contflag` to 1, dispatches `state.str` (the "a1" command), and
// reports 213 when the run was cancelled. Returns the dispatcher's result.
int32_t runAddingDialogCommand(VelmoranState& state);

}  // namespace velm
