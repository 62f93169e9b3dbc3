// The program's workstation: the shell, and the connector BRIVANE_NET selects behind
// it. BVCALLSINIT makes it once per program: with a resident shell (BRIVANE_SHELL,
// resident_shell.h) it connects to the workstation's shell process; without one it loads
// a shell in this process, attaches to the servers of the workstation settings and logs
// in with the logins kept there. Tests install their own with setCurrentWorkstation.
#pragma once

#include <memory>
#include <string>

#include "connector.h"
#include "net_config.h"
#include "settings.h"
#include "shell.h"

namespace brivane {

struct Workstation {
  std::unique_ptr<ServerConnector> connector;
  std::unique_ptr<Shell> shell;           // the shell in this process, or null
  std::unique_ptr<ShellAccess> resident;  // the workstation's resident shell, or null
  // The shell the program's calls go to.
  ShellAccess& access() { return resident ? *resident : static_cast<ShellAccess&>(*shell); }
};

// The connector for a network setting, or null and the reason.
std::unique_ptr<ServerConnector> makeConnector(const NetConfig& config, std::string& error);
// The in-process connector on a data folder (native builds; null elsewhere).
std::unique_ptr<ServerConnector> makeLocalConnector(const std::string& folder,
                                                    std::string& error);

// A workstation on `config`, attached and logged in as `settings` say. Servers that
// cannot be reached are left out (the program then sees fewer attachments).
// `tables`: where the shell keeps its tables (a resident shell's mapped file); null: in
// the shell object.
std::unique_ptr<Workstation> startWorkstation(const NetConfig& config,
                                              const WorkstationSettings& settings,
                                              std::string& error,
                                              ShellTables* tables = nullptr);
// The workstation's resident shell process (BRIVANE_SHELL); null and the reason when it
// cannot be reached.
std::unique_ptr<Workstation> connectWorkstation(const std::string& folder, std::string& error);

// The program's workstation; null before BVCALLSINIT.
Workstation* currentWorkstation();
void setCurrentWorkstation(std::unique_ptr<Workstation> workstation);

}  // namespace brivane
