// The modify merge of an adding run, loading an account into the change record, and the
// single-account commands "c6" and "g6" through the dispatcher.
#include <gtest/gtest.h>

#include <cstring>

#include "bindfunc.h"
#include "bvcalls.h"
#include "server_fixture.h"
#include "tempint.h"
#include "wchangin.h"
#include "wgetutil.h"

namespace velm::testing {
namespace {

// Each test starts with the account JDOE, full name JOHN DOE, already on the server.
class ModifyTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    makeUser("JDOE", "JOHN DOE");
  }
  // Reads JDOE's account expiration back in month, day, year order as ints, so it can be compared
  // with the case tables; a failed read fails the test but still returns the zeroed date.
  std::vector<int> expiration() {
    DateTriple d = {};
    EXPECT_EQ(getAccountExpiration(state, "JDOE", d), 0);
    return {d[0], d[1], d[2]};
  }
  // Fills a three-byte CHANGES date in month, day, year order, the order the getters return.
  static void setDate(uint8_t (&d)[3], uint8_t m, uint8_t day, uint8_t y) {
    d[0] = m, d[1] = day, d[2] = y;
  }
};

// A template date replaces the account's only when it is later, and having no date (all zero)
// counts as later than any date, so when either side lacks one the account ends with none.
TEST_F(ModifyTest, ExpirationMovesOnlyLater) {
  struct Case {
    const char* name;
    std::vector<int> account, templ, after;
  } cases[] = {
      {"earlier template date", {6, 1, 96}, {1, 1, 96}, {6, 1, 96}},
      {"later template date", {6, 1, 96}, {1, 1, 97}, {1, 1, 97}},
      {"template without date", {6, 1, 96}, {0, 0, 0}, {0, 0, 0}},
      {"account without date", {0, 0, 0}, {1, 1, 97}, {0, 0, 0}},
      {"same date", {6, 1, 96}, {6, 1, 96}, {6, 1, 96}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DateTriple current = {static_cast<uint8_t>(c.account[0]),
                                static_cast<uint8_t>(c.account[1]),
                                static_cast<uint8_t>(c.account[2])};
    ASSERT_EQ(writeAccountExpiration(state, "JDOE", current), 0);
    state.gchange = clearedChanges();
    // A flag of 2 marks the template as having no date whatever its date bytes hold; 1 means its
    // date is used.
    state.gchange.facctExpiryDate = c.templ[0] == 0 ? 2 : 1;
    setDate(state.gchange.acctExpiryDate, static_cast<uint8_t>(c.templ[0]),
            static_cast<uint8_t>(c.templ[1]), static_cast<uint8_t>(c.templ[2]));
    ASSERT_EQ(modifyAddingSelection(state, "JDOE"), 0);
    EXPECT_EQ(expiration(), c.after);
  }
}

// Rows are {account, template, result} for both maximum connections and days between changes: 0 is
// unlimited and wins from either side, otherwise the larger value stays, e.g. {2,4} and {4,2} both
// give 4 and {3,0} gives 0.
TEST_F(ModifyTest, CountsMoveTowardsUnlimitedOrLarger) {
  struct Case {
    uint8_t account, templ, after;
  } cases[] = {{0, 4, 0}, {2, 4, 4}, {4, 2, 4}, {3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.account) + " with " + std::to_string(c.templ));
    ASSERT_EQ(writeMaxConnections(state, "JDOE", c.account), 0);
    ASSERT_EQ(writePasswordDays(state, "JDOE", c.account), 0);
    state.gchange = clearedChanges();
    state.gchange.fmaxConnect = 1, state.gchange.maxConnect = c.templ;
    state.gchange.fpwDays = 1, state.gchange.pwDays = c.templ;
    ASSERT_EQ(modifyAddingSelection(state, "JDOE"), 0);
    uint8_t count = 0;
    int16_t days = 0;
    ASSERT_EQ(getMaxConnections(state, "JDOE", count), 0);
    EXPECT_EQ(count, c.after);
    ASSERT_EQ(getPasswordDays(state, "JDOE", days), 0);
    EXPECT_EQ(days, c.after);
  }
}

