// Logins (plain and keyed), the digest that keeps passwords, password changes and the
// restrictions of LOGIN_CONTROL.
#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <fstream>

#include "fixture.h"
#include "intruder.h"
#include "login_control.h"

namespace brivane {
namespace testing {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes loginControl(Client& c, const std::string& user) {
  Bytes v;
  bool more = false;
  EXPECT_EQ(0, c.readValue(user, kUser, "LOGIN_CONTROL", 1, v, more));
  return v;
}

TEST(LoginDigest, IsDeterministicAndDependsOnIdAndPassword) {
  const uint8_t id1[4] = {0, 1, 0, 3}, id2[4] = {0, 1, 0, 4};
  const uint8_t pw[] = {'S', 'E', 'C', 'R', 'E', 'T'};
  const uint8_t pwPadded[] = {'S', 'E', 'C', 'R', 'E', 'T', 0, 0};
  uint8_t a[16], b[16], c[16], d[16];
  ServerDigest(id1, pw, sizeof pw, a);
  ServerDigest(id1, pw, sizeof pw, b);
  ServerDigest(id2, pw, sizeof pw, c);
  ServerDigest(id1, pwPadded, sizeof pwPadded, d);  // trailing zero bytes do not count
  EXPECT_EQ(0, memcmp(a, b, 16));
  EXPECT_NE(0, memcmp(a, c, 16));
  EXPECT_EQ(0, memcmp(a, d, 16));
  // A password of more than 32 characters folds into the same 32-byte buffer.
  std::string longPw(70, 'X');
  uint8_t e[16];
  ServerDigest(id1, reinterpret_cast<const uint8_t*>(longPw.data()), longPw.size(), e);
  EXPECT_NE(0, memcmp(a, e, 16));

  const uint8_t key1[8] = {1, 2, 3, 4, 5, 6, 7, 8}, key2[8] = {1, 2, 3, 4, 5, 6, 7, 9};
  uint8_t p1[8], p2[8], p3[8];
  EncryptWithKey(key1, a, p1);
  EncryptWithKey(key1, a, p2);
  EncryptWithKey(key2, a, p3);
  EXPECT_EQ(0, memcmp(p1, p2, 8));
  EXPECT_NE(0, memcmp(p1, p3, 8));
}

TEST_F(ServerTest, PlainAndKeyedLogins) {
  Client admin = supervisor();
  ASSERT_EQ(0, admin.createUser("JDOE", "Secret1"));
  Client c = connect();
  EXPECT_EQ(code::kFailure, c.login("JDOE", "wrong"));
  EXPECT_EQ(code::kFailure, c.login("NOBODY", "Secret1"));
  EXPECT_EQ(0, c.login("JDOE", "SECRET1"));
  ASSERT_EQ(0, c.call(req::accessLevel()));
  EXPECT_EQ(1, c.read().u8());

  Client k = connect();
  EXPECT_EQ(0, k.loginKeyed("JDOE", "secret1"));
  Client bad = connect();
  EXPECT_EQ(code::kFailure, bad.loginKeyed("JDOE", "nope"));
  // A login key serves one attempt only.
  Client replay = connect();
  ASSERT_EQ(0, replay.call(req::loginKey()));
  uint8_t proof[8] = {};
  EXPECT_EQ(code::kFailure, replay.call(req::loginKeyed(proof, "JDOE")));
  EXPECT_EQ(code::kFailure, replay.call(req::loginKeyed(proof, "JDOE")));

  // Failures with a known user are counted in LOGIN_CONTROL's bad-login count (16 bits
  // at +68): the wrong plain password, the wrong keyed one and the first replay (the
  // second had no key left to check against).
  Bytes v = loginControl(admin, "JDOE");
  EXPECT_EQ(3, (v[68] << 8) | v[69]);
  EXPECT_NE(0, v[57]);  // the last login month is set
}

TEST_F(ServerTest, PasswordIsStoredAsDigestOnlyAndNeverReadable) {
  Client admin = supervisor();
  ASSERT_EQ(0, admin.createUser("JDOE", "PlainTextPw"));
  Bytes v;
  bool more = false;
  EXPECT_EQ(code::kNoPropertyReadPrivilege, admin.readValue("JDOE", kUser, "PASSWORD", 1, v, more));
  EXPECT_EQ(code::kNoPropertyWritePrivilege,
            admin.call(req::writeValue("JDOE", kUser, "PASSWORD", 1, false, {1, 2, 3})));
  admin = Client(nullptr);
  // The database file never holds the password's text.
  net.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open((dir / "FS1" / "bindery.db").c_str(), &db));
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::ifstream file(dir / "FS1" / "bindery.db", std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string::npos, content.find("PLAINTEXTPW"));
  EXPECT_EQ(std::string::npos, content.find("PlainTextPw"));
  EXPECT_EQ(std::string::npos, content.find("secret"));
  auto perms = std::filesystem::status(dir / "FS1" / "bindery.db").permissions();
  EXPECT_EQ(std::filesystem::perms::none, perms & (std::filesystem::perms::group_all |
                                                   std::filesystem::perms::others_all));
}

TEST_F(ServerTest, PasswordChangeRules) {
  Client admin = supervisor();
  ASSERT_EQ(0, admin.createUser("JDOE", "first"));
  Client self = connect();
  ASSERT_EQ(0, self.login("JDOE", "first"));
  EXPECT_EQ(code::kFailure, self.call(req::changePassword("JDOE", kUser, "wrong", "second")));
  EXPECT_EQ(code::kFailure, self.call(req::changePassword("JDOE", kUser, "", "second")));
  EXPECT_EQ(0, self.call(req::changePassword("JDOE", kUser, "first", "second")));
  // The administrator sets a password without the old one (the reset of an account).
  EXPECT_EQ(0, admin.call(req::changePassword("JDOE", kUser, "", "third")));
  EXPECT_EQ(code::kFailure, admin.call(req::changePassword("JDOE", kUser, "wrong", "x")));
  // Another user may not.
  Client other = user("OTHER");
  EXPECT_EQ(code::kNoPropertyWritePrivilege,
            other.call(req::changePassword("JDOE", kUser, "third", "mine")));
  // Without a PASSWORD property the change reports FBh.
  ASSERT_EQ(0, admin.call(req::createObject("NOPW", kUser)));
  EXPECT_EQ(code::kNoSuchProperty, admin.call(req::changePassword("NOPW", kUser, "", "x")));

  // Minimum length and unique passwords bind the user's own changes.
  Bytes v = loginControl(admin, "JDOE");
  v[11] = 5;
  v[62] = 0x02;
  ASSERT_EQ(0, admin.call(req::writeValue("JDOE", kUser, "LOGIN_CONTROL", 1, false, v)));
  EXPECT_EQ(code::kFailure, self.call(req::changePassword("JDOE", kUser, "third", "abc")));
  EXPECT_EQ(0, self.call(req::changePassword("JDOE", kUser, "third", "fourth")));
  EXPECT_EQ(code::kFailure, self.call(req::changePassword("JDOE", kUser, "fourth", "third")));
  EXPECT_EQ(0, self.call(req::changePassword("JDOE", kUser, "fourth", "fifth")));
  Client again = connect();
  EXPECT_EQ(0, again.login("JDOE", "fifth"));
}

TEST_F(ServerTest, AccountWhosePasswordWasNeverSetAcceptsNone) {
  Client admin = supervisor();
  ASSERT_EQ(0, admin.call(req::createObject("GUEST", kUser)));
  // Without a PASSWORD property nobody logs in as the object: groups never do.
  Client none = connect();
  EXPECT_EQ(code::kFailure, none.login("GUEST", ""));
  EXPECT_EQ(code::kFailure, none.call(req::loginPlain("EVERYONE", "", kGroup)));
  // A PASSWORD property without a value (a crash between making it and setting it) lets
  // nobody in, not even with the empty password.
  ASSERT_EQ(0, admin.call(req::createProperty("GUEST", kUser, "PASSWORD", 0, 0x44)));
  for (const char* password : {"", "x"}) {
    SCOPED_TRACE(password);
    EXPECT_EQ(code::kFailure, connect().login("GUEST", password));
    EXPECT_EQ(code::kFailure, connect().loginKeyed("GUEST", password));
  }
  // The supervisor sets the first password; then it is the one accepted.
  ASSERT_EQ(0, admin.call(req::changePassword("GUEST", kUser, "", "first")));
  EXPECT_EQ(0, connect().login("GUEST", "first"));
  EXPECT_EQ(code::kFailure, connect().login("GUEST", ""));
}

TEST_F(ServerTest, LoginControlRestrictionsRefuseLogins) {
  Client admin = supervisor();
  ASSERT_EQ(0, admin.createUser("JDOE", "pw"));
  const Bytes fresh = loginControl(admin, "JDOE");
  uint8_t past[3];
  server::lc::putDate(past, server::lc::today(std::time(nullptr)) - 2);
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
    uint16_t code;
  } cases[] = {
      {"disabled", 3, {1}, code::kAccountDisabled},
      {"expired account", 0, {past[0], past[1], past[2]}, code::kAccountDisabled},
      {"no login time", 14, std::vector<uint8_t>(42, 0), code::kLoginTimeRestricted},
      {"password expired, no grace", 4, {past[0], past[1], past[2], 0}, code::kPasswordExpired},
      {"password expired, grace left", 4, {past[0], past[1], past[2], 2}, 0},
      {"one connection at a time", 13, {1}, code::kTooManyConnections},
  };
  Client holder = connect();
  ASSERT_EQ(0, holder.login("JDOE", "pw"));  // one connection already in use
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Bytes v = fresh;
    std::copy(k.bytes.begin(), k.bytes.end(), v.begin() + static_cast<long>(k.offset));
    ASSERT_EQ(0, admin.call(req::writeValue("JDOE", kUser, "LOGIN_CONTROL", 1, false, v)));
    Client c = connect();
    EXPECT_EQ(k.code, c.login("JDOE", "pw"));
  }
  // The grace login used above was counted.
  Bytes v = fresh;
  v[4] = past[0], v[5] = past[1], v[6] = past[2], v[7] = 2;
  ASSERT_EQ(0, admin.call(req::writeValue("JDOE", kUser, "LOGIN_CONTROL", 1, false, v)));
  Client c = connect();
  ASSERT_EQ(0, c.login("JDOE", "pw"));
  EXPECT_EQ(1, loginControl(admin, "JDOE")[7]);
  // SUPERVISOR is never locked out.
  Bytes sv = loginControl(admin, "SUPERVISOR");
  sv[3] = 1;
  ASSERT_EQ(0, admin.call(req::writeValue("SUPERVISOR", kUser, "LOGIN_CONTROL", 1, false, sv)));
  Client s = connect();
  EXPECT_EQ(0, s.login("SUPERVISOR", "secret"));
}

