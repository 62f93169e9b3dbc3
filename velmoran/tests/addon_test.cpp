/*
 * Tests how addon.h adds users: it builds the full name, picks a free username and password, finds
 * duplicates against the server and within the run, and keeps the name files and their indexes.
 * FakeServer answers the user scan, the IDENTIFICATION property reads and the ID lookups from
 * memory, with errors that can be injected. RecordingSteps records every status, error, error
 * code, not-created entry and handover, together with the username and password held at that
 * moment. AddonTest wires both into an AddonContext and seeds the random digits, so generated
 * passwords are fixed. Most tests first build the name files with createNameFiles, then run
 * processFullname or processUsername on one person at a time.
 */
#include "addon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "files.h"
#include "scratch_dir.h"
#include "strings_ids.h"
#include "textfile.h"
#include "texts.h"

namespace velm {
namespace {

using testing::readBytes;
using testing::writeBytes;

// The server's users, in memory.
class FakeServer : public UserLookup {
 public:
  // One server user: no identification makes the property read return kNoSuchProperty, and a
  // non-zero readError is returned from that read instead of the value.
  struct User {
    std::string name;
    std::optional<std::string> identification;
    uint16_t readError = 0;
  };

  // byName_ maps a name to its index in users. Adding a name twice keeps both entries in the scan,
  // and lookups find the later one.
  void add(const std::string& name, std::optional<std::string> identification = std::nullopt,
           uint16_t readError = 0) {
    byName_[name] = users.size();
    users.push_back({name, std::move(identification), readError});
  }
  // Clears the map together with the vector, so no stored index points past the end of users.
  void clear() {
    users.clear();
    byName_.clear();
  }

  // The object ID it hands out is the user's index. kScanFromStart starts at index 0 and any other
  // value continues after it. With SUPERVISOR and JDOE and failScanAt 1, the first call returns
  // SUPERVISOR as 0 and the second returns 0x8801. kNoSuchObject past the last user ends the scan.
  uint16_t scanObject(const std::string&, uint16_t type, uint32_t& objectID,
                      std::string& name) override {
    EXPECT_EQ(type, kObjectTypeUser);
    uint32_t next = objectID == kScanFromStart ? 0 : objectID + 1;
    if (next == failScanAt) return 0x8801;
    if (next >= users.size()) return kNoSuchObject;
    objectID = next;
    name = users[next].name;
    return 0;
  }

  // Only segment 1 is expected, and more is always 0, so each value fits one segment. The segment
  // is zero-filled and then overwritten with at most kSegmentSize bytes. A value as long as the
  // segment, like the 128 F's below, leaves no terminating zero.
  uint16_t readPropertyValue(const std::string& name, uint16_t, const std::string& property,
                             uint8_t segment, uint8_t (&value)[kSegmentSize],
                             uint8_t& more) override {
    EXPECT_EQ(property, "IDENTIFICATION");
    EXPECT_EQ(segment, 1);
    more = 0;
    const User* user = find(name);
    if (user == nullptr) return kNoSuchObject;
    if (user->readError != 0) return user->readError;
    if (!user->identification) return kNoSuchProperty;
    std::memset(value, 0, kSegmentSize);
    std::memcpy(value, user->identification->data(),
                std::min(user->identification->size(), kSegmentSize));
    return 0;
  }

  // lookupError is checked first, then everyNameTaken, which reports success for any name without
  // touching objectID. Otherwise a known user gets its index plus 1, so the ID is never 0.
  uint16_t getObjectID(const std::string& name, uint16_t type, uint32_t& objectID) override {
    EXPECT_EQ(type, kObjectTypeUser);
    if (lookupError != 0) return lookupError;
    if (everyNameTaken) return 0;
    const User* user = find(name);
    if (user == nullptr) return kNoSuchObject;
    objectID = static_cast<uint32_t>(user - users.data()) + 1;
    return 0;
  }

  // Public so tests can add users and inject failures directly.
  std::vector<User> users;
  uint32_t failScanAt = kScanFromStart;
  uint16_t lookupError = 0;
  bool everyNameTaken = false;