// Grace logins use 255 as unlimited, and a template 0 leaves the account's count alone: {5,0}
// keeps 5, {0,4} gives 4, {5,255} and {255,3} both end at 255; allowed and remaining follow the
// same rule.
TEST_F(ModifyTest, GraceLoginsMoveOnlyTowardsMoreWith255Unlimited) {
  struct Case {
    uint8_t account, templ, after;
  } cases[] = {{5, 0, 5}, {0, 4, 4}, {2, 4, 4}, {4, 2, 4}, {5, 255, 255}, {255, 3, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.account) + " with " + std::to_string(c.templ));
    ASSERT_EQ(writeGraceLoginsAllowed(state, "JDOE", c.account), 0);
    ASSERT_EQ(writeGraceLoginsRemaining(state, "JDOE", c.account), 0);
    state.gchange = clearedChanges();
    state.gchange.fgrLogAllowed = 1, state.gchange.grLogAllowed = c.templ;
    state.gchange.fgrLogRemain = 1, state.gchange.grLogRemain = c.templ;
    ASSERT_EQ(modifyAddingSelection(state, "JDOE"), 0);
    uint8_t count = 0;
    ASSERT_EQ(getGraceLoginsAllowed(state, "JDOE", count), 0);
    EXPECT_EQ(count, c.after);
    ASSERT_EQ(getGraceLoginsRemaining(state, "JDOE", count), 0);
    EXPECT_EQ(count, c.after);
  }
}

// With flag 2 the field's stored value is ignored and the step writes its own "none" value: no
// account or password expiration, unlimited credit, 0 connections and unlimited grace logins,
// although each value field says otherwise.
TEST_F(ModifyTest, AFlagOf2WritesItsOwnValueWhateverTheRecordHolds) {
  const DateTriple date = {6, 1, 96};
  ASSERT_EQ(writeAccountExpiration(state, "JDOE", date), 0);
  ASSERT_EQ(writePasswordExpiration(state, "JDOE", date), 0);
  ASSERT_EQ(writeMaxConnections(state, "JDOE", 3), 0);
  CHANGES& t = state.gchange;
  // Values a template kept from before its flags were set to 2.
  t.facctExpiryDate = 2, setDate(t.acctExpiryDate, 6, 1, 99);
  t.fpwExpiryDate = 2, setDate(t.pwExpiryDate, 6, 1, 99);
  t.facctLowLimit = 2, t.acctLowLimit = 0;
  t.fmaxConnect = 2, t.maxConnect = 3;
  t.fgrLogAllowed = 2, t.grLogAllowed = 1;
  // Fills state.runs with the run functions before WINmassMode dispatches "c6"; each dispatcher
  // test here does this first.
  installRunFunctions(state.runs);
  ASSERT_EQ(WINmassMode(state, *buildUserCommand("c6", "JDOE")), 0);
  EXPECT_EQ(expiration(), (std::vector<int>{0, 0, 0}));
  DateTriple pw = {};
  ASSERT_EQ(getPasswordExpiration(state, "JDOE", pw), 0);
  EXPECT_EQ(pw[0], 0);
  int32_t balance = 1, lowLimit = 0;
  ASSERT_EQ(getAccountBalance(state, "JDOE", balance, lowLimit), 0);
  EXPECT_EQ(lowLimit, kUnlimitedCredit);
  uint8_t count = 9;
  ASSERT_EQ(getMaxConnections(state, "JDOE", count), 0);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(getGraceLoginsAllowed(state, "JDOE", count), 0);
  EXPECT_EQ(count, kUnlimitedGraceLogins);

  // The adding run's merge reads the flag the same way: no date is the later one.
  ASSERT_EQ(writeAccountExpiration(state, "JDOE", date), 0);
  ASSERT_EQ(modifyAddingSelection(state, "JDOE"), 0);
  EXPECT_EQ(expiration(), (std::vector<int>{0, 0, 0}));
}

