// The selection criteria and restriction-entry dialogs in process, opened through the
// program's dialog table as the commands and the restriction pages open them, driven by
// a script as a person would: what they leave in the shared state, the boxes they show
// (answered by the script), the refusals. SelDlgServerTest runs against a daemon
// (server_fixture.sh); without one it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "adding.h"
#include "bvcalls.h"
#include "commandtable.h"
#include "dialog_script.h"
#include "entry_dialogs.h"
#include "files.h"
#include "main_window.h"
#include "recording_boxes.h"
#include "resource.h"
#include "resource_library.h"
#include "scratch_dir.h"
#include "startup.h"

namespace {

using velm::MbAnswer;
using velm::forms::Dialog;
using velm::testing::DialogScript;

// A button pressed as a click does: the state of a check box changes too. For a button
// whose dialog opens another one, post() instead, so that the script goes on.
void press(HWND d, int id) { SendDlgItemMessageA(d, id, BM_CLICK, 0, 0); }
// DialogScript::click does not wait for the press to be handled, so a nested dialog does not block
// the script.
void post(HWND d, int id) { DialogScript::click(d, id); }
void type(HWND d, int id, const std::string& text) { SetDlgItemTextA(d, id, text.c_str()); }
// Only BST_CHECKED counts; an indeterminate box reads as not ticked.
bool ticked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

// Reads every entry in list order. Each text is assumed to fit the 256-byte buffer.
std::vector<std::string> listItems(HWND d, int list) {
  std::vector<std::string> all;
  const LRESULT n = SendDlgItemMessageA(d, list, LB_GETCOUNT, 0, 0);
  for (LRESULT k = 0; k < n; ++k) {
    char text[256] = "";
    SendDlgItemMessageA(d, list, LB_GETTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(text));
    all.emplace_back(text);
  }
  return all;
}

// Selects `item` as a click does; with `open` it is double-clicked, posted (it opens a
// dialog or ends this one).
void pick(HWND d, int list, const std::string& item, bool open = false) {
  // LB_SELECTSTRING with -1 searches from the first item and selects the first entry that begins
  // with `item`.
  SendDlgItemMessageA(d, list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item.c_str()));
  HWND control = GetDlgItem(d, list);
  // Selecting by message does not notify the dialog, so the LBN_SELCHANGE a click would cause is
  // sent by hand, and the dialog updates as for a user (e.g. its button text).
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
  // Posted, not sent, because the double-click may open a nested modal dialog that would otherwise
  // block this step.
  if (open) PostMessageA(d, WM_COMMAND, MAKEWPARAM(list, LBN_DBLCLK), reinterpret_cast<LPARAM>(control));
}

class SelDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.loaded());
    // Boxes are recorded and answered by `boxes` instead of being shown.
    state.messageBoxes = &boxes;
    state.HomeDir = std::filesystem::current_path().string();
    // The table is the program's own, built over params, so each open() reaches the same dialog
    // procedure a command would.
    params.dialogs = velm::win::win32Dialogs(params);
    // The dialogs of other commands, noted as they open.
    for (Dialog d : {Dialog::Restrictions, Dialog::Viewer})
      params.dialogs[static_cast<std::size_t>(d)] = [this, d](velm::forms::MainWindowState&) {
        opened.push_back(velm::forms::dialogTemplateName(d));
        return 1;
      };
  }
  // The Dialog value indexes the table directly, and the dialog's result is returned as it is.
  int open(Dialog d) { return params.dialogs[static_cast<std::size_t>(d)](params.main); }
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const auto& b : boxes.shown) out.push_back(b.text);
    return out;
  }

  velm::testing::ScratchDir dir;
  velm::win::ResourceLibrary library;
  velm::win::LibraryTextSource texts{library};
  velm::VelmoranState state;
  // params takes library and state, both declared above it, so both are built before it.
  velm::win::MainWindowParams params{library.handle(), state};
  velm::testing::RecordingMessageBoxes boxes;
  std::vector<std::string> opened;
};

