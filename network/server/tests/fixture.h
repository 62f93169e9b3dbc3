// A fresh network folder with one server FS1 (volumes SYS and VOL1, queue LASER, SUPERVISOR
// password "secret") for every test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "network.h"
#include "test_client.h"

namespace brivane {
namespace testing {

inline std::filesystem::path freshFolder(const std::string& tag) {
  std::random_device rd;
  auto p = std::filesystem::temp_directory_path() /
           ("brivane-" + tag + "-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::remove_all(p);
  return p;
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = freshFolder("test");
    server::InitOptions o;
    o.server = "FS1";
    o.supervisorPassword = "secret";
    o.volumes = {"VOL1"};
    o.queues = {"LASER"};
    std::string error;
    ASSERT_TRUE(server::initServer(dir, o, &error)) << error;
    net = server::Network::open(dir, &error);
    ASSERT_TRUE(net) << error;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Client connect() { return Client(net->connect("FS1")); }
  Client supervisor() {
    Client c = connect();
    EXPECT_EQ(0, c.login("SUPERVISOR", "secret"));
    return c;
  }
  // A logged-in ordinary user with password "pw".
  Client user(const std::string& name) {
    Client admin = supervisor();
    EXPECT_EQ(0, admin.createUser(name, "pw"));
    Client c = connect();
    EXPECT_EQ(0, c.login(name, "pw"));
    return c;
  }
  std::filesystem::path sys() const { return dir / "FS1" / "volumes" / "SYS"; }

  std::filesystem::path dir;
  std::unique_ptr<server::Network> net;
};

}  // namespace testing
}  // namespace brivane