// Writing a low limit to an account with no ACCOUNT_BALANCE creates the property with balance 0;
// the merge on BARE then adds 7 to that zero, takes the limit of 10 and logs nothing.
TEST_F(ModifyTest, LowLimitAndAddedBalanceOnAnAccountWithoutBalance) {
  CHANGES& t = state.gchange;
  t.facctLowLimit = 2, t.acctLowLimit = kUnlimitedCredit;
  ASSERT_EQ(writeUserSelection(state, "JDOE"), 0);
  int32_t balance = 1, lowLimit = 0;
  ASSERT_EQ(getAccountBalance(state, "JDOE", balance, lowLimit), 0);
  EXPECT_EQ(balance, 0);
  EXPECT_EQ(lowLimit, kUnlimitedCredit);

  // BARE is created directly on the server, so it has none of the properties makeUser gives JDOE.
  ASSERT_EQ(BVCREATEOBJECT(state.gconn, "BARE", kObjectTypeUser, 0, 0x31), 0);
  t = clearedChanges();
  t.facctAddBalance = 1, t.acctAddBalance = 7;
  t.facctLowLimit = 1, t.acctLowLimit = 10;
  ASSERT_EQ(modifyAddingSelection(state, "BARE"), 0);
  ASSERT_EQ(getAccountBalance(state, "BARE", balance, lowLimit), 0);
  EXPECT_EQ(balance, 7);
  EXPECT_EQ(lowLimit, 10);
  EXPECT_TRUE(errorLog().empty());
}

// A template minimum length is imposed only on an account that already has one: length 0 stays 0,
// length 4 becomes the template's 6, and a template with freqPw 0 drops the requirement back to
// length 0.
TEST_F(ModifyTest, PasswordRuleIsNotImposedOnAnAccountWithoutOne) {
  state.gchange.freqPw = 1;
  state.gchange.fminPwLength = 1, state.gchange.minPwLength = 6;
  ASSERT_EQ(modifyAddingSelection(state, "JDOE"), 0);
  uint8_t length = 9;
  ASSERT_EQ(getMinPasswordLength(state, "JDOE", length), 0);
  EXPECT_EQ(length, 0);

  ASSERT_EQ(writeMinPasswordLength(state, "JDOE", 4), 0);
  ASSERT_EQ(modifyAddingSelection(state, "JDOE"), 0);
  ASSERT_EQ(getMinPasswordLength(state, "JDOE", length), 0);
  EXPECT_EQ(length, 6);

  state.gchange = clearedChanges();
  state.gchange.freqPw = 0;  // the template does not require one: the requirement goes
  ASSERT_EQ(modifyAddingSelection(state, "JDOE"), 0);
  ASSERT_EQ(getMinPasswordLength(state, "JDOE", length), 0);
  EXPECT_EQ(length, 0);
}

