// The in-process connector: the program opens the network data folder itself. The
// folder is opened at the first connect, so a program started before the network was
// made finds it once it exists.
#include <filesystem>
#include <mutex>

#include "network.h"
#include "shell_paths.h"
#include "workstation.h"

namespace brivane {
namespace {

class LocalConnector : public ServerConnector {
 public:
  explicit LocalConnector(std::string folder) : folder_(std::move(folder)) {}

  uint8_t connect(const std::string& serverName, std::unique_ptr<ServerLink>& link) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!network_) {
      network_ = server::Network::open(folder_);
      if (!network_) return kConnectUnreachable;
    }
    std::string error;
    link = network_->connect(serverName, &error);
    if (link) return 0;
    for (const auto& name : network_->serverNames()) {
      if (name == upperCase(serverName)) return kConnectUnreachable;
    }
    return kConnectNoSuchServer;
  }

 private:
  std::mutex mutex_;
  std::string folder_;
  std::unique_ptr<server::Network> network_;
};

}  // namespace

std::unique_ptr<ServerConnector> makeLocalConnector(const std::string& folder,
                                                    std::string& error) {
  if (folder.empty()) {
    error = "no network data folder given";
    return nullptr;
  }
  // Host paths the servers hand out are then absolute, whatever the current directory.
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(folder, ec);
  return std::make_unique<LocalConnector>(ec ? folder : absolute.string());
}

}  // namespace brivane
