// The workstation DOS of a program, made on first use from the environment. With
// BRIVANE_SHELL the shell behind it is the workstation's resident shell process
// (network/workstation/resident_shell.h); without it the shell is in the program's own
// process:
//   BRIVANE_NET     "tcp:HOST:PORT" names the daemon: the shell is loaded. Anything else
//                   (unset included) means that this workstation has no shell loaded.
//   BRIVANE_SERVER  the server the shell attaches to when it loads (not logged in), as a
//                   workstation's network configuration names its preferred server.
//   BRIVANE_MODE    "real", "standard" or "enhanced" (default enhanced).
//   BRIVANE_DEVICE  "none": the virtual network device is not loaded (enhanced mode).
#pragma once

#include <string>

#include "workstation_dos.h"

namespace brivane {
namespace dos {

struct ProcessMachineSettings {
  std::string net;
  std::string server;
  MachineSettings machine;
};

// Reads the settings above; `error` tells a value that is not understood.
ProcessMachineSettings processSettingsFromEnvironment(std::string& error);

// The process's workstation DOS, made on first use.
WorkstationDos& processWorkstation();

}  // namespace dos
}  // namespace brivane