// First pass: the account's higher balance 50 stays over 20, and its low limit 10 stays over 5.
// Second pass: 80 beats 50 and the added 7 gives 87, while unlimited credit replaces 10. Third
// pass: no balance step, so 87 + 7 = 94.
TEST_F(ModifyTest, BalanceIsKeptWhenHigherAndAddingAlwaysAdds) {
  ASSERT_EQ(writeAccountBalance(state, "JDOE", 50), 0);
  ASSERT_EQ(writeAccountLowLimit(state, "JDOE", 10), 0);
  CHANGES& t = state.gchange;
  t.facctBalance = 1, t.acctBalance = 20;
  t.facctLowLimit = 1, t.acctLowLimit = 5;
  ASSERT_EQ(modifyAddingSelection(state, "JDOE"), 0);
  int32_t balance = 0, lowLimit = 0;
  ASSERT_EQ(getAccountBalance(state, "JDOE", balance, lowLimit), 0);
  EXPECT_EQ(balance, 50);
  EXPECT_EQ(lowLimit, 10);

  t.acctBalance = 80;
  t.acctLowLimit = kUnlimitedCredit;
  t.facctAddBalance = 1, t.acctAddBalance = 7;
  ASSERT_EQ(modifyAddingSelection(state, "JDOE"), 0);
  ASSERT_EQ(getAccountBalance(state, "JDOE", balance, lowLimit), 0);
  EXPECT_EQ(balance, 87);
  EXPECT_EQ(lowLimit, kUnlimitedCredit);

  t.facctBalance = 0, t.acctLowLimit = 100;  // an unlimited credit stays
  ASSERT_EQ(modifyAddingSelection(state, "JDOE"), 0);
  ASSERT_EQ(getAccountBalance(state, "JDOE", balance, lowLimit), 0);
  EXPECT_EQ(balance, 94);
  EXPECT_EQ(lowLimit, kUnlimitedCredit);
}

// The full name held in current_data for the list line replaces the account's IDENTIFICATION, and
// the property is created on an account that lacks it.
TEST_F(ModifyTest, FullNameOfTheListLineReplacesTheAccounts) {
  std::strcpy(state.current_data.fullname, "JONATHAN DOE");
  ASSERT_EQ(modifyAddingSelection(state, "JDOE"), 0);
  const auto value = readSegment("JDOE", kObjectTypeUser, kIdentification);
  EXPECT_STREQ(reinterpret_cast<const char*>(value.data()), "JONATHAN DOE");

  ASSERT_EQ(BVCREATEOBJECT(state.gconn, "BARE", kObjectTypeUser, 0, 0x31), 0);
  ASSERT_EQ(modifyAddingSelection(state, "BARE"), 0);  // created when missing
  EXPECT_STREQ(reinterpret_cast<const char*>(readSegment("BARE", kObjectTypeUser,
                                                         kIdentification).data()),
               "JONATHAN DOE");
}

// The merge runs its steps in a fixed order and stops at the first failure: step 3 and the name
// stay written, step 15 is skipped, the step's code is returned, and the log ends with the
// partial-modification line.
TEST_F(ModifyTest, FailureLeavesEarlierStepsAndSaysPartiallyModified) {
  CHANGES& t = state.gchange;
  std::strcpy(state.current_data.fullname, "NEW NAME");
  t.facctDisabled = 1, t.acctDisabled = 1;  // step 3
  t.fgroups = 1, t.numGroups = 1;            // step 14: a group that does not exist
  std::strcpy(t.group[0], "NOSUCH");
  t.fdirHome = 1;                            // step 15: never reached
  std::strcpy(t.dirHome, "SYS:NOWHERE");

  EXPECT_EQ(modifyAddingSelection(state, "JDOE"), kNoSuchObject);
  EXPECT_EQ(errorLog(),
            (std::vector<std::string>{
                "JDOE: Error writing groups belonged to.",
                " No such object or you do not have supervisor equivalent rights.",
                " User has been partially modified."}));
  uint8_t disabled = 0;
  ASSERT_EQ(getAccountDisabled(state, "JDOE", disabled), 0);
  EXPECT_EQ(disabled, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(
                   readSegment("JDOE", kObjectTypeUser, kIdentification).data()),
               "NEW NAME");
}

// The home directory is made under the template's base, named after the account, while no mail
// directory named by the hex object id appears; the group step also runs.
TEST_F(ModifyTest, HomeDirectoryAndGroupsButNoMailDirectory) {
  ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, "SYS:\\USERS", kNewDirectoryMask), 0);
  CHANGES& t = state.gchange;
  t.fdirHome = 1;
  std::strcpy(t.dirHome, "SYS:USERS");
  t.fgroups = 1, t.numGroups = 1;
  std::strcpy(t.group[0], "EVERYONE");
  ASSERT_EQ(modifyAddingSelection(state, "JDOE"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(hostPath("SYS:USERS/JDOE")));
  EXPECT_FALSE(std::filesystem::exists(hostPath("SYS:MAIL/" + objectIdHex(userId("JDOE")))));
  std::vector<std::string> names;
  ASSERT_EQ(readGroupNames(state, "JDOE", names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"EVERYONE"});
}

