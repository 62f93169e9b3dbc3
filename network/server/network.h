// The emulated network as a program sees it in-process: a network data folder holding
// one subfolder per file server. Network::open lists the servers; connect() gives a
// ServerLink that is one connection (its own login state and directory handles).
// Several connections, threads (one link per thread at a time) and processes may use the
// same folder together: each link has its own database connection, SQLite serialises.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link.h"

namespace brivane {
namespace server {

struct InitOptions {
  std::string server;                 // the new server's name
  std::string supervisorPassword;     // SUPERVISOR's first password
  std::vector<std::string> volumes;   // volumes besides SYS
  std::vector<std::string> queues;    // print queues (printer 0, 1, ... in this order)
  bool extendedDirectory = true;      // offer the extended directory requests
  int maxConnections = 250;
};

// Creates a new server in the network folder `dir` (created when missing): its database,
// SYS with LOGIN, MAIL, PUBLIC, SYSTEM, SUPERVISOR, EVERYONE, the server object and the
// requested volumes and queues. The servers of the folder learn of each other.
bool initServer(const std::filesystem::path& dir, const InitOptions& options, std::string* error);

// Whether `name` can name a server (and its folder): 2..47 letters, digits, "_", "-".
bool validServerName(const std::string& name);

class Network {
 public:
  // Opens a network folder; fails when it holds no server.
  static std::unique_ptr<Network> open(const std::filesystem::path& dir,
                                       std::string* error = nullptr);
  // The servers of the folder, upper case, sorted.
  std::vector<std::string> serverNames() const;
  // A new connection to a server (case-insensitive name); null with a message when the
  // server is unknown, its database cannot be opened or all its connections are in use.
  std::unique_ptr<ServerLink> connect(const std::string& serverName,
                                      std::string* error = nullptr) const;
  const std::filesystem::path& folder() const { return dir_; }

 private:
  explicit Network(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::filesystem::path dir_;
};

// The folder of one server inside a network folder (empty when there is none).
std::filesystem::path serverFolder(const std::filesystem::path& dir, const std::string& server);

}  // namespace server
}  // namespace brivane
