// A TCP socket with time-outs, the one platform edge of the transport: POSIX sockets
// natively, Winsock in the Windows build. Every call returns a status, never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brivane {

enum class NetStatus { ok, closed, timeout, failed };

class Socket {
 public:
  Socket() = default;
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool valid() const;
  void close();
  // Ends both directions so that a thread blocked on this socket returns at once.
  void shutdownBoth();

  // Connects to host:port (a numeric or resolvable host) within `timeoutMs`.
  static NetStatus connectTo(const std::string& host, uint16_t port, int timeoutMs,
                             Socket& out);
  // Listens on host:port (port 0 picks a free one); `boundPort` receives the port.
  static NetStatus listenOn(const std::string& host, uint16_t port, Socket& out,
                            uint16_t& boundPort);
  // Waits up to `timeoutMs` (-1 forever) for a connection.
  NetStatus accept(int timeoutMs, Socket& out);

  // Sends all `size` bytes, each wait for room bounded by `timeoutMs`.
  NetStatus sendAll(const uint8_t* data, std::size_t size, int timeoutMs);
  // Receives exactly `size` bytes; `firstByteTimeoutMs` bounds the wait for the first
  // byte (-1 forever), `timeoutMs` every later wait. `timeout` means nothing was read; a
  // time-out after the first byte is `failed`.
  NetStatus recvAll(uint8_t* data, std::size_t size, int firstByteTimeoutMs, int timeoutMs);

 private:
  explicit Socket(intptr_t handle) : handle_(handle) {}
  NetStatus waitFor(bool forWrite, int timeoutMs);
  intptr_t handle_ = -1;
};

}  // namespace brivane
