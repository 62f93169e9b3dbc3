#include "check.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "textfile.h"
#include "utils.h"

namespace velm::mirtex {

namespace {

// The verifier's side of the shared reader: every line goes to runProcessViewing, and
// X stops the reading before the next field. There is no Cancel button, no status text
// and no field count check, and nothing is trimmed.
class ViewingProcessor : public ListProcessor {
 public:
  ViewingProcessor(MirtexState& state, Display& display) : state_(state), display_(display) {}

  int16_t runProcess(int16_t) override {
    if (runProcessViewing(state_, display_) == Next::Exit) exit_ = true;
    return 0;
  }
  bool cancelled() override { return exit_; }
  bool exited() const { return exit_; }

 private:
  MirtexState& state_;
  Display& display_;
  bool exit_ = false;
};

}  // namespace

void errors(screen::Screen& screen, int which_error, const std::string& text) {
  screen.reset();
  showHelpScreen(screen);
  switch (which_error) {
    case kErrArguments:
      screen.write("\n Not enough arguements!\n");
      break;
    case kErrOpenFile:
      screen.write("\n Can't open file " + text + "\n");
      break;
    case kErrSameFile:
      screen.write("\n Output file " + text + " is the file being read\n");
      break;
    default:
      break;
  }
}

int runMirtex(const std::vector<std::string>& arguments, screen::Screen& screen) {
  MirtexState state;
  if (arguments.size() < 2) {
    errors(screen, kErrArguments, "");
    return 0;
  }
  // The names are kept whole: a name cut short could open, or write, another file.
  state.filename = arguments[0];
  state.delimeterFlag = decodeDelimiter(arguments[1]);
  if (arguments.size() > 2) state.goutFile = arguments[2];

  if (checkIfFileExists(state.filename) == 0) {
    errors(screen, kErrOpenFile, state.filename);
    return 0;
  }
  // Lines appended to the file being read would be read again, without end. The files
  // themselves are compared: another name (a link, "./", another case) may lead to it.
  std::error_code ec;
  if (!state.goutFile.empty() && std::filesystem::equivalent(state.filename, state.goutFile, ec)) {
    errors(screen, kErrSameFile, state.goutFile);
    return 0;
  }
  const auto display = makeDisplay(screen);
  display->drawVTWindows();
  ViewingProcessor processor(state, *display);
  const int16_t read = readAndRun(state.filename, state.delimeterFlag, verifierListLayout(),
                                  state.current_user, state.current_data, processor);
  if (processor.exited()) return 0;  // X has given the screen back already
  display->resetScreen();
  // The file went away after the check, or a read failed: say so rather than end as
  // if the whole file had been shown.
  if (read == 0) errors(screen, kErrOpenFile, state.filename);
  return 0;
}

Next runProcessViewing(MirtexState& state, Display& display) {
  USERINFO& user = state.current_user;
  USERDATA& data = state.current_data;
  if (user.last_name[0] == '\0') return Next::Line;

  // The output line keeps the rest of the line, password column included, so converting
  // a file loses nothing; its columns are split by the list's own delimiter, so that the
  // adding run reads the same password and the same later columns from the TAB form.
  const std::string rest = tabSeparatedColumns(user.extra, state.delimeterFlag);
  // The form shows the password split off by TAB, whatever the file's delimiter.
  scrapeOffPassword(user, data, kDelimTab);

  if (state.gpauseFlag == 1) display.showMessage(kPausePrompt);
  display.showData(user, data);
  if (!state.goutFile.empty()) dataToFile(state, rest);
  if (display.keyPressed()) state.gpauseFlag = 0;  // the key answers the prompt below
  if (state.gpauseFlag == 0) {
    const int key = pressToContinueDelux(display);
    if (key == 'C' || key == 'c') {
      display.clearMessage();
      state.gpauseFlag = 1;
    } else if (key == 'X' || key == 'x') {
      display.resetScreen();
      return Next::Exit;
    }
  }
  clearGlobalUserInfo(user, data);
  return Next::Line;
}

std::string tabSeparatedColumns(std::string text, int16_t delimeterFlag) {
  std::string columns;
  if (text.empty()) return columns;
  columns = takeListColumn(text, delimeterFlag);
  while (!text.empty()) columns += '\t' + takeListColumn(text, delimeterFlag);
  return columns;
}

void dataToFile(const MirtexState& state, const std::string& rest) {
  const USERINFO& user = state.current_user;
  const std::string line = std::string(user.last_name) + '\t' + user.first_name + '\t' +
                           user.middle_name + '\t' + user.department + '\t' +
                           state.current_data.username + '\t' + rest + '\n';
  printTextString(line, state.goutFile, 2);
}

}  // namespace velm::mirtex
