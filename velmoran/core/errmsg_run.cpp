#include "errmsg_run.h"

#include <cstdio>

#include "errmsg.h"
#include "strings_ids.h"
#include "texts.h"
#include "wadapted.h"

namespace velm {
namespace {

// Server codes and the texts that explain them. A code between `first` and `last`
// reports `text1` and, when it is not 0, `text2` on a second line.
struct ServerCodeTexts {
  uint16_t first;
  uint16_t last;
  int text1;
  int text2;
};

constexpr ServerCodeTexts kServerCodeTexts[] = {
    {0x0100, 0x0100, 103, 0},    // group without members
    {0x8801, 0x8801, 110, 0},    // invalid connection
    {0x8996, 0x8996, 104, 0},    // server out of memory
    {0x8998, 0x8998, 115, 0},    // no such volume
    {0x899C, 0x899C, 113, 114},  // invalid path
    {0x89D7, 0x89D7, 111, 0},    // password not unique
    {0x89D8, 0x89D8, 112, 0},    // password too short
    {0x89EC, 0x89EC, 101, 102},  // no such segment
    {0x89EF, 0x89EF, 105, 0},    // invalid name
    {0x89F2, 0x89F9, 109, 0},    // no supervisor rights
    {0x89FB, 0x89FB, 106, 0},    // no such property
    {0x89FC, 0x89FC, 107, 0},    // no such object
    {0x89FE, 0x89FE, 108, 0},    // bindery locked
};


}  // namespace

std::string errorText(int which_error, const std::string& string) {
  std::string text;
  switch (which_error) {
    case kErrCallingDispatcher:
      getMsg(text, IDS_ERROR_CALLING_WINMASSMODE, 0);
      break;
    case kErrOpeningFile:
      getMsg(text, IDS_ERROR_OPENING_FILE_606, 0);
      text += string;
      break;
    case kErrOutOfRange:
      getMsg(text, IDS_SOME_DATA_BE_CHANGED_IS, 0);
      break;
    default:
      text = string;
  }
  return text;
}

void errors(VelmoranState& state, int which_error, const std::string& string) {
  runProcessError(state, errorText(which_error, string));
}

std::vector<std::string> errorCodeTexts(uint16_t code) {
  if (code == 0) return {};
  for (const auto& entry : kServerCodeTexts) {
    if (code < entry.first || code > entry.last) continue;
    std::vector<std::string> texts{loadText(entry.text1)};
    if (entry.text2 != 0) texts.push_back(loadText(entry.text2));
    return texts;
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(code));
  return {loadText(IDS_ERROR_HAS_OCCURRED_BRIVANE_ERROR) + hex};
}

void errorCodes(VelmoranState& state, uint16_t code) {
  for (const auto& text : errorCodeTexts(code)) runProcessError(state, text);
}

std::string shortenedFilename(const std::string& filename) {
  const std::string path = filename.substr(0, kMaxTextLength);
  std::vector<std::size_t> separators;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (path[i] == '\\' || path[i] == '/') separators.push_back(i);
  if (separators.size() <= 2) return path;
  const std::size_t secondToLast = separators[separators.size() - 2];
  return path.substr(0, separators.front()) + "\\...\\" + path.substr(secondToLast + 1);
}

void displayFilename(ProgressWindow* hWndDlg, int box, const std::string& filename) {
  if (hWndDlg != nullptr) hWndDlg->setItemText(box, shortenedFilename(filename));
}

}  // namespace velm
