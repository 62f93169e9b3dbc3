// Builds without the in-process server (the Windows build: the server and its database
// are native only) reach the network through the daemon alone.
#include "workstation.h"

namespace brivane {

std::unique_ptr<ServerConnector> makeLocalConnector(const std::string& folder,
                                                    std::string& error) {
  error = "this program reaches the network through the daemon only: set "
          "BRIVANE_NET=tcp:HOST:PORT (asked for dir:" + folder + ")";
  return nullptr;
}

}  // namespace brivane
