/*
 * Turns the BRIVANE_NET text into a NetConfig naming a data folder, a TCP host and port, or a Unix
 * socket path, and works out the default folder from the environment. Invalid settings come back
 * with kind invalid and a message in error, never an exception. netConfigFromEnvironment simply
 * feeds the variable to the parser.
 */
#include "net_config.h"

#include <cstdlib>

namespace brivane {
namespace {

std::string env(const char* name) {
  // An unset variable and an empty one both give an empty string, and every caller treats that as
  // absent.
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

std::string defaultNetworkFolder() {
  std::string home = env("BRIVANE_HOME");
  if (!home.empty()) return home;
  std::string data = env("XDG_DATA_HOME");
  if (!data.empty()) return data + "/brivane/network";
  std::string user = env("HOME");
  // Without HOME, the folder falls back to a path relative to the working directory.
  if (user.empty()) user = ".";
  return user + "/.local/share/brivane/network";
}

NetConfig parseNetConfig(const std::string& value) {
  NetConfig c;
  if (value.empty() || value == "dir:") {
    c.kind = NetConfig::Kind::dir;
    c.path = defaultNetworkFolder();
    return c;
  }
  if (value.compare(0, 4, "dir:") == 0) {
    c.kind = NetConfig::Kind::dir;
    c.path = value.substr(4);
    return c;
  }
  if (value.compare(0, 4, "tcp:") == 0) {
    const std::string rest = value.substr(4);
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size()) {
      c.error = "BRIVANE_NET must be tcp:HOST:PORT";
      return c;
    }
    const std::string portText = rest.substr(colon + 1);
    unsigned long port = 0;
    for (char ch : portText) {
      // Checking the bound before each digit stops the value from growing without limit: it never
      // exceeds 655359 before a bad port is reported.
      if (ch < '0' || ch > '9' || port > 65535) {
        c.error = "BRIVANE_NET has a bad port: " + portText;
        return c;
      }
      port = port * 10 + static_cast<unsigned long>(ch - '0');
    }
    // Catches port 0, and a value that left the loop just over the limit, such as 70000.
    if (port == 0 || port > 65535) {
      c.error = "BRIVANE_NET has a bad port: " + portText;
      return c;
    }
    c.kind = NetConfig::Kind::tcp;
    c.host = rest.substr(0, colon);
    c.port = static_cast<uint16_t>(port);
    return c;
  }
  if (value.compare(0, 5, "unix:") == 0) {
#ifdef _WIN32
    c.error = "BRIVANE_NET unix:PATH is for native programs; use tcp:HOST:PORT";
#else
    c.path = value.substr(5);
    // Only absolute paths are accepted; an empty path after "unix:" fails the same test.
    if (c.path.empty() || c.path[0] != '/') {
      c.error = "BRIVANE_NET must be unix:/ABSOLUTE/PATH";
    } else {
      c.kind = NetConfig::Kind::unixSocket;
    }
#endif
    return c;
  }
  c.error = "BRIVANE_NET must be dir:PATH, tcp:HOST:PORT or unix:PATH, not " + value;
  return c;
}

NetConfig netConfigFromEnvironment() { return parseNetConfig(env("BRIVANE_NET")); }

std::string hostPathForProgram(const std::string& unixPath) {
#ifdef _WIN32
  // For example, "/srv/net" becomes "Z:\srv\net"; relative paths pass through unchanged.
  if (!unixPath.empty() && unixPath[0] == '/') {
    std::string p = "Z:" + unixPath;
    for (char& ch : p) {
      if (ch == '/') ch = '\\';
    }
    return p;
  }
#endif
  return unixPath;
}

}  // namespace brivane
