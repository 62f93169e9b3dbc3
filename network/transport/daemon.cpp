#include "daemon.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "frame.h"
#include "protocol.h"

namespace {
constexpr int kWaitSliceMs = 250;
// How long a newcomer waits for the connection it evicted to give up its server slot.
constexpr int kEvictWaitMs = 2000;

using Clock = std::chrono::steady_clock;

int64_t msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}
}  // namespace

namespace brivane {

Daemon::Daemon(ServerConnector& servers, DaemonOptions options)
    : servers_(servers), options_(std::move(options)) {}

Daemon::~Daemon() { stop(); }

bool Daemon::start() {
  if (Socket::listenOn(options_.host, options_.port, listener_, port_) != NetStatus::ok) {
    return false;
  }
  if (!options_.unixPath.empty()) {
    // A socket left by a daemon that died is taken over; one that answers is another
    // daemon's, and so is anything that is not a socket.
    std::error_code ec;
    Socket probe;
    if (std::filesystem::is_socket(options_.unixPath, ec) &&
        Socket::connectToPath(options_.unixPath, 1000, probe) != NetStatus::ok) {
      std::filesystem::remove(options_.unixPath, ec);
    }
    if (Socket::listenOnPath(options_.unixPath, unixListener_) != NetStatus::ok) {
      listener_.close();
      return false;
    }
    ownsUnixPath_ = true;
    unixAcceptThread_ = std::thread([this] { acceptLoop(unixListener_); });
  }
  acceptThread_ = std::thread([this] { acceptLoop(listener_); });
  return true;
}

void Daemon::stop() {
  if (stopping_.exchange(true)) {
    if (acceptThread_.joinable()) acceptThread_.join();
    if (unixAcceptThread_.joinable()) unixAcceptThread_.join();
    return;
  }
  if (acceptThread_.joinable()) acceptThread_.join();
  if (unixAcceptThread_.joinable()) unixAcceptThread_.join();
  listener_.close();
  unixListener_.close();
  if (ownsUnixPath_) {
    std::error_code ec;
    std::filesystem::remove(options_.unixPath, ec);
    ownsUnixPath_ = false;
  }
  {
    std::lock_guard<std::mutex> lock(clientsMutex_);
    for (auto& c : clients_) c->socket.shutdownBoth();
  }
  {
    std::lock_guard<std::mutex> lock(serversMutex_);
    unitEnded_.notify_all();  // requests waiting for a unit give up
  }
  reap(true);
}

std::size_t Daemon::clientCount() {
  std::lock_guard<std::mutex> lock(clientsMutex_);
  std::size_t n = 0;
  for (auto& c : clients_) {
    if (!c->done && !c->evicted) ++n;
  }
  return n;
}

void Daemon::reap(bool all) {
  std::list<std::shared_ptr<Client>> finished;
  {
    std::lock_guard<std::mutex> lock(clientsMutex_);
    for (auto it = clients_.begin(); it != clients_.end();) {
      if (all || (*it)->done) {
        finished.push_back(std::move(*it));
        it = clients_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : finished) {
    if (c->thread.joinable()) c->thread.join();
  }
}

bool Daemon::evictOldestNotLoggedIn(const Client* except, bool wait) {
  std::shared_ptr<Client> victim;
  {
    std::lock_guard<std::mutex> lock(clientsMutex_);
    for (auto& c : clients_) {
      if (c.get() == except || c->done || c->evicted || c->loggedIn) continue;
      if (!victim || c->order < victim->order) victim = c;
    }
    if (!victim) return false;
    victim->evicted = true;
    victim->socket.shutdownBoth();
  }
  const auto start = Clock::now();
  while (wait && !victim->done && msSince(start) < kEvictWaitMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void Daemon::acceptLoop(Socket& listener) {
  while (!stopping_) {
    Socket socket;
    // A short wait so that stop() is noticed without a wake-up pipe.
    NetStatus st = listener.accept(200, socket);
    reap(false);
    if (st != NetStatus::ok) continue;
    std::size_t active = 0, notLoggedIn = 0;
    {
      std::lock_guard<std::mutex> lock(clientsMutex_);
      for (auto& c : clients_) {
        if (c->done || c->evicted) continue;
        ++active;
        if (!c->loggedIn) ++notLoggedIn;
      }
    }
    // The newcomer is not logged in either: the oldest such connection makes room.
    if (active >= options_.maxClients || notLoggedIn >= options_.maxNotLoggedIn) {
      if (!evictOldestNotLoggedIn(nullptr, false) && active >= options_.maxClients) {
        sendFrame(socket, {static_cast<uint8_t>(FrameType::refused)}, 1000);
        continue;
      }
    }
    auto client = std::make_shared<Client>();
    client->socket = std::move(socket);
    Client& ref = *client;
    std::lock_guard<std::mutex> lock(clientsMutex_);
    if (stopping_) break;
    client->order = ++arrivals_;
    clients_.push_back(std::move(client));
    ref.thread = std::thread([this, &ref] {
      serve(ref);
      ref.done = true;
    });
  }
}

NetStatus Daemon::nextFrame(Client& client, std::vector<uint8_t>& frame,
                            const ServerLink* link) {
  const auto start = Clock::now();
  for (;;) {
    if (stopping_ || client.evicted) return NetStatus::closed;
    // Waits in short slices: some socket layers (Wine's) do not wake a waiting thread
    // when another thread shuts the socket down, so stop() could not end the wait.
    const NetStatus st = recvFrame(client.socket, frame, kWaitSliceMs, options_.frameTimeoutMs);
    if (st != NetStatus::timeout) return st;
    const int limit = client.loggedIn ? options_.idleTimeoutMs : options_.loginIdleTimeoutMs;
    if (limit >= 0 && msSince(start) >= limit) return NetStatus::timeout;
    // A unit of work holds every other client up: it may not idle.
    if (link != nullptr && link->holdsUnit() && msSince(start) >= kUnitWaitMs) {
      return NetStatus::timeout;
    }
  }
}

void Daemon::serve(Client& client) {
  std::vector<uint8_t> frame;
  // The first frame names the server; everything after it is that server's requests.
  if (nextFrame(client, frame, nullptr) != NetStatus::ok) return;
  uint8_t version = 0;
  std::string serverName;
  if (!readOpen(frame, version, serverName) || version != kProtocolVersion) {
    sendFrame(client.socket, {static_cast<uint8_t>(FrameType::refused)}, options_.frameTimeoutMs);
    return;
  }
  std::unique_ptr<ServerLink> link;
  uint8_t code = 0;
  {
    // Opening a server connection writes to the server: it waits for a unit of work too.
    std::unique_lock<std::mutex> lock(serversMutex_);
    waitForUnit(lock, client);
    code = servers_.connect(serverName, link);
  }
  // A server whose connections are all taken: the oldest connection that is not logged
  // in gives its up.
  if (code == kConnectUnreachable && evictOldestNotLoggedIn(&client, true)) {
    std::unique_lock<std::mutex> lock(serversMutex_);
    waitForUnit(lock, client);
    code = servers_.connect(serverName, link);
  }
  if (sendFrame(client.socket, makeOpenReply(code), options_.frameTimeoutMs) == NetStatus::ok &&
      code == 0) {
    serveRequests(client, *link);
  }
  // Closing the server connection ends its login, as a dropped workstation would, and
  // rolls back a unit of work it left open.
  std::unique_lock<std::mutex> lock(serversMutex_);
  waitForUnit(lock, client);
  link.reset();
  releaseUnit(client, false);
}

bool Daemon::waitForUnit(std::unique_lock<std::mutex>& lock, const Client& client) {
  return unitEnded_.wait_for(lock, std::chrono::milliseconds(kUnitWaitMs), [&] {
    return stopping_ || unitHolder_ == nullptr || unitHolder_ == &client;
  });
}

void Daemon::releaseUnit(const Client& client, bool holds) {
  if (holds) {
    unitHolder_ = &client;
  } else if (unitHolder_ == &client) {
    unitHolder_ = nullptr;
    unitEnded_.notify_all();
  }
}

void Daemon::serveRequests(Client& client, ServerLink& link) {
  // A link that cannot tell counts as logged in: it keeps the limits of logged-in clients.
  const auto* state = dynamic_cast<const LoginState*>(&link);
  client.loggedIn = state == nullptr || state->loggedIn();
  std::vector<uint8_t> frame;
  std::vector<uint8_t> block;
  std::vector<uint8_t> reply;
  while (nextFrame(client, frame, &link) == NetStatus::ok) {
    uint8_t function = 0;
    if (!readRequest(frame, function, block)) {
      sendFrame(client.socket, {static_cast<uint8_t>(FrameType::refused)},
                options_.frameTimeoutMs);
      break;
    }
    uint8_t code = 0;
    {
      std::unique_lock<std::mutex> lock(serversMutex_);
      if (waitForUnit(lock, client)) {
        code = link.request(function, block, reply);
        releaseUnit(client, link.holdsUnit());
      } else {
        reply.clear();
        // The server's "failure: busy" answer.
        code = protocol::code::lowByte(protocol::code::kServerFailure);
      }
    }
    client.loggedIn = state == nullptr || state->loggedIn();
    if (sendFrame(client.socket, makeReply(code, reply), options_.frameTimeoutMs) !=
        NetStatus::ok) {
      break;
    }
  }
}

}  // namespace brivane
