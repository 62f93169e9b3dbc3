/*
 * Builds the program's Workstation either around a shell loaded in this process, fed by a
 * connector chosen from the network setting, or around a link to the resident shell process. It
 * keeps one process-wide current Workstation that setCurrentWorkstation replaces and
 * currentWorkstation reads.
 */
#include "workstation.h"

#include <mutex>

#include "resident_shell.h"
#include "shell_codes.h"
#include "tcp_link.h"

namespace brivane {
namespace {

// The static lives until program exit; assigning to it destroys the previous Workstation.
std::unique_ptr<Workstation>& slot() {
  static std::unique_ptr<Workstation> w;
  return w;
}

}  // namespace

std::unique_ptr<ServerConnector> makeConnector(const NetConfig& config, std::string& error) {
  // tcp and unixSocket both use TcpConnector, differing only in whether host and port or unixPath
  // is filled.
  switch (config.kind) {
    case NetConfig::Kind::tcp: {
      TcpOptions o;
      o.host = config.host;
      o.port = config.port;
      return std::make_unique<TcpConnector>(o);
    }
    case NetConfig::Kind::unixSocket: {
      TcpOptions o;
      o.unixPath = config.path;
      return std::make_unique<TcpConnector>(o);
    }
    case NetConfig::Kind::dir:
      return makeLocalConnector(config.path, error);
    case NetConfig::Kind::invalid:
      break;
  }
  // Reached for the invalid kind, with the reason taken from the config's own error text.
  error = config.error;
  return nullptr;
}

std::unique_ptr<Workstation> startWorkstation(const NetConfig& config,
                                              const WorkstationSettings& settings,
                                              std::string& error, ShellTables* tables) {
  auto w = std::make_unique<Workstation>();
  w->connector = makeConnector(config, error);
  if (!w->connector) return nullptr;
  w->shell = std::make_unique<Shell>(*w->connector, tables);
  for (const std::string& server : settings.servers) {
    uint8_t id = 0;
    // A server that fails to attach is skipped along with its login. The login's result is not
    // checked, so a failed login leaves the server attached without it.
    if (w->shell->attach(server, id) != kOk) continue;
    auto login = settings.logins.find(server);
    if (login != settings.logins.end() && !login->second.user.empty()) {
      w->shell->loginWithDigest(id, login->second.user, login->second.digest.data());
    }
  }
  if (!settings.primary.empty()) {
    // A zero id from findServer skips setPrimary.
    if (uint8_t p = w->shell->findServer(settings.primary)) w->shell->setPrimary(p);
  }
  return w;
}

std::unique_ptr<Workstation> connectWorkstation(const std::string& folder, std::string& error) {
  auto shell = connectResidentShell(folder, error);
  if (!shell) return nullptr;
  auto w = std::make_unique<Workstation>();
  // Only resident is set, so access() sends every call to the resident shell while connector and
  // shell stay null.
  w->resident = std::move(shell);
  return w;
}

Workstation* currentWorkstation() { return slot().get(); }

void setCurrentWorkstation(std::unique_ptr<Workstation> workstation) {
  slot() = std::move(workstation);
}

}  // namespace brivane
