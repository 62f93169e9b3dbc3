// The restriction family against a real file server: the exact bytes each write changes
// in LOGIN_CONTROL and ACCOUNT_BALANCE, volume limits, groups, and writeUserSelection.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "bindfunc.h"
#include "bvcalls.h"
#include "connection.h"
#include "server_fixture.h"
#include "wchangin.h"
#include "wadapted.h"
#include "wgetutil.h"

namespace velm::testing {
namespace {

// A LOGIN_CONTROL value in which every byte differs from its neighbours, so that a
// write that touches a byte it should not is seen.
std::vector<uint8_t> patternValue() {
  // Byte i holds (i * 7 + 3) mod 256, so 3, 10, 17 and so on, and neighbours always differ by 7.
  std::vector<uint8_t> v(128);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

// The helpers read the server directly through the bindery calls, not through the code under test,
// so they show what was really stored.
class RestrictionsTest : public ServerTest {
 protected:
  std::vector<uint8_t> loginControl(const std::string& user) {
    return readSegment(user, kObjectTypeUser, kLoginControl);
  }
  std::vector<uint8_t> balanceValue(const std::string& user) {
    return readSegment(user, kObjectTypeUser, kAccountBalance);
  }
  // Returns the stored limit in server blocks; the in-use figure is dropped, and a failed call
  // fails the test but still returns 0.
  uint32_t rawLimit(const std::string& user, uint8_t volume) {
    uint32_t limit = 0, inUse = 0;
    EXPECT_EQ(BVGETOBJDISKRESTRICTIONS(state.gconn, volume, userId(user), &limit, &inUse), 0);
    return limit;
  }
  // True only when the server answers 0 to the membership query.
  bool inSet(const std::string& object, uint16_t type, const char* property,
             const std::string& member, uint16_t memberType) {
    return BVISOBJECTINSET(state.gconn, object.c_str(), type, property, member.c_str(),
                           memberType) == 0;
  }
};

// Each case seeds LOGIN_CONTROL with the pattern plus its "before" bytes, runs one write, and
// expects exactly its "after" bytes to change. The layout shown: 0-2 account expiration as year,
// month, day; 3 disabled; 4-6 password expiration; 7 grace remaining; 8-9 days between changes; 10
// grace allowed; 11 minimum length; 13 maximum connections; 62 a flags byte.
TEST_F(RestrictionsTest, LoginControlWritesChangeOnlyTheirOwnBytes) {
  using Write = std::function<uint16_t(VelmoranState&, const std::string&)>;
  struct Case {
    const char* name;
    std::map<std::size_t, uint8_t> before;  // bytes set before the write
    Write write;
    std::map<std::size_t, uint8_t> after;   // bytes the write changes
  } cases[] = {
      {"account expiration, day clamped", {},
       [](VelmoranState& s, const std::string& u) {
         // February 30 is clamped to 28, and the bytes are stored as year, month, day: {95, 2, 28}
         // at 0-2.
         const DateTriple d = {2, 30, 95};
         return writeAccountExpiration(s, u, d);
       },
       {{0, 95}, {1, 2}, {2, 28}}},
      {"account expiration removed", {},
       [](VelmoranState& s, const std::string& u) {
         // All zeros removes the expiration and is written as three zero bytes.
         const DateTriple d = {0, 0, 0};
         return writeAccountExpiration(s, u, d);
       },
       {{0, 0}, {1, 0}, {2, 0}}},
      {"disabled from the character 1", {{3, 0}},
       [](VelmoranState& s, const std::string& u) { return writeAccountDisabled(s, u, '1'); },
       {{3, 1}}},
      {"enabled from the character 0", {{3, 1}},
       [](VelmoranState& s, const std::string& u) { return writeAccountDisabled(s, u, '0'); },
       {{3, 0}}},
      {"password expiration", {},
       [](VelmoranState& s, const std::string& u) {
         // April 31 is clamped to 30; year 101 is stored as is.
         const DateTriple d = {4, 31, 101};
         return writePasswordExpiration(s, u, d);
       },
       {{4, 101}, {5, 4}, {6, 30}}},
      {"grace logins remaining", {},
       [](VelmoranState& s, const std::string& u) { return writeGraceLoginsRemaining(s, u, 5); },
       {{7, 5}}},
      {"days between changes, most significant first", {},
       [](VelmoranState& s, const std::string& u) { return writePasswordDays(s, u, 300); },
       {{8, 0x01}, {9, 0x2C}}},
      {"grace logins allowed", {},
       [](VelmoranState& s, const std::string& u) { return writeGraceLoginsAllowed(s, u, 6); },
       {{10, 6}}},
      {"minimum length", {},
       [](VelmoranState& s, const std::string& u) { return writeMinPasswordLength(s, u, 8); },
       {{11, 8}}},
      {"maximum connections keep the high byte", {},
       [](VelmoranState& s, const std::string& u) { return writeMaxConnections(s, u, 4); },
       {{13, 4}}},
      {"requiring keeps a length of 5", {{11, 5}},
       [](VelmoranState& s, const std::string& u) { return writePasswordRequired(s, u, 1); },
       {}},
      {"requiring turns a length of 0 into 1", {{11, 0}},
       [](VelmoranState& s, const std::string& u) { return writePasswordRequired(s, u, 1); },
       {{11, 1}}},
      {"not requiring clears the length", {{11, 5}},
       [](VelmoranState& s, const std::string& u) { return writePasswordRequired(s, u, 0); },
       {{11, 0}}},
      {"unique passwords set", {{62, 0x81}},
       [](VelmoranState& s, const std::string& u) { return writeUniquePasswords(s, u, 1); },
       {{62, 0x83}}},
      {"unique passwords cleared", {{62, 0x83}},
       [](VelmoranState& s, const std::string& u) { return writeUniquePasswords(s, u, 0); },
       {{62, 0x81}}},
  };
  // One account serves every case, since each case rewrites the whole segment before its write.
  makeUser("JDOE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> value = patternValue();
    // The "before" bytes set the state a write depends on: a length of 0 or 5 for the
    // password-required cases, 0x81 or 0x83 in byte 62 for the unique-password cases.
    for (const auto& [at, byte] : c.before) value[at] = byte;
    writeSegment("JDOE", kLoginControl, value);
    ASSERT_EQ(c.write(state, "JDOE"), 0);
    // Expected value: the pattern with only the "after" bytes changed. Days 300 = 0x012C go to
    // bytes 8 and 9, high byte first; connections touch byte 13 only; unique passwords set or
    // clear bit 0x02 of byte 62, keeping 0x81.
    for (const auto& [at, byte] : c.after) value[at] = byte;
    EXPECT_EQ(loginControl("JDOE"), value);
  }
}

// The getters invert that layout: 96, 6, 1 reads as {6, 1, 96}, 0x01 0x2C reads as 300, 255 is
// returned as is, and connections read 4 from byte 13.
TEST_F(RestrictionsTest, LoginControlGetsReadTheirBytes) {
  makeUser("JDOE");
  std::vector<uint8_t> value(128, 0);
  const uint8_t bytes[] = {96, 6, 1, 1, 97, 12, 31, 3, 0x01, 0x2C, 255, 7, 0x01, 4};
  std::memcpy(value.data(), bytes, sizeof bytes);
  // Bytes 56-58 hold the last login in the same year, month, day order.
  value[56] = 95, value[57] = 11, value[58] = 30;  // last login
  value[62] = 0x02;
  writeSegment("JDOE", kLoginControl, value);

  DateTriple date = {};
  ASSERT_EQ(getAccountExpiration(state, "JDOE", date), 0);
  EXPECT_EQ((std::vector<int>{date[0], date[1], date[2]}), (std::vector<int>{6, 1, 96}));
  ASSERT_EQ(getPasswordExpiration(state, "JDOE", date), 0);
  EXPECT_EQ((std::vector<int>{date[0], date[1], date[2]}), (std::vector<int>{12, 31, 97}));
  ASSERT_EQ(getLastLogin(state, "JDOE", date), 0);
  EXPECT_EQ((std::vector<int>{date[0], date[1], date[2]}), (std::vector<int>{11, 30, 95}));
  uint8_t byte = 0;
  int16_t word = 0;
  ASSERT_EQ(getAccountDisabled(state, "JDOE", byte), 0);
  EXPECT_EQ(byte, 1);
  ASSERT_EQ(getGraceLoginsRemaining(state, "JDOE", byte), 0);
  EXPECT_EQ(byte, 3);
  ASSERT_EQ(getPasswordDays(state, "JDOE", word), 0);
  EXPECT_EQ(word, 300);
  ASSERT_EQ(getGraceLoginsAllowed(state, "JDOE", byte), 0);
  EXPECT_EQ(byte, 255);
  ASSERT_EQ(getMinPasswordLength(state, "JDOE", byte), 0);
  EXPECT_EQ(byte, 7);
  ASSERT_EQ(getMaxConnections(state, "JDOE", byte), 0);
  EXPECT_EQ(byte, 4);
  ASSERT_EQ(getPasswordRequired(state, "JDOE", word), 0);
  EXPECT_EQ(word, 1);
  // Byte 62 holds only 0x02 and reads as 1.
  ASSERT_EQ(getUniquePasswords(state, "JDOE", word), 0);
  EXPECT_EQ(word, 1);

  EXPECT_EQ(getAccountExpiration(state, "NOBODY", date), kNoSuchObject);
}

// The first write of unique passwords creates OLD_PASSWORDS, which a direct create then reports as
// existing; a second write meets that property and still succeeds.
TEST_F(RestrictionsTest, UniquePasswordsCreateOldPasswordsOnce) {
  makeUser("JDOE");
  ASSERT_EQ(writeUniquePasswords(state, "JDOE", 1), 0);
  EXPECT_EQ(BVCREATEPROPERTY(state.gconn, "JDOE", kObjectTypeUser, kOldPasswords, 0, 0x33),
            kPropertyExists);
  EXPECT_EQ(writeUniquePasswords(state, "JDOE", 1), 0);  // an existing one is fine
}

// ACCOUNT_BALANCE holds the balance in bytes 0-3 and the low limit in 4-7, each signed and high
// byte first. A missing property gives kNoSuchProperty and zeroes both outputs, replacing the 7s.
TEST_F(RestrictionsTest, BalanceFamily) {
  makeUser("JDOE");
  int32_t balance = 7, lowLimit = 7;
  EXPECT_EQ(getAccountBalance(state, "JDOE", balance, lowLimit), kNoSuchProperty);
  EXPECT_EQ(balance, 0);
  EXPECT_EQ(lowLimit, 0);
  // A low limit on an account without the property creates it (balance 0).
  ASSERT_EQ(writeAccountLowLimit(state, "JDOE", 5), 0);
  std::vector<uint8_t> value(128, 0);
  value[7] = 5;
  EXPECT_EQ(balanceValue("JDOE"), value);

  ASSERT_EQ(writeAccountBalance(state, "JDOE", 0x01020304), 0);
  value[0] = 1, value[1] = 2, value[2] = 3, value[3] = 4;
  EXPECT_EQ(balanceValue("JDOE"), value);

  ASSERT_EQ(writeAccountLowLimit(state, "JDOE", -100), 0);
  // -100 in two's complement is 0xFFFFFF9C.
  value[4] = 0xFF, value[5] = 0xFF, value[6] = 0xFF, value[7] = 0x9C;
  EXPECT_EQ(balanceValue("JDOE"), value);

  // Adding goes through the stored balance: 0x01020304 - 0x01020300 = 4, and the limit is
  // untouched.
  ASSERT_EQ(writeAccountAddBalance(state, "JDOE", -0x01020300), 0);
  ASSERT_EQ(getAccountBalance(state, "JDOE", balance, lowLimit), 0);
  EXPECT_EQ(balance, 4);
  EXPECT_EQ(lowLimit, -100);

  // Unlimited credit is stored as 0x80000000 in bytes 4-7.
  ASSERT_EQ(writeAccountLowLimit(state, "JDOE", kUnlimitedCredit), 0);
  value = balanceValue("JDOE");
  EXPECT_EQ((std::vector<uint8_t>(value.begin() + 4, value.begin() + 8)),
            (std::vector<uint8_t>{0x80, 0, 0, 0}));
}

// A bare user has no IDENTIFICATION, so reading fails with kNoSuchProperty; writing creates it,
// and all 128 bytes come back as written.
TEST_F(RestrictionsTest, FullnameIsCreatedWhenMissing) {
  ASSERT_EQ(BVCREATEOBJECT(state.gconn, "BARE", kObjectTypeUser, 0, 0x31), 0);
  uint8_t value[128] = {};
  EXPECT_EQ(getFullname(state, "BARE", value), kNoSuchProperty);
  uint8_t name[128] = {};
  std::memcpy(name, "MARY SMITH", 10);
  ASSERT_EQ(writeFullname(state, "BARE", name), 0);
  ASSERT_EQ(getFullname(state, "BARE", value), 0);
  EXPECT_EQ(std::memcmp(value, name, 128), 0);
}

TEST_F(RestrictionsTest, VolumeLimitsInKilobytesAndBlocks) {
  makeUser("JDOE");
  const uint32_t id = userId("JDOE");
  // Kilobytes become 4 KB blocks with the remainder dropped: 1003 / 4 = 250 blocks, read back as
  // 250 * 4 = 1000 KB.
  ASSERT_EQ(writeVolRestrictions(state, "VOL1", id, 1003), 0);
  EXPECT_EQ(rawLimit("JDOE", 1), 250u);  // 4 KB blocks, remainder dropped

  std::string name;
  uint32_t limit = 0, inUse = 7;
  uint16_t code = 1;
  // Returns 1 when the volume number exists and fills its name, limit in KB, usage and code; for a
  // number with no volume it returns 0, leaving code 0.
  ASSERT_EQ(getVolRestrictions(state, id, 1, name, limit, inUse, code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(name, "VOL1");
  EXPECT_EQ(limit, 1000u);
  EXPECT_EQ(inUse, 0u);

  // A limit this large is stored as 0x40000000, the same raw value that a removed limit leaves in
  // later tests.
  ASSERT_EQ(writeVolRestrictions(state, "VOL1", id, 0x50000000), 0);
  EXPECT_EQ(rawLimit("JDOE", 1), 0x40000000u);
  ASSERT_EQ(getVolRestrictions(state, id, 1, name, limit, inUse, code), 1);
  EXPECT_EQ(limit, 0x40000000u);  // no limit is never multiplied

  EXPECT_EQ(getVolRestrictions(state, id, 2, name, limit, inUse, code), 0);  // no volume 2
  EXPECT_EQ(code, 0);
  // A volume name the server does not know gives kNoSuchVolume.
  EXPECT_EQ(writeVolRestrictions(state, "NOVOL", id, 100), kNoSuchVolume);
}

// With true, gbuffer gets one tab-led group per volume of name, limit or "Unlimited", and usage,
// each padded to 10 characters; with false, the template's volume arrays are filled instead, flag
// 1 marking no limit.
TEST_F(RestrictionsTest, UsersVolumesForTheReportAndForTheTemplate) {
  makeUser("JDOE");
  ASSERT_EQ(writeVolRestrictions(state, "VOL1", userId("JDOE"), 2048), 0);
  ASSERT_EQ(getUsersVolRestr(state, "JDOE", true), 0);
  EXPECT_EQ(state.gbuffer,
            "\tSYS       \tUnlimited \t0         \tVOL1      \t2048      \t0         ");

  ASSERT_EQ(getUsersVolRestr(state, "JDOE", false), 0);
  const CHANGES& t = state.gchange;
  ASSERT_EQ(t.numVolumes, 2);
  EXPECT_STREQ(t.volName[0], "SYS");
  EXPECT_EQ(t.volLimit[0], kNoVolumeLimit);
  EXPECT_EQ(t.volFlags[0], 1);
  EXPECT_STREQ(t.volName[1], "VOL1");
  EXPECT_EQ(t.volLimit[1], 2048u);
  EXPECT_EQ(t.volFlags[1], 0);
}

// Without overwrite, each listed volume is written: NOVOL is logged and skipped, "vol1" matches
// VOL1 whatever its case (800 / 4 = 200 blocks), and SYS keeps its 100 blocks. With overwrite, a
// volume missing from the list loses its limit, and the template's arrays stay as they were.
TEST_F(RestrictionsTest, WritingTemplateVolumesSkipsMissingOnesAndOverwrites) {
  makeUser("JDOE");
  ASSERT_EQ(writeVolRestrictions(state, "SYS", userId("JDOE"), 400), 0);
  CHANGES& t = state.gchange;
  t.numVolumes = 2;
  std::strcpy(t.volName[0], "NOVOL");
  t.volLimit[0] = 100;
  std::strcpy(t.volName[1], "vol1");
  t.volLimit[1] = 800;

  t.overwriteVolumes = 0;
  ASSERT_EQ(writeUsersVolRestr(state, "JDOE"), 0);
  EXPECT_EQ(rawLimit("JDOE", 0), 100u);
  EXPECT_EQ(rawLimit("JDOE", 1), 200u);
  EXPECT_EQ(errorLog(), std::vector<std::string>{"NOVOL does not exist"});

  t.overwriteVolumes = 1;
  ASSERT_EQ(writeUsersVolRestr(state, "JDOE"), 0);
  EXPECT_EQ(rawLimit("JDOE", 0), 0x40000000u);  // SYS is not in the list: removed
  EXPECT_EQ(rawLimit("JDOE", 1), 200u);
  EXPECT_EQ(t.numVolumes, 2);  // the template's list is as it was
  EXPECT_STREQ(t.volName[0], "NOVOL");
}

// Rows give KB before, template KB and blocks after: a lower limit is raised (2000 / 4 = 500), a
// higher or equal one kept, no limit on the account kept, and a template with no limit removes the
// account's.
TEST_F(RestrictionsTest, ModifyOnlyRaisesVolumeLimits) {
  struct Case {
    const char* name;
    uint32_t current;   // kilobytes; kNoVolumeLimit for none
    uint32_t templ;     // kilobytes; kNoVolumeLimit for none
    uint32_t blocks;    // on the server afterwards
  } cases[] = {
      {"lower limit raised", 1000, 2000, 500},
      {"higher limit kept", 4000, 2000, 1000},
      {"equal limit kept", 2000, 2000, 500},
      {"no limit kept", kNoVolumeLimit, 2000, 0x40000000},
      {"template without limit lifts it", 1000, kNoVolumeLimit, 0x40000000},
  };
  makeUser("JDOE");
  const uint32_t id = userId("JDOE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(writeVolRestrictions(state, "VOL1", id, c.current), 0);
    CHANGES& t = state.gchange;
    t.numVolumes = 1;
    std::strcpy(t.volName[0], "VOL1");
    t.volLimit[0] = c.templ;
    // Flag 1 is what marks the template entry as having no limit.
    t.volFlags[0] = c.templ == kNoVolumeLimit ? 1 : 0;
    ASSERT_EQ(modifyUsersVolRestr(state, "JDOE"), 0);
    EXPECT_EQ(rawLimit("JDOE", 1), c.blocks);
  }
}

// Membership lives in three sets: GROUPS_I'M_IN and SECURITY_EQUALS on the user and GROUP_MEMBERS
// on the group. Adding twice or deleting a non-member returns 0 and changes nothing; an unknown
// group gives kNoSuchObject.
TEST_F(RestrictionsTest, GroupMembershipIsKeptInAllThreeSets) {
  ASSERT_EQ(createGroup(state, "STAFF"), 0);
  makeUser("JDOE");
  ASSERT_EQ(addGroupBelongedTo(state, "JDOE", "STAFF"), 0);
  EXPECT_TRUE(inSet("JDOE", kObjectTypeUser, kGroupsImIn, "STAFF", kObjectTypeGroup));
  EXPECT_TRUE(inSet("JDOE", kObjectTypeUser, kSecurityEquals, "STAFF", kObjectTypeGroup));
  EXPECT_TRUE(inSet("STAFF", kObjectTypeGroup, kGroupMembers, "JDOE", kObjectTypeUser));
  // A second add changes nothing.
  EXPECT_EQ(addGroupBelongedTo(state, "JDOE", "STAFF"), 0);
  std::vector<std::string> names;
  ASSERT_EQ(readGroupNames(state, "JDOE", names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"STAFF"});

  ASSERT_EQ(deleteGroupBelongedTo(state, "JDOE", "STAFF"), 0);
  EXPECT_FALSE(inSet("JDOE", kObjectTypeUser, kGroupsImIn, "STAFF", kObjectTypeGroup));
  EXPECT_FALSE(inSet("JDOE", kObjectTypeUser, kSecurityEquals, "STAFF", kObjectTypeGroup));
  EXPECT_FALSE(inSet("STAFF", kObjectTypeGroup, kGroupMembers, "JDOE", kObjectTypeUser));
  EXPECT_EQ(deleteGroupBelongedTo(state, "JDOE", "STAFF"), 0);  // not a member: nothing

  EXPECT_EQ(addGroupBelongedTo(state, "JDOE", "NOGROUP"), kNoSuchObject);
}

// BARE has SECURITY_EQUALS but no GROUPS_I'M_IN; the add creates the missing property and then
// joins it.
TEST_F(RestrictionsTest, AddingCreatesAMissingGroupsImIn) {
  ASSERT_EQ(BVCREATEOBJECT(state.gconn, "BARE", kObjectTypeUser, 0, 0x31), 0);
  ASSERT_EQ(BVCREATEPROPERTY(state.gconn, "BARE", kObjectTypeUser, kSecurityEquals, 2, 0x32), 0);
  ASSERT_EQ(addGroupBelongedTo(state, "BARE", "EVERYONE"), 0);
  EXPECT_TRUE(inSet("BARE", kObjectTypeUser, kGroupsImIn, "EVERYONE", kObjectTypeGroup));
}

// The set adds of several groups travel together; wherever one of them fails, the
// server ends as it does when each group is added alone, and the same code comes back.
TEST_F(RestrictionsTest, GroupsAddedTogetherEndAsAddedOneByOne) {
  for (const char* g : {"STAFF", "LAB", "LIBRARY"}) ASSERT_EQ(createGroup(state, g), 0);
  // EVERYONE is compared too, although no case lists it, so a change to a group outside the case
  // is caught.
  const std::vector<std::string> kGroups = {"STAFF", "LAB", "LIBRARY", "EVERYONE"};
  using Spoil = std::function<void(const std::string&)>;
  // Raw set adds that bypass the code under test, used to put users into partial memberships.
  auto add = [this](const std::string& object, uint16_t type, const char* property,
                    const std::string& member, uint16_t memberType) {
    ASSERT_EQ(BVADDOBJECTTOSET(state.gconn, object.c_str(), type, property, member.c_str(),
                               memberType),
              0);
  };
  struct Case {
    const char* name;
    std::vector<std::string> groups;
    Spoil spoil;  // applied to both users before the adds
    // Only the clean case must cost exactly one server message; the rest compare results only.
    bool oneMessage;
  } cases[] = {
      {"no member yet", {"STAFF", "LAB", "LIBRARY"}, [](const std::string&) {}, true},
      {"a member of the middle group already", {"STAFF", "LAB", "LIBRARY"},
       [&](const std::string& u) {
         add(u, kObjectTypeUser, kGroupsImIn, "LAB", kObjectTypeGroup);
         add(u, kObjectTypeUser, kSecurityEquals, "LAB", kObjectTypeGroup);
         add("LAB", kObjectTypeGroup, kGroupMembers, u, kObjectTypeUser);
       },
       false},
      {"half a membership: only GROUPS_I'M_IN holds the first group", {"STAFF", "LAB"},
       [&](const std::string& u) { add(u, kObjectTypeUser, kGroupsImIn, "STAFF", kObjectTypeGroup); },
       false},
      {"SECURITY_EQUALS holds the second group already", {"STAFF", "LAB", "LIBRARY"},
       [&](const std::string& u) { add(u, kObjectTypeUser, kSecurityEquals, "LAB", kObjectTypeGroup); },
       false},
      {"GROUP_MEMBERS holds the last group already", {"STAFF", "LIBRARY"},
       [&](const std::string& u) { add("LIBRARY", kObjectTypeGroup, kGroupMembers, u, kObjectTypeUser); },
       false},
      {"no GROUPS_I'M_IN property", {"STAFF", "LAB"},
       [this](const std::string& u) {
         ASSERT_EQ(BVDELETEOBJECT(state.gconn, u.c_str(), kObjectTypeUser), 0);
         ASSERT_EQ(BVCREATEOBJECT(state.gconn, u.c_str(), kObjectTypeUser, 0, 0x31), 0);
         ASSERT_EQ(BVCREATEPROPERTY(state.gconn, u.c_str(), kObjectTypeUser, kSecurityEquals, 2,
                                    0x32),
                   0);
       },
       false},
      {"the second group does not exist", {"STAFF", "NOGROUP", "LAB"},
       [](const std::string&) {}, false},
      {"the first group does not exist", {"NOGROUP", "STAFF"}, [](const std::string&) {}, false},
  };
  // Each case gets a fresh pair of users, so no case sees another's memberships.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string alone = "ALONE" + std::to_string(n);
    const std::string together = "TOGETHER" + std::to_string(n++);
    makeUser(alone);
    makeUser(together);
    c.spoil(alone);
    c.spoil(together);
    // The reference adds the groups one by one, stopping at the first failure and keeping its
    // code.
    uint16_t aloneCode = 0;
    for (const std::string& g : c.groups)
      if ((aloneCode = addGroupBelongedTo(state, alone, g)) != 0) break;
    const uint64_t messages = brivane::server::messageCount();
    // The batch must return that same code, 0 when every single add succeeded.
    EXPECT_EQ(addGroupsBelongedTo(state, together, c.groups), aloneCode);
    if (c.oneMessage) {
      EXPECT_EQ(brivane::server::messageCount() - messages, 1u);
    }
    for (const std::string& g : kGroups) {
      SCOPED_TRACE(g);
      EXPECT_EQ(inSet(together, kObjectTypeUser, kGroupsImIn, g, kObjectTypeGroup),
                inSet(alone, kObjectTypeUser, kGroupsImIn, g, kObjectTypeGroup));
      EXPECT_EQ(inSet(together, kObjectTypeUser, kSecurityEquals, g, kObjectTypeGroup),
                inSet(alone, kObjectTypeUser, kSecurityEquals, g, kObjectTypeGroup));
      EXPECT_EQ(inSet(g, kObjectTypeGroup, kGroupMembers, together, kObjectTypeUser),
                inSet(g, kObjectTypeGroup, kGroupMembers, alone, kObjectTypeUser));
    }
    // Name lists are compared, not checked for success, so a failing read on both sides still
    // matches.
    std::vector<std::string> aloneNames, togetherNames;
    readGroupNames(state, alone, aloneNames);
    readGroupNames(state, together, togetherNames);
    EXPECT_EQ(togetherNames, aloneNames);  // in the same order too
  }
}

// Forty memberships do not fit in one segment; the read of segment 2 succeeding proves a second
// one exists, and the listing must still join them all.
TEST_F(RestrictionsTest, FortyGroupsOverTwoSegmentsAreAllListed) {
  makeUser("JDOE");
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    const std::string group = "GROUP" + std::to_string(i);
    ASSERT_EQ(createGroup(state, group), 0);
    ASSERT_EQ(addGroupBelongedTo(state, "JDOE", group), 0);
  }
  // The server really holds them in two segments.
  uint8_t value[128];
  uint8_t more = 0;
  ASSERT_EQ(BVREADPROPERTYVALUE(state.gconn, "JDOE", kObjectTypeUser, kGroupsImIn, 2, value,
                                &more, nullptr),
            0);

  std::vector<std::string> names;
  ASSERT_EQ(readGroupNames(state, "JDOE", names), 0);
  ASSERT_EQ(names.size(), 40u);
  // The report format wraps each name as "\t" + name + "\t", in the order readGroupNames gives.
  for (const std::string& name : names) expected += "\t" + name + "\t";
  ASSERT_EQ(getGroupsBelongedTo(state, "JDOE", true), 0);
  EXPECT_EQ(state.gbuffer, expected);
  for (int i = 0; i < 40; ++i)
    EXPECT_NE(expected.find("\tGROUP" + std::to_string(i) + "\t"), std::string::npos) << i;

  // The template record keeps the first 10.
  ASSERT_EQ(getGroupsBelongedTo(state, "JDOE", false), 0);
  EXPECT_EQ(state.gchange.numGroups, 10);
  EXPECT_EQ(state.gchange.group[9], names[9]);
}

// Without overwrite the template's EVERYONE joins STAFF and LAB (3 names); with overwrite the
// others are removed from every set, the group side included, and the template's list is
// unchanged.
TEST_F(RestrictionsTest, OverwritingGroupsLeavesOnlyTheTemplatesOnes) {
  for (const char* g : {"STAFF", "LAB"}) ASSERT_EQ(createGroup(state, g), 0);
  makeUser("JDOE");
  for (const char* g : {"STAFF", "LAB"}) ASSERT_EQ(addGroupBelongedTo(state, "JDOE", g), 0);
  CHANGES& t = state.gchange;
  t.numGroups = 1;
  std::strcpy(t.group[0], "EVERYONE");

  t.overwriteGroups = 0;
  ASSERT_EQ(writeGroupsBelongedTo(state, "JDOE"), 0);
  std::vector<std::string> names;
  ASSERT_EQ(readGroupNames(state, "JDOE", names), 0);
  EXPECT_EQ(names.size(), 3u);

  t.overwriteGroups = 1;
  ASSERT_EQ(writeGroupsBelongedTo(state, "JDOE"), 0);
  ASSERT_EQ(readGroupNames(state, "JDOE", names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"EVERYONE"});
  EXPECT_FALSE(inSet("STAFF", kObjectTypeGroup, kGroupMembers, "JDOE", kObjectTypeUser));
  EXPECT_EQ(t.numGroups, 1);
}

// Every flag is set, so the expected head shows each step: June 31 clamped to 30, password
// expiration 1/15/98, 3 remaining, days 0x005A, 4 allowed, length 6, connections 2; balance 500 +
// 25 = 525 and 4096 KB = 1024 blocks.
TEST_F(RestrictionsTest, WriteUserSelectionAppliesEveryFlaggedRestriction) {
  ASSERT_EQ(createGroup(state, "STAFF"), 0);
  makeUser("JDOE");
  CHANGES& t = state.gchange;
  t.facctExpiryDate = 1, t.acctExpiryDate[0] = 6, t.acctExpiryDate[1] = 31, t.acctExpiryDate[2] = 99;
  t.facctDisabled = 1, t.acctDisabled = 1;
  t.facctBalance = 1, t.acctBalance = 500;
  t.facctLowLimit = 2, t.acctLowLimit = kUnlimitedCredit;
  t.facctAddBalance = 1, t.acctAddBalance = 25;
  t.freqPw = 1;
  t.fpwExpiryDate = 1, t.pwExpiryDate[0] = 1, t.pwExpiryDate[1] = 15, t.pwExpiryDate[2] = 98;
  t.fminPwLength = 1, t.minPwLength = 6;
  t.fpwDays = 1, t.pwDays = 90;
  t.funiqPw = 1;
  t.fmaxConnect = 1, t.maxConnect = 2;
  t.fgrLogAllowed = 1, t.grLogAllowed = 4;
  t.fgrLogRemain = 1, t.grLogRemain = 3;
  t.fvolumes = 1, t.numVolumes = 1, t.volLimit[0] = 4096;
  std::strcpy(t.volName[0], "VOL1");
  t.fgroups = 1, t.numGroups = 1;
  std::strcpy(t.group[0], "STAFF");

  ASSERT_EQ(writeUserSelection(state, "JDOE"), 0);
  const auto l = loginControl("JDOE");
  const std::vector<uint8_t> head(l.begin(), l.begin() + 14);
  EXPECT_EQ(head, (std::vector<uint8_t>{99, 6, 30, 1, 98, 1, 15, 3, 0, 90, 4, 6, 0, 2}));
  EXPECT_EQ(l[62], kUniquePasswordsBit);
  int32_t balance = 0, lowLimit = 0;
  ASSERT_EQ(getAccountBalance(state, "JDOE", balance, lowLimit), 0);
  EXPECT_EQ(balance, 525);
  EXPECT_EQ(lowLimit, kUnlimitedCredit);
  EXPECT_EQ(rawLimit("JDOE", 1), 1024u);
  EXPECT_TRUE(inSet("JDOE", kObjectTypeUser, kGroupsImIn, "STAFF", kObjectTypeGroup));
  EXPECT_TRUE(errorLog().empty());
}

// With a cleared template no step runs: LOGIN_CONTROL is unchanged and no ACCOUNT_BALANCE is
// created.
TEST_F(RestrictionsTest, ClearedTemplateWritesNothing) {
  makeUser("JDOE");
  const auto before = loginControl("JDOE");
  ASSERT_EQ(writeUserSelection(state, "JDOE"), 0);
  EXPECT_EQ(loginControl("JDOE"), before);
  int32_t balance = 0, lowLimit = 0;
  EXPECT_EQ(getAccountBalance(state, "JDOE", balance, lowLimit), kNoSuchProperty);
}

// With freqPw 0 the length step is skipped even though its flag is set, so byte 11 stays 0.
TEST_F(RestrictionsTest, MinimumLengthIsNotWrittenWhenNoPasswordIsRequired) {
  makeUser("JDOE");
  CHANGES& t = state.gchange;
  t.freqPw = 0;
  t.fminPwLength = 1, t.minPwLength = 6;
  ASSERT_EQ(writeUserSelection(state, "JDOE"), 0);
  EXPECT_EQ(loginControl("JDOE")[11], 0);
}

// Steps run in order and the first failure ends the run: its code is returned, earlier writes
// stay, later ones never happen, and the log gets the step's line plus one more.
TEST_F(RestrictionsTest, FailingStepStopsTheOthersAndIsReported) {
  makeUser("JDOE");
  CHANGES& t = state.gchange;
  t.facctExpiryDate = 1, t.acctExpiryDate[0] = 6, t.acctExpiryDate[1] = 1, t.acctExpiryDate[2] = 99;
  t.facctDisabled = 1, t.acctDisabled = 1;
  // Step 4 fails: the account's ACCOUNT_BALANCE is a set, which holds no record.
  ASSERT_EQ(BVCREATEPROPERTY(state.gconn, "JDOE", kObjectTypeUser, kAccountBalance,
                             kSetProperty, kSecurityObject),
            0);
  t.facctLowLimit = 1, t.acctLowLimit = -50;
  t.fmaxConnect = 1, t.maxConnect = 2;  // step 11: never reached

  const uint16_t rc = writeUserSelection(state, "JDOE");
  EXPECT_NE(rc, 0);
  const auto l = loginControl("JDOE");
  EXPECT_EQ(l[0], 99);  // steps 1 and 2 are done
  EXPECT_EQ(l[3], 1);
  EXPECT_EQ(l[13], 0);  // step 11 is not
  const auto log = errorLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "JDOE: Error writing account low limit.");
}

// Inside an adding run's unit (the account's LOGIN_CONTROL known), the steps that only
// rewrite LOGIN_CONTROL travel to the server together: the server ends as it does when
// each step goes alone, and a failing step is reported as it is then.
TEST_F(RestrictionsTest, StepsOfANewAccountInItsUnitTravelTogether) {
  // Sets only steps that rewrite LOGIN_CONTROL, so every step can be held for the unit.
  auto lcOnly = [](CHANGES& t) {
    t.facctExpiryDate = 1, t.acctExpiryDate[0] = 6, t.acctExpiryDate[1] = 30, t.acctExpiryDate[2] = 99;
    t.facctDisabled = 1, t.acctDisabled = 1;
    t.freqPw = 1;
    t.fpwExpiryDate = 1, t.pwExpiryDate[0] = 1, t.pwExpiryDate[1] = 15, t.pwExpiryDate[2] = 98;
    t.fminPwLength = 1, t.minPwLength = 6;
    t.fpwDays = 1, t.pwDays = 90;
    t.funiqPw = 0;
    t.fmaxConnect = 1, t.maxConnect = 2;
    t.fgrLogAllowed = 1, t.grLogAllowed = 4;
    t.fgrLogRemain = 1, t.grLogRemain = 3;
  };
  // The reference: every step alone, outside a unit.
  makeUser("ALONE");
  lcOnly(state.gchange);
  ASSERT_EQ(writeUserSelection(state, "ALONE"), 0);
  struct Case {
    const char* name;
    std::function<void()> spoil;  // inside the unit, before the steps
    uint16_t code;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"every step carried out", [] {}, 0, {}},
      {"the first held step fails",
       [this] { ASSERT_EQ(BVDELETEOBJECT(state.gconn, "INUNIT", kObjectTypeUser), 0); },
       0x89FC,
       {"INUNIT: Error writing account expiration."}},
      {"a step alone fails after held ones",
       [this] {
         // ACCOUNT_BALANCE is a set, which holds no record: the low limit step fails.
         ASSERT_EQ(BVCREATEPROPERTY(state.gconn, "INUNIT", kObjectTypeUser, kAccountBalance,
                                    kSetProperty, kSecurityObject),
                   0);
         state.gchange.facctLowLimit = 1, state.gchange.acctLowLimit = -50;
       },
       0xFFFF,  // whatever the step alone gives
       {"INUNIT: Error writing account low limit."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh record and an empty log file, so log lines and flags belong to
    // it alone.
    state.gchange = CHANGES{};
    std::filesystem::remove(dir.path() / "ERRORLOG.RPT");
    ASSERT_EQ(BVBEGINUNITOFWORK(state.gconn), 0);
    state.unitAccount = VelmoranState::AccountInUnit{};
    state.unitAccount.open = true;
    state.unitAccount.name = "INUNIT";
    makeUser("INUNIT");
    ASSERT_TRUE(state.unitAccount.loginControlKnown);
    lcOnly(state.gchange);
    c.spoil();
    // Counted from here so the account's creation is not included; the success case needs exactly
    // one message for all nine steps.
    const uint64_t messages = brivane::server::messageCount();
    const uint16_t rc = writeUserSelection(state, "INUNIT");
    // 0xFFFF means "do not compare the code": the low-limit failure's code is whatever that step
    // gives alone.
    if (c.code != 0xFFFF) {
      EXPECT_EQ(rc, c.code);
    }
    if (c.code == 0) {
      EXPECT_EQ(brivane::server::messageCount() - messages, 1u);  // nine steps, one message
      EXPECT_EQ(loginControl("INUNIT"), loginControl("ALONE"));
      EXPECT_TRUE(errorLog().empty());
    } else {
      EXPECT_NE(rc, 0);
      const auto log = errorLog();
      ASSERT_GE(log.size(), c.log.size());
      for (std::size_t i = 0; i < c.log.size(); ++i) EXPECT_EQ(log[i], c.log[i]);
    }
    // Expiration at byte 0 was held before the failing step and is written; connections at byte 13
    // come after it and are not.
    if (c.code == 0xFFFF) {
      // The held steps before it are carried out, nothing after it.
      const auto l = loginControl("INUNIT");
      EXPECT_EQ(l[0], 99);
      EXPECT_EQ(l[13], 0);
    }
    // The unit is closed with 0 and unitAccount reset before the next case.
    state.unitAccount = VelmoranState::AccountInUnit{};
    ASSERT_EQ(BVENDUNITOFWORK(state.gconn, 0), 0);  // as the run does with a failed account
  }
}

// Unique passwords (with OLD_PASSWORDS) and volume limits of a new account join the held
// steps once the run knows the volume's number: the server ends as when each goes alone.
TEST_F(RestrictionsTest, UniquePasswordsAndVolumeLimitsOfANewAccountTravelWithTheSteps) {
  // Mixes LOGIN_CONTROL steps with unique passwords and a 400 KB limit on SYS, steps that need
  // OLD_PASSWORDS or the volume's number.
  auto template_ = [](CHANGES& t) {
    t.facctDisabled = 1, t.acctDisabled = 1;
    t.funiqPw = 1;
    t.fmaxConnect = 1, t.maxConnect = 2;
    t.fvolumes = 1, t.numVolumes = 1, t.volLimit[0] = 400;
    std::strcpy(t.volName[0], "SYS");
  };
  makeUser("ALONE");
  state.gchange = clearedChanges();
  template_(state.gchange);
  ASSERT_EQ(writeUserSelection(state, "ALONE"), 0);
  struct Case {
    const char* user;
    bool numberKnown;  // the run looked SYS's number up for an earlier account
    uint64_t messages;
  };
  const Case cases[] = {
      {"FIRST", false, 4},  // the id, the held steps, SYS's number, the limit
      {"LATER", true, 2},   // the id, then every step in one batch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    state.gchange = clearedChanges();
    // The cached volume numbers are cleared so FIRST must look SYS up; LATER seeds SYS as number
    // 0.
    state.volumeNumbers.clear();
    if (c.numberKnown) state.volumeNumbers.emplace_back("SYS", 0);
    ASSERT_EQ(BVBEGINUNITOFWORK(state.gconn), 0);
    state.unitAccount = VelmoranState::AccountInUnit{};
    state.unitAccount.open = true;
    state.unitAccount.name = c.user;
    makeUser(c.user);
    template_(state.gchange);
    const uint64_t messages = brivane::server::messageCount();
    EXPECT_EQ(writeUserSelection(state, c.user), 0);
    EXPECT_EQ(brivane::server::messageCount() - messages, c.messages);
    state.unitAccount = VelmoranState::AccountInUnit{};
    // The unit is ended with 1 before the comparison, and the account must then match ALONE in
    // bytes, SYS blocks and an existing OLD_PASSWORDS.
    ASSERT_EQ(BVENDUNITOFWORK(state.gconn, 1), 0);
    EXPECT_EQ(loginControl(c.user), loginControl("ALONE"));
    EXPECT_EQ(rawLimit(c.user, 0), rawLimit("ALONE", 0));
    EXPECT_EQ(BVCREATEPROPERTY(state.gconn, c.user, kObjectTypeUser, kOldPasswords, 0, 0x33),
              kPropertyExists);
    EXPECT_TRUE(errorLog().empty());
  }
}

// Each case flags one step on an account that does not exist; the step must fail with
// kNoSuchObject and its message must open a two-line log.
TEST_F(RestrictionsTest, StepMessagesTable) {
  // Each step alone on a user that does not exist: its own message is reported.
  struct Case {
    // freqPw 2 lets the length step run, while the reported message shows the password-required
    // step is not the one that fails.
    std::function<void(CHANGES&)> flag;
    const char* message;
  } cases[] = {
      {[](CHANGES& t) { t.facctExpiryDate = 2; }, "NOBODY: Error writing account expiration."},
      {[](CHANGES& t) { t.facctDisabled = 1; },
       "NOBODY: Error writing account status (enabled/disabled)."},
      {[](CHANGES& t) { t.facctBalance = 1; }, "NOBODY: Error writing account balance."},
      {[](CHANGES& t) { t.facctLowLimit = 1; }, "NOBODY: Error writing account low limit."},
      {[](CHANGES& t) { t.facctAddBalance = 1; }, "NOBODY: Error writing account balance."},
      {[](CHANGES& t) { t.freqPw = 1; }, "NOBODY: Error writing password required status."},
      {[](CHANGES& t) { t.fpwExpiryDate = 1; }, "NOBODY: Error writing password expiration."},
      {[](CHANGES& t) { t.fminPwLength = 1; t.freqPw = 2; },
       "NOBODY: Error writing minimum password length."},
      {[](CHANGES& t) { t.fpwDays = 1; },
       "NOBODY: Error writing days between password changes."},
      {[](CHANGES& t) { t.funiqPw = 0; }, "NOBODY: Error writing unique password status."},
      {[](CHANGES& t) { t.fmaxConnect = 1; }, "NOBODY: Error writing maximum connections."},
      {[](CHANGES& t) { t.fgrLogAllowed = 1; }, "NOBODY: Error writing grace logins allowed."},
      {[](CHANGES& t) { t.fgrLogRemain = 1; },
       "NOBODY: Error writing grace logins remaining."},
      {[](CHANGES& t) { t.fvolumes = 1; }, "NOBODY: Error writing volume restrictions."},
      {[](CHANGES& t) { t.fgroups = 1; t.numGroups = 1; std::strcpy(t.group[0], "EVERYONE"); },
       "NOBODY: Error writing groups belonged to."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    state.gchange = clearedChanges();
    c.flag(state.gchange);
    // Removes the log before each case, so the two lines checked belong to that case.
    deleteErrorLog();
    EXPECT_EQ(writeUserSelection(state, "NOBODY"), kNoSuchObject);
    const auto log = errorLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], c.message);
  }
}

}  // namespace
}  // namespace velm::testing
