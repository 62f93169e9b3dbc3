// The host program's commands: each is a menu item of its window and a scripted call
// ("NETHOST.EXE call NAME [ARG]..."). Each area of the callers keeps its own table.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace nethost {

struct HostCommand {
  const char* menu;  // the menu it appears in ("&Network"); null: scripted only
  const char* item;  // its menu item text
  const char* name;  // its scripted name
  // Runs the command over `owner` with the words after its name (a menu choice passes
  // none) and gives its answer line, "NAME result [value]".
  std::function<std::string(HWND owner, const std::vector<std::string>& args)> run;
  bool answerInMenu = true;  // a menu choice shows the answer line in a box
};

using CommandTable = std::vector<HostCommand>;

// The tables, one per area of the callers.
CommandTable basicCommands();  // user, capabilities, errors, directories, attach, detach
CommandTable captureCommands();  // printer connections, browsing queues
CommandTable mapCommands();      // the drive connection and volume browse dialogs
CommandTable propertyCommands();  // the File Manager's file properties
CommandTable printCommands();        // the spooler: a file printed to a port or queue
CommandTable queueCommands();        // the Print Manager: a queue's jobs, hold, release, ...
CommandTable fileManagerCommands();  // the File Manager: connect, disconnect, restore
CommandTable optionsCommands();      // network options, printer options of a port
CommandTable quickCommands();        // the QUICK menu, the HOTKEY dialog, waiting for a message

// The permanent connections restored over `window`, as Windows does when it starts.
void restoreAtStart(HWND window);
// The broadcast pop-up of the host's window: registered with SETBSERVER, it shows each
// message the driver gives notice of.
void startMessagePopup();

}  // namespace nethost
