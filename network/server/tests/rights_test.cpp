// Every request runs as its connection's object: a table of requests against a
// connection that is not logged in, an ordinary user, a user security-equivalent to
// SUPERVISOR, and SUPERVISOR.
#include <functional>

#include "fixture.h"

namespace brivane {
namespace testing {
namespace {

// Who indexes both `callers` and each case's `expected`.
enum Who { kAnonymous, kUserCaller, kEquivalent, kSupervisorCaller };

// `request` is built for each cell from the admin connection and a suffix, so that every cell has
// its own targets. `expected` holds the four codes in Who order.
struct Case {
  const char* what;
  std::function<Req(Client& admin, const std::string& sfx)> request;
  uint16_t expected[4];  // anonymous, user, equivalent, supervisor
};

// JDOE is an ordinary user in EVERYONE. BOSS is made security-equivalent to SUPERVISOR, so the
// last two columns agree in every row.
TEST_F(ServerTest, RightsTable) {
  Client admin = supervisor();
  ASSERT_EQ(0, admin.createUser("JDOE", "pw"));
  ASSERT_EQ(0, admin.addToGroup("JDOE", "EVERYONE"));
  ASSERT_EQ(0, admin.createUser("BOSS", "pw"));
  ASSERT_EQ(0, admin.call(req::setOp(svc::kAddObjectToSet, "BOSS", kUser, "SECURITY_EQUALS",
                                     "SUPERVISOR", kUser)));
  uint32_t queue = admin.idOf("LASER", kQueue);
  const uint16_t ok = 0;

  // The anonymous column mostly gets kNoSuchObject or kNoDirectoryRights where a user gets a
  // privilege error. Only server scans, NET_ADDRESS, user id lookups and server information
  // succeed without a login.
  const Case cases[] = {
      {"create object", [](Client&, const std::string& s) { return req::createObject("N" + s, kUser); },
       {code::kNoObjectCreatePrivilege, code::kNoObjectCreatePrivilege, ok, ok}},
      {"delete object", [](Client&, const std::string& s) { return req::deleteObject("T" + s, kUser); },
       {code::kNoSuchObject, code::kNoObjectDeletePrivilege, ok, ok}},
      {"create property",
       [](Client&, const std::string& s) { return req::createProperty("T" + s, kUser, "X", 0, 0x31); },
       {code::kNoSuchObject, code::kNoPropertyCreatePrivilege, ok, ok}},
      {"read LOGIN_CONTROL (0x31)",
       [](Client&, const std::string& s) { return req::readValue("T" + s, kUser, 1, "LOGIN_CONTROL"); },
       {code::kNoSuchObject, ok, ok, ok}},
      {"write LOGIN_CONTROL",
       [](Client&, const std::string& s) {
         return req::writeValue("T" + s, kUser, "LOGIN_CONTROL", 1, false, {});
       },
       {code::kNoSuchObject, code::kNoPropertyWritePrivilege, ok, ok}},
      {"read SECURITY_EQUALS (0x32) of another",
       [](Client&, const std::string& s) { return req::readValue("T" + s, kUser, 1, "SECURITY_EQUALS"); },
       {code::kNoSuchObject, code::kNoPropertyReadPrivilege, ok, ok}},
      {"add to GROUPS_I'M_IN",
       [](Client&, const std::string& s) {
         return req::setOp(svc::kAddObjectToSet, "T" + s, kUser, "GROUPS_I'M_IN", "EVERYONE", kGroup);
       },
       {code::kNoSuchObject, code::kNoPropertyWritePrivilege, ok, ok}},
      {"delete property",
       [](Client&, const std::string& s) { return req::deleteProperty("T" + s, kUser, "GROUPS_I'M_IN"); },
       {code::kNoSuchObject, code::kNoPropertyDeletePrivilege, ok, ok}},
      {"delete directory",
       [](Client&, const std::string& s) { return req::deleteDirectory("SYS:D" + s); },
       {code::kNoDirectoryRights, code::kNoDeletePrivilege, ok, ok}},
      {"scan file servers",
       [](Client&, const std::string&) { return req::scanObject(protocol::kScanStart, kServer, "*"); },
       {ok, ok, ok, ok}},
      {"read NET_ADDRESS (0x40)",
       [](Client&, const std::string&) { return req::readValue("FS1", kServer, 1, "NET_ADDRESS"); },
       {ok, ok, ok, ok}},
      {"scan users",
       [](Client&, const std::string&) { return req::scanObject(protocol::kScanStart, kUser, "*"); },
       {code::kNoSuchObject, ok, ok, ok}},
      {"user id for a login", [](Client&, const std::string& s) { return req::objectId("T" + s, kUser); },
       {ok, ok, ok, ok}},
      {"group id", [](Client&, const std::string&) { return req::objectId("EVERYONE", kGroup); },
       {code::kNoSuchObject, ok, ok, ok}},
      {"create directory",
       [](Client&, const std::string& s) { return req::createDirectory("SYS:D" + s + "\\SUB"); },
       {code::kNoDirectoryRights, code::kNoCreatePrivilege, ok, ok}},
      {"create directory where EVERYONE may create",
       [](Client&, const std::string& s) { return req::createDirectory("SYS:MAIL\\M" + s); },
       {code::kNoDirectoryRights, ok, ok, ok}},
      {"add trustee",
       [](Client& a, const std::string& s) { return req::addTrustee("SYS:D" + s, a.idOf("T" + s), 0x41); },
       {code::kNoDirectoryRights, code::kNoModifyPrivilege, ok, ok}},
      {"set space limit",
       [](Client& a, const std::string& s) { return req::setLimit(0, a.idOf("T" + s), 10); },
       {code::kNoSuchObject, code::kNoPropertyWritePrivilege, ok, ok}},
      {"read another's space limit",
       [](Client& a, const std::string& s) { return req::getRestriction(0, a.idOf("T" + s)); },
       {code::kNoSuchObject, code::kNoObjectReadPrivilege, ok, ok}},
      {"another's trustee paths",
       [](Client& a, const std::string& s) { return req::trusteePaths(a.idOf("T" + s), 0, 0); },
       {code::kNoSuchObject, code::kNoObjectReadPrivilege, ok, ok}},
      {"change another's password",
       [](Client&, const std::string& s) { return req::changePassword("T" + s, kUser, "", "x"); },
       {code::kNoSuchObject, code::kNoPropertyWritePrivilege, ok, ok}},
      {"server information", [](Client&, const std::string&) { return req::serverInfo(); },
       {ok, ok, ok, ok}},
      {"volume name", [](Client&, const std::string&) { return req::volumeName(0); },
       {code::kNoDirectoryRights, ok, ok, ok}},
      {"directory handle", [](Client&, const std::string&) { return req::allocTemp("SYS:PUBLIC"); },
       {code::kNoDirectoryRights, ok, ok, ok}},
      {"submit a print job",
       [queue](Client&, const std::string&) { return req::createJob(queue, req::jobRecord("x")); },
       {code::kNoSuchQueue, ok, ok, ok}},
  };

  // nullptr means the connection never logs in. SUPERVISOR logs in with "secret", all others with
  // "pw".
  const char* callers[] = {nullptr, "JDOE", "BOSS", "SUPERVISOR"};
  for (int who = kAnonymous; who <= kSupervisorCaller; ++who) {
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
      const Case& k = cases[i];
      // The suffix joins the caller and the row. For example, who 1 and row 3 give "1X3", so the
      // targets are T1X3 and SYS:D1X3, and no cell can see another cell's changes.
      std::string sfx = std::to_string(who) + "X" + std::to_string(i);
      SCOPED_TRACE(std::string(k.what) + " as " + (callers[who] ? callers[who] : "nobody"));
      // Fresh targets for every row: a user T<sfx> and a directory SYS:D<sfx>.
      ASSERT_EQ(0, admin.createUser("T" + sfx, "pw"));
      ASSERT_EQ(0, admin.call(req::createDirectory("SYS:D" + sfx)));
      // A new connection per cell keeps login state from carrying over between cells.
      Client c = connect();
      if (callers[who]) {
        ASSERT_EQ(0, c.login(callers[who], who == kSupervisorCaller ? "secret" : "pw"));
      }
      // The request is built only after the targets exist, because some lambdas look up the id of
      // T<sfx> through admin.
      Req r = k.request(admin, sfx);
      EXPECT_EQ(k.expected[who], c.call(r));
    }
  }
}

TEST_F(ServerTest, TrusteeRightsDecideDirectoryAccess) {
  Client admin = supervisor();
  Client jdoe = user("JDOE");
  uint32_t id = admin.idOf("JDOE");
  ASSERT_EQ(0, admin.call(req::createDirectory("SYS:HOME")));
  ASSERT_EQ(0, admin.call(req::createDirectory("SYS:HOME\\JDOE")));
  // With no trustee assignment on the path yet, JDOE cannot create here.
  EXPECT_EQ(code::kNoCreatePrivilege, jdoe.call(req::createDirectory("SYS:HOME\\JDOE\\A")));
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:HOME\\JDOE", id, 0xFB)));
  EXPECT_EQ(0, jdoe.call(req::createDirectory("SYS:HOME\\JDOE\\A")));
  // Rights flow down to subdirectories until an assignment of the same trustee.
  ASSERT_EQ(0, jdoe.call(req::effectiveRights("SYS:HOME\\JDOE\\A")));
  // A has no assignment of its own, so it shows the parent's 0xFB.
  EXPECT_EQ(0xFB, jdoe.read().u16());
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:HOME\\JDOE\\A", id, 0x41)));
  ASSERT_EQ(0, jdoe.call(req::effectiveRights("SYS:HOME\\JDOE\\A")));
  // A's own 0x41 replaces the inherited 0xFB rather than adding to it.
  EXPECT_EQ(0x41, jdoe.read().u16());
  // Rights of a group reach its members through SECURITY_EQUALS.
  ASSERT_EQ(0, admin.call(req::createObject("STAFF", kGroup)));
  ASSERT_EQ(0, admin.call(req::createProperty("STAFF", kGroup, "GROUP_MEMBERS", 2, 0x31)));
  ASSERT_EQ(0, admin.addToGroup("JDOE", "STAFF"));
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:HOME\\JDOE\\A", admin.idOf("STAFF", kGroup), 0x08)));
  ASSERT_EQ(0, jdoe.call(req::effectiveRights("SYS:HOME\\JDOE\\A")));
  // The group's 0x08 and the user's 0x41 are combined: 0x41 | 0x08 = 0x49.
  EXPECT_EQ(0x49, jdoe.read().u16());
  // Access control lets a user grant rights, but never the supervisor right.
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:HOME\\JDOE", id, 0x1FB & ~0x100)));
  ASSERT_EQ(0, admin.call(req::createObject("FRIEND", kUser)));
  uint32_t friendId = admin.idOf("FRIEND");
  EXPECT_EQ(0, jdoe.call(req::addTrustee("SYS:HOME\\JDOE", friendId, 0x41)));
  // Granting 0x100 is refused even though granting 0x41 just succeeded.
  EXPECT_EQ(code::kNoModifyPrivilege, jdoe.call(req::addTrustee("SYS:HOME\\JDOE", friendId, 0x100)));
  // A supervisor right on a directory gives every right below it.
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:HOME", id, 0x100)));
  ASSERT_EQ(0, jdoe.call(req::effectiveRights("SYS:HOME\\JDOE\\A")));
  // 0x100 on SYS:HOME overrides A's own assignments and yields all nine bits, 0x1FF.
  EXPECT_EQ(0x1FF, jdoe.read().u16());
  EXPECT_EQ(0, admin.call(req::deleteTrustee("SYS:HOME", id)));
  // A second delete finds no assignment left and fails.
  EXPECT_EQ(code::kFailure, admin.call(req::deleteTrustee("SYS:HOME", id)));
}

TEST_F(ServerTest, AnObjectReadsItsOwnLevelTwoProperties) {
  Client jdoe = user("JDOE");
  Client other = user("OTHER");
  EXPECT_EQ(0, jdoe.call(req::readValue("JDOE", kUser, 1, "SECURITY_EQUALS")));
  // Another user is refused the same level-two property that JDOE may read on itself.
  EXPECT_EQ(code::kNoPropertyReadPrivilege, other.call(req::readValue("JDOE", kUser, 1, "SECURITY_EQUALS")));
  // Its own restrictions and limits, but not to change them.
  EXPECT_EQ(0, jdoe.call(req::getRestriction(0, jdoe.idOf("JDOE"))));
  EXPECT_EQ(code::kNoPropertyWritePrivilege,
            jdoe.call(req::writeValue("JDOE", kUser, "LOGIN_CONTROL", 1, false, {})));
  EXPECT_EQ(code::kNoPropertyWritePrivilege,
            jdoe.call(req::setOp(svc::kAddObjectToSet, "JDOE", kUser, "SECURITY_EQUALS", "SUPERVISOR", kUser)));
}

// What a connection's own requests change in who it is counts from its next request, and
// a unit that is rolled back takes the change back with it.
TEST_F(ServerTest, AConnectionsOwnChangesToItsEquivalencesCountAtOnce) {
  Client admin = supervisor();
  ASSERT_EQ(0, admin.createUser("BOSS", "pw"));
  ASSERT_EQ(0, admin.call(req::setOp(svc::kAddObjectToSet, "BOSS", kUser, "SECURITY_EQUALS",
                                     "SUPERVISOR", kUser)));
  Client boss = connect();
  ASSERT_EQ(0, boss.login("BOSS", "pw"));
  // MADE1 shows the equivalence is in force before the unit starts.
  ASSERT_EQ(0, boss.call(req::createObject("MADE1", kUser)));

  const Req dropEquivalence =
      req::setOp(svc::kDeleteObjectFromSet, "BOSS", kUser, "SECURITY_EQUALS", "SUPERVISOR", kUser);
  ASSERT_EQ(0, boss.call(req::make(0xF2, req::sub(svc::kBeginUnit))));
  ASSERT_EQ(0, boss.call(dropEquivalence));
  // The drop counts from the very next request, before the unit ends.
  EXPECT_EQ(code::kNoObjectCreatePrivilege, boss.call(req::createObject("MADE2", kUser)));
  // EndUnit with 0 here takes the drop back, so MADE3 is allowed again.
  ASSERT_EQ(0, boss.call(req::make(0xF2, req::sub(svc::kEndUnit).u8(0))));
  EXPECT_EQ(0, boss.call(req::createObject("MADE3", kUser)));

  // Outside a unit, the drop stays in force.
  ASSERT_EQ(0, boss.call(dropEquivalence));
  EXPECT_EQ(code::kNoObjectCreatePrivilege, boss.call(req::createObject("MADE4", kUser)));
}

}  // namespace
}  // namespace testing
}  // namespace brivane
