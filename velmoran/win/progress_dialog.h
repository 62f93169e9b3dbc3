// The progress dialogs that run one command string: DLG_STATUS for the delete, modify
// and list commands, DLG_USERIRPT for the adding command. While one is open it is the
// progress window (`ghWnd`) of the run, and its Cancel button clears `contflag`.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "state.h"

namespace velm::win {

enum class ProgressDialog {
  Status,  // DLG_STATUS, procedure STATUSMSGPROC
  Adding,  // DLG_USERIRPT, procedure USERIRPTMSGPROC
};

// The dialog a command string runs under: DLG_USERIRPT for an "a" command (either case),
// DLG_STATUS for every other.
ProgressDialog progressDialogFor(const std::string& command);

// The command a progress dialog posts itself when it opens; it runs the command string.
constexpr WPARAM kRunCommandId = 500;

// Opens the dialog `which` from `resources` as a modal dialog over `owner` (may be null),
// centred on it, and runs `state.str` in it: DLG_STATUS through runStatusDialogCommand
// (category of `state.menuNumber`, "Processing...", the dispatch), DLG_USERIRPT through
// runAddingDialogCommand (the caller has built the "a1" string). The dialog closes when
// the run returns; `ghWnd` is then what it was before. Returns the dispatcher's result,
// or nothing when the dialog could not be opened (then nothing ran).
std::optional<int32_t> runProgressDialog(HMODULE resources, HWND owner, VelmoranState& state,
                                         ProgressDialog which);

// DLG_USERIRPT opened by Add -> From a List or Individual User (`menuItem` 2050 or 2060):
// it copies the loaded template file to PASSIT.TMP, writes PASSIT.ADD for an individual
// user (its full name in control 205) or deletes it for a list, builds "a1" from the
// adding options into `str` and runs it, showing the counts as the run goes on. When
// the run cannot start, the reason is shown in a box and nothing runs (result 1).
std::optional<int32_t> runAddingProgressDialog(HMODULE resources, HWND owner,
                                               VelmoranState& state);

// Places `dialog` so that its centre lies on the centre of its owner's client area, or of
// the screen's work area when it has no visible owner. The size stays.
void centreOnOwner(HWND dialog);

// The dialog procedures, for the system's names; runProgressDialog is how to run them.
INT_PTR CALLBACK STATUSMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK USERIRPTMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velm::win
