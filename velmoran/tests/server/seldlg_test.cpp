// The selection and restriction-entry dialogs' logic against a real server: the user
// search, one account chosen for each command, the single-user delete, the password
// change, the home directory base checked and made.
#include <gtest/gtest.h>

#include "entry.h"
#include "resource.h"
#include "runfunctions.h"
#include "selcrit.h"
#include "selection.h"
#include "server_fixture.h"
#include "tempint.h"
#include "wadapted.h"

namespace velm::testing {
namespace {

class SelDlgTest : public ServerTest {
 protected:
  // Runs the base fixture's setup before installing the run functions into state.runs, so every
  // test starts from the server fixture's state with those functions in place.
  void SetUp() override {
    ServerTest::SetUp();
    installRunFunctions(state.runs);
  }
  // Collects each name the search reports. The second callback clears state.contflag once
  // stopAfter names are held, which ends the search. With stopAfter 1, the first name makes
  // names.size() equal 1, so the flag drops and exactly one name comes back. A non-empty notice
  // fails the calling test.
  std::vector<std::string> search(const std::string& pattern, std::size_t stopAfter = 100) {
    std::vector<std::string> names;
    forms::Notice n = forms::searchUsers(
        state, pattern, [&](const std::string& name) { names.push_back(name); },
        [&] {
          if (names.size() >= stopAfter) state.contflag = 0;
        });
    EXPECT_TRUE(n.empty()) << n.text;
    return names;
  }
};

TEST_F(SelDlgTest, SearchListsTheMatchingUsersUntilStopped) {
  for (const char* u : {"JDOE", "JANE", "BOB"}) makeUser(u);
  std::vector<std::string> j = search("J*");
  // Sorted before comparing so the test does not depend on the order the server returns matches
  // in.
  std::sort(j.begin(), j.end());
  EXPECT_EQ(j, (std::vector<std::string>{"JANE", "JDOE"}));
  // "*" matches all three users, but stopAfter 1 limits the result to one.
  EXPECT_EQ(search("*", 1).size(), 1u);  // Stop after the first
  EXPECT_TRUE(search("X*").empty());
}

TEST_F(SelDlgTest, ChoosingOneAccountForEachCommand) {
  makeUser("JDOE");
  // JDOE becomes a trustee of SYS:HOMEJD, so the delete report checked at the end of this test
  // must name that directory.
  ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, "SYS:HOMEJD", 0x20), 0);
  ASSERT_EQ(BVADDTRUSTEE(state.gconn, 0, "SYS:HOMEJD", userId("JDOE"), 0xFB), 0);
  // Set beforehand so the check below can show that choosing an account resets it to 0.
  state.gchange.fdirHome = 1;  // left over from an earlier command
  state.menuItem = IDM_MOD_INDIVIDUAL;
  // Under the modify-individual command, an unknown name is refused with a notice, and no account
  // is chosen.
  forms::SelectUserResult r = forms::chooseUser(state, "NOSUCH", false);
  EXPECT_EQ(r.step, forms::SelectUserStep::Refused);
  EXPECT_EQ(r.notice.text, "No such user object.");

  r = forms::chooseUser(state, "JDOE", false);
  EXPECT_EQ(r.step, forms::SelectUserStep::ShowRestrictions);
  EXPECT_STREQ(state.current_data.username, "JDOE");
  EXPECT_EQ(state.gchange.fdirHome, 0);
  EXPECT_EQ(state.gchange.freqPw, 0);  // read from the account ("g6"); cleared it is 2

  // An account whose name holds a blank cannot travel in "g6" (it would read J's): it is
  // not read.
  makeUser("J");
  // Made directly on the server, beside an account named J, so a name with a blank exists to be
  // chosen.
  ASSERT_EQ(BVCREATEOBJECT(state.gconn, "J DOE", kObjectTypeUser, 0, 0x31), 0);
  r = forms::chooseUser(state, "J DOE", true);
  EXPECT_EQ(r.step, forms::SelectUserStep::Failed);
  EXPECT_EQ(r.notice.text, "Error accessing user. Do you want to view the errorlog?");
  EXPECT_EQ(r.notice.icon, MbIcon::Question);

  // Under the delete command, the supervisor account is refused before any confirmation is asked.
  state.menuItem = IDM_DEL_INDIVIDUAL;
  r = forms::chooseUser(state, forms::selectUserName("supervisor"), true);
  EXPECT_EQ(r.step, forms::SelectUserStep::Refused);
  EXPECT_EQ(r.notice.text, "Cannot delete SUPERVISOR user.");

  // A deletable account is not removed yet: the result asks a Yes/No question that names the
  // report file.
  r = forms::chooseUser(state, "JDOE", false);
  ASSERT_EQ(r.step, forms::SelectUserStep::ConfirmDelete);
  EXPECT_EQ(r.notice.text,
            "Are you sure you want to delete the user JDOE?\nThe user's trustee directories will be "
            "saved in a file called JDOE.RPT\n(Delete them with the Delete Directories option.)");
  EXPECT_EQ(r.notice.buttons, MbButtons::YesNo);
  // The delete runs only when the built command is handed to WINmassMode. The object lookup then
  // fails, and the report lists the trustee directory.
  const auto command = forms::deleteUserCommand("JDOE");
  ASSERT_TRUE(command);
  EXPECT_EQ(WINmassMode(state, *command), 0);
  uint32_t id = 0;
  EXPECT_EQ(BVGETOBJECTID(state.gconn, "JDOE", kObjectTypeUser, &id), kNoSuchObject);
  EXPECT_NE(readBytes("JDOE.RPT").find("HOMEJD"), std::string::npos);
}

