#include "wadapted.h"

#include "textfile.h"

#include <filesystem>
#include <system_error>

namespace velm {
namespace {

void setItem(VelmoranState& state, int control, const std::string& text) {
  if (state.ghWnd != nullptr) state.ghWnd->setItemText(control, text);
}

}  // namespace

void printProcessing(VelmoranState& state, uint16_t number) {
  setItem(state, kCtlItem, std::to_string(number));
}

void printProcessingUser(VelmoranState& state, const std::string& string, int16_t toggle) {
  (void)toggle;
  setItem(state, kCtlItem, string);
}

void printProcessingNewCategory(VelmoranState& state, const std::string& string) {
  setItem(state, kCtlCategory, string);
}

void printProcessingCategory(VelmoranState& state, const std::string& string) {
  if (state.ghWnd == nullptr) return;
  std::string text = state.ghWnd->itemText(kCtlCategory) + string;
  if (text.size() > kCategoryLimit) text.resize(kCategoryLimit);
  state.ghWnd->setItemText(kCtlCategory, text);
}

void printStatus(VelmoranState& state, const std::string& string) {
  setItem(state, kCtlStatus, string);
}

void runProcessError(VelmoranState& state, const std::string& string) {
  setItem(state, kCtlError, string);
  if (string.empty()) return;
  ++state.errorsReported;
  // An error log that cannot be opened is skipped: reporting never fails visibly (the
  // count above still tells the caller).
  printTextString(string + "\n", kErrorLogFile, 2);
}

void checkProgress(ProgressWindow* hwnd) {
  if (hwnd != nullptr) hwnd->pump();
}

void modifyRunHook(VelmoranState& state) { (void)state; }
void listRunHook(VelmoranState& state) { (void)state; }

void deleteErrorLog() {
  std::error_code ec;  // a log that is not there is already deleted
  std::filesystem::remove(kErrorLogFile, ec);
}

}  // namespace velm