// The count, the window and the lockout on the record itself, at chosen times.
TEST(IntruderDetection, CountsWithinTheWindowAndLocksForAWhile) {
  server::IntruderSettings s;
  s.attempts = 3;
  s.windowMinutes = 10;
  s.lockoutMinutes = 20;
  const std::time_t t0 = 1700000000;
  struct Step {
    const char* what;
    std::time_t at;
    bool bad;          // a bad login at `at` (else only a look)
    bool locksNow;     // the bad login locks the account
    bool lockedAfter;  // locked at `at` afterwards
    int count;
  } steps[] = {
      {"first bad login", t0, true, false, false, 1},
      {"second, in the window", t0 + 60, true, false, false, 2},
      {"window over: counting starts again", t0 + 11 * 60, true, false, false, 1},
      {"second of the new window", t0 + 12 * 60, true, false, false, 2},
      {"third locks", t0 + 13 * 60, true, true, true, 3},
      {"still locked before the end", t0 + 32 * 60, false, false, true, 3},
      {"open again after 20 minutes", t0 + 33 * 60, false, false, false, 3},
      {"a bad login after the lockout counts afresh", t0 + 34 * 60, true, false, false, 1},
  };
  std::vector<uint8_t> rec(128, 0);
  for (const Step& k : steps) {
    SCOPED_TRACE(k.what);
    if (k.bad) {
      EXPECT_EQ(k.locksNow, server::countBadLogin(rec, s, k.at));
    }
    EXPECT_EQ(k.lockedAfter, server::intruderLocked(rec, s, k.at));
    EXPECT_EQ(k.count, (rec[68] << 8) | rec[69]);
  }
  server::clearBadLogins(rec);
  EXPECT_FALSE(server::intruderLocked(rec, s, t0 + 34 * 60));
  // Off: counted as before, never locked.
  s.attempts = 0;
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(server::countBadLogin(rec, s, t0));
  EXPECT_FALSE(server::intruderLocked(rec, s, t0));
  EXPECT_EQ(10, (rec[68] << 8) | rec[69]);
}

