// A fresh network for the client library's tests: a data folder with server FS1 (SYS and
// VOL1, SUPERVISOR's password SECRET), reached in-process or through a daemon on a free
// loopback port, and installed as the program's workstation logged in as SUPERVISOR.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "daemon.h"
#include "network.h"
#include "tcp_link.h"
#include "workstation.h"

namespace brivane {
namespace test {

inline std::filesystem::path freshFolder(const std::string& tag) {
  std::random_device rd;
  auto p = std::filesystem::temp_directory_path() /
           ("bvcalls-" + tag + "-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::remove_all(p);
  return p;
}

class NetworkFixture : public ::testing::TestWithParam<const char*> {
 protected:
  std::filesystem::path folder;
  std::unique_ptr<ServerConnector> serverSide;  // what the daemon serves
  std::unique_ptr<Daemon> daemon;

  bool viaDaemon() const { return std::string(GetParam()) == "tcp"; }

  void SetUp() override {
    folder = freshFolder(GetParam());
    server::InitOptions o;
    o.server = "FS1";
    o.supervisorPassword = "SECRET";
    o.volumes = {"VOL1"};
    std::string error;
    ASSERT_TRUE(server::initServer(folder, o, &error)) << error;
    if (viaDaemon()) {
      serverSide = makeLocalConnector(folder.string(), error);
      startDaemon(0);
    }
    setCurrentWorkstation(makeWorkstation());
    Shell& shell = *currentWorkstation()->shell;
    uint8_t id = 0;
    ASSERT_EQ(shell.attach("FS1", id), 0);
    ASSERT_EQ(shell.login(id, "SUPERVISOR", "SECRET"), 0);
  }
  void TearDown() override {
    setCurrentWorkstation(nullptr);
    if (daemon) daemon->stop();
    daemon.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  void startDaemon(uint16_t port) {
    DaemonOptions d;
    d.port = port;
    daemon = std::make_unique<Daemon>(*serverSide, d);
    ASSERT_TRUE(daemon->start());
  }
  NetConfig config() const {
    NetConfig c;
    if (viaDaemon()) {
      c.kind = NetConfig::Kind::tcp;
      c.host = "127.0.0.1";
      c.port = daemon->port();
    } else {
      c.kind = NetConfig::Kind::dir;
      c.path = folder.string();
    }
    return c;
  }
  std::unique_ptr<Workstation> makeWorkstation(const WorkstationSettings& s = {}) {
    std::string error;
    auto w = startWorkstation(config(), s, error);
    EXPECT_TRUE(w) << error;
    return w;
  }
};

inline std::string transportName(const ::testing::TestParamInfo<const char*>& info) {
  return info.param;
}

}  // namespace test
}  // namespace brivane
