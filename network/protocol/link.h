// The one seam between a workstation and a file server: a connection that carries
// request blocks and brings back reply blocks. The in-process server, the TCP client of
// the daemon and test doubles all implement it; the workstation shell holds one per
// connection slot.
#pragma once

#include <cstdint>
#include <vector>

namespace brivane {

class ServerLink {
 public:
  virtual ~ServerLink() = default;
  // Sends one request block of shell function `function` (E0h..E3h as the driver uses
  // them, and the functions of our own listed in docs/protocol.md) and waits for the
  // answer. Returns the completion code: 0 on success, else the low byte of the
  // server's 89xxh code (FCh no such object, ...). `reply` receives the reply block
  // (empty on failure unless the request says otherwise). A link whose peer is gone
  // returns a code at once, never hangs.
  virtual uint8_t request(uint8_t function, const std::vector<uint8_t>& requestBlock,
                          std::vector<uint8_t>& reply) = 0;
  // True while the connection holds an open unit of work (the requests between BeginUnit
  // and EndUnit run in one transaction): a server that serves several links lets the
  // others wait until it ends.
  virtual bool holdsUnit() const { return false; }
};

}  // namespace brivane