// Guessing one account's password locks that account only, the right password included,
// with its own code; SUPERVISOR's network logins are locked the same way.
TEST_F(ServerTest, BadLoginsLockTheAccountNotTheServer) {
  {
    auto db = server::Database::open(dir / "FS1" / "bindery.db", false, nullptr);
    ASSERT_TRUE(db);
    server::Transaction tx(*db, true);
    EXPECT_EQ(7, server::intruderSettings(*db).attempts);  // on by default
    server::IntruderSettings s;
    s.attempts = 3;
    ASSERT_TRUE(server::setIntruderSettings(*db, s) && tx.commit());
  }
  Client admin = supervisor();
  ASSERT_EQ(0, admin.createUser("JDOE", "right"));
  ASSERT_EQ(0, admin.createUser("ALICE", "hers"));
  Client guesser = connect();
  EXPECT_EQ(code::kFailure, guesser.login("JDOE", "guess1"));
  EXPECT_EQ(code::kFailure, guesser.loginKeyed("JDOE", "guess2"));
  EXPECT_EQ(code::kIntruderLockout, guesser.login("JDOE", "guess3"));
  for (const char* pw : {"guess4", "right"}) {
    SCOPED_TRACE(pw);
    Client c = connect();
    EXPECT_EQ(code::kIntruderLockout, c.login("JDOE", pw));
    EXPECT_EQ(code::kIntruderLockout, c.loginKeyed("JDOE", pw));
  }
  EXPECT_EQ(3, (loginControl(admin, "JDOE")[68] << 8) | loginControl(admin, "JDOE")[69]);
  // Another account is not touched.
  EXPECT_EQ(code::kFailure, guesser.login("ALICE", "guess"));
  Client alice = connect();
  EXPECT_EQ(0, alice.login("ALICE", "hers"));
  // SUPERVISOR too, on the network; the connection already logged in keeps working.
  for (int i = 0; i < 3; ++i) guesser.login("SUPERVISOR", "guess");
  Client late = connect();
  EXPECT_EQ(code::kIntruderLockout, late.login("SUPERVISOR", "secret"));
  EXPECT_EQ(0, admin.call(req::accessLevel()));
}