 private:
  const User* find(const std::string& name) const {
    auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : &users[found->second];
  }
  std::unordered_map<std::string, std::size_t> byName_;
};

// The adding run's side, recording what the steps asked of it.
class RecordingSteps : public AddingRunSteps {
 public:
  // Keeps a reference to the fixture's USERDATA, so each record shows the username and password as
  // they are at the moment of the call.
  RecordingSteps(USERDATA& data) : data_(data) {}
  struct Hand {
    HandOver step;
    std::string username, password;
  };
  void printStatus(const std::string& text) override { statuses.push_back(text); }
  void runProcessError(const std::string& text) override { errors.push_back(text); }
  void errorCodes(uint16_t code) override { codes.push_back(code); }
  void showData() override { ++shown; }
  // Recorded as "username/password"; "JDOE/N/A" in the tests shows a password field that holds
  // N/A.
  void writeNotCreated() override {
    notCreated.push_back(std::string(data_.username) + "/" + data_.password);
  }
  // The step is recorded before the hook runs, so the record shows the data the steps passed in,
  // even if the hook changes the files. It always reports success with 1.
  int16_t handOver(HandOver step) override {
    handed.push_back({step, data_.username, data_.password});
    if (onHandOver) onHandOver(step);
    return 1;
  }

  std::vector<std::string> statuses, errors, notCreated;
  std::vector<uint16_t> codes;
  std::vector<Hand> handed;
  int shown = 0;
  std::function<void(HandOver)> onHandOver;

 private:
  USERDATA& data_;
};

class AddonTest : public ::testing::Test {
 protected:
  // With seed 1, generated passwords take their digits from the start of a fixed sequence; for
  // example, DOEO gets 0518.
  AddonTest() {
    initUname(uname);
    state.random.seed(1);  // digits 0 5 1 8 5 4 3 8 8 7 1 8
  }

  // Clears the user and data before setting the names, so no username or password carries over
  // from a previous call. Tests that supply a username or password copy it in after calling this.
  void person(const char* last, const char* first, const char* middle = "") {
    clearGlobalUserInfo(user, data);
    initNames(user, first, middle, last);
    make_fullname(user, data);
  }

  // Writes kFullnameFile and kUsernameFile from the server scan; the tests show 0 for success and
  // 1 when a file cannot be written or the scan fails.
  int16_t createNameFiles() {
    return createBinderyInfoFiles(server, steps, state, kFullnameFile, kUsernameFile);
  }

  // What the adding run's create steps do with the working files.
  void recordCreatedAccounts() {
    // Makes handovers act as a run would. A real create also adds the username to the server. A
    // real or mock create appends a line to the created report and adds the full name and username
    // to the name files, so a later identical person is found as a duplicate.
    steps.onHandOver = [this](HandOver step) {
      if (step == HandOver::Create) server.add(data.username);
      if (step == HandOver::Create || step == HandOver::MockCreate) {
        std::string name = data.username;
        // The username is padded to 15 characters and followed by a tab and the last name; "LEEA"
        // gets 11 blanks, and a name of 15 or more gets none, because of the min.
        printTextString(name + std::string(15 - std::min<std::size_t>(15, name.size()), ' ') +
                            "\t" + user.last_name + "\n",
                        kCreatedReport, 0);
        updateBinderyInfoFiles(steps, data.fullname, data.username);
      }
    };
  }

