// A TCP (or, natively, Unix domain) socket with time-outs, the one platform edge of the transport: POSIX sockets
// natively, Winsock in the Windows build. Every call returns a status, never throws.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace brivane {

enum class NetStatus { ok, closed, timeout, failed };

// A point in time by which a whole transfer must be done; noDeadline() never passes.
using Deadline = std::chrono::steady_clock::time_point;
inline Deadline noDeadline() { return Deadline::max(); }
// Now plus `ms` milliseconds; a negative `ms` is noDeadline().
Deadline deadlineIn(int ms);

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
  // The same on a Unix domain socket at `path` (natively only; the Windows build answers
  // `failed`). The listening socket is the owner's alone (umask 0077); a file already at
  // `path` is not removed here.
  static NetStatus connectToPath(const std::string& path, int timeoutMs, Socket& out);
  static NetStatus listenOnPath(const std::string& path, Socket& out);
  // Waits up to `timeoutMs` (-1 forever) for a connection.
  NetStatus accept(int timeoutMs, Socket& out);

  // Sends all `size` bytes by `by`.
  NetStatus sendAll(const uint8_t* data, std::size_t size, Deadline by);
  NetStatus sendAll(const uint8_t* data, std::size_t size, int timeoutMs) {
    return sendAll(data, size, deadlineIn(timeoutMs));
  }
  // Waits up to `timeoutMs` (-1 forever) until there is something to read (data, or the
  // peer's end).
  NetStatus waitReadable(int timeoutMs);
  // Receives exactly `size` bytes by `by`. `timeout` means nothing was read; a time-out
  // after some bytes came is `failed` (the stream is out of step).
  NetStatus recvAll(uint8_t* data, std::size_t size, Deadline by);
  // Whether the peer has closed the connection (or it failed), without waiting and without
  // taking any data.
  bool peerClosed() const;

 private:
  explicit Socket(intptr_t handle) : handle_(handle) {}
  NetStatus waitFor(bool forWrite, int timeoutMs);
  intptr_t handle_ = -1;
};

}  // namespace brivane
