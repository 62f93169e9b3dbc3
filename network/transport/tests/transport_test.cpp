// The daemon's TCP side and the client link, over real loopback sockets, with a fake
// network behind the daemon.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "daemon.h"
#include "frame.h"
#include "net_config.h"
#include "tcp_link.h"

namespace brivane {
namespace {

// A network with one server, FS1, of `slots` connections: a request answers with its
// block reversed and the function as completion code (0xE3 -> 0). Function 0x77 takes a
// while and counts; function kLogin logs the connection in; 0x66 opens a unit of work on
// the link and 0x67 ends it. The functions carried out are logged in order.
constexpr uint8_t kLogin = 0x14;

class FakeServers : public ServerConnector {
 public:
  std::atomic<int> committed{0};
  std::atomic<int> open{0};
  std::atomic<int> slots{1000};
  std::mutex logMutex;
  std::vector<uint8_t> log;
  uint8_t connect(const std::string& name, std::unique_ptr<ServerLink>& link) override {
    if (name != "FS1") return kConnectNoSuchServer;
    if (open >= slots) return kConnectUnreachable;  // every connection of the server in use
    link = std::make_unique<Link>(*this);
    return 0;
  }

 private:
  struct Link : ServerLink, LoginState {
    explicit Link(FakeServers& s) : servers(s) { ++servers.open; }
    ~Link() override { --servers.open; }
    bool holdsUnit() const override { return unit; }
    uint8_t request(uint8_t function, const std::vector<uint8_t>& block,
                    std::vector<uint8_t>& reply) override {
      {
        std::lock_guard<std::mutex> lock(servers.logMutex);
        servers.log.push_back(function);
      }
      if (function == 0x66 || function == 0x67) {
        unit = function == 0x66;
        return 0;
      }
      if (function == 0x77) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ++servers.committed;
        return 0;
      }
      if (function == kLogin) {
        in = true;
        return 0;
      }
      reply.assign(block.rbegin(), block.rend());
      return function == 0xE3 ? 0 : function;
    }
    bool loggedIn() const override { return in; }
    FakeServers& servers;
    bool in = false;
    bool unit = false;
  };
};

struct Fixture : ::testing::Test {
  FakeServers servers;
  std::unique_ptr<Daemon> daemon;
  void SetUp() override { startDaemon(0); }
  void startDaemon(uint16_t port, DaemonOptions o = {}) {
    o.port = port;
    daemon = std::make_unique<Daemon>(servers, o);
    ASSERT_TRUE(daemon->start());
  }
  void restartDaemon(const DaemonOptions& o) {
    daemon.reset();
    startDaemon(0, o);
  }
  // A raw client that has opened FS1.
  void openRaw(Socket& s) {
    ASSERT_EQ(Socket::connectTo("127.0.0.1", daemon->port(), 2000, s), NetStatus::ok);
    ASSERT_EQ(sendFrame(s, makeOpen("FS1"), 2000), NetStatus::ok);
    std::vector<uint8_t> frame;
    uint8_t code = 0xFF;
    ASSERT_EQ(recvFrame(s, frame, 2000), NetStatus::ok);
    ASSERT_TRUE(readOpenReply(frame, code));
    ASSERT_EQ(code, 0);
  }
  TcpConnector connector() {
    TcpOptions o;
    o.port = daemon->port();
    o.replyTimeoutMs = 5000;
    return TcpConnector(o);
  }
};

TEST_F(Fixture, RequestsTravelBothWays) {
  auto c = connector();
  std::unique_ptr<ServerLink> link;
  ASSERT_EQ(c.connect("FS1", link), 0);
  std::vector<uint8_t> reply;
  EXPECT_EQ(link->request(0xE3, {1, 2, 3}, reply), 0);
  EXPECT_EQ(reply, (std::vector<uint8_t>{3, 2, 1}));
  EXPECT_EQ(link->request(0xE2, {}, reply), 0xE2);
  EXPECT_TRUE(reply.empty());
  std::vector<uint8_t> big(60000, 7);
  EXPECT_EQ(link->request(0xE3, big, reply), 0);
  EXPECT_EQ(reply.size(), big.size());
}

TEST_F(Fixture, UnknownServerIsRefused) {
  auto c = connector();
  std::unique_ptr<ServerLink> link;
  EXPECT_EQ(c.connect("NOPE", link), kConnectNoSuchServer);
  EXPECT_EQ(link, nullptr);
}

TEST_F(Fixture, DeadDaemonFailsAtOnceAndComesBack) {
  auto c = connector();
  const uint16_t port = daemon->port();
  std::unique_ptr<ServerLink> link;
  ASSERT_EQ(c.connect("FS1", link), 0);
  daemon->stop();
  daemon.reset();
  std::vector<uint8_t> reply;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link->request(0xE3, {1}, reply), kConnectUnreachable);
  EXPECT_TRUE(dynamic_cast<LinkHealth&>(*link).lost());
  EXPECT_EQ(link->request(0xE3, {1}, reply), kConnectUnreachable);
  std::unique_ptr<ServerLink> again;
  EXPECT_EQ(c.connect("FS1", again), kConnectUnreachable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  startDaemon(port);
  ASSERT_EQ(c.connect("FS1", again), 0);
  EXPECT_EQ(again->request(0xE3, {4, 5}, reply), 0);
  EXPECT_EQ(reply, (std::vector<uint8_t>{5, 4}));
}

TEST_F(Fixture, ManyClientsAtOnce) {
  auto c = connector();
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::unique_ptr<ServerLink> link;
      if (c.connect("FS1", link) != 0) return;
      for (int i = 0; i < 50; ++i) {
        std::vector<uint8_t> reply;
        const std::vector<uint8_t> block{static_cast<uint8_t>(t), static_cast<uint8_t>(i)};
        if (link->request(0xE3, block, reply) == 0 && reply.size() == 2 &&
            reply[0] == i && reply[1] == t) {
          ++good;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(good, 8 * 50);
}

TEST_F(Fixture, ClientGoneMidRequestLosesNothingCommitted) {
  Socket s;
  ASSERT_EQ(Socket::connectTo("127.0.0.1", daemon->port(), 2000, s), NetStatus::ok);
  std::vector<uint8_t> frame;
  ASSERT_EQ(sendFrame(s, makeOpen("FS1"), 2000), NetStatus::ok);
  ASSERT_EQ(recvFrame(s, frame, 2000), NetStatus::ok);
  ASSERT_EQ(sendFrame(s, makeRequest(0x77, {}), 2000), NetStatus::ok);
  s.close();
  for (int i = 0; i < 50 && (servers.committed < 1 || servers.open > 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(servers.committed, 1);
  EXPECT_EQ(servers.open, 0);  // the server connection was closed with the client
}

TEST_F(Fixture, OtherClientsWaitForAUnitOfWork) {
  auto c = connector();
  for (const bool holderLeaves : {false, true}) {
    SCOPED_TRACE(holderLeaves ? "the holder goes away" : "the holder ends its unit");
    servers.log.clear();
    std::unique_ptr<ServerLink> holder, other;
    ASSERT_EQ(c.connect("FS1", holder), 0);
    ASSERT_EQ(c.connect("FS1", other), 0);
    std::vector<uint8_t> reply;
    ASSERT_EQ(holder->request(0x66, {}, reply), 0);
    uint8_t otherCode = 0xFF;
    std::thread waiting([&] {
      std::vector<uint8_t> r;
      otherCode = other->request(0xE3, {1}, r);
    });
    // Time for the other request to reach the daemon; it must wait whatever the timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(holder->request(0xE2, {}, reply), 0xE2);  // the unit goes on meanwhile
    if (holderLeaves) {
      holder.reset();
    } else {
      ASSERT_EQ(holder->request(0x67, {}, reply), 0);
    }
    waiting.join();
    EXPECT_EQ(otherCode, 0);
    std::lock_guard<std::mutex> lock(servers.logMutex);
    const std::vector<uint8_t> order =
        holderLeaves ? std::vector<uint8_t>{0x66, 0xE2, 0xE3} : std::vector<uint8_t>{0x66, 0xE2, 0x67, 0xE3};
    EXPECT_EQ(servers.log, order);
  }
}

TEST_F(Fixture, MalformedAndOversizedFramesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> wire;
  } cases[] = {
      {"length over the cap", {0x00, 0x10, 0x00, 0x01, 1}},
      {"empty frame", {0, 0, 0, 0}},
      {"open with a bad name length", {0, 0, 0, 4, 0x01, kProtocolVersion, 9, 'F'}},
      {"request before open", {0, 0, 0, 2, 0x02, 0xE3}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Socket s;
    ASSERT_EQ(Socket::connectTo("127.0.0.1", daemon->port(), 2000, s), NetStatus::ok);
    ASSERT_EQ(s.sendAll(k.wire.data(), k.wire.size(), 2000), NetStatus::ok);
    std::vector<uint8_t> frame;
    NetStatus st = recvFrame(s, frame, 3000);
    // The daemon either says it refuses or just hangs up; it never serves the frame.
    if (st == NetStatus::ok) {
      EXPECT_EQ(frame, std::vector<uint8_t>{static_cast<uint8_t>(FrameType::refused)});
      st = recvFrame(s, frame, 3000);
    }
    EXPECT_EQ(st, NetStatus::closed);
  }
  EXPECT_EQ(servers.open, 0);
}

// Waits (bounded) until `done` holds.
template <typename F>
bool eventually(F done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// A flood of connections that only open (all from the loopback address, like every local
// client) takes neither the daemon's slots nor the server's: a client that logs in still
// gets in, and so does a program that opens the server in-process.
TEST_F(Fixture, IdleConnectionFloodNeverKeepsAClientOut) {
  DaemonOptions o;
  o.maxClients = 8;
  o.maxNotLoggedIn = 4;
  o.loginIdleTimeoutMs = 60000;  // the flood is not simply waited out
  restartDaemon(o);
  servers.slots = 6;
  // Each flood connection opens and is answered (or closed to make room) in turn.
  auto flood = [&] {
    std::vector<Socket> sockets(20);
    for (auto& s : sockets) {
      EXPECT_EQ(Socket::connectTo("127.0.0.1", daemon->port(), 2000, s), NetStatus::ok);
      EXPECT_EQ(sendFrame(s, makeOpen("FS1"), 2000), NetStatus::ok);
      std::vector<uint8_t> frame;
      const NetStatus st = recvFrame(s, frame, 3000);
      EXPECT_TRUE(st == NetStatus::ok || st == NetStatus::closed);
    }
    return sockets;
  };
  std::vector<Socket> first = flood();
  ASSERT_TRUE(eventually([&] { return daemon->clientCount() <= 4 && servers.open <= 4; }));
  // A legitimate client: it opens, logs in and works; it makes room when it must.
  auto c = connector();
  std::unique_ptr<ServerLink> link;
  ASSERT_EQ(c.connect("FS1", link), 0);
  std::vector<uint8_t> reply;
  ASSERT_EQ(link->request(kLogin, {}, reply), 0);
  // Another flood after the login does not push the logged-in client out.
  std::vector<Socket> second = flood();
  ASSERT_TRUE(eventually([&] { return servers.open <= 5; }));
  EXPECT_EQ(link->request(0xE3, {1, 2}, reply), 0);
  EXPECT_EQ(reply, (std::vector<uint8_t>{2, 1}));
  // A program on the data folder itself finds a free server connection.
  std::unique_ptr<ServerLink> local;
  EXPECT_EQ(servers.connect("FS1", local), 0);
}

// A connection that is not logged in has a short idle limit; a logged-in one keeps the
// daemon's own (here: none).
TEST_F(Fixture, ConnectionsNotLoggedInHaveAShortIdleLimit) {
  DaemonOptions o;
  o.loginIdleTimeoutMs = 300;
  restartDaemon(o);
  Socket silent, opened, loggedIn;
  ASSERT_EQ(Socket::connectTo("127.0.0.1", daemon->port(), 2000, silent), NetStatus::ok);
  openRaw(opened);
  openRaw(loggedIn);
  std::vector<uint8_t> frame;
  ASSERT_EQ(sendFrame(loggedIn, makeRequest(kLogin, {}), 2000), NetStatus::ok);
  ASSERT_EQ(recvFrame(loggedIn, frame, 2000), NetStatus::ok);
  // Both are closed by the daemon well before the 5 s the test waits.
  EXPECT_EQ(recvFrame(silent, frame, 5000), NetStatus::closed);
  EXPECT_EQ(recvFrame(opened, frame, 5000), NetStatus::closed);
  ASSERT_EQ(sendFrame(loggedIn, makeRequest(0xE3, {7}), 2000), NetStatus::ok);
  ASSERT_EQ(recvFrame(loggedIn, frame, 2000), NetStatus::ok);
  uint8_t code = 0xFF;
  std::vector<uint8_t> block;
  ASSERT_TRUE(readReply(frame, code, block));
  EXPECT_EQ(code, 0);
  // A client link notices the close before its next request and reconnects in time.
  auto c = connector();
  std::unique_ptr<ServerLink> link;
  ASSERT_EQ(c.connect("FS1", link), 0);
  ASSERT_TRUE(eventually([&] { return dynamic_cast<LinkHealth&>(*link).lost(); }));
}

// A frame must be whole within its deadline from its first byte: one byte now and then
// does not hold the connection.
TEST_F(Fixture, AFrameThatTricklesInIsCutOff) {
  DaemonOptions o;
  o.frameTimeoutMs = 400;
  restartDaemon(o);
  Socket s;
  openRaw(s);
  std::vector<uint8_t> wire = {0, 0, 0, 8, 0x02, 0xE3, 1, 2, 3, 4, 5, 6};
  for (uint8_t b : wire) {
    // Every gap is shorter than the limit; the whole is longer.
    if (s.sendAll(&b, 1, 1000) != NetStatus::ok) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::vector<uint8_t> frame;
  EXPECT_EQ(recvFrame(s, frame, 3000), NetStatus::closed);
}

// The client's wait for an answer is one deadline too: a reply that trickles in one byte
// at a time ends the request when the deadline passes.
#ifndef _WIN32
TEST_F(Fixture, UnixSocketIsTheOwnersAndCarriesTheSameRequests) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("brivane-unix-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "daemon.sock").string();
  {
    // A socket left by a daemon that died is taken over.
    Socket stale;
    ASSERT_EQ(Socket::listenOnPath(path, stale), NetStatus::ok);
  }
  DaemonOptions o;
  o.unixPath = path;
  restartDaemon(o);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);  // nobody but the owner connects
  TcpOptions u;
  u.unixPath = path;
  u.replyTimeoutMs = 5000;
  TcpConnector local(u);
  std::unique_ptr<ServerLink> link;
  ASSERT_EQ(local.connect("FS1", link), 0);
  std::vector<uint8_t> reply;
  EXPECT_EQ(link->request(0xE3, {1, 2, 3}, reply), 0);
  EXPECT_EQ(reply, (std::vector<uint8_t>{3, 2, 1}));
  // TCP is served beside it.
  auto tcp = connector();
  std::unique_ptr<ServerLink> other;
  ASSERT_EQ(tcp.connect("FS1", other), 0);
  EXPECT_EQ(other->request(0xE3, {4, 5}, reply), 0);
  EXPECT_EQ(reply, (std::vector<uint8_t>{5, 4}));
  // A second daemon does not take a socket that answers.
  DaemonOptions second;
  second.unixPath = path;
  EXPECT_FALSE(Daemon(servers, second).start());
  link.reset();
  other.reset();
  daemon.reset();
  EXPECT_FALSE(std::filesystem::exists(path));  // the daemon takes its socket away
  EXPECT_EQ(local.connect("FS1", link), kConnectUnreachable);
  std::filesystem::remove_all(dir);
}
#endif

TEST(TcpClient, ReplyDeadlineIsAbsolute) {
  Socket listener;
  uint16_t port = 0;
  ASSERT_EQ(Socket::listenOn("127.0.0.1", 0, listener, port), NetStatus::ok);
  std::atomic<bool> stop{false};
  std::thread peer([&] {
    Socket s;
    if (listener.accept(3000, s) != NetStatus::ok) return;
    std::vector<uint8_t> frame;
    if (recvFrame(s, frame, 3000) != NetStatus::ok) return;
    sendFrame(s, makeOpenReply(0), 1000);
    if (recvFrame(s, frame, 3000) != NetStatus::ok) return;
    const std::vector<uint8_t> reply = makeReply(0, std::vector<uint8_t>(20, 9));
    std::vector<uint8_t> wire(4 + reply.size(), 0);
    wire[3] = static_cast<uint8_t>(reply.size());
    std::copy(reply.begin(), reply.end(), wire.begin() + 4);
    for (uint8_t b : wire) {
      if (stop || s.sendAll(&b, 1, 1000) != NetStatus::ok) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  TcpOptions o;
  o.port = port;
  o.replyTimeoutMs = 500;
  TcpConnector c(o);
  std::unique_ptr<ServerLink> link;
  ASSERT_EQ(c.connect("FS1", link), 0);
  std::vector<uint8_t> reply;
  EXPECT_EQ(link->request(0xE3, {1}, reply), kConnectUnreachable);
  EXPECT_TRUE(dynamic_cast<LinkHealth&>(*link).lost());
  stop = true;
  peer.join();
}

TEST(NetConfig, Forms) {
  struct Case {
    const char* value;
    NetConfig::Kind kind;
    const char* pathOrHost;
    uint16_t port;
  } cases[] = {
      {"dir:/srv/net", NetConfig::Kind::dir, "/srv/net", 0},
      {"tcp:127.0.0.1:4000", NetConfig::Kind::tcp, "127.0.0.1", 4000},
      {"tcp:localhost:65535", NetConfig::Kind::tcp, "localhost", 65535},
      {"tcp:127.0.0.1:0", NetConfig::Kind::invalid, "", 0},
      {"tcp:127.0.0.1:70000", NetConfig::Kind::invalid, "", 0},
      {"tcp:127.0.0.1", NetConfig::Kind::invalid, "", 0},
      {"tcp::4000", NetConfig::Kind::invalid, "", 0},
      {"udp:1.2.3.4:5", NetConfig::Kind::invalid, "", 0},
#ifndef _WIN32
      {"unix:/run/brivane.sock", NetConfig::Kind::unixSocket, "/run/brivane.sock", 0},
#endif
      {"unix:brivane.sock", NetConfig::Kind::invalid, "", 0},
      {"unix:", NetConfig::Kind::invalid, "", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.value);
    NetConfig c = parseNetConfig(k.value);
    EXPECT_EQ(c.kind, k.kind);
    if (k.kind == NetConfig::Kind::dir || k.kind == NetConfig::Kind::unixSocket) {
      EXPECT_EQ(c.path, k.pathOrHost);
    } else if (k.kind == NetConfig::Kind::tcp) {
      EXPECT_EQ(c.host, k.pathOrHost);
      EXPECT_EQ(c.port, k.port);
    } else {
      EXPECT_FALSE(c.error.empty());
    }
  }
  EXPECT_EQ(parseNetConfig("").kind, NetConfig::Kind::dir);
  EXPECT_EQ(parseNetConfig("").path, defaultNetworkFolder());
}

}  // namespace
}  // namespace brivane