TEST_F(ServerTest, LogoutEndsRightsAndTemporaryHandles) {
  Client c = supervisor();
  ASSERT_EQ(0, c.call(req::allocTemp("SYS:PUBLIC")));
  uint8_t temp = c.reply[0];
  ASSERT_EQ(0, c.call(req::allocPerm("SYS:LOGIN")));
  uint8_t perm = c.reply[0];
  ASSERT_EQ(0, c.call(req::logout()));
  EXPECT_EQ(code::kNoObjectCreatePrivilege, c.call(req::createObject("X", kUser)));
  EXPECT_EQ(code::kBadDirectoryHandle, c.call(req::handlePath(temp)));
  EXPECT_EQ(0, c.call(req::handlePath(perm)));
  ASSERT_EQ(0, c.call(req::connectionNumber()));
  ASSERT_EQ(0, c.call(req::connectionInfo(c.reply[0])));
  EXPECT_EQ(0u, c.read().u32());  // nobody logged in
}

TEST_F(ServerTest, ConnectionsAreNumberedAndDescribed) {
  Client a = supervisor();
  Client b = connect();
  ASSERT_EQ(0, a.call(req::connectionNumber()));
  uint8_t na = a.reply[0];
  ASSERT_EQ(0, b.call(req::connectionNumber()));
  uint8_t nb = b.reply[0];
  EXPECT_NE(na, nb);
  // A connection that is not logged in learns only about itself.
  EXPECT_EQ(code::kNoSuchConnection, b.call(req::connectionInfo(na)));
  EXPECT_EQ(0, b.call(req::connectionInfo(nb)));
  const uint32_t supervisorId = a.idOf("SUPERVISOR");
  ASSERT_EQ(0, a.call(req::connectionInfo(na)));
  BlockReader r = a.read();
  EXPECT_EQ(supervisorId, r.u32());
  r.u16();
  EXPECT_EQ("SUPERVISOR", r.fixed(48));
  ASSERT_EQ(0, a.call(req::serverInfo()));
  ASSERT_EQ(128u, a.reply.size());
  BlockReader s = a.read();
  EXPECT_EQ("FS1", s.fixed(48));
  s.u16();
  s.u16();
  EXPECT_EQ(2, s.u16());  // connections in use
}

}  // namespace
}  // namespace testing
}  // namespace brivane
