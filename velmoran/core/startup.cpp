/*
 * Runs the program's start-up in its fixed order and builds the main window caption from the title
 * text and the server name.
 */
#include "startup.h"

#include <filesystem>

#include "bindfunc.h"
#include "iniparse.h"
#include "runfunctions.h"
#include "strings_ids.h"
#include "wadapted.h"

namespace velm {

uint16_t startProgram(VelmoranState& state, const StartupPlatform& platform) {
  deleteErrorLog();
  if (platform.texts) setTextSource(platform.texts);
  state.messageBoxes = platform.boxes;
  loadSettings(state.iniStruct, state.iniFileName, platform.windowsDirectory);
  installRunFunctions(state.runs);
  uint16_t rc = 0;
  // Only the first start connects; a later call leaves the connection and the template flag as
  // they are, and rc stays 0.
  if (state.first == 1) {
    state.tdata.fTemplLoaded = 0;
    rc = startClientLibrary(state);
  }
  state.first = 0;
  state.programTitle = loadText(IDS_PROGRAM_TITLE);
  // Local dialogs that browse change the current directory; they come back here.
  std::error_code ec;
  // On failure ec is set and an empty path comes back, so HomeDir becomes empty instead of an
  // exception being thrown.
  state.HomeDir = std::filesystem::current_path(ec).string();
  return rc;
}

std::string mainCaption(const VelmoranState& state) {
  return state.programTitle + " - " + state.serverInUse;
}

}  // namespace velm
