// brivane init DIR --server NAME [--volume NAME]... [--queue NAME]... [--password-file F]
#include <cstdio>

#include "names.h"
#include "network.h"
#include "tool_common.h"

namespace brivane {
namespace tool {

int runInit(const Args& args) {
  Options o = parseOptions(args, {"server", "volume", "queue", "password-file"});
  // Exactly one positional argument (DIR) and --server are required. Any parse error is printed on
  // its own line after the usage text.
  if (!o.error.empty() || o.positional.size() != 1 || !o.get("server")) {
    std::fprintf(stderr,
                 "usage: brivane init DIR --server NAME [--volume NAME]... [--queue NAME]..."
                 " [--password-file FILE] [--no-extended-directory]\n%s%s",
                 o.error.c_str(), o.error.empty() ? "" : "\n");
    return 2;
  }
  server::InitOptions init;
  init.server = *o.get("server");
  init.volumes = o.all("volume");
  init.queues = o.all("queue");
  // The extended directory is on by default; only the bare --no-extended-directory flag turns it
  // off.
  init.extendedDirectory = !o.has("no-extended-directory");
  // SUPERVISOR's password has no built-in value: it comes from a file, the setting or
  // the terminal.
  auto password = readPassword(o.get("password-file"), "BRIVANE_SUPERVISOR_PASSWORD",
                               "Password for SUPERVISOR: ", true);
  // No value means no file, setting or terminal gave a password. An empty one is refused just
  // below, so SUPERVISOR is never created with a blank password.
  if (!password) {
    std::fprintf(stderr, "brivane: no password for SUPERVISOR (use --password-file or"
                         " BRIVANE_SUPERVISOR_PASSWORD)\n");
    return 1;
  }
  if (password->empty()) {
    std::fprintf(stderr, "brivane: SUPERVISOR needs a password that is not empty\n");
    return 1;
  }
  init.supervisorPassword = *password;
  std::string error;
  // DIR and the filled options go to initServer, whose message is printed as the reason on
  // failure.
  if (!server::initServer(o.positional[0], init, &error)) {
    std::fprintf(stderr, "brivane: %s\n", error.c_str());
    return 1;
  }
  // The name is echoed upper-cased, as upperCase gives it.
  std::printf("server %s created in %s\n", server::upperCase(init.server).c_str(),
              o.positional[0].c_str());
  return 0;
}

}  // namespace tool
}  // namespace brivane
