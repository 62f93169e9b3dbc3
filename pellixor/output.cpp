// What the batch runner shows and records: status lines to the screen and
// PELLIXOR.RPT, error lines to the screen, ERRORLOG.RPT and PELLIXOR.RPT, and the
// banner screens of the start-up errors.
#include "output.h"

#include <string>

#include "newmain.h"
#include "textfile.h"

namespace velm::pellixor {

namespace {
// Every line ends in CR LF and the files are written in text mode, so each line on
// disk ends in CR CR LF, as the reports of this program always have.
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

void showBanner(screen::Screen& screen) {
  screen::TextBox banner(79, screen::BoxStyle::Double);
  banner.centred(kBannerTitle).separator().centred(kBannerText);
  screen::writeBox(screen, banner, kBannerColours);
  screen.setTextAttr(screen::kNormal);
  screen.write("\n");
}

void Pellixor::printStatus(std::string_view text) {
  std::string line(text);
  line += kLineEnd;
  p_.screen.write(line);
  printTextString(line, st_.reportPath, 2);
}

void Pellixor::runProcessError(std::string_view text) {
  std::string line(text);
  line += kLineEnd;
  p_.screen.write(line);
  printTextString(line, st_.errorLogPath, 2);
  printTextString(line, st_.reportPath, 2);
}

void Pellixor::pressToContinue() {
  p_.screen.write("\n");
  p_.screen.write(kPressAnyKey);
  p_.screen.readKey();
  p_.screen.write("\n");
}

void Pellixor::resetScreen() { p_.screen.reset(); }

void Pellixor::errors(int which_error, const std::string& text) {
  resetScreen();
  showBanner(p_.screen);
  if (which_error == kErrArguments) {
    // The usage screen stays as it is: no key, no reset.
    for (std::string_view line : kUsageLines) printStatus(line);
    return;
  }
  switch (which_error) {
    case kErrOpenFile:
      runProcessError("Can't open file " + text + ".");
      break;
    case kErrAttachment:
      runProcessError("Error getting current attachment to server " + text + ".");
      break;
    case kErrDriveLetter:
      runProcessError("Invalid drive letter " + text + ".");
      break;
    default:
      break;
  }
  pressToContinue();
  resetScreen();
}

}  // namespace velm::pellixor
