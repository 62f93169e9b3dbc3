// The daemon's TCP side and the client link, over real loopback sockets, with a fake
// network behind the daemon.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "daemon.h"
#include "frame.h"
#include "net_config.h"
#include "tcp_link.h"

namespace brivane {
namespace {

// A network with one server, FS1: a request answers with its block reversed and the
// function as completion code (0xE3 -> 0). Function 0x77 takes a while and counts;
// 0x66 opens a unit of work on the link and 0x67 ends it. The functions carried out are
// logged in order.
class FakeServers : public ServerConnector {
 public:
  std::atomic<int> committed{0};
  std::atomic<int> open{0};
  std::mutex logMutex;
  std::vector<uint8_t> log;
  uint8_t connect(const std::string& name, std::unique_ptr<ServerLink>& link) override {
    if (name != "FS1") return kConnectNoSuchServer;
    link = std::make_unique<Link>(*this);
    return 0;
  }

 private:
  struct Link : ServerLink {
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
      reply.assign(block.rbegin(), block.rend());
      return function == 0xE3 ? 0 : function;
    }
    FakeServers& servers;
    bool unit = false;
  };
};

struct Fixture : ::testing::Test {
  FakeServers servers;
  std::unique_ptr<Daemon> daemon;
  void SetUp() override { startDaemon(0); }
  void startDaemon(uint16_t port) {
    DaemonOptions o;
    o.port = port;
    daemon = std::make_unique<Daemon>(servers, o);
    ASSERT_TRUE(daemon->start());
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
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.value);
    NetConfig c = parseNetConfig(k.value);
    EXPECT_EQ(c.kind, k.kind);
    if (k.kind == NetConfig::Kind::dir) {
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
