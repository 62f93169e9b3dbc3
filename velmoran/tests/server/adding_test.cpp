// Account creation against a real file server: the user object and its properties, the
// home and mail directories with their trustees, the login script, groups, servers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "adding.h"
#include "bindfunc.h"
#include "bvcalls.h"
#include "connection.h"
#include "recorders.h"
#include "server_fixture.h"

namespace velm::testing {
namespace {

namespace fs = std::filesystem;

// The trustee paths of an object on SYS with their rights.
std::vector<std::pair<std::string, uint16_t>> trusteePaths(VelmoranState& state, uint32_t id) {
  // Each call passes the same iterator by address, so the server can continue the scan where the
  // previous call stopped.
  std::vector<std::pair<std::string, uint16_t>> out;
  uint16_t iterator = 0;
  // The guard caps the scan at 100 paths, so a server that never signals the end cannot keep the
  // test looping.
  for (int guard = 0; guard < 100; ++guard) {
    char path[256] = {};
    uint16_t rights = 0;
    // A nonzero return ends the scan, and the pairs gathered so far are returned.
    if (BVSCANOBJECTTRUSTEEPATHS(state.gconn, id, 0, &iterator, &rights, path) != 0) break;
    // An empty path also counts as the end of the list.
    if (path[0] == 0) break;
    out.emplace_back(path, rights);
  }
  return out;
}

class AddingTest : public ServerTest {};

TEST_F(AddingTest, CreateUserWritesEveryPropertyByteForByte) {
  makeUser("JDOE", "JOHN Q DOE");

  std::vector<uint8_t> login(128, 0);
  login[7] = 0xFF;   // grace logins remaining
  login[10] = 0xFF;  // grace logins allowed
  // Bytes 14 through 55 are 42 bytes, or 336 bits. That is 7 days of 48 half-hours each, and all
  // of them are set.
  for (int i = 14; i < 56; ++i) login[static_cast<std::size_t>(i)] = 0xFF;  // every half hour
  EXPECT_EQ(readSegment("JDOE", kObjectTypeUser, kLoginControl), login);

  // The full name is followed by zero padding to 128 bytes.
  std::vector<uint8_t> identification(128, 0);
  std::memcpy(identification.data(), "JOHN Q DOE", 10);
  EXPECT_EQ(readSegment("JDOE", kObjectTypeUser, kIdentification), identification);

  // The sets exist and are empty; the password works for a login.
  EXPECT_EQ(BVISOBJECTINSET(state.gconn, "JDOE", kObjectTypeUser, kGroupsImIn, "EVERYONE",
                            kObjectTypeGroup),
            kNotMember);
  // The answer is kNotMember rather than kNoSuchProperty, so the property itself was created. The
  // later failing-step test shows the other answer.
  EXPECT_EQ(BVISOBJECTINSET(state.gconn, "JDOE", kObjectTypeUser, kSecurityEquals, "EVERYONE",
                            kObjectTypeGroup),
            kNotMember);
  std::string error;
  // A second, independent connection logs in as the new user, so the password is checked by the
  // server's own login and not through state.gconn.
  auto connector = brivane::makeLocalConnector(network.string(), error);
  ASSERT_TRUE(connector) << error;
  brivane::Shell other(*connector);
  uint8_t id = 0;
  // attach writes the connection number into id, and both login calls reuse it.
  ASSERT_EQ(other.attach("FS1", id), 0);
  EXPECT_EQ(other.login(id, "JDOE", "PASSWORD1"), 0);
  // The wrong password is refused, so the accepted login above was not unconditional.
  EXPECT_NE(other.login(id, "JDOE", "WRONG"), 0);
}

TEST_F(AddingTest, FullNameIsCutTo127Characters) {
  // 200 characters do not fit. The first 127 are kept, and byte 127 stays zero so the value ends
  // inside its 128 bytes.
  const std::string longName(200, 'N');
  makeUser("LONGNAME", longName);
  const auto value = readSegment("LONGNAME", kObjectTypeUser, kIdentification);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(value.data()), 127), longName.substr(0, 127));
  EXPECT_EQ(value[127], 0);
}