TEST_F(SelDlgTest, PasswordChange) {
  makeUser("JDOE");
  std::snprintf(state.current_data.username, sizeof state.current_data.username, "JDOE");
  // Two different entries are refused before the server is asked.
  forms::PasswordChangeResult r = forms::changePassword(state, "secret1", "secret2");
  EXPECT_EQ(r.outcome, forms::PasswordChange::Mismatch);
  EXPECT_EQ(r.notice.text, "Passwords are not the same.  Please retry.");

  r = forms::changePassword(state, "newpass1", "NEWPASS1");  // both upper-cased
  EXPECT_EQ(r.outcome, forms::PasswordChange::Changed);
  EXPECT_EQ(r.notice.text, "Passwords was successfully changed.");
  EXPECT_EQ(r.notice.caption, IDS_PASSWORD_CHANGED);
  // The new password is the account's: a change from it goes through, from another not.
  EXPECT_NE(BVCHANGEOBJECTPASSWORD(state.gconn, "JDOE", kObjectTypeUser, "PASSWORD1", "NEWPASS2"), 0);
  EXPECT_EQ(BVCHANGEOBJECTPASSWORD(state.gconn, "JDOE", kObjectTypeUser, "NEWPASS1", "NEWPASS2"), 0);

  // Points the current account at a missing user, so the server call fails and the failure is
  // written to the error log.
  std::snprintf(state.current_data.username, sizeof state.current_data.username, "NOSUCH");
  r = forms::changePassword(state, "x", "x");
  EXPECT_EQ(r.outcome, forms::PasswordChange::Failed);
  EXPECT_EQ(r.notice.text, "Error occurred.  Password was NOT changed. Do you want to view the errorlog?");
  // rfind with position 0 matches only at offset 0, so this checks that the log begins with the
  // message.
  EXPECT_EQ(readBytes(kErrorLogFile).rfind("Error occurred.  Password was NOT changed.\r\n", 0), 0u);
}

TEST_F(SelDlgTest, HomeDirectoryBaseCheckedAndMade) {
  ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, "SYS:USERS", 0x20), 0);
  // A lower-case path that exists is accepted, stored upper-cased, and marks the home directory as
  // set.
  forms::HomeResult r = forms::acceptHome(state, "sys:users");
  EXPECT_EQ(r.step, forms::HomeStep::Accepted);
  EXPECT_STREQ(state.gchange.dirHome, "SYS:USERS");
  EXPECT_EQ(state.gchange.fdirHome, 1);

  // A missing directory asks the user first. The record changes only when createHome runs.
  r = forms::acceptHome(state, "SYS:USERS\\STAFF");
  ASSERT_EQ(r.step, forms::HomeStep::AskCreate);
  EXPECT_EQ(r.notice.text, "Directory does not exist.  Create?");
  EXPECT_EQ(r.notice.caption, IDS_CREATE_DIRECTORY);
  EXPECT_STREQ(state.gchange.dirHome, "SYS:USERS");  // No leaves the record alone
  r = forms::createHome(state, "SYS:USERS\\STAFF");
  EXPECT_EQ(r.step, forms::HomeStep::Accepted);
  EXPECT_EQ(r.notice.text, "Directory created successfully.");
  EXPECT_STREQ(state.gchange.dirHome, "SYS:USERS\\STAFF");
  // Once created, the same path is accepted without asking.
  EXPECT_EQ(forms::acceptHome(state, "SYS:USERS\\STAFF").step, forms::HomeStep::Accepted);

  // Creation fails when the parent directory is missing. The result offers the error log, which
  // holds the message.
  r = forms::createHome(state, "SYS:NOPARENT\\X");
  EXPECT_EQ(r.step, forms::HomeStep::Failed);
  EXPECT_EQ(r.notice.text, "Error trying to create directory. Do you want to view the errorlog?");
  EXPECT_NE(readBytes(kErrorLogFile).find("Error trying to create directory.\r\n"), std::string::npos);

  // An empty entry is accepted and clears the home-directory flag.
  r = forms::acceptHome(state, "");
  EXPECT_EQ(r.step, forms::HomeStep::Accepted);
  EXPECT_EQ(state.gchange.fdirHome, 0);
}

TEST_F(SelDlgTest, GroupsFromTheServer) {
  ASSERT_EQ(createGroup(state, "STAFF"), 0);
  ASSERT_EQ(createGroup(state, "STUDENTS"), 0);
  // A list that only gathers the strings added to it and ignores selection, enough to receive the
  // server's group names.
  struct Names : DialogList {
    std::vector<std::string> names;
    void addString(const std::string& n) override { names.push_back(n); }
    void selectString(const std::string&) override {}
  } list;
  ASSERT_EQ(getAllGroupNames(state, list, 0), 0);
  CHANGES c = clearedChanges();
  // STUDENTS exists on the server. GONE was never created, so the form has to drop it.
  std::snprintf(c.group[0], kNameSize, "STUDENTS");
  std::snprintf(c.group[1], kNameSize, "GONE");
  forms::GroupsForm form;
  form.open(c, list.names);
  // Only groups both recorded in the change and present on the server are shown as chosen.
  EXPECT_EQ(form.chosen(), std::vector<std::string>{"STUDENTS"});
  // STAFF, not in the change, stays available exactly once.
  EXPECT_EQ(std::count(form.available().begin(), form.available().end(), "STAFF"), 1);
}

}  // namespace
}  // namespace velm::testing
