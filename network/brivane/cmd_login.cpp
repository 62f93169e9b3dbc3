// brivane login SERVER USER [--password-file FILE]: attaches the workstation to SERVER,
// logs in and keeps the login (the keyed login's digest, never the password) in the
// workstation settings, so that the later programs of this workstation start logged in.
// brivane logout SERVER drops it. The network is the one BRIVANE_NET names.
#include <cstdio>

#include "commands.h"
#include "protocol.h"
#include "network.h"
#include "shell_codes.h"
#include "shell_paths.h"
#include "tool_common.h"
#include "workstation.h"

namespace brivane {
namespace tool {

namespace {

// What a refused login means, for the codes a person can act on.
const char* refusalText(uint16_t code) {
  switch (code) {
    case protocol::code::kIntruderLockout:
      return ": the account is locked after too many bad logins; it opens again after the"
             " server's lockout time, or the administrator unlocks it with brivane unlock";
    case protocol::code::kAccountDisabled:
      return ": the account is disabled or expired";
    case protocol::code::kLoginTimeRestricted:
      return ": no login allowed at this time";
    case protocol::code::kPasswordExpired:
      return ": the password has expired";
    case protocol::code::kTooManyConnections:
      return ": the account's connection limit is reached";
    case protocol::code::kFailure:
      return ": wrong user name or password";
    default:
      return "";
  }
}

}  // namespace

int runLogin(const Args& args) {
  Options o = parseOptions(args, {"password-file"});
  if (!o.error.empty() || o.positional.size() != 2) {
    std::fprintf(stderr, "usage: brivane login SERVER USER [--password-file FILE]\n");
    return 2;
  }
  const std::string serverName = upperCase(o.positional[0]);
  const std::string user = upperCase(o.positional[1]);
  const std::string path = workstationSettingsPath();
  WorkstationSettings settings;
  std::string error;
  if (!loadWorkstationSettings(path, settings, error)) {
    std::fprintf(stderr, "brivane: %s\n", error.c_str());
    return 1;
  }
  const NetConfig config = netConfigFromEnvironment();
  // On a network folder the tool reads the server's database itself, and says what is
  // wrong with a damaged one rather than only that the server cannot be reached.
  if (config.kind == NetConfig::Kind::dir) {
    const auto root = server::serverFolder(config.path, serverName);
    std::unique_ptr<server::Database> db;
    const std::string problem =
        root.empty() ? std::string() : checkServerDatabase(server::ServerFiles{serverName, root}, db);
    if (!problem.empty()) {
      std::fprintf(stderr, "brivane: %s\n", problem.c_str());
      return 1;
    }
  }
  auto w = startWorkstation(config, WorkstationSettings{}, error);
  if (!w) {
    std::fprintf(stderr, "brivane: %s\n", error.c_str());
    return 1;
  }
  uint8_t id = 0;
  uint16_t code = w->shell->attach(serverName, id);
  if (code != kOk) {
    std::fprintf(stderr, "brivane: cannot attach to %s (%s)\n", serverName.c_str(),
                 code == kNoSuchServer ? "no such server" : hex(code, 4).c_str());
    return 1;
  }
  auto password = readPassword(o.get("password-file"), "BRIVANE_PASSWORD", "Password: ", false);
  if (!password) return 1;
  code = w->shell->login(id, user, *password);
  if (code != kOk) {
    std::fprintf(stderr, "brivane: login of %s on %s refused (%s%s)\n", user.c_str(),
                 serverName.c_str(), hex(code, 4).c_str(), refusalText(code));
    return 1;
  }
  KeptLogin kept;
  kept.user = user;
  if (!w->shell->loginDigest(id, kept.digest)) {
    std::fprintf(stderr, "brivane: %s offers no keyed login: nothing can be kept\n",
                 serverName.c_str());
    return 1;
  }
  bool listed = false;
  for (const auto& s : settings.servers) listed = listed || s == serverName;
  if (!listed) settings.servers.push_back(serverName);
  if (settings.primary.empty()) settings.primary = serverName;
  settings.logins[serverName] = kept;
  if (!saveWorkstationSettings(path, settings, error)) {
    std::fprintf(stderr, "brivane: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s logged in to %s; the login is kept in %s\n", user.c_str(), serverName.c_str(),
              path.c_str());
  return 0;
}

int runLogout(const Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: brivane logout SERVER\n");
    return 2;
  }
  const std::string serverName = upperCase(args[0]);
  const std::string path = workstationSettingsPath();
  WorkstationSettings settings;
  std::string error;
  if (!loadWorkstationSettings(path, settings, error)) {
    std::fprintf(stderr, "brivane: %s\n", error.c_str());
    return 1;
  }
  const bool had = settings.logins.erase(serverName) > 0;
  std::vector<std::string> rest;
  for (const auto& s : settings.servers) {
    if (s != serverName) rest.push_back(s);
  }
  settings.servers = rest;
  if (settings.primary == serverName) settings.primary = rest.empty() ? "" : rest.front();
  if (!saveWorkstationSettings(path, settings, error)) {
    std::fprintf(stderr, "brivane: %s\n", error.c_str());
    return 1;
  }
  std::printf(had ? "logged out of %s\n" : "no login kept for %s\n", serverName.c_str());
  return 0;
}

}  // namespace tool
}  // namespace brivane
