#include "daemon.h"

#include <chrono>
#include <vector>

#include "frame.h"
#include "protocol.h"

namespace {
constexpr int kWaitSliceMs = 250;
}

namespace brivane {

Daemon::Daemon(ServerConnector& servers, DaemonOptions options)
    : servers_(servers), options_(std::move(options)) {}

Daemon::~Daemon() { stop(); }

bool Daemon::start() {
  if (Socket::listenOn(options_.host, options_.port, listener_, port_) != NetStatus::ok) {
    return false;
  }
  acceptThread_ = std::thread([this] { acceptLoop(); });
  return true;
}

void Daemon::stop() {
  if (stopping_.exchange(true)) {
    if (acceptThread_.joinable()) acceptThread_.join();
    return;
  }
  if (acceptThread_.joinable()) acceptThread_.join();
  listener_.close();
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
    if (!c->done) ++n;
  }
  return n;
}

void Daemon::reap(bool all) {
  std::list<std::unique_ptr<Client>> finished;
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

void Daemon::acceptLoop() {
  while (!stopping_) {
    Socket socket;
    // A short wait so that stop() is noticed without a wake-up pipe.
    NetStatus st = listener_.accept(200, socket);
    reap(false);
    if (st != NetStatus::ok) continue;
    if (clientCount() >= options_.maxClients) {
      sendFrame(socket, {static_cast<uint8_t>(FrameType::refused)}, 1000);
      continue;
    }
    auto client = std::make_unique<Client>();
    client->socket = std::move(socket);
    Client& ref = *client;
    std::lock_guard<std::mutex> lock(clientsMutex_);
    if (stopping_) break;
    clients_.push_back(std::move(client));
    ref.thread = std::thread([this, &ref] {
      serve(ref);
      ref.done = true;
    });
  }
}

void Daemon::serve(Client& client) {
  std::vector<uint8_t> frame;
  // The first frame names the server; everything after it is that server's requests.
  if (recvFrame(client.socket, frame, kFrameTimeoutMs) != NetStatus::ok) return;
  uint8_t version = 0;
  std::string serverName;
  if (!readOpen(frame, version, serverName) || version != kProtocolVersion) {
    sendFrame(client.socket, {static_cast<uint8_t>(FrameType::refused)}, kFrameTimeoutMs);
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
  if (sendFrame(client.socket, makeOpenReply(code), kFrameTimeoutMs) != NetStatus::ok ||
      code != 0) {
    std::unique_lock<std::mutex> lock(serversMutex_);
    waitForUnit(lock, client);
    link.reset();
    return;
  }
  std::vector<uint8_t> block;
  std::vector<uint8_t> reply;
  int idleMs = 0;
  while (!stopping_) {
    // Waits in short slices: some socket layers (Wine's) do not wake a waiting thread
    // when another thread shuts the socket down, so stop() could not end the wait.
    const NetStatus st = recvFrame(client.socket, frame, kWaitSliceMs);
    if (st == NetStatus::timeout) {
      idleMs += kWaitSliceMs;
      if (options_.idleTimeoutMs >= 0 && idleMs >= options_.idleTimeoutMs) break;
      // A unit of work holds every other client up: it may not idle.
      if (idleMs >= kUnitWaitMs && link->holdsUnit()) break;
      continue;
    }
    if (st != NetStatus::ok) break;
    idleMs = 0;
    uint8_t function = 0;
    if (!readRequest(frame, function, block)) {
      sendFrame(client.socket, {static_cast<uint8_t>(FrameType::refused)}, kFrameTimeoutMs);
      break;
    }
    {
      std::unique_lock<std::mutex> lock(serversMutex_);
      if (waitForUnit(lock, client)) {
        code = link->request(function, block, reply);
        releaseUnit(client, link->holdsUnit());
      } else {
        reply.clear();
        // The server's "failure: busy" answer.
        code = protocol::code::lowByte(protocol::code::kServerFailure);
      }
    }
    if (sendFrame(client.socket, makeReply(code, reply), kFrameTimeoutMs) != NetStatus::ok) break;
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

}  // namespace brivane
