// The client side of the daemon: one TCP connection per server connection. A link whose
// daemon is gone answers at once with kConnectUnreachable and reports itself lost, so
// that the workstation shell reconnects (and logs in again) at its next request.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "connector.h"
#include "link.h"
#include "socket.h"

namespace brivane {

struct TcpOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  // When set, the daemon's Unix domain socket at this path instead of host and port.
  std::string unixPath;
  int connectTimeoutMs = 5000;
  // How long a request may take, its whole answer included, before the link gives up and
  // is lost.
  int replyTimeoutMs = 60000;
};

class TcpLink : public ServerLink, public LinkHealth {
 public:
  // Use TcpConnector::connect; `socket` is already open on the named server.
  explicit TcpLink(Socket socket, int replyTimeoutMs);
  uint8_t request(uint8_t function, const std::vector<uint8_t>& requestBlock,
                  std::vector<uint8_t>& reply) override;
  bool lost() const override;

 private:
  mutable std::mutex mutex_;
  Socket socket_;
  int replyTimeoutMs_;
  mutable bool lost_ = false;
};

class TcpConnector : public ServerConnector {
 public:
  explicit TcpConnector(TcpOptions options) : options_(std::move(options)) {}
  uint8_t connect(const std::string& serverName, std::unique_ptr<ServerLink>& link) override;
  const TcpOptions& options() const { return options_; }

 private:
  TcpOptions options_;
};

}  // namespace brivane