TEST_F(AddingTest, FailingStepIsReportedWithItsMessageAndTheCodeText) {
  makeUser("JDOE");
  // The object exists: step 1 fails and nothing else is tried.
  const uint16_t rc = createUser(state, "JDOE", "OTHER");
  ASSERT_NE(rc, 0);
  const auto log = errorLog();
  // Exactly two lines are expected: the step's message and the code line. A third line would mean
  // later steps ran.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "JDOE: Error creating user account.");
  char hex[8];
  // The code is printed in lower-case hex without leading zeros, so 0x1a2b becomes "1a2b".
  std::snprintf(hex, sizeof hex, "%x", rc);
  EXPECT_EQ(log[1], std::string(" An error has occurred!  Brivane error code: 0x") + hex);
}

TEST_F(AddingTest, FailingLaterStepLeavesTheEarlierOnes) {
  // A password the server refuses: step 8 fails, step 9 is not done, steps 1..7 stay.
  std::strcpy(state.current_data.fullname, "MARY SMITH");
  // A 300-character password makes the password step return 0x89EF, whose text the log gives as "
  // Invalid name.".
  EXPECT_EQ(createUser(state, "MSMITH", std::string(300, 'P')), 0x89EF);
  EXPECT_EQ(errorLog(), (std::vector<std::string>{"MSMITH: Error writing password.",
                                                  " Invalid name."}));
  // Byte 7 and the first identification byte show that the login control and identification writes
  // happened before the failure.
  EXPECT_EQ(readSegment("MSMITH", kObjectTypeUser, kLoginControl)[7], 0xFF);
  EXPECT_EQ(readSegment("MSMITH", kObjectTypeUser, kIdentification)[0], 'M');
  EXPECT_EQ(BVISOBJECTINSET(state.gconn, "MSMITH", kObjectTypeUser, kSecurityEquals,
                            "EVERYONE", kObjectTypeGroup),
            kNoSuchProperty);
  // The adding run then removes the half-made account.
  EXPECT_EQ(deleteUserSelection(state, "MSMITH"), 0);
}

TEST_F(AddingTest, HomeDirectoryTakesTheFirstEightCharactersAndTrusteeRightsFB) {
  ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, "SYS:\\USERS", kNewDirectoryMask), 0);
  // The two bases differ only in the backslash after the colon, yet they lead to the same
  // directory. A ten-character name keeps only its first eight characters.
  struct Case {
    const char* base;
    const char* user;
    const char* dir;
  } cases[] = {
      {"SYS:USERS", "ABCDEFGHIJ", "SYS:USERS/ABCDEFGH"},
      {"SYS:\\USERS", "JDOE", "SYS:USERS/JDOE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    makeUser(c.user);
    ASSERT_EQ(writeHomeDirectory(state, c.user, c.base), 0);
    EXPECT_TRUE(fs::is_directory(hostPath(c.dir)));
    // Exactly one trustee path is expected, the new home directory.
    const auto paths = trusteePaths(state, userId(c.user));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].second, 0xFB);
    // An existing directory is fine: the trustee is simply assigned again.
    EXPECT_EQ(writeHomeDirectory(state, c.user, c.base), 0);
  }
  // Neither the first write nor the repeated one logged anything.
  EXPECT_TRUE(errorLog().empty());
}

TEST_F(AddingTest, HomeDirectoryWithoutVolumeReportsTheTrusteeFailure) {
  makeUser("JDOE");
  // With no volume in the base, the first logged line names the trustee step, with base and user
  // joined by a backslash.
  const uint16_t rc = writeHomeDirectory(state, "JDOE", "USERS");
  EXPECT_NE(rc, 0);
  const auto log = errorLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "JDOE: Error adding user as a trustee of USERS\\JDOE.");
}

