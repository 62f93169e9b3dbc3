// Which network a program reaches: BRIVANE_NET is "dir:PATH" (open the network's data
// folder in-process), "tcp:HOST:PORT" (through the daemon `brivane serve`), natively
// "unix:PATH" (the daemon's Unix domain socket, `brivane serve --unix PATH`), or unset,
// which means "dir:" and the default folder: $BRIVANE_HOME, else
// $XDG_DATA_HOME/brivane/network, else ~/.local/share/brivane/network.
#pragma once

#include <cstdint>
#include <string>

namespace brivane {

struct NetConfig {
  enum class Kind { dir, tcp, unixSocket, invalid } kind = Kind::invalid;
  std::string path;  // dir: the data folder; unix: the daemon's socket
  std::string host;  // tcp:
  uint16_t port = 0;
  std::string error;  // why a setting is invalid
};

// Parses a BRIVANE_NET value; an empty text gives the default folder.
NetConfig parseNetConfig(const std::string& value);
// Reads BRIVANE_NET from the environment.
NetConfig netConfigFromEnvironment();
// The default data folder.
std::string defaultNetworkFolder();

// A host path as this program reaches it: unchanged natively; in the Windows build an
// absolute Unix path becomes the same path on drive Z:, which Wine maps to "/".
std::string hostPathForProgram(const std::string& unixPath);

}  // namespace brivane
