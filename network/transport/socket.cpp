/*
 * Wraps a native socket handle with status-returning connect, listen, accept, and whole-buffer
 * send and receive, over POSIX sockets or Winsock. The anonymous-namespace helpers hide the
 * platform differences (close, poll, error codes, non-blocking mode) so that the Socket methods
 * share one body. Every socket handed out is non-blocking. Sends and receives try the call first
 * and, on would-block, poll through waitFor with the milliseconds left until their deadline. A
 * Socket owns its handle alone: moves transfer it and leave the source invalid, and the destructor
 * closes it.
 */
#include "socket.h"

#include <climits>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace brivane {
namespace {

#ifdef _WIN32
using NativeSocket = SOCKET;
// Handles are kept as intptr_t so that one member type holds both a Winsock SOCKET and a POSIX
// descriptor; kInvalid is the shared sentinel.
constexpr intptr_t kInvalid = static_cast<intptr_t>(INVALID_SOCKET);
using PollFd = WSAPOLLFD;
int pollSockets(PollFd* fds, unsigned long n, int timeoutMs) { return WSAPoll(fds, n, timeoutMs); }
int closeNative(NativeSocket s) { return closesocket(s); }
// No EINTR-style case is recognised here, so a failed poll or send is never retried as
// interrupted.
bool interrupted() { return false; }
bool inProgress() { return WSAGetLastError() == WSAEWOULDBLOCK; }
bool wouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }
constexpr int kShutBoth = SD_BOTH;
void setNonBlocking(NativeSocket s, bool on) {
  u_long mode = on ? 1 : 0;
  ioctlsocket(s, static_cast<long>(FIONBIO), &mode);
}
// Winsock must be started once per process before any socket call.
void startNetwork() {
  // The lambda runs once, at the first call, through static local initialisation; later calls do
  // nothing.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}
using IoSize = int;
#else
using NativeSocket = int;
constexpr intptr_t kInvalid = -1;
using PollFd = struct pollfd;
int pollSockets(PollFd* fds, unsigned long n, int timeoutMs) {
  return ::poll(fds, static_cast<nfds_t>(n), timeoutMs);
}
int closeNative(NativeSocket s) { return ::close(s); }
bool interrupted() { return errno == EINTR; }
bool inProgress() { return errno == EINPROGRESS; }
// EINPROGRESS counts as would-block too, so any of the three sends the caller into a poll rather
// than ending the connection.
bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS; }
constexpr int kShutBoth = SHUT_RDWR;
void setNonBlocking(NativeSocket s, bool on) {
  // The existing flags are read and kept, so only O_NONBLOCK changes.
  int flags = fcntl(s, F_GETFL, 0);
  fcntl(s, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}
void startNetwork() {}
using IoSize = std::size_t;
#endif

NativeSocket native(intptr_t h) { return static_cast<NativeSocket>(h); }

bool resolve(const std::string& host, uint16_t port, bool passive, sockaddr_in& out) {
  // Only IPv4 addresses are produced. An empty host takes the loopback address, a numeric host is
  // parsed directly, and anything else goes to name lookup, whose first result is used.
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  if (host.empty()) {
    out.sin_addr.s_addr = htonl(passive ? INADDR_LOOPBACK : INADDR_LOOPBACK);
    return true;
  }
  if (inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // A lookup failure or an empty result gives false. On success, the result list is freed after
  // its first address is copied.
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  std::memcpy(&out.sin_addr, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr,
              sizeof out.sin_addr);
  freeaddrinfo(found);
  return true;
}

}  // namespace

Socket::~Socket() { close(); }

// The moved-from socket is left holding kInvalid, so its destructor closes nothing.
Socket::Socket(Socket&& other) noexcept : handle_(std::exchange(other.handle_, kInvalid)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, kInvalid);
  }
  return *this;
}

bool Socket::valid() const { return handle_ != kInvalid; }

void Socket::close() {
  // handle_ is reset whether or not the close succeeded, so a second close does nothing.
  if (valid()) closeNative(native(handle_));
  handle_ = kInvalid;
}

void Socket::shutdownBoth() {
  // The handle stays open; close is still needed to release it.
  if (valid()) ::shutdown(native(handle_), kShutBoth);
}