// The first OK with an empty name is refused with a stop box and the dialog stays open. The second
// OK takes "STAFF" and ends the dialog with 1.
TEST_F(SelDlgTest, GroupNameRefusedEmpty) {
  std::string caption;
  DialogScript script({[&](HWND d) {
    caption = DialogScript::caption(d);
    type(d, IDC_CRGROUP_GROUPS, "");
    press(d, IDOK);
    type(d, IDC_CRGROUP_GROUPS, "STAFF");
    press(d, IDOK);
    return true;
  }});
  EXPECT_EQ(open(Dialog::Group), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(caption, "Which Group?");
  EXPECT_EQ(shown(), std::vector<std::string>{"You must specify a group name."});
  EXPECT_EQ(boxes.shown[0].icon, velm::MbIcon::Stop);
  EXPECT_EQ(state.ggroup, "STAFF");
}

TEST_F(SelDlgTest, DateDialogsCheckTheirFields) {
  struct Case {
    Dialog dialog;
    const char* caption;
    const char* prompt;
    const char* month;  // typed first
    std::vector<std::string> boxes;
    int16_t monthTaken;
  };
  const std::string numbers = "You can only enter numbers.";
  // The three dates share one dialog but differ in what they take: "7x" in Expiration leaves month
  // 7 and no box, "1a" in Login is refused as not a number, and "13" in Today is refused as out of
  // range.
  const Case cases[] = {
      {Dialog::Expiration, "Older Than...", "Enter Expiration Date  (ie. 12-31-92)", "7x", {}, 7},
      {Dialog::Login, "Older Than...", "Enter Login Date  (ie. 12-31-92)", "1a", {numbers}, 0},
      {Dialog::Today, "Delete Accounts", "Enter Today's Date  (ie. 12-31-92)", "13",
       {"Value must be between 1 and 12 inclusive."}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption + std::string(" ") + c.prompt);
    boxes.shown.clear();
    state.gdates = {0, 0, 0};
    std::string caption, prompt, yearOpened, monthAfter;
    bool okAtOpening = true, okAfterYear = false;
    DialogScript script({[&](HWND d) {
      caption = DialogScript::caption(d);
      prompt = DialogScript::text(d, IDC_CRDATE_PROMPT);
      // tm_year counts years since 1900, and the field is expected to show exactly that count, not
      // a two-digit year.
      yearOpened = DialogScript::text(d, IDC_CRDATE_YEAR);  // today's, counted from 1900
      okAtOpening = DialogScript::enabled(d, IDOK);
      type(d, IDC_CRDATE_MONTH, c.month);
      monthAfter = DialogScript::text(d, IDC_CRDATE_MONTH);
      // A refused month leaves the field empty; typing 6 then lets OK be taken with a valid month.
      if (monthAfter.empty()) type(d, IDC_CRDATE_MONTH, "6");
      type(d, IDC_CRDATE_DAY, "15");
      type(d, IDC_CRDATE_YEAR, "94");
      okAfterYear = DialogScript::enabled(d, IDOK);
      press(d, IDOK);
      return true;
    }});
    EXPECT_EQ(open(c.dialog), 1);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(prompt, c.prompt);
    const std::time_t now = std::time(nullptr);
    EXPECT_EQ(yearOpened, std::to_string(std::localtime(&now)->tm_year));
    EXPECT_TRUE(okAtOpening);
    EXPECT_TRUE(okAfterYear);
    EXPECT_EQ(shown(), c.boxes);
    // monthTaken 0 marks a refused month, so the expected month is the 6 typed instead; for
    // Expiration it is 7, and the state is then {7, 15, 94}.
    const int16_t month = c.monthTaken != 0 ? c.monthTaken : 6;
    EXPECT_EQ(state.gdates, (std::array<int16_t, 3>{month, 15, 94}));
  }
}

TEST_F(SelDlgTest, RestrictionChoiceSetsTheListedFlags) {
  // Listing a group titles the dialog "List Users - STAFF".
  state.menuItem = IDM_LIST_GROUP;
  state.ggroup = "STAFF";
  // Set before opening to show that the dialog clears the home-directory flag, as expected below.
  state.gchange.fdirHome = 1;
  std::string caption;
  bool screen = false;
  DialogScript script({[&](HWND d) {
    caption = DialogScript::caption(d);
    screen = ticked(d, IDC_GCRESTR_SCREEN);
    // Select All ticks every box, FULLNAME is then unticked by a second click, and FILE moves the
    // output off the screen, which was ticked at opening.
    press(d, IDC_GCRESTR_SELECTALL);
    press(d, IDC_GCRESTR_FULLNAME);  // then one box off again
    press(d, IDC_GCRESTR_FILE);
    press(d, IDOK);
    return true;
  }});
  EXPECT_EQ(open(Dialog::RestrictionChoice), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(caption, "List Users - STAFF");
  EXPECT_TRUE(screen);
  EXPECT_EQ(state.gchange.ffullname, 0);
  EXPECT_EQ(state.gchange.freqPw, 1);
  EXPECT_EQ(state.gchange.fgroups, 1);
  EXPECT_EQ(state.gchange.fdirHome, 0);  // cleared on opening
  EXPECT_EQ(state.goutput, 1);

  DialogScript clear({[&](HWND d) {
    press(d, IDC_GCRESTR_SELECTALL);
    press(d, IDC_GCRESTR_CLEARALL);
    press(d, IDOK);
    return true;
  }});
  EXPECT_EQ(open(Dialog::RestrictionChoice), 1);
  // After Select All and then Clear All, freqPw is expected to be 2 while fgroups and goutput are
  // 0.
  EXPECT_EQ(state.gchange.freqPw, 2);
  EXPECT_EQ(state.gchange.fgroups, 0);
  EXPECT_EQ(state.goutput, 0);
}

// One script step is used per opening. The first opening shows the mock-run box ticked and OK
// gives grun 1. The second unticks it through Delete and gives grun 0. The third is cancelled and
// returns 0.
TEST_F(SelDlgTest, DeleteConfirmationStartsAsAMockRun) {
  bool mock = false;
  DialogScript script({[&](HWND d) {
        mock = ticked(d, IDC_GCSURE_MOCK);
        press(d, IDOK);
        return true;
      },
      [&](HWND d) {
        press(d, IDC_GCSURE_DELETE);
        press(d, IDOK);
        return true;
      },
      [&](HWND d) {
        press(d, IDCANCEL);
        return true;
      }});
  EXPECT_EQ(open(Dialog::Sure), 1);
  EXPECT_TRUE(mock);
  EXPECT_EQ(state.grun, 1);
  EXPECT_EQ(open(Dialog::Sure), 1);
  EXPECT_EQ(state.grun, 0);
  EXPECT_EQ(open(Dialog::Sure), 0);
  EXPECT_TRUE(script.finished());
}

TEST_F(SelDlgTest, LoginScriptAndBatchFile) {
  velm::testing::writeBytes("BATCH.BAT", "@echo off\r\n");
  std::vector<std::string> started;
  // The host opens the path dialog directly from the program's table. startProgram records the
  // command line instead of starting an editor.
  velm::win::DialogHost host;
  host.resources = library.handle();
  host.main = &params.main;
  host.table = &params.dialogs;
  host.startProgram = [&](const std::string& line) { started.push_back(line); };

  // OK on a missing file stays; Edit on a name without extension asks, makes it and
  // starts the editor on "NAME."; OK then takes it.
  boxes.answers = {MbAnswer::Ok, MbAnswer::Yes};
  bool editAtOpening = true;
  DialogScript script({[&](HWND d) {
    // Edit is expected disabled while the name field is empty.
    editAtOpening = DialogScript::enabled(d, IDC_ENFILE_EDIT);
    type(d, IDC_ENFILE_NAME, "NOSUCH.SCR");
    press(d, IDOK);
    type(d, IDC_ENFILE_NAME, "LOGINSCR");
    // Edit on "LOGINSCR" treats it as "LOGINSCR.", asks to create it, makes the file and starts
    // NOTEPAD.EXE on the quoted name. OK on "LOGINSCR." is then taken because the file now exists.
    press(d, IDC_ENFILE_EDIT);
    type(d, IDC_ENFILE_NAME, "LOGINSCR.");
    press(d, IDOK);
    return true;
  }});
  EXPECT_EQ(velm::win::runPathDialog(host, velm::forms::PathDialog::LoginScript), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_FALSE(editAtOpening);
  EXPECT_EQ(shown(), (std::vector<std::string>{"NOSUCH.SCR file does not exist.",
                                               "LOGINSCR. file does not exist.  Create?"}));
  EXPECT_EQ(started, std::vector<std::string>{"NOTEPAD.EXE \"LOGINSCR.\""});
  EXPECT_TRUE(std::filesystem::exists("LOGINSCR."));
  EXPECT_STREQ(state.gchange.dirLogin, "LOGINSCR.");
  EXPECT_EQ(state.gchange.fdirLogin, 1);

  // The batch file through the table: shown, Cancel leaves the record, OK empty clears.
  std::snprintf(state.gchange.dirBatch, sizeof state.gchange.dirBatch, "BATCH.BAT");
  state.gchange.fdirBatch = 1;
  std::string shownPath;
  DialogScript batch({[&](HWND d) {
        shownPath = DialogScript::text(d, IDC_ENFILE_NAME);
        type(d, IDC_ENFILE_NAME, "OTHER.BAT");
        press(d, IDCANCEL);
        return true;
      },
      [&](HWND d) {
        type(d, IDC_ENFILE_NAME, "");
        press(d, IDOK);
        return true;
      }});
  // Cancel returns 0 and leaves the record as it was, although another name had been typed. The
  // second opening, OK on an empty field, returns 1 and clears both the path and its flag.
  EXPECT_EQ(open(Dialog::BatchFile), 0);
  EXPECT_EQ(shownPath, "BATCH.BAT");
  EXPECT_STREQ(state.gchange.dirBatch, "BATCH.BAT");
  EXPECT_EQ(open(Dialog::BatchFile), 1);
  EXPECT_TRUE(batch.finished());
  EXPECT_STREQ(state.gchange.dirBatch, "");
  EXPECT_EQ(state.gchange.fdirBatch, 0);
}

// OK is disabled while the field is empty. 48 characters are refused with a box and the field is
// emptied, so only up to 47 pass, as the 47-character group created later shows.
TEST_F(SelDlgTest, NewGroupNameOfFortyEightRefused) {
  bool okAtOpening = true;
  std::string field;
  DialogScript script({[&](HWND d) {
    okAtOpening = DialogScript::enabled(d, IDOK);
    type(d, IDC_NEWGROUP_NAME, std::string(48, 'G'));
    press(d, IDOK);
    field = DialogScript::text(d, IDC_NEWGROUP_NAME);
    press(d, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(open(Dialog::NewGroup), 0);
  EXPECT_TRUE(script.finished());
  EXPECT_FALSE(okAtOpening);
  EXPECT_EQ(field, "");
  EXPECT_EQ(shown(), std::vector<std::string>{"Group name must be less than 48 characters."});
}

// Different texts in the two fields are refused with a box. The dialog stays open until Cancel,
// which returns 0.
TEST_F(SelDlgTest, PasswordsMustAgree) {
  std::snprintf(state.current_data.username, sizeof state.current_data.username, "JDOE");
  DialogScript script({[&](HWND d) {
    type(d, IDC_CHPWD_NEW, "one");
    type(d, IDC_CHPWD_RETYPE, "two");
    press(d, IDOK);
    press(d, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(open(Dialog::ChangePassword), 0);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(shown(), std::vector<std::string>{"Passwords are not the same.  Please retry."});
}

// ---- against a daemon

class SelDlgServerTest : public SelDlgTest {
 protected:
  // GTEST_SKIP in SetUp skips the test body too, so without BRIVANE_NET none of the tests below
  // touch a server.
  void SetUp() override {
    if (std::getenv("BRIVANE_NET") == nullptr) GTEST_SKIP() << "no daemon (server_fixture.sh)";
    SelDlgTest::SetUp();
    velm::StartupPlatform platform;
    // The settings file that start-up reads or makes goes into the scratch directory instead of
    // the Windows directory.
    platform.windowsDirectory = dir.path().string();
    platform.boxes = &boxes;
    ASSERT_EQ(velm::startProgram(state, platform), 0) << boxes.lastText();
    // Set again after start-up so that the dialogs record their boxes into `boxes`, whatever
    // start-up left in the state.
    state.messageBoxes = &boxes;
  }
  // A user as an adding run makes it.
  void makeUser(const char* name) {
    // The full name is set to the user name before the account is made, as an adding run does.
    std::snprintf(state.current_data.fullname, sizeof state.current_data.fullname, "%s", name);
    ASSERT_EQ(velm::createUser(state, name, "PASSWORD1"), 0) << name;
  }
  void makeGroup(const std::string& name) {
    // Each group is created with a GROUP_MEMBERS property, so it is a group that the dialogs can
    // list. Its object type 0x0200 is the one exists() uses for groups in these tests.
    ASSERT_EQ(BVCREATEOBJECT(state.gconn, name.c_str(), 0x0200, 0, 0x31), 0) << name;
    ASSERT_EQ(BVCREATEPROPERTY(state.gconn, name.c_str(), 0x0200, "GROUP_MEMBERS", 2, 0x31), 0);
  }
  bool exists(const char* name, uint16_t type) {
    uint32_t id = 0;
    // Found only when the call returns 0.
    return BVGETOBJECTID(state.gconn, name, type, &id) == 0;
  }
};

TEST_F(SelDlgServerTest, GroupDialogListsTheServersGroups) {
  makeGroup("STAFF");
  std::string selected;
  LRESULT count = 0;
  DialogScript script({[&](HWND d) {
    selected = DialogScript::text(d, IDC_CRGROUP_GROUPS);
    count = SendDlgItemMessageA(d, IDC_CRGROUP_GROUPS, CB_GETCOUNT, 0, 0);
    SendDlgItemMessageA(d, IDC_CRGROUP_GROUPS, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>("STAFF"));
    press(d, IDOK);
    return true;
  }});
  EXPECT_EQ(open(Dialog::Group), 1);
  EXPECT_TRUE(script.finished());
  // At opening the combo box shows EVERYONE selected. STAFF must then be among at least two
  // entries for CB_SELECTSTRING to select it.
  EXPECT_EQ(selected, "EVERYONE");
  EXPECT_GE(count, 2);
  EXPECT_EQ(state.ggroup, "STAFF");
}

TEST_F(SelDlgServerTest, SelectUserSearchesListsAndDeletes) {
  for (const char* u : {"JDOE", "JANE", "BOB"}) makeUser(u);
  state.menuItem = IDM_DEL_INDIVIDUAL;
  state.menuNumber = 3000;
  std::string buttonOpened, buttonPattern, buttonName;
  std::vector<std::string> found;
  // In the order the script causes them: the SUPERVISOR refusal, no such user, No for JANE, Yes
  // for JDOE, and the success box.
  boxes.answers = {MbAnswer::Ok, MbAnswer::Ok, MbAnswer::No, MbAnswer::Yes, MbAnswer::Ok};
  DialogScript script({[&](HWND d) {
        buttonOpened = DialogScript::text(d, IDOK);
        // A pattern leaves the button as "Search". "j*" finds JANE and JDOE, sorted, and not BOB;
        // picking a name turns the button into "Delete".
        type(d, IDC_SELUSER_NAME, "j*");
        buttonPattern = DialogScript::text(d, IDOK);
        press(d, IDOK);  // the search
        found = listItems(d, IDC_SELUSER_RESULTS);
        pick(d, IDC_SELUSER_RESULTS, "JDOE");
        buttonName = DialogScript::text(d, IDOK);
        // The lower-case name is refused, and the box shows it in upper case.
        type(d, IDC_SELUSER_NAME, "supervisor");
        press(d, IDOK);  // refused
        type(d, IDC_SELUSER_NAME, "NOBODY");
        press(d, IDOK);  // no such user
        type(d, IDC_SELUSER_NAME, "JANE");
        press(d, IDOK);  // No: kept
        pick(d, IDC_SELUSER_RESULTS, "JDOE", true);  // Yes: deleted under the progress dialog
        return true;
      },
      [&](HWND d) {
        // Only the Select User dialog takes this step, not the progress dialog the delete opens in
        // between. Cancel then ends the dialog with 0.
        if (DialogScript::caption(d) != "Select User") return false;
        post(d, IDCANCEL);
        return true;
      }});
  EXPECT_EQ(open(Dialog::SelectUser), 0);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(buttonOpened, "Search");
  EXPECT_EQ(buttonPattern, "Search");
  EXPECT_EQ(found, (std::vector<std::string>{"JANE", "JDOE"}));
  EXPECT_EQ(buttonName, "Delete");
  ASSERT_EQ(boxes.shown.size(), 5u) << boxes.lastText();
  EXPECT_EQ(boxes.shown[0].text, "Cannot delete SUPERVISOR user.");
  EXPECT_EQ(boxes.shown[1].text, "No such user object.");
  EXPECT_EQ(boxes.shown[2].text.rfind("Are you sure you want to delete the user JANE?", 0), 0u);
  EXPECT_EQ(boxes.shown[2].caption, "Delete Selected User");
  EXPECT_EQ(boxes.shown[3].text.rfind("Are you sure you want to delete the user JDOE?", 0), 0u);
  EXPECT_EQ(boxes.shown[4].text, "User deleted successfully.");
  // JANE stays because she was answered No; only JDOE is deleted, and SUPERVISOR is untouched.
  EXPECT_TRUE(exists("JANE", 0x0100));
  EXPECT_FALSE(exists("JDOE", 0x0100));
  EXPECT_TRUE(exists("SUPERVISOR", 0x0100));
}

TEST_F(SelDlgServerTest, SelectUserOpensTheAccountsRestrictions) {
  makeUser("JDOE");
  // For a modify, OK on a found user opens the restrictions dialog (recorded by its template
  // name), loads the account with its name in upper case, and clears fdirHome with no box shown.
  state.menuItem = IDM_MOD_INDIVIDUAL;
  state.gchange.fdirHome = 1;
  DialogScript script({[&](HWND d) {
    type(d, IDC_SELUSER_NAME, "jdoe");
    press(d, IDOK);
    press(d, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(open(Dialog::SelectUser), 0);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(opened, std::vector<std::string>{"DLG_IDDTEMPL"});
  EXPECT_STREQ(state.current_data.username, "JDOE");
  EXPECT_EQ(state.gchange.fdirHome, 0);
  EXPECT_TRUE(boxes.shown.empty()) << boxes.lastText();
}

TEST_F(SelDlgServerTest, GroupsDialogEditsTheRecordsGroups) {
  for (int k = 0; k < 11; ++k) makeGroup("G" + std::to_string(k));
  velm::CHANGES& c = state.gchange;
  std::snprintf(c.group[0], sizeof c.group[0], "G0");
  // GONE is in the record but not on the server, so the chosen list at opening shows only G0 and
  // G1.
  std::snprintf(c.group[1], sizeof c.group[1], "GONE");  // no longer on the server
  std::snprintf(c.group[2], sizeof c.group[2], "G1");
  c.numGroups = 3;
  std::vector<std::string> chosenAtOpening, chosenAfterRemove;
  bool insertAtOpening = true;
  boxes.answers = {MbAnswer::Ok, MbAnswer::Ok};
  DialogScript script({[&](HWND d) {
        chosenAtOpening = listItems(d, IDC_ENGROUP_CHOSEN);
        insertAtOpening = DialogScript::enabled(d, IDC_ENGROUP_INSERT);
        pick(d, IDC_ENGROUP_CHOSEN, "G0");
        press(d, IDC_ENGROUP_DELETE);  // the first of two
        chosenAfterRemove = listItems(d, IDC_ENGROUP_CHOSEN);
        // After G0 is removed only G1 is chosen; inserting G2 to G10 adds 9, which makes 10.
        // Inserting G0 as an eleventh is refused with the maximum box.
        for (int k = 2; k < 11; ++k) {
          pick(d, IDC_ENGROUP_AVAILABLE, "G" + std::to_string(k));
          press(d, IDC_ENGROUP_INSERT);
        }
        pick(d, IDC_ENGROUP_AVAILABLE, "G0");
        press(d, IDC_ENGROUP_INSERT);  // an eleventh
        // Posted because Create opens a nested dialog; the next step fills it.
        post(d, IDC_ENGROUP_CREATE);
        return true;
      },
      [&](HWND d) {
        if (DialogScript::caption(d) != "Create Group") return false;
        // 47 characters are accepted, one below the 48 that are refused, and the group is made on
        // the server with a success box.
        type(d, IDC_NEWGROUP_NAME, std::string(47, 'N'));
        press(d, IDOK);
        return true;
      },
      [&](HWND d) {
        // Matches any dialog but Create Group, so it is taken on the groups dialog once the nested
        // one has closed.
        if (DialogScript::caption(d) == "Create Group") return false;
        press(d, IDC_ENGROUP_OVERWRITE);
        press(d, IDOK);
        return true;
      }});
  EXPECT_EQ(open(Dialog::Groups), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(chosenAtOpening, (std::vector<std::string>{"G0", "G1"}));
  EXPECT_FALSE(insertAtOpening);
  EXPECT_EQ(chosenAfterRemove, std::vector<std::string>{"G1"});
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "Maximum of 10 Groups Belonged To");
  EXPECT_EQ(boxes.shown[1].text, "Group: " + std::string(47, 'N') + " Successfully Created");
  EXPECT_EQ(boxes.shown[1].caption, "Success");
  EXPECT_TRUE(exists(std::string(47, 'N').c_str(), 0x0200));
  // The record keeps the ten chosen names in list order, G1 first and G10 tenth.
  EXPECT_EQ(c.numGroups, 10);
  EXPECT_STREQ(c.group[0], "G1");
  EXPECT_STREQ(c.group[9], "G10");
  EXPECT_EQ(c.overwriteGroups, 1);
  EXPECT_EQ(c.fgroups, 1);
}

TEST_F(SelDlgServerTest, VolumesDialogSetsAndRemovesLimits) {
  state.menuItem = IDM_MOD_INDIVIDUAL;
  velm::CHANGES& c = state.gchange;
  std::snprintf(c.volName[0], sizeof c.volName[0], "SYS");
  c.volLimit[0] = 4096;
  c.numVolumes = 1;
  bool overwriteTicked = false, overwriteEnabled = true, limitTickedAtOpening = false;
  std::string limitCaption, limitAtOpening, afterTooMuch;
  boxes.answers = {MbAnswer::Ok};
  DialogScript script({[&](HWND d) {
        // For a modify with volumes in the record, Overwrite is expected ticked and disabled.
        overwriteTicked = ticked(d, IDC_ENVOL_OVERWRITE);
        overwriteEnabled = DialogScript::enabled(d, IDC_ENVOL_OVERWRITE);
        pick(d, IDC_ENVOL_VOLUMES, "SYS", true);
        return true;
      },
      [&](HWND d) {
        // Only a dialog whose caption starts with "Volume Restrictions - " takes this step. The
        // rest of its caption is the volume picked, here SYS.
        if (DialogScript::caption(d).rfind("Volume Restrictions - ", 0) != 0) return false;
        limitCaption = DialogScript::caption(d);
        limitTickedAtOpening = ticked(d, IDC_VRESTR_LIMITED);
        limitAtOpening = DialogScript::text(d, IDC_VRESTR_LIMIT);
        // One above the largest limit allowed, so it is refused with a range box and the field is
        // emptied.
        type(d, IDC_VRESTR_LIMIT, "1073741824");
        afterTooMuch = DialogScript::text(d, IDC_VRESTR_LIMIT);
        // Unticking Limited means no limit: the record then gets limit 0x40000000 (1073741824)
        // with volume flag 1.
        press(d, IDC_VRESTR_LIMITED);  // unticked: no limit
        press(d, IDOK);
        return true;
      },
      [&](HWND d) {
        if (DialogScript::caption(d) != "Volumes Restrictions") return false;
        press(d, IDOK);
        return true;
      }});
  EXPECT_EQ(open(Dialog::Volumes), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_TRUE(overwriteTicked);
  EXPECT_FALSE(overwriteEnabled);
  EXPECT_EQ(limitCaption, "Volume Restrictions - SYS");
  EXPECT_TRUE(limitTickedAtOpening);
  EXPECT_EQ(limitAtOpening, "4096");
  EXPECT_EQ(afterTooMuch, "");
  EXPECT_EQ(shown(), std::vector<std::string>{"Value must be between 0 and 1073741823 inclusive."});
  EXPECT_EQ(c.numVolumes, 1);
  EXPECT_STREQ(c.volName[0], "SYS");
  EXPECT_EQ(c.volLimit[0], 0x40000000u);
  EXPECT_EQ(c.volFlags[0], 1);
  EXPECT_EQ(c.overwriteVolumes, 1);
  EXPECT_EQ(c.fvolumes, 1);
}

TEST_F(SelDlgServerTest, HomeDirectoryMadeOnYesAndLeftOnNo) {
  // SYS:HOMES exists but SYS:HOMES\STAFF does not, so OK asks whether to create it.
  ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, "SYS:HOMES", 0x20), 0);
  boxes.answers = {MbAnswer::No, MbAnswer::Yes, MbAnswer::Ok};
  std::string fieldAfterNo;
  DialogScript script({[&](HWND d) {
    type(d, IDC_ENHOME_PATH, "SYS:HOMES\\STAFF");
    // After No, the dialog stays open with the typed path unchanged. The second OK asks again and
    // Yes makes the directory, which the success box reports.
    press(d, IDOK);  // No: stays, the text as it was
    fieldAfterNo = DialogScript::text(d, IDC_ENHOME_PATH);
    press(d, IDOK);  // Yes: made
    return true;
  }});
  EXPECT_EQ(open(Dialog::HomeDirectory), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(fieldAfterNo, "SYS:HOMES\\STAFF");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Directory does not exist.  Create?",
                                               "Directory does not exist.  Create?",
                                               "Directory created successfully."}));
  EXPECT_STREQ(state.gchange.dirHome, "SYS:HOMES\\STAFF");
  EXPECT_EQ(state.gchange.fdirHome, 1);
  uint8_t handle = 0;
  // The directory really exists on the server only if a temporary handle can be allocated on the
  // path. The handle is released again at once.
  ASSERT_EQ(BVALLOCTEMPORARYDIRECTORYHANDLE(state.gconn, 0, "SYS:HOMES\\STAFF", &handle, nullptr), 0);
  BVDEALLOCATEDIRECTORYHANDLE(state.gconn, handle);
}

}  // namespace
