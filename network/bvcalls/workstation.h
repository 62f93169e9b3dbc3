// The program's workstation: the shell, and the connector BRIVANE_NET selects behind
// it. BVCALLSINIT makes it once per program: it attaches to the servers of the
// workstation settings and logs in with the logins kept there. Tests install their
// own with setCurrentWorkstation.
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
  std::unique_ptr<Shell> shell;
};

// The connector for a network setting, or null and the reason.
std::unique_ptr<ServerConnector> makeConnector(const NetConfig& config, std::string& error);
// The in-process connector on a data folder (native builds; null elsewhere).
std::unique_ptr<ServerConnector> makeLocalConnector(const std::string& folder,
                                                    std::string& error);

// A workstation on `config`, attached and logged in as `settings` say. Servers that
// cannot be reached are left out (the program then sees fewer attachments).
std::unique_ptr<Workstation> startWorkstation(const NetConfig& config,
                                              const WorkstationSettings& settings,
                                              std::string& error);

// The program's workstation; null before BVCALLSINIT.
Workstation* currentWorkstation();
void setCurrentWorkstation(std::unique_ptr<Workstation> workstation);

}  // namespace brivane
