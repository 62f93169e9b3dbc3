// The one start-up of the management program, shared by the headless `velmoran` and by
// VELMORAN.EXE: neither front end starts the settings, the texts, the run table or the
// network its own way.
#pragma once

#include <cstdint>
#include <string>

#include "state.h"
#include "texts.h"
#include "ui.h"

namespace velm {

// What the front end brings to the start-up.
struct StartupPlatform {
  // The Windows directory, where VELMORAN.INI is read or created.
  std::string windowsDirectory = defaultWindowsDirectory();
  // Where texts by number come from; empty: the table compiled in.
  TextSource texts;
  // Where the start-up messages (202, 200) appear; null: nowhere (the error log still
  // gets 201 and 203). Stays the program's message boxes (`state.messageBoxes`).
  MessageBoxes* boxes = nullptr;
};

// Starts the program in this order: deletes ERRORLOG.RPT; installs the texts; reads or
// creates the settings file; fills the run table; on the first start (`first` 1) marks
// the template file as not loaded and starts the client library with the primary
// connection as the server in use (`gconn`, `serverInUse`; the messages 201/202, 200
// and 203 on failure; start-up goes on); then `first` 0, `programTitle` text 100, and
// the current directory remembered as `HomeDir`. Returns 0 when the program has a
// server in use, else the first failing code of the client library.
uint16_t startProgram(VelmoranState& state, const StartupPlatform& platform);

// The main window's caption: `programTitle`, " - " and the server in use.
std::string mainCaption(const VelmoranState& state);

}  // namespace velm