TEST_F(AddingTest, UsernamesThatNameADirectoryStepGetNoRights) {
  // "." and ".." are valid object names; as home directory names they would lead to the
  // base itself or above it.
  ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, "SYS:\\USERS", kNewDirectoryMask), 0);
  // Each of "." and ".." is refused before any trustee is assigned, so the user holds no trustee
  // paths.
  for (const char* user : {".", ".."}) {
    SCOPED_TRACE(user);
    makeUser(user);
    EXPECT_NE(writeHomeDirectory(state, user, "SYS:USERS"), 0);
    EXPECT_TRUE(trusteePaths(state, userId(user)).empty());
  }
}

TEST_F(AddingTest, MailDirectoryIsNamedByTheHexadecimalIdWithRightsDB) {
  makeUser("JDOE");
  const uint32_t id = userId("JDOE");
  ASSERT_EQ(writeMailDirectory(state, "JDOE"), 0);
  const std::string hex = objectIdHex(id);
  EXPECT_TRUE(fs::is_directory(hostPath("SYS:MAIL/" + hex)));
  const auto paths = trusteePaths(state, id);
  ASSERT_EQ(paths.size(), 1u);
  // The trustee path is only checked to contain the hex name, because its exact form is left to
  // the server.
  EXPECT_NE(paths[0].first.find(hex), std::string::npos) << paths[0].first;
  EXPECT_EQ(paths[0].second, 0xDB);
}

TEST_F(AddingTest, TemplateWithoutHomeOrScriptStillGetsTheMailDirectory) {
  makeUser("JDOE");
  // No home directory or script is requested in state.gchange, yet the mail directory and its one
  // trustee are still made.
  ASSERT_EQ(writeAddingSelection(state, "JDOE"), 0);
  EXPECT_TRUE(fs::is_directory(hostPath("SYS:MAIL/" + objectIdHex(userId("JDOE")))));
  EXPECT_EQ(trusteePaths(state, userId("JDOE")).size(), 1u);
}

TEST_F(AddingTest, ExistingMailDirectoryFailsWithoutTrusteeAndWithoutScript) {
  makeUser("JDOE");
  const std::string mail = mailDirectoryPath(userId("JDOE"));
  // Creating the mail directory in advance makes writeMailDirectory find it already there.
  ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, mail.c_str(), kNewDirectoryMask), 0);
  writeBytes(dir.path() / "LOGIN.SCR", "MAP F:=SYS:\n");
  // A login script is configured so the test can show it is not copied once the mail step fails.
  std::strcpy(state.gchange.dirLogin, (dir.path() / "LOGIN.SCR").string().c_str());
  state.gchange.fdirLogin = 1;

  const uint16_t rc = writeAddingSelection(state, "JDOE");
  EXPECT_NE(rc, 0);
  EXPECT_TRUE(trusteePaths(state, userId("JDOE")).empty());
  EXPECT_FALSE(fs::exists(hostPath("SYS:MAIL/" + objectIdHex(userId("JDOE")) + "/LOGIN")));
  const auto log = errorLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "JDOE: Error writing mail directory.");
}

