// The network daemon's TCP side: it accepts clients on a loopback address (unless told
// another), and every client connection becomes one connection to a server of the
// network, opened through `servers` (in-process on the data folder). Many clients are
// served at once, one thread each; requests reach the servers one at a time, so every
// request is one transaction whatever the clients do. While a client holds a unit of
// work (several requests in one transaction), the other clients' requests wait for its
// end (at most kUnitWaitMs, then the server answers "busy"); a unit whose client goes
// away, or stays silent for kUnitWaitMs, is rolled back. A client that goes away in the
// middle of a request loses only the answer: what the server committed stays.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "connector.h"
#include "frame.h"
#include "socket.h"

namespace brivane {

// Connections that are not logged in (every client is one at first) are kept on a short
// leash, so that a flood of them, all from the loopback address like every legitimate
// local client, never keeps a client out: they wait at most `loginIdleTimeoutMs` between
// requests, at most `maxNotLoggedIn` of them hold a server connection, and when the slots
// (the daemon's or a server's) are full the oldest of them makes room for a newcomer.
struct DaemonOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 0;  // 0 picks a free port
  // Natively, a Unix domain socket at this path as well (empty: none). Clients on the same
  // machine reach it with BRIVANE_NET=unix:PATH; it costs less per request than TCP.
  std::string unixPath;
  std::size_t maxClients = 256;
  std::size_t maxNotLoggedIn = 32;
  // A logged-in client silent for this long is disconnected (-1: never).
  int idleTimeoutMs = -1;
  // The same for a client that is not logged in.
  int loginIdleTimeoutMs = 10000;
  // A frame must arrive whole within this time of its first byte.
  int frameTimeoutMs = kFrameTimeoutMs;
};

class Daemon {
 public:
  Daemon(ServerConnector& servers, DaemonOptions options);
  ~Daemon();
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  // Binds and starts accepting; false when the address cannot be bound.
  bool start();
  uint16_t port() const { return port_; }
  // Stops accepting, disconnects every client and waits for their threads.
  void stop();
  std::size_t clientCount();

 private:
  struct Client {
    Socket socket;
    std::thread thread;
    uint64_t order = 0;  // arrival order: the oldest is the lowest
    std::atomic<bool> done{false};
    std::atomic<bool> loggedIn{false};
    std::atomic<bool> evicted{false};
  };
  void acceptLoop(Socket& listener);
  void serve(Client& client);
  void serveRequests(Client& client, ServerLink& link);
  // The client's next frame, waiting as long as its idle limit allows (and, while `link`
  // holds a unit of work, no longer than other clients wait for it).
  NetStatus nextFrame(Client& client, std::vector<uint8_t>& frame, const ServerLink* link);
  void reap(bool all);
  // Ends the oldest client that is not logged in (other than `except`); false when none.
  // With `wait`, returns once its server connection is closed (bounded).
  bool evictOldestNotLoggedIn(const Client* except, bool wait);
  // Records whether `client` holds a unit of work after its request; wakes the waiting
  // clients when its unit ended. Called with serversMutex_ held.
  void releaseUnit(const Client& client, bool holds);
  // Waits (with `lock` on serversMutex_) until no other client holds a unit of work,
  // kUnitWaitMs at most: every use of a server connection writes or may write. False
  // when the wait ran out.
  bool waitForUnit(std::unique_lock<std::mutex>& lock, const Client& client);

  ServerConnector& servers_;
  DaemonOptions options_;
  Socket listener_;
  Socket unixListener_;
  bool ownsUnixPath_ = false;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::thread unixAcceptThread_;
  std::mutex clientsMutex_;
  std::list<std::shared_ptr<Client>> clients_;
  uint64_t arrivals_ = 0;
  std::mutex serversMutex_;
  // The client whose unit of work is open, if any (guarded by serversMutex_).
  const Client* unitHolder_ = nullptr;
  std::condition_variable unitEnded_;
};

// How long a request waits for another client's unit of work, and how long a client may
// keep a unit open without a request.
constexpr int kUnitWaitMs = 10000;

}  // namespace brivane