NetStatus Socket::connectTo(const std::string& host, uint16_t port, int timeoutMs,
                            Socket& out) {
  startNetwork();
  sockaddr_in addr;
  if (!resolve(host, port, false, addr)) return NetStatus::failed;
  NativeSocket s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (static_cast<intptr_t>(s) == kInvalid) return NetStatus::failed;
  // From here the handle is owned by sock, so every early return below closes it.
  Socket sock(static_cast<intptr_t>(s));
  // The connect below then returns at once, and waitFor bounds the wait for it by timeoutMs.
  setNonBlocking(s, true);
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (!inProgress()) return NetStatus::failed;
    // A non-blocking connect is complete when the socket becomes writable; SO_ERROR then tells
    // whether it succeeded or was refused.
    NetStatus st = sock.waitFor(true, timeoutMs);
    if (st != NetStatus::ok) return st;
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
    if (err != 0) return NetStatus::failed;
  }
  int one = 1;
  // Frames are small requests and replies, and disabling Nagle's delay keeps each one from waiting
  // for more data. The result is not checked.
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  out = std::move(sock);
  return NetStatus::ok;
}

NetStatus Socket::listenOn(const std::string& host, uint16_t port, Socket& out,
                           uint16_t& boundPort) {
  startNetwork();
  sockaddr_in addr;
  if (!resolve(host, port, true, addr)) return NetStatus::failed;
  NativeSocket s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (static_cast<intptr_t>(s) == kInvalid) return NetStatus::failed;
  Socket sock(static_cast<intptr_t>(s));
#ifndef _WIN32
  int one = 1;
  // Lets a restarted daemon bind the same port while connections of the previous one linger in
  // TIME_WAIT.
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
#endif
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return NetStatus::failed;
  if (::listen(s, 64) != 0) return NetStatus::failed;
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  // With port 0 the system picks the port, and getsockname reads back which one, as the tests do
  // before connecting.
  getsockname(s, reinterpret_cast<sockaddr*>(&bound), &len);
  boundPort = ntohs(bound.sin_port);
  // Non-blocking, so that accept does not block after its poll if the pending connection has gone.
  setNonBlocking(s, true);
  out = std::move(sock);
  return NetStatus::ok;
}

