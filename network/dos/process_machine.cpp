/*
 * Builds, on the first call only, the process's single WorkstationDos from the environment. A
 * non-empty residentShellFolder() means the resident shell; otherwise a BRIVANE_NET of kind tcp
 * gives an in-process Shell over a TcpConnector; in any other case the DOS runs with no shell at
 * all. The ProcessMachine holder keeps the connector, shell and DOS alive together for the rest of
 * the process.
 */
#include "process_machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <memory>

#include "net_config.h"
#include "resident_shell.h"
#include "shell.h"
#include "tcp_link.h"

namespace brivane {
namespace dos {
namespace {

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable reads as an empty string, so it is treated the same as an empty one.
  return v ? v : "";
}

// The connector is declared before the shell, so it is destroyed after the shell that refers to
// it.
struct ProcessMachine {
  std::unique_ptr<ServerConnector> connector;
  std::unique_ptr<ShellAccess> shell;
  std::unique_ptr<WorkstationDos> dos;
};

}  // namespace

ProcessMachineSettings processSettingsFromEnvironment(std::string& error) {
  ProcessMachineSettings s;
  s.net = environment("BRIVANE_NET");
  s.server = environment("BRIVANE_SERVER");
  const std::string mode = environment("BRIVANE_MODE");
  // An unrecognised mode only records the error; the settings are still returned to the caller.
  if (!mode.empty() && !parseMode(mode, s.machine.mode)) error = "BRIVANE_MODE: " + mode;
  // Every value other than "none", unset included, loads the virtual device.
  s.machine.virtualDevice = environment("BRIVANE_DEVICE") != "none";
#ifdef _WIN32
  // The local drives are the system's own.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string root = std::string(1, letter) + ":\\";
    // The error_code overload keeps a drive letter with no drive behind it from throwing; that
    // letter is left out.
    std::error_code ec;
    if (std::filesystem::is_directory(root, ec)) s.machine.localDrives[letter] = root;
  }
#endif
  return s;
}

WorkstationDos& processWorkstation() {
  // A function-local static, so the lambda runs once and later calls, from any thread, get the
  // same object.
  static ProcessMachine m = [] {
    ProcessMachine made;
    std::string error;
    const ProcessMachineSettings s = processSettingsFromEnvironment(error);
    const NetConfig net = parseNetConfig(s.net);
    const std::string folder = residentShellFolder();
    if (!folder.empty()) {
      // The workstation's resident shell; when it cannot be reached no shell is loaded.
      made.shell = connectResidentShell(folder, error);
      if (!made.shell) std::fprintf(stderr, "BRIVANE_SHELL: %s\n", error.c_str());
    } else if (!s.net.empty() && net.kind == NetConfig::Kind::tcp) {
      TcpOptions o;
      o.host = net.host;
      o.port = net.port;
      made.connector = std::make_unique<TcpConnector>(o);
      made.shell = std::make_unique<Shell>(*made.connector);
      uint8_t id = 0;
      // The attach result and the connection id are discarded; a failed attach still leaves the
      // shell loaded.
      if (!s.server.empty()) made.shell->attach(s.server, id);
    }
    // made.shell is null when no shell was loaded, and the DOS is then built without one.
    made.dos = std::make_unique<WorkstationDos>(made.shell.get(), s.machine);
    return made;
  }();
  return *m.dos;
}

}  // namespace dos
}  // namespace brivane