// With 1 the reader fills every restriction and sets each flag: 1 when a value was read, 2 for
// none or unlimited (no password expiration, 0 connections, grace allowed 255), and 0 where the
// property is missing.
TEST_F(ModifyTest, ReadUserRestrictionsSetsValuesAndFlags) {
  ASSERT_EQ(createGroup(state, "STAFF"), 0);
  ASSERT_EQ(addGroupBelongedTo(state, "JDOE", "STAFF"), 0);
  const DateTriple expiry = {6, 1, 96};
  ASSERT_EQ(writeAccountExpiration(state, "JDOE", expiry), 0);
  ASSERT_EQ(writeMinPasswordLength(state, "JDOE", 5), 0);
  ASSERT_EQ(writePasswordDays(state, "JDOE", 30), 0);
  ASSERT_EQ(writeGraceLoginsRemaining(state, "JDOE", 3), 0);
  ASSERT_EQ(writeVolRestrictions(state, "VOL1", userId("JDOE"), 800), 0);

  ASSERT_EQ(readUserRestrictions(state, "JDOE", 1), 0);
  const CHANGES& t = state.gchange;
  EXPECT_EQ(t.facctExpiryDate, 1);
  EXPECT_EQ((std::vector<int>{t.acctExpiryDate[0], t.acctExpiryDate[1], t.acctExpiryDate[2]}),
            (std::vector<int>{6, 1, 96}));
  EXPECT_EQ(t.facctDisabled, 1);
  EXPECT_EQ(t.acctDisabled, 0);
  EXPECT_EQ(t.facctBalance, 0);  // no ACCOUNT_BALANCE: not an error
  EXPECT_EQ(t.facctLowLimit, 0);
  EXPECT_EQ(t.freqPw, 1);
  EXPECT_EQ(t.fpwExpiryDate, 2);
  EXPECT_EQ(t.fminPwLength, 1);
  EXPECT_EQ(t.minPwLength, 5);
  EXPECT_EQ(t.fpwDays, 1);
  EXPECT_EQ(t.pwDays, 30);
  EXPECT_EQ(t.freqPwChg, 1);
  EXPECT_EQ(t.funiqPw, 0);
  EXPECT_EQ(t.fmaxConnect, 2);
  EXPECT_EQ(t.fgrLogAllowed, 2);  // 255 is unlimited
  EXPECT_EQ(t.grLogAllowed, 255);
  EXPECT_EQ(t.fgrLogRemain, 1);
  EXPECT_EQ(t.grLogRemain, 3);
  // Two volumes are read, SYS first and VOL1 second with the 800 KB just written.
  ASSERT_EQ(t.numVolumes, 2);
  EXPECT_STREQ(t.volName[1], "VOL1");
  EXPECT_EQ(t.volLimit[1], 800u);
  ASSERT_EQ(t.numGroups, 1);
  EXPECT_STREQ(t.group[0], "STAFF");

  // Once ACCOUNT_BALANCE exists, its balance is read with flag 1, and an unlimited low limit gives
  // flag 2.
  ASSERT_EQ(writeAccountBalance(state, "JDOE", 12), 0);
  ASSERT_EQ(writeAccountLowLimit(state, "JDOE", kUnlimitedCredit), 0);
  ASSERT_EQ(readUserRestrictions(state, "JDOE", 1), 0);
  EXPECT_EQ(t.facctBalance, 1);
  EXPECT_EQ(t.acctBalance, 12);
  EXPECT_EQ(t.facctLowLimit, 2);
}

