/*
 * Builds message texts from the string table. getMsg loads one text, either replacing the target
 * string or appending to it. getMBError and errorHandlerText join such texts with a file name or
 * numbers, and errorHandler shows the result in a message box.
 */
#include "errmsg.h"

#include "strings_ids.h"
#include "texts.h"

namespace velm {

void getMsg(std::string& string, int code, int type) {
  if (type == kMsgAppend)
    string += loadText(code);
  else
    string = loadText(code);
}

void getMBError(std::string& string, int errorClass, int code, const std::string& filename,
                int32_t value) {
  switch (errorClass) {
    case kMbErrorOpeningFile:
      getMsg(string, IDS_ERROR_OPENING_FILE_606, 0);
      string += filename;
      // A space separates the file name from the message text that follows it.
      string += ' ';
      getMsg(string, code, kMsgAppend);
      break;
    case kMbErrorWithInt:
      getMsg(string, code, 0);
      // The value is cut to 16 bits before it is printed, so 70000 appears as 4464.
      string += " (" + std::to_string(static_cast<int16_t>(value)) + ")";
      break;
    case kMbErrorWithLong:
      getMsg(string, code, 0);
      string += " (" + std::to_string(value) + ")";
      break;
    default:
      // An unknown class leaves an empty text, not whatever the caller passed in.
      string.clear();
  }
}

std::string errorHandlerText(int code, int32_t extra1, int32_t extra2) {
  std::string text;
  if (code == kErrValueRange) {
    getMsg(text, IDS_RANGE_BETWEEN, 0);
    text += std::to_string(extra1);
    getMsg(text, IDS_RANGE_AND, kMsgAppend);
    text += std::to_string(extra2);
    // The two texts around the numbers are appended, so the whole sentence is built in one string.
    getMsg(text, IDS_RANGE_INCLUSIVE, kMsgAppend);
  } else {
    getMsg(text, code, 0);
  }
  return text;
}

void errorHandler(MessageBoxes& boxes, int code, int32_t extra1, int32_t extra2) {
  boxes.show(errorHandlerText(code, extra1, extra2), loadText(IDS_ERROR), MbIcon::Information,
             MbButtons::Ok);
}

}  // namespace velm
