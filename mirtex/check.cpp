#include "check.h"

#include <cstring>
#include <string>

namespace velm::mirtex {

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

  File file = openForReading(state.filename);
  if (!file) {
    errors(screen, kErrOpenFile, state.filename);
    return 0;
  }
  const auto display = makeDisplay(screen);
  display->drawVTWindows();
  // X has given the screen back already.
  if (readAndRun(state, std::move(file), *display) == Next::Line) display->resetScreen();
  return 0;
}

Next readAndRun(MirtexState& state, File file, Display& display) {
  Next next = Next::Line;
  readUserList(std::move(file), state.delimeterFlag, state.current_user, state.current_data,
               [&](int16_t) {
                 next = runProcessViewing(state, display);
                 return next == Next::Line;
               });
  return next;
}

Next runProcessViewing(MirtexState& state, Display& display) {
  USERINFO& user = state.current_user;
  USERDATA& data = state.current_data;
  if (user.last_name[0] == '\0') return Next::Line;

  // The output line keeps the rest of the line as read, password column included, so
  // converting a file loses nothing.
  char rest[sizeof user.extra];
  std::memcpy(rest, user.extra, sizeof rest);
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

void dataToFile(const MirtexState& state, const char* rest) {
  const USERINFO& user = state.current_user;
  const std::string line = std::string(user.last_name) + '\t' + user.first_name + '\t' +
                           user.middle_name + '\t' + user.department + '\t' +
                           state.current_data.username + '\t' + rest + '\n';
  appendTextMode(state.goutFile, line);
}

}  // namespace velm::mirtex
