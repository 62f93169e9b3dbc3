// Message loading and the small builders that join catalogue texts with names and
// numbers. Shared by the management program and the batch runner.
#pragma once

#include <cstdint>
#include <string>

#include "ui.h"

namespace velm {

// getMsg type that appends instead of replacing.
constexpr int kMsgAppend = 2;

// Loads text number `code` into `string`: type 2 appends it, any other type replaces
// `string` by it. An unknown number loads an empty text.
void getMsg(std::string& string, int code, int type);

// Classes of getMBError.
constexpr int kMbErrorOpeningFile = 2400;  // 606 "Error opening file ", name, " ", text `code`
constexpr int kMbErrorWithInt = 2401;      // text `code`, " (%d)" with a 16-bit value
constexpr int kMbErrorWithLong = 2402;     // text `code`, " (%ld)" with a 32-bit value

// Builds a message box text into `string` by class; `filename` serves class 2400 and
// `value` classes 2401 (cut to 16 bits) and 2402. Any other class gives an empty text.
void getMBError(std::string& string, int errorClass, int code, const std::string& filename,
                int32_t value = 0);

// errorHandler code that builds "Value must be between x and y inclusive."
constexpr int kErrValueRange = 1001;

// The text errorHandler shows for `code`: for 1001 the range sentence with the two
// signed 32-bit extras, for any other code text `code`.
std::string errorHandlerText(int code, int32_t extra1, int32_t extra2);

// Shows errorHandlerText in a message box captioned with text 500 "Error", with the
// information icon and an OK button.
void errorHandler(MessageBoxes& boxes, int code, int32_t extra1, int32_t extra2);

}  // namespace velm
