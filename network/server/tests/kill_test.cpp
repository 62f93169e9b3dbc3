// A process killed in the middle of its requests leaves every request whole or absent,
// and the server goes on serving.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "bindery.h"
#include "fixture.h"

namespace brivane {
namespace testing {
namespace {

std::vector<uint8_t> column(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  std::vector<uint8_t> v;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
    auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s, 0));
    v.assign(p, p + sqlite3_column_bytes(s, 0));
  }
  sqlite3_finalize(s);
  return v;
}

std::string text(sqlite3* db, const std::string& sql) {
  auto v = column(db, sql);
  return std::string(v.begin(), v.end());
}

constexpr int kPerRound = 500000;

TEST_F(ServerTest, KilledWriterLeavesWholeRequests) {
  uint32_t id = 0;
  {
    Client c = supervisor();
    ASSERT_EQ(0, c.createUser("JDOE", "P0"));
    std::vector<uint8_t> lc;
    bool more;
    ASSERT_EQ(0, c.readValue("JDOE", kUser, "LOGIN_CONTROL", 1, lc, more));
    lc[62] = 0x02;  // unique passwords: each change writes PASSWORD and OLD_PASSWORDS
    ASSERT_EQ(0, c.call(req::writeValue("JDOE", kUser, "LOGIN_CONTROL", 1, false, lc)));
    id = c.idOf("JDOE");
  }
  // Each round goes on from the password the last one left.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The writer: changes the password P<n> -> P<n+1> and makes and drops directories
      // with trustee assignments, as fast as it can, until it is killed.
      auto network = server::Network::open(dir);
      Client c(network->connect("FS1"));
      if (c.login("SUPERVISOR", "secret") != 0) _exit(1);
      int k = round * kPerRound;
      for (int n = 0;; ++n) {
        std::string d = "SYS:K" + std::to_string(n % 50);
        c.call(req::createDirectory(d));
        c.call(req::addTrustee(d, id, 0xFB));
        c.call(req::deleteTrustee(d, id));
        c.call(req::deleteDirectory(d));
        for (int i = 0; i < 100; ++i) {
          if (c.call(req::changePassword("JDOE", kUser, "", "P" + std::to_string(k + 1))) == 0) ++k;
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + 100 * round));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open((dir / "FS1" / "bindery.db").c_str(), &db));
    EXPECT_EQ("ok", text(db, "PRAGMA integrity_check"));
    EXPECT_EQ("", text(db, "PRAGMA foreign_key_check"));
    // The password and the list of old ones were written by one request: whatever the
    // current password P<n> is, the newest old one is P<n-1>.
    auto current = column(db, "SELECT data FROM segments WHERE property='PASSWORD' AND object_id=" +
                                  std::to_string(id));
    auto old = column(db, "SELECT data FROM segments WHERE property='OLD_PASSWORDS' AND object_id=" +
                              std::to_string(id));
    sqlite3_close(db);
    ASSERT_EQ(16u, current.size());
    int found = -1;
    for (int n = 0; n <= 3 * kPerRound && found < 0; ++n) {
      auto d = server::Bindery::passwordDigest(id, "P" + std::to_string(n));
      if (std::equal(d.begin(), d.end(), current.begin())) found = n;
    }
    ASSERT_GE(found, 0);
    // (The first password of a round follows whatever the round before left.)
    if (found > 0 && found % kPerRound != 1) {
      ASSERT_GE(old.size(), 16u);
      auto prev = server::Bindery::passwordDigest(id, "P" + std::to_string(found - 1));
      EXPECT_TRUE(std::equal(prev.begin(), prev.end(), old.begin())) << "password P" << found;
    }
    // The server serves on; the killed process's connection is given back.
    Client c = supervisor();
    EXPECT_EQ(0, c.call(req::createObject("AFTER" + std::to_string(round), kUser)));
    EXPECT_EQ(0, c.call(req::serverInfo()));
  }
}

}  // namespace
}  // namespace testing
}  // namespace brivane
