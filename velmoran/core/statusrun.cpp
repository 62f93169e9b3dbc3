/*
 * Wraps one dispatch of the command in state.str for the two progress dialogs. Both reset
 * contflag, dispatch through WINmassMode and then report a halt if Cancel cleared contflag during
 * the run. The run dialog also removes the old standard report and shows its category and status
 * texts first.
 */
#include "statusrun.h"

#include <filesystem>
#include <system_error>

#include "strings_ids.h"
#include "tempint.h"
#include "texts.h"
#include "wadapted.h"

namespace velm {
namespace {


int32_t dispatchAndReportHalt(VelmoranState& state) {
  const int32_t result = WINmassMode(state, state.str);
  // This is tested after the dispatch returns, so the halt message follows whatever the run itself
  // printed.
  if (state.contflag == 0) runProcessError(state, loadText(IDS_USER_HALTED_PROCESS));
  return result;
}

}  // namespace

int16_t menuNumberForCommand(const std::string& command) {
  // Leading blanks are skipped; e.g. "  c3 ..." gives 4000, and an empty or all-blank command
  // gives 0.
  const std::size_t first = command.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  switch (command[first]) {
    case 'd':
    case 'D':
      return 3000;
    case 'c':
    case 'C':
      return 4000;
    case 'g':
    case 'G':
      return 5000;
    default:
      return 0;
  }
}

int categoryTextFor(int16_t menuNumber) {
  switch (menuNumber) {
    case 3000:
      return 704;
    case 4000:
      return 902;
    case 5000:
      return 903;
    default:
      return 0;
  }
}

int32_t runStatusDialogCommand(VelmoranState& state) {
  std::error_code ec;  // a report file that is not there is already deleted
  std::filesystem::remove(kStandardReportFile, ec);
  // The reset comes before the run, so a Cancel left over from an earlier run does not stop this
  // one at its first test.
  state.contflag = 1;
  if (const int category = categoryTextFor(state.menuNumber); category != 0)
    printProcessingNewCategory(state, loadText(category));
  printStatus(state, loadText(IDS_PROCESSING));
  return dispatchAndReportHalt(state);
}

int32_t runAddingDialogCommand(VelmoranState& state) {
  state.contflag = 1;
  return dispatchAndReportHalt(state);
}

}  // namespace velm