  // Members are built in declaration order: steps refers to data and ctx refers to the members
  // above it, so ctx must stay last.
  testing::ScratchDir dir;
  USERINFO user{};
  USERDATA data{};
  RUNINFO runinfo{0, 0, 0, kDelimTab, 0};
  USERNAME_CREATION_NAMES uname{};
  TemplatePassword templ{"SALES", 0, 0};
  AddonState state;
  FakeServer server;
  RecordingSteps steps{data};
  AddonContext ctx{user, data, runinfo, uname, templ, state, server, steps};
};

// Takes the first word of each name and joins the non-empty ones with one blank, so "Mary Ann",
// "Q", "van Dyke" gives "Mary Q van"; bytes above 127 are kept as they are.
TEST(MakeFullname, FirstWordOfEachNameSeparatedByOneBlank) {
  struct Case {
    const char *first, *middle, *last, *fullname;
  } cases[] = {
      {"Mary Ann", "Q", "van Dyke", "Mary Q van"},
      {"John", "", "", "John"},
      {"", "", "Doe", "Doe"},
      {"John", "", "Doe", "John Doe"},
      {" Mary", "Q", "X", " Q X"},  // a first name beginning with a blank: one leading blank
      {"Mary", " Q", "X", "Mary X"},  // other parts beginning with a blank add nothing
      {"", "", "", ""},
      {"J\xE9r\xF4me", "", "d'Arc", "J\xE9r\xF4me d'Arc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "|" + c.middle + "|" + c.last);
    USERINFO user{};
    USERDATA data{};
    initNames(user, c.first, c.middle, c.last);
    make_fullname(user, data);
    EXPECT_STREQ(data.fullname, c.fullname);
  }
}

// The password is up to four username characters plus four digits. When fmin is set and min is
// longer, more digits are added to reach min: "ABC" with min 10 gets 0518543. When fmin is 0, min
// is ignored.
TEST_F(AddonTest, PasswordAlgorithmTakesFourCharactersAndRandomDigits) {
  struct Case {
    const char* username;
    int16_t fmin;
    uint8_t min;
    std::string password;
  } cases[] = {
      {"DOEJ", 0, 0, "DOEJ0518"},
      {"QUENNEVF", 1, 6, "QUEN0518"},
      {"ABC", 0, 10, "ABC0518"},       // a minimum the template does not set
      {"ABC", 1, 10, "ABC0518543"},    // three characters, four digits, extended to 10
      {"", 0, 0, "0518"},
      {"ABC", 1, 200, "ABC0518543887" + std::string()},  // cut below; see the length check
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.username);
    // Reseeded for each case, so every case starts its digits at 0518.
    state.random.seed(1);
    std::strcpy(data.username, c.username);
    passwordAlgorithm(data, {"T", c.fmin, c.min}, state.random);
    // The literal for min 200 holds only the first 13 characters; the rest is checked through the
    // length.
    if (c.min == 200) {
      EXPECT_EQ(std::strlen(data.password), 79u);  // the password field's limit
      EXPECT_EQ(std::string(data.password).substr(0, 13), c.password);
    } else {
      EXPECT_EQ(data.password, c.password);
    }
  }
}

TEST_F(AddonTest, PasswordSameAsUsernameIsExtendedToTheMinimum) {
  std::strcpy(data.username, "DOEJ");
  passwordSameAsUsername(ctx);
  EXPECT_STREQ(data.password, "DOEJ");
  EXPECT_TRUE(steps.errors.empty());

  // With fmin set and min 7, the 4-character username is padded with the first random digits to
  // DOEJ051, and the shortfall is also reported as an error.
  templ = {"SALES", 1, 7};
  passwordSameAsUsername(ctx);
  EXPECT_STREQ(data.password, "DOEJ051");
  EXPECT_EQ(steps.errors, std::vector<std::string>{loadText(IDS_PASSWORD_NOT_LONG_ENOUGH_PASSWORD)});
}

// The server's DOEJ belongs to "Jack Doe", so John Doe is no duplicate, but DOEJ is taken. The
// next candidate, DOEO, takes the second letter of John and gets password DOEO0518.
TEST_F(AddonTest, FullNameRunFindsAFreeUsername) {
  server.add("SUPERVISOR");
  server.add("DOEJ", "Jack Doe");
  ASSERT_EQ(createNameFiles(), 0);
  person("Doe", "John");
  EXPECT_EQ(processFullname(ctx, 0, 0), 1);
  EXPECT_EQ(state.acctExists, 0);
  ASSERT_EQ(steps.handed.size(), 1u);
  EXPECT_EQ(steps.handed[0].step, HandOver::Create);
  EXPECT_EQ(steps.handed[0].username, "DOEO");
  EXPECT_EQ(steps.handed[0].password, "DOEO0518");
  EXPECT_EQ(steps.statuses, (std::vector<std::string>{loadText(IDS_ONE_MOMENT_SEARCHING_BINDERY_FOR), loadText(IDS_SEARCHING_FOR_DUPLICATE_FULL_NAME),
                                                      loadText(IDS_FINDING_UNIQUE_USERNAME)}));
  EXPECT_EQ(steps.shown, 1);
  EXPECT_TRUE(steps.errors.empty());
}

// "JOHN doe" matches "John Doe" regardless of case. Without modifyIfDup the person is not created:
// the error names the existing username and the not-created entry carries N/A as the password.
TEST_F(AddonTest, DuplicateFullNameIsReportedWithTheExistingUsername) {
  server.add("JDOE", "JOHN doe");
  ASSERT_EQ(createNameFiles(), 0);
  person("Doe", "John");
  EXPECT_EQ(processFullname(ctx, 0, 0), 0);
  EXPECT_EQ(state.acctExists, 1);
  EXPECT_EQ(steps.errors,
            std::vector<std::string>{"Doe, John: Duplicate FULLNAME found on server with username JDOE"});
  EXPECT_EQ(steps.notCreated, std::vector<std::string>{"JDOE/N/A"});
  EXPECT_TRUE(steps.handed.empty());
}

// With modifyIfDup and password mode 1, the existing account is handed over to Modify, and the
// password equals the username.
TEST_F(AddonTest, DuplicateFullNameIsModifiedWhenAsked) {
  server.add("jdoe", "John Doe");
  ASSERT_EQ(createNameFiles(), 0);
  runinfo.modifyIfDup = 1;
  person("Doe", "John");
  EXPECT_EQ(processFullname(ctx, 1, 0), 1);
  EXPECT_EQ(state.acctExists, 1);
  ASSERT_EQ(steps.handed.size(), 1u);
  EXPECT_EQ(steps.handed[0].step, HandOver::Modify);
  EXPECT_EQ(steps.handed[0].username, "JDOE");  // upper-cased from username.inf
  EXPECT_EQ(steps.handed[0].password, "JDOE");
  EXPECT_EQ(steps.statuses.back(), loadText(IDS_DUPLICATE_USERNAME_FOUND_ON_SERVER));
}

// Run once for real and once as a mock. The second Lee, Ann is found through the name files that
// recordCreatedAccounts updated, because a mock run adds nothing to the server.
TEST_F(AddonTest, SameFullNameTwiceInOneRun) {
  for (int16_t mock : {int16_t{0}, int16_t{1}}) {
    SCOPED_TRACE(mock);
    std::remove(kCreatedReport);
    server.clear();
    server.add("SUPERVISOR");
    steps.handed.clear();
    steps.errors.clear();
    ASSERT_EQ(createNameFiles(), 0);
    recordCreatedAccounts();
    person("Lee", "Ann");
    EXPECT_EQ(processFullname(ctx, 0, mock), 1);
    person("Lee", "Ann");
    EXPECT_EQ(processFullname(ctx, 0, mock), 0);
    ASSERT_EQ(steps.handed.size(), 1u);
    EXPECT_EQ(steps.handed[0].step, mock ? HandOver::MockCreate : HandOver::Create);
    EXPECT_EQ(steps.errors, std::vector<std::string>{
                                "Lee, Ann: Duplicate FULLNAME found on server with username LEEA"});
  }
}

TEST_F(AddonTest, MockRunSeesUsernamesOfEarlierLinesInTheCreatedReport) {
  server.add("SUPERVISOR");
  ASSERT_EQ(createNameFiles(), 0);
  printTextString(loadText(IDS_CREATED_HEADER) + loadText(IDS_CREATED_HEADER_RULE), kCreatedReport, 1);
  recordCreatedAccounts();
  person("Doe", "John");
  EXPECT_EQ(processFullname(ctx, 0, 1), 1);
  person("Doe", "Jane");
  EXPECT_EQ(processFullname(ctx, 0, 1), 1);
  ASSERT_EQ(steps.handed.size(), 2u);
  EXPECT_EQ(steps.handed[0].username, "DOEJ");
  EXPECT_EQ(steps.handed[1].username, "DOEA");  // DOEJ is in CREATED.RPT; next is A of Jane
  EXPECT_EQ(steps.handed[1].step, HandOver::MockCreate);
  EXPECT_EQ(server.users.size(), 1u);  // nothing created on the server
}

// With every name taken, no candidate is left; the not-created entry has N/A as its username, and
// the password after the slash is not checked.
TEST_F(AddonTest, NoUniqueUsernameLeft) {
  ASSERT_EQ(createNameFiles(), 0);
  server.everyNameTaken = true;
  person("Doe", "John");
  EXPECT_EQ(processFullname(ctx, 0, 0), 0);
  EXPECT_EQ(steps.errors, std::vector<std::string>{
                              "Doe, John: A unique username could not be generated for this user"});
  EXPECT_EQ(steps.notCreated.size(), 1u);
  EXPECT_EQ(steps.notCreated[0].substr(0, 4), "N/A/");
}

// Password mode 2 takes the supplied password. Error messages end in a blank and are cut to 79
// characters, as the long-title case shows. Unlike passwordAlgorithm, the minimum length applies
// here even when fmin is 0.
TEST_F(AddonTest, SuppliedPasswordChecks) {
  const std::string longTitle = "A VERY LONG TEMPLATE TITLE FOR THE SALES TEAM";
  struct Case {
    const char* password;
    const char* title;
    int16_t fmin;
    uint8_t min;
    int16_t result;
    std::string error;
    const char* notCreated;
  } cases[] = {
      {"", "SALES", 0, 0, 0, "Doe, John: PASSWORD requested but not supplied in text file ",
       "NO MATCH/NOT_FOUND"},
      // The minimum counts even when the template does not set it.
      {"ABC", "SALES", 0, 6, 0,
       "Doe, John: PASSWORD not long enough - Verify length in SALES template ", "NO MATCH/ABC"},
      {"ABC", longTitle.c_str(), 1, 6, 0,
       ("Doe, John: PASSWORD not long enough - Verify length in " + longTitle + " template ")
           .substr(0, 79),
       "NO MATCH/ABC"},
      {"ABCDEF", "SALES", 1, 6, 1, "", ""},
  };
  // The name files are built once for all cases; the server is empty, so every username is free.
  ASSERT_EQ(createNameFiles(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    steps.errors.clear();
    steps.notCreated.clear();
    steps.handed.clear();
    templ = {c.title, c.fmin, c.min};
    person("Doe", "John");
    std::strcpy(data.password, c.password);
    EXPECT_EQ(processFullname(ctx, 2, 0), c.result);
    if (c.result == 0) {
      EXPECT_EQ(steps.errors, std::vector<std::string>{c.error});
      EXPECT_EQ(steps.notCreated, std::vector<std::string>{c.notCreated});
    } else {
      ASSERT_EQ(steps.handed.size(), 1u);
      EXPECT_EQ(steps.handed[0].password, c.password);  // a supplied password is kept
    }
  }
}

TEST_F(AddonTest, SuppliedUsernameChecks) {
  server.add("JDOE");
  person("Doe", "John");
  std::strcpy(data.username, "JDOE");
  EXPECT_EQ(processUsername(ctx, 0, 0), 0);
  EXPECT_EQ(state.acctExists, 1);
  EXPECT_EQ(steps.errors, std::vector<std::string>{
                              "Doe, John: Duplicate USERNAME found on server with username JDOE"});
  EXPECT_EQ(steps.notCreated, std::vector<std::string>{"JDOE/N/A"});

  runinfo.modifyIfDup = 1;
  person("Doe", "John");
  std::strcpy(data.username, "JDOE");
  EXPECT_EQ(processUsername(ctx, 1, 0), 1);
  EXPECT_EQ(steps.statuses.back(), loadText(IDS_DUPLICATE_USERNAME_FOUND_ON_SERVER));
  ASSERT_EQ(steps.handed.size(), 1u);
  EXPECT_EQ(steps.handed[0].step, HandOver::Modify);
  EXPECT_EQ(steps.handed[0].password, "JDOE");

  person("Roe", "Jane");
  std::strcpy(data.username, "JROE");
  std::strcpy(data.password, "SECRET");
  // A new username with mode 2 creates the account and keeps the supplied SECRET.
  EXPECT_EQ(processUsername(ctx, 2, 0), 1);
  EXPECT_EQ(state.acctExists, 0);
  EXPECT_EQ(steps.handed.back().step, HandOver::Create);
  EXPECT_EQ(steps.handed.back().password, "SECRET");

  person("Roe", "Jane");
  std::strcpy(data.username, "JROE");
  EXPECT_EQ(processUsername(ctx, 2, 0), 0);  // supplied but empty
  EXPECT_EQ(steps.notCreated.back(), "JROE/NOT_FOUND");

  person("Roe", "Jane");
  std::strcpy(data.username, "JROE");
  // No earlier call here used any random digits, so the mock password still starts the seed-1
  // sequence: JROE0518.
  EXPECT_EQ(processUsername(ctx, 0, 1), 1);
  EXPECT_EQ(steps.handed.back().step, HandOver::MockCreate);
  EXPECT_EQ(steps.handed.back().password, "JROE0518");
}

// The report's "jroe" refuses JROE regardless of case, but not JRO or JROEX, so usernames must
// match in full. USERNAME is refused because the header line starts with that title.
TEST_F(AddonTest, MockRunRefusesAUsernameAlreadyInTheCreatedReport) {
  printTextString(loadText(IDS_CREATED_HEADER) + loadText(IDS_CREATED_HEADER_RULE) + "jroe           \tRoe\n", kCreatedReport, 1);
  struct Case {
    const char* username;
    int16_t result;
  } cases[] = {{"JROE", 0}, {"JRO", 1}, {"JROEX", 1}, {"USERNAME", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.username);
    steps.errors.clear();
    person("Roe", "Jane");
    std::strcpy(data.username, c.username);
    EXPECT_EQ(processUsername(ctx, 0, 1), c.result);
    if (c.result == 0) {
      EXPECT_EQ(steps.errors, std::vector<std::string>{
                                  "Roe, Jane: DUPLICATE username already processed "});
    }
  }
}

// A lookup failure returns 0 and passes the server code to errorCodes.
TEST_F(AddonTest, ServerFailureOnLookUpIsReported) {
  server.lookupError = 0x89FE;
  EXPECT_EQ(checkIfUsernameExists(server, steps, "JDOE"), 0);
  EXPECT_EQ(steps.codes, std::vector<uint16_t>{0x89FE});
}

// The name files get one line per user in scan order. A missing or unreadable identification gives
// a blank line, and a read error also reports the user and its code. "Ann\r\nLee\x1A" is written
// as "Ann Lee ", and the 128-byte value is kept whole.
TEST_F(AddonTest, NameFilesMirrorTheServerLineForLine) {
  server.add("SUPERVISOR");
  server.add("JDOE", "John Doe");
  server.add("BROKEN", "x", 0x8801);
  server.add("SPLIT", std::string("Ann\r\nLee\x1A"));
  server.add("FULL", std::string(128, 'F'));  // a value that fills its segment
  ASSERT_EQ(createNameFiles(), 0);
  EXPECT_EQ(readBytes(kFullnameFile),
            " \r\nJohn Doe\r\n \r\nAnn Lee \r\n" + std::string(128, 'F') + "\r\n");
  EXPECT_EQ(readBytes(kUsernameFile), "SUPERVISOR\r\nJDOE\r\nBROKEN\r\nSPLIT\r\nFULL\r\n");
  EXPECT_EQ(steps.errors, std::vector<std::string>{"BROKEN: Error reading fullname."});
  EXPECT_EQ(steps.codes, std::vector<uint16_t>{0x8801});

  EXPECT_EQ(updateBinderyInfoFiles(steps, "Mary Q van", "VANM"), 1);
  EXPECT_EQ(updateBinderyInfoFiles(steps, "Bo Li", "LIB"), 1);
  EXPECT_EQ(readBytes(kFullnameFile), " \r\nJohn Doe\r\n \r\nAnn Lee \r\n" +
                                          std::string(128, 'F') + "\r\n\r\nMary Q van\r\nBo Li");
  EXPECT_EQ(readBytes(kUsernameFile), "SUPERVISOR\r\nJDOE\r\nBROKEN\r\nSPLIT\r\nFULL\r\n"
                                      "\r\nVANM\r\nLIB");

  EXPECT_EQ(checkFullnameInFile(state, kFullnameFile, "JOHN DOE"), 2);
  EXPECT_EQ(checkFullnameInFile(state, kFullnameFile, "mary q VAN"), 7);
  EXPECT_EQ(checkFullnameInFile(state, kFullnameFile, "Bo Li"), 8);
  EXPECT_EQ(checkFullnameInFile(state, kFullnameFile, "John"), 0);
  EXPECT_EQ(checkFullnameInFile(state, kFullnameFile, ""), 0);  // not the blank line 6
  EXPECT_EQ(checkFullnameInFile(state, "none.inf", "John Doe"), 0);
  char username[49];
  EXPECT_EQ(getUsernameFromFile(state, 7, username), 1);
  EXPECT_STREQ(username, "VANM");
  // An empty line gives 0 and leaves the username empty; a line past the end also gives 0.
  EXPECT_EQ(getUsernameFromFile(state, 6, username), 0);
  EXPECT_STREQ(username, "");
  EXPECT_EQ(getUsernameFromFile(state, 99, username), 0);
}

TEST_F(AddonTest, NameFilesThatCannotBeWrittenStopTheRun) {
  std::filesystem::create_directory(kFullnameFile);
  EXPECT_EQ(createNameFiles(), 1);
  EXPECT_EQ(steps.errors, std::vector<std::string>{loadText(IDS_ERROR_OPENING_FILE_STORE_FULLNAME)});
  std::filesystem::remove(kFullnameFile);
  std::filesystem::create_directory(kUsernameFile);
  steps.errors.clear();
  EXPECT_EQ(createNameFiles(), 1);
  EXPECT_EQ(steps.errors, std::vector<std::string>{loadText(IDS_ERROR_OPENING_FILE_STORE_USERNAME)});

  // kUsernameFile is still a directory here, so the update fails with 0 and names that file.
  EXPECT_EQ(updateBinderyInfoFiles(steps, "A B", "BA"), 0);
  EXPECT_EQ(steps.errors.back(), std::string("Error opening file ") + kUsernameFile);
}

TEST_F(AddonTest, AFailingUserScanStopsTheRun) {
  server.add("SUPERVISOR");
  server.add("JDOE");
  // The scan fails on its second user, with index 1.
  server.failScanAt = 1;
  EXPECT_EQ(createNameFiles(), 1);
  EXPECT_EQ(steps.codes, std::vector<uint16_t>{0x8801});
}

// Every line of a file as a reader in text mode sees it.
std::vector<std::string> linesOf(const std::string& file) {
  // Lines are split on LF only. A missing file gives no lines, an empty file gives one empty line,
  // and a trailing LF gives an empty last line.
  std::vector<std::string> lines;
  FilePtr handle = openFile(file, "rb");
  if (!handle) return lines;
  TextReader reader(handle.get());
  lines.emplace_back();
  for (int ch = reader.get(); ch != EOF; ch = reader.get()) {
    if (ch == '\n')
      lines.emplace_back();
    else
      lines.back() += static_cast<char>(ch);
  }
  return lines;
}

void appendBytes(const std::string& file, const std::string& bytes) {
  writeBytes(file, readBytes(file) + bytes);
}

// The indexes must answer exactly what reading the files line by line answers, while the
// files grow, are cut short, are deleted and come back.
TEST_F(AddonTest, IndexesAnswerLikeTheLineByLineRule) {
  // A fixed seed makes a failing step reproducible. pick needs n above 0, which is why the cut is
  // guarded by size > 0.
  std::mt19937 random(20240611);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  // The pool has near-duplicates that differ in case, in blanks, in what follows DOEJ (comma, tab
  // or blank), in bytes above 127, and lines of 48 and 60 characters. The queries add prefixes and
  // lengths around 48.
  const std::vector<std::string> pool = {"John Doe", "JOHN DOE", "jdoe", "JDOE", "Ann",
                                         "ann lee",  "A",        " ",    "",     "DOEJ, x",
                                         "DOEJ\tx",  "DOEJ x",   "Z\xE9", "\xFF" "DOEJ",
                                         std::string(47, 'Q') + " x", std::string(60, 'Q')};
  std::vector<std::string> queries = pool;
  queries.insert(queries.end(), {"DOEJ", "doej", "DOE", "ANN LEE", "John", "Z\xC9", "\xFF",
                                 std::string(47, 'q'), std::string(47, 'Q') + " ",
                                 std::string(48, 'Q'), std::string(49, 'Q')});

  const std::string file = "grow.txt";
  writeBytes(file, "");
  // Each step changes the file: a cut, an appended 0x1A, a delete or a bare CR each one time in
  // twenty, otherwise an appended line. Every query is then compared with a plain scan, and every
  // line number with linesOf.
  for (int step = 0; step < 400; ++step) {
    std::size_t size = readBytes(file).size();
    switch (pick(20)) {
      case 0:  // cut short
        if (size > 0) writeBytes(file, readBytes(file).substr(0, pick(size)));
        break;
      case 1:
        appendBytes(file, "\x1A" "after\r\n");
        break;
      case 2:
        std::filesystem::remove(file);
        break;
      case 3:  // a carriage return that is no line end
        appendBytes(file, "\r" + pool[pick(pool.size())]);
        break;
      default:
        // A new line starts with CR LF one time in three and with a bare LF otherwise.
        printTextString((pick(3) == 0 ? "\r\n" : "\n") + pool[pick(pool.size())], file, 0);
    }
    for (const std::string& q : queries) {
      SCOPED_TRACE("step " + std::to_string(step) + " query [" + q + "]");
      ASSERT_EQ(state.lookups.lineEqualTo(file, q), scanForLineEqualTo(file, q));
      ASSERT_EQ(state.lookups.lineBeginsWith(file, q), scanForLineBeginningWith(file, q));
    }
    std::vector<std::string> lines = linesOf(file);
    // Numbers 0 and lines.size() + 1 are included, so both out-of-range ends must report nothing.
    for (int32_t number = 0; number <= static_cast<int32_t>(lines.size()) + 1; ++number) {
      std::string text;
      bool found = state.lookups.lineText(file, number, text);
      bool exists = number >= 1 && number <= static_cast<int32_t>(lines.size());
      ASSERT_EQ(found, exists) << "step " << step << " line " << number;
      if (exists) {
        ASSERT_EQ(text, lines[static_cast<std::size_t>(number - 1)]) << "step " << step;
      }
    }
  }
}

TEST_F(AddonTest, TensOfThousandsOfServerUsers) {
  for (int i = 0; i < 30000; ++i) {
    std::string n = std::to_string(i);
    // Every tenth user has no identification, so its line in the full-name file is blank.
    if (i % 10 == 0)
      server.add("U" + n);
    else
      server.add("U" + n, "First" + n + " Last" + n);
  }
  ASSERT_EQ(createNameFiles(), 0);
  for (int i = 1; i < 30000; i += 997) {
    std::string n = std::to_string(i);
    int32_t line = checkFullnameInFile(state, kFullnameFile, "first" + n + " LAST" + n);
    // User i is on line i + 1; i = 6980 is sampled (1 + 7 × 997) and has no identification, so it
    // gives 0.
    EXPECT_EQ(line, i % 10 == 0 ? 0 : i + 1);
    char username[49];
    EXPECT_EQ(getUsernameFromFile(state, i + 1, username), 1);
    EXPECT_EQ(std::string(username), "U" + n);
  }
  for (int i = 0; i < 2000; ++i) {
    std::string n = std::to_string(i);
    ASSERT_EQ(updateBinderyInfoFiles(steps, "New" + n + " Person", "NEW" + n), 1);
    ASSERT_EQ(checkFullnameInFile(state, kFullnameFile, "NEW" + n + " PERSON"), 30001 + 1 + i);
  }
  // After the appends, a plain scan for the lower-cased name finds the same line as the index.
  EXPECT_EQ(scanForLineEqualTo(kFullnameFile, "new1999 person"), 30001 + 1 + 1999);
}

}  // namespace
}  // namespace velm
