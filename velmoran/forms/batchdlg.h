// The batch dialog's logic without its window (DLG_PELLIXOR): the drive letters of its
// combo box, OK's check of the created-accounts report, and what it leaves for the batch
// runner's command line (the report, the drive letter, "ON" or a blank).
#pragma once

#include <string>
#include <vector>

#include "commandtable.h"

namespace velm::forms {

constexpr const char kDefaultBatchDrive[] = "S";
constexpr std::size_t kBatchFileLimit = 79;

// "A" to "Z".
std::vector<std::string> driveLetters();

struct BatchAccept {
  bool ok = false;
  std::string message;  // the box's text when not ok
  bool warning = false; // the box's icon: warning (a file that cannot be opened), else information
};

// OK: an empty name is refused with text 1307; otherwise the name, upper-cased and cut to
// 79 characters, must open for reading and writing (else the open error's text). Then
// `gcreatedFileName`, `gdriveLetter` and `verbose` ("ON" when checked, else a blank).
BatchAccept acceptBatchDialog(MainWindowState& main, const std::string& fileText,
                              const std::string& drive, bool verbose);

}  // namespace velm::forms
