// How a workstation shell reaches a file server by name: in-process on the network's
// data folder, or through the daemon over TCP. The shell holds one link per connection
// slot and asks the connector again when a link was lost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link.h"

namespace brivane {

// Completion codes of a connect.
constexpr uint8_t kConnectNoSuchServer = 0xFC;
constexpr uint8_t kConnectUnreachable = 0xFF;

class ServerConnector {
 public:
  virtual ~ServerConnector() = default;
  // Opens a new connection to `serverName` (upper case). Returns 0 and sets `link`, or
  // kConnectNoSuchServer when the network has no such server, kConnectUnreachable when
  // the network cannot be reached (daemon down, data folder missing). Never blocks for
  // long: a dead peer is a code at once.
  virtual uint8_t connect(const std::string& serverName, std::unique_ptr<ServerLink>& link) = 0;
};

// A link that can tell that its transport is gone (the daemon closed or died), so that
// the shell reconnects at the next request instead of taking the code as the server's.
class LinkHealth {
 public:
  virtual ~LinkHealth() = default;
  virtual bool lost() const = 0;
};

// A link that can tell whether its connection is logged in; the daemon gives connections
// that are not a short life and lets them make room for others.
class LoginState {
 public:
  virtual ~LoginState() = default;
  virtual bool loggedIn() const = 0;
};

}  // namespace brivane
