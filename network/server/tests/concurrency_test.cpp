// Several connections in several threads write at once: SQLite serialises them and no
// request fails or is lost.
#include <thread>

#include "fixture.h"

namespace brivane {
namespace testing {
namespace {

TEST_F(ServerTest, ConnectionsInThreadsWriteTogether) {
  constexpr int kThreads = 4, kUsers = 25;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t, &failures] {
      Client c(net->connect("FS1"));
      if (c.login("SUPERVISOR", "secret") != 0) {
        failures[static_cast<size_t>(t)] = -1;
        return;
      }
      for (int i = 0; i < kUsers; ++i) {
        std::string name = "T" + std::to_string(t) + "U" + std::to_string(i);
        if (c.createUser(name, "pw") != 0 || c.addToGroup(name, "EVERYONE") != 0 ||
            c.call(req::createDirectory("SYS:" + name)) != 0) {
          ++failures[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(std::vector<int>(kThreads, 0), failures);
  Client c = supervisor();
  std::vector<uint8_t> v;
  bool more = true;
  int members = 0;
  for (uint8_t seg = 1; more; ++seg) {
    ASSERT_EQ(0, c.readValue("EVERYONE", kGroup, "GROUP_MEMBERS", seg, v, more));
    for (size_t i = 0; i < 128; i += 4) members += (v[i] | v[i + 1] | v[i + 2] | v[i + 3]) ? 1 : 0;
  }
  EXPECT_EQ(1 + kThreads * kUsers, members);  // SUPERVISOR and every new user
}

}  // namespace
}  // namespace testing
}  // namespace brivane