#ifndef _WIN32
namespace {

// The address of a Unix domain socket; false when the path does not fit.
bool unixAddress(const std::string& path, sockaddr_un& out) {
  out = sockaddr_un{};
  out.sun_family = AF_UNIX;
  // The path must leave room for its terminating NUL in sun_path; the copy below includes that
  // NUL.
  if (path.empty() || path.size() >= sizeof out.sun_path) return false;
  std::memcpy(out.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace
#endif

NetStatus Socket::connectToPath(const std::string& path, int timeoutMs, Socket& out) {
#ifdef _WIN32
  (void)path;
  (void)timeoutMs;
  (void)out;
  return NetStatus::failed;
#else
  sockaddr_un addr;
  if (!unixAddress(path, addr)) return NetStatus::failed;
  NativeSocket s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (s < 0) return NetStatus::failed;
  Socket sock(static_cast<intptr_t>(s));
  setNonBlocking(s, true);
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // A full backlog answers EAGAIN on a Unix socket: wait for room as for a TCP connect.
    if (errno != EAGAIN && !inProgress()) return NetStatus::failed;
    NetStatus st = sock.waitFor(true, timeoutMs);
    if (st != NetStatus::ok) return st;
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) return NetStatus::failed;
  }
  out = std::move(sock);
  return NetStatus::ok;
#endif
}

NetStatus Socket::listenOnPath(const std::string& path, Socket& out) {
#ifdef _WIN32
  (void)path;
  (void)out;
  return NetStatus::failed;
#else
  sockaddr_un addr;
  if (!unixAddress(path, addr)) return NetStatus::failed;
  NativeSocket s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (s < 0) return NetStatus::failed;
  Socket sock(static_cast<intptr_t>(s));
  // Only the owner may connect: the socket is made with no rights for others (the
  // folder that holds it should be the owner's too).
  const mode_t old = ::umask(0077);
  // The umask governs the rights of the socket file that bind creates, and it is restored right
  // after.
  const int bound = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (bound != 0 || ::listen(s, 64) != 0) return NetStatus::failed;
  setNonBlocking(s, true);
  out = std::move(sock);
  return NetStatus::ok;
#endif
}

NetStatus Socket::accept(int timeoutMs, Socket& out) {
  // The listener is polled for readability, which is how poll signals a pending connection.
  NetStatus st = waitFor(false, timeoutMs);
  if (st != NetStatus::ok) return st;
  NativeSocket c = ::accept(native(handle_), nullptr, nullptr);
  if (static_cast<intptr_t>(c) == kInvalid) return NetStatus::timeout;  // raced away; wait again
  // Accepted sockets are made non-blocking like connected ones, because sendAll and recvAll rely
  // on would-block to wait with a deadline.
  setNonBlocking(c, true);
  int one = 1;
  setsockopt(c, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  out = Socket(static_cast<intptr_t>(c));
  return NetStatus::ok;
}

NetStatus Socket::waitFor(bool forWrite, int timeoutMs) {
  if (!valid()) return NetStatus::closed;
  PollFd fd{};
  fd.fd = native(handle_);
  fd.events = forWrite ? POLLOUT : POLLIN;
  for (;;) {
    // After an interrupted poll, the loop polls again with the full timeoutMs.
    int n = pollSockets(&fd, 1, timeoutMs);
    if (n > 0) {
      if ((fd.revents & (forWrite ? POLLOUT : POLLIN)) != 0) return NetStatus::ok;
      // For a read, hang-up or error counts as ready, so the following recv reports it; for a
      // write, it means the peer is gone.
      if ((fd.revents & (POLLHUP | POLLERR)) != 0) return forWrite ? NetStatus::closed : NetStatus::ok;
      return NetStatus::failed;
    }
    if (n == 0) return NetStatus::timeout;
    if (!interrupted()) return NetStatus::failed;
  }
}

namespace {

// The milliseconds left until `by` for one wait: -1 without a deadline, 0 once it passed.
int remainingMs(Deadline by) {
  if (by == noDeadline()) return -1;
  // For example, a deadline 1500.4 ms away gives 1500, while one already passed gives 0, so poll
  // returns at once and the wait times out.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      by - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  // Clamped because poll takes an int timeout.
  return left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

}  // namespace

Deadline deadlineIn(int ms) {
  // A negative ms means no limit, matching the -1 convention of the timeoutMs parameters.
  if (ms < 0) return noDeadline();
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

// Sends and receives try the socket first and wait only when it would block: a request
// and its reply usually fit the socket's buffers, so most calls make no poll at all.
NetStatus Socket::sendAll(const uint8_t* data, std::size_t size, Deadline by) {
  if (!valid()) return NetStatus::closed;
  std::size_t done = 0;
  while (done < size) {
#ifdef _WIN32
    int n = ::send(native(handle_), reinterpret_cast<const char*>(data + done),
                   static_cast<IoSize>(size - done), 0);
#else
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE, which
    // would end the process.
    ssize_t n = ::send(native(handle_), data + done, size - done, MSG_NOSIGNAL);
#endif
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (interrupted()) continue;
    // Any error other than would-block is treated as a lost connection.
    if (!wouldBlock()) return NetStatus::closed;
    NetStatus st = waitFor(true, remainingMs(by));
    if (st != NetStatus::ok) return st;
  }
  return NetStatus::ok;
}

NetStatus Socket::waitReadable(int timeoutMs) { return waitFor(false, timeoutMs); }

NetStatus Socket::recvAll(uint8_t* data, std::size_t size, Deadline by) {
  if (!valid()) return NetStatus::closed;
  std::size_t done = 0;
  while (done < size) {
#ifdef _WIN32
    int n = ::recv(native(handle_), reinterpret_cast<char*>(data + done),
                   static_cast<IoSize>(size - done), 0);
#else
    ssize_t n = ::recv(native(handle_), data + done, size - done, 0);
#endif
    // A zero-byte recv means the peer closed its end; any bytes already read are abandoned.
    if (n == 0) return NetStatus::closed;
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (interrupted()) continue;
    if (!wouldBlock()) return NetStatus::closed;
    // The deadline holds for the whole: a peer that sends a byte now and then gains nothing.
    NetStatus st = waitFor(false, remainingMs(by));
    // A time-out before the first byte stays timeout, which recvFrame still turns into failed once
    // the frame's header is due.
    if (st == NetStatus::timeout && done > 0) return NetStatus::failed;
    if (st != NetStatus::ok) return st;
  }
  return NetStatus::ok;
}

bool Socket::peerClosed() const {
  if (!valid()) return true;
  PollFd fd{};
  fd.fd = native(handle_);
  fd.events = POLLIN;
  // A zero timeout makes this a check, never a wait.
  const int n = pollSockets(&fd, 1, 0);
  // An interrupted poll counts as not closed; any other poll error counts as closed.
  if (n < 0) return !interrupted();
  if (n == 0) return false;
  // With nothing readable, only a hang-up, an error or an invalid descriptor counts as closed.
  if ((fd.revents & POLLIN) == 0) return (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  char byte = 0;
#ifdef _WIN32
  const int got = ::recv(native(handle_), &byte, 1, MSG_PEEK);
  return got == 0 || (got < 0 && WSAGetLastError() != WSAEWOULDBLOCK);
#else
  // MSG_PEEK looks at one byte without taking it, so pending data stays for the next recvAll. A
  // result of 0 means end of stream, while a would-block (or, natively, interrupted) peek means
  // the connection is still open.
  const ssize_t got = ::recv(native(handle_), &byte, 1, MSG_PEEK);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
#endif
}

}  // namespace brivane
