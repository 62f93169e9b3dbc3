// The progress channels: what a run shows in the open progress window (`ghWnd`) and
// what it appends to the error log "ERRORLOG.RPT" in the current directory.
#pragma once

#include <cstdint>
#include <string>

#include "state.h"

namespace velm {

// The error log in the current directory.
constexpr const char kErrorLogFile[] = "ERRORLOG.RPT";

// Controls of the progress dialogs.
constexpr int kCtlCategory = 201;  // run category (DLG_STATUS), username (DLG_USERIRPT)
constexpr int kCtlItem = 202;      // item in work (DLG_STATUS), password (DLG_USERIRPT)
constexpr int kCtlError = 203;     // last error text
constexpr int kCtlStatus = 204;    // status text
constexpr int kCtlFullName = 205;  // full name (DLG_USERIRPT)
constexpr int kCtlTemplate = 206;  // template used (DLG_USERIRPT)

// The category control keeps at most this many characters when texts are appended.
constexpr std::size_t kCategoryLimit = 79;

// Control 202 shows `number` as an unsigned decimal.
void printProcessing(VelmoranState& state, uint16_t number);
// Control 202 shows `string`; `toggle` is not used.
void printProcessingUser(VelmoranState& state, const std::string& string, int16_t toggle);
// Control 201 shows `string`.
void printProcessingNewCategory(VelmoranState& state, const std::string& string);
// Appends `string` to the text of control 201, keeping at most 79 characters.
void printProcessingCategory(VelmoranState& state, const std::string& string);
// Control 204 shows `string`.
void printStatus(VelmoranState& state, const std::string& string);
// Control 203 shows `string`; a non-empty text is also appended to the error log as
// one line (text mode: CR LF on disk in every build). A log that cannot be opened is
// skipped: reporting never fails.
void runProcessError(VelmoranState& state, const std::string& string);

// Lets the progress window process its waiting messages (repaint, Cancel clearing
// `contflag`). Runs call it between units of work. A null window does nothing.
void checkProgress(ProgressWindow* hwnd);

// Called by the dispatcher before modify and before list runs. The progress window
// needs no preparation, so they draw nothing.
void modifyRunHook(VelmoranState& state);
void listRunHook(VelmoranState& state);

// Deletes the error log, if present: every dispatched command, every program start and
// every adding or delete run begins with an empty log.
void deleteErrorLog();

}  // namespace velm