// In the account's unit (its id known) the home directory travels with its trustee and
// the mail directory: the server ends as when the home directory goes alone, with the
// same code and the same report, wherever a step fails.
TEST_F(AddingTest, HomeDirectoryInTheUnitEndsAsWhenSentAlone) {
  using Spoil = std::function<void(const std::string& user)>;
  // messages is the count of server messages expected during the unit run, and 0 skips that check.
  struct Case {
    const char* name;
    const char* base;
    Spoil spoil;
    uint64_t messages;  // in the unit; 0: not counted
  } cases[] = {
      {"nothing there yet", "SYS:USERS", [](const std::string&) {}, 1},
      {"the home directory exists", "SYS:USERS",
       [this](const std::string& u) {
         ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, ("SYS:\\USERS\\" + u).c_str(),
                                     kNewDirectoryMask),
                   0);
       },
       0},
      {"the base is missing", "SYS:NOBASE", [](const std::string&) {}, 0},
      {"the mail directory exists", "SYS:USERS",
       [this](const std::string& u) {
         // The mail directory name depends on the user's id, so this can only run after makeUser.
         ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, mailDirectoryPath(userId(u)).c_str(),
                                     kNewDirectoryMask),
                   0);
       },
       0},
  };
  ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, "SYS:\\USERS", kNewDirectoryMask), 0);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gchange is reset for each case so no earlier case's flags carry over, and then only the home
    // directory is requested.
    state.gchange = CHANGES{};
    state.gchange.fdirHome = 1;
    std::strcpy(state.gchange.dirHome, c.base);
    const std::string suffix = std::to_string(n++);
    auto run = [&](const std::string& user, bool inUnit, std::vector<std::string>& log) {
      makeUser(user);
      c.spoil(user);
      // Removing the report before each run makes errorLog return only that run's lines.
      fs::remove(dir.path() / "ERRORLOG.RPT");
      if (inUnit) {
        EXPECT_EQ(BVBEGINUNITOFWORK(state.gconn), 0);
        state.unitAccount = VelmoranState::AccountInUnit{};
        state.unitAccount.open = true;
        state.unitAccount.name = user;
        state.unitAccount.id = userId(user);
      }
      // Taking the count before and after isolates the messages sent by writeAddingSelection
      // alone.
      const uint64_t messages = brivane::server::messageCount();
      const uint16_t rc = writeAddingSelection(state, user);
      if (inUnit && c.messages != 0) {
        EXPECT_EQ(brivane::server::messageCount() - messages, c.messages);
      }
      for (std::string line : errorLog()) {
        // The first user.size() characters are replaced whatever they hold. Both names have the
        // same length, so both logs change in the same way and still compare.
        line.replace(0, user.size(), "USER");
        if (const auto at = line.find(user); at != std::string::npos) line.replace(at, user.size(), "USER");
        log.push_back(line);
      }
      if (inUnit) {
        state.unitAccount = VelmoranState::AccountInUnit{};
        EXPECT_EQ(BVENDUNITOFWORK(state.gconn, 1), 0);
      }
      return rc;
    };
    // Names of one length, so that the home directories' names compare too.
    const std::string alone = "ALONE" + suffix, together = "TOGET" + suffix;
    std::vector<std::string> aloneLog, togetherLog;
    EXPECT_EQ(run(together, true, togetherLog), run(alone, false, aloneLog));
    EXPECT_EQ(togetherLog, aloneLog);
    // Only the rights are compared, because the paths contain the two different names.
    auto paths = [this](const std::string& user) {
      std::vector<uint16_t> rights;
      for (const auto& p : trusteePaths(state, userId(user))) rights.push_back(p.second);
      return rights;
    };
    EXPECT_EQ(paths(together), paths(alone));
    // The home directory is checked only for the base that exists on the server.
    if (std::string(c.base) == "SYS:USERS") {
      EXPECT_TRUE(fs::is_directory(hostPath("SYS:USERS/" + together)));
    }
  }
}

TEST_F(AddingTest, LoginScriptIsCopiedOnceAndNeverOverwritten) {
  makeUser("JDOE");
  // writeLoginScript places LOGIN inside the mail directory, so that directory must exist first.
  ASSERT_EQ(writeMailDirectory(state, "JDOE"), 0);
  const fs::path script = dir.path() / "LOGIN.SCR";
  writeBytes(script, "MAP F:=SYS:\r\n");
  ASSERT_EQ(writeLoginScript(state, "JDOE", script.string()), 0);
  const fs::path target = hostPath("SYS:MAIL/" + objectIdHex(userId("JDOE")) + "/LOGIN");
  EXPECT_EQ(readBytes(target), "MAP F:=SYS:\r\n");

  // The copy and the template are both changed. The second call returns 0 and leaves the user's
  // text, so an existing LOGIN is kept.
  writeBytes(target, "USER'S OWN\r\n");
  writeBytes(script, "NEW TEMPLATE SCRIPT\r\n");
  EXPECT_EQ(writeLoginScript(state, "JDOE", script.string()), 0);
  EXPECT_EQ(readBytes(target), "USER'S OWN\r\n");
}

