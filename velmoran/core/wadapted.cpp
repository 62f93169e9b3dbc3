#include "wadapted.h"

#include <filesystem>
#include <fstream>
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
  if (!string.empty()) appendTextMode(kErrorLogFile, string + "\n");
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

bool appendTextMode(const std::string& path, const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  // Binary mode: the translation above is the only one, so both builds write the same
  // bytes.
  std::ofstream file(path, std::ios::binary | std::ios::app);
  if (!file) return false;
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.flush();
  return static_cast<bool>(file);
}

}  // namespace velm
