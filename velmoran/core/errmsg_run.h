// The management program's half of the message module (the shared half, getMsg and the
// message builders, is common/errmsg.h): the run error table, the texts for server
// error codes, and the shortened file names that dialogs show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state.h"

namespace velm {

// Numbers of the run error table.
constexpr int kErrCallingDispatcher = 10;  // 225 "Error calling WINmassMode."
constexpr int kErrOpeningFile = 11;        // 606 "Error opening file " + the text given
constexpr int kErrOutOfRange = 12;         // 226 "Some data to be changed is out of range."

// The text of run error `which_error`: the table above, or `string` itself for any
// other number.
std::string errorText(int which_error, const std::string& string);
// Reports errorText with runProcessError.
void errors(VelmoranState& state, int which_error, const std::string& string);

// The catalogue texts that explain a server error code, in reporting order: none for 0,
// two for 899Ch and 89ECh, one for every other code.
std::vector<std::string> errorCodeTexts(uint16_t code);
// Reports each text of errorCodeTexts with runProcessError, one error-log line each.
void errorCodes(VelmoranState& state, uint16_t code);

// A path shortened for a dialog: of a path (its first 127 characters) with more than two
// separators ("\" or "/"), the part before the first separator, "\...\" and the part
// behind the second-to-last separator; otherwise the path itself.
std::string shortenedFilename(const std::string& filename);
// Sets control `box` of `hWndDlg` to shortenedFilename(filename). A null dialog does
// nothing.
void displayFilename(ProgressWindow* hWndDlg, int box, const std::string& filename);

}  // namespace velm