TEST_F(AddingTest, MissingScriptFileIsABadPath) {
  makeUser("JDOE");
  ASSERT_EQ(writeMailDirectory(state, "JDOE"), 0);
  // A missing source file yields the server-style code 0x899C.
  EXPECT_EQ(writeLoginScript(state, "JDOE", (dir.path() / "NONE.SCR").string()), 0x899C);
}

TEST_F(AddingTest, CreateGroupAndDeleteUser) {
  ASSERT_EQ(createGroup(state, "STAFF"), 0);
  makeUser("JDOE");
  EXPECT_EQ(BVISOBJECTINSET(state.gconn, "STAFF", kObjectTypeGroup, kGroupMembers, "JDOE",
                            kObjectTypeUser),
            kNotMember);
  // Creating an existing group again fails.
  EXPECT_NE(createGroup(state, "STAFF"), 0);

  EXPECT_EQ(deleteUserSelection(state, "JDOE"), 0);
  uint32_t id = 0;
  // Once the user is gone, the lookup gives kNoSuchObject, and a second delete returns that same
  // code instead of 0.
  EXPECT_EQ(getUserObjectID(state, "JDOE", id), kNoSuchObject);
  EXPECT_EQ(deleteUserSelection(state, "JDOE"), kNoSuchObject);
}

// Records what getAllServerNames passes in, so the test can check the order of the names and the
// selected one.
class RecordingNameList : public ServerNameList {
 public:
  std::vector<std::string> added;
  std::string selected;
  void addString(const std::string& name) override { added.push_back(name); }
  void selectString(const std::string& name) override { selected = name; }
};

TEST_F(AddingTest, ServerNamesOfEveryAttachment) {
  // A second server, FS2, starts on the same network, and the workstation attaches to it, giving
  // two attachments.
  brivane::server::InitOptions o;
  o.server = "FS2";
  o.supervisorPassword = "SECRET";
  std::string error;
  ASSERT_TRUE(brivane::server::initServer(network, o, &error)) << error;
  uint8_t fs2 = 0;
  ASSERT_EQ(brivane::currentWorkstation()->shell->attach("FS2", fs2), 0);

  char name[kServerNameSize];
  ASSERT_EQ(getServerName(state, name), 0);
  // FS1 is reported even though FS2 was attached last.
  EXPECT_STREQ(name, "FS1");

  RecordingNameList list;
  const uint16_t conn = state.gconn;
  EXPECT_EQ(getAllServerNames(state, list), 0);
  EXPECT_EQ(list.added, (std::vector<std::string>{"FS1", "FS2"}));
  EXPECT_EQ(list.selected, "FS1");
  // state.gconn is the same after listing every attachment.
  EXPECT_EQ(state.gconn, conn);
}

TEST_F(AddingTest, StartTakesThePrimaryConnectionAndItsServerName) {
  RecordingMessageBoxes boxes;
  state.messageBoxes = &boxes;
  const uint16_t conn = state.gconn;
  // Clearing both fields makes startClientLibrary find the connection and the server name by
  // itself.
  state.gconn = 0;
  state.serverInUse.clear();
  EXPECT_EQ(startClientLibrary(state), 0);
  EXPECT_EQ(state.gconn, conn);
  EXPECT_EQ(state.serverInUse, "FS1");
  EXPECT_TRUE(boxes.shown.empty());

  // A workstation attached nowhere has no server in use.
  ASSERT_EQ(brivane::currentWorkstation()->shell->detach(static_cast<uint8_t>(conn)), 0);
  state.serverInUse.clear();
  EXPECT_NE(startClientLibrary(state), 0);
  EXPECT_EQ(state.serverInUse, "");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "No servers found--Cannot run program without a server!");
  EXPECT_EQ(boxes.shown[0].caption, "Error");
  EXPECT_EQ(boxes.shown[0].icon, MbIcon::Exclamation);
}

}  // namespace
}  // namespace velm::testing