// With 0, only restrictions whose flags are already set are read; unflagged fields and the group
// list stay as they were.
TEST_F(ModifyTest, ReadingOnlyTheFlaggedRestrictions) {
  ASSERT_EQ(writeMaxConnections(state, "JDOE", 3), 0);
  state.gchange.fmaxConnect = 1;
  ASSERT_EQ(readUserRestrictions(state, "JDOE", 0), 0);
  EXPECT_EQ(state.gchange.maxConnect, 3);
  EXPECT_EQ(state.gchange.facctDisabled, 0);  // not asked for: left alone
  EXPECT_EQ(state.gchange.fgrLogAllowed, 0);
  EXPECT_EQ(state.gchange.numGroups, 0);

  // An unknown account fails at the first step with kNoSuchObject, and its message opens the log.
  EXPECT_EQ(readUserRestrictions(state, "NOBODY", 1), kNoSuchObject);
  EXPECT_EQ(errorLog()[0], "NOBODY: Error reading account expiration.");
}

// "c6" writes the flagged restrictions to one account; "g6" loads the account back into gchange
// with its flags, as FillGChangeWithUserInfo does.
TEST_F(ModifyTest, C6AndG6ThroughTheDispatcher) {
  installRunFunctions(state.runs);
  state.gchange.facctDisabled = 1, state.gchange.acctDisabled = 1;
  state.gchange.fmaxConnect = 1, state.gchange.maxConnect = 2;
  EXPECT_EQ(WINmassMode(state, *buildUserCommand("c6", "JDOE")), 0);
  uint8_t byte = 0;
  ASSERT_EQ(getAccountDisabled(state, "JDOE", byte), 0);
  EXPECT_EQ(byte, 1);
  ASSERT_EQ(getMaxConnections(state, "JDOE", byte), 0);
  EXPECT_EQ(byte, 2);

  // On an unknown account the first flagged step fails, here the disabled status, since expiration
  // is not flagged.
  EXPECT_EQ(WINmassMode(state, *buildUserCommand("c6", "NOBODY")), kNoSuchObject);
  EXPECT_EQ(errorLog()[0], "NOBODY: Error writing account status (enabled/disabled).");

  state.gchange = clearedChanges();
  EXPECT_EQ(WINmassMode(state, *buildUserCommand("g6", "JDOE")), 0);
  EXPECT_EQ(state.gchange.facctDisabled, 1);
  EXPECT_EQ(state.gchange.acctDisabled, 1);
  EXPECT_EQ(state.gchange.fmaxConnect, 1);
  EXPECT_EQ(state.gchange.maxConnect, 2);
  EXPECT_EQ(state.gchange.fgrLogRemain, 2);

  EXPECT_EQ(FillGChangeWithUserInfo(state, "NOBODY"), kNoSuchObject);
}

// For SUPERVISOR in any letter case, "c6" returns 1 and logs a single refusal before any step
// runs: the account stays enabled, and the missing group never reaches the log.
TEST_F(ModifyTest, C6RefusesSupervisorAndWritesNothingToHim) {
  installRunFunctions(state.runs);
  state.gchange.facctDisabled = 1, state.gchange.acctDisabled = 1;
  state.gchange.fgroups = 1, state.gchange.numGroups = 1, state.gchange.overwriteGroups = 1;
  std::strcpy(state.gchange.group[0], "NOBODYS");
  for (const char* name : {"SUPERVISOR", "Supervisor"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WINmassMode(state, *buildUserCommand("c6", name)), 1);
    EXPECT_EQ(errorLog(), std::vector<std::string>{std::string(name) + " cannot be modified"});
    uint8_t disabled = 1;
    ASSERT_EQ(getAccountDisabled(state, "SUPERVISOR", disabled), 0);
    EXPECT_EQ(disabled, 0);
  }
}

}  // namespace
}  // namespace velm::testing
