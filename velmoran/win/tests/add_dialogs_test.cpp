// The add dialogs, the username algorithm dialog, the adding progress dialog's start, the
// server, batch and About dialogs, opened from VELMRES.DLL and driven as a person would:
// fields typed, buttons pressed, the boxes answered through the program's message boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "add_dialogs.h"
#include "commandtable.h"
#include "dialog_script.h"
#include "files.h"
#include "other_dialogs.h"
#include "progress_dialog.h"
#include "recording_boxes.h"
#include "resource.h"
#include "resource_library.h"
#include "scratch_dir.h"
#include "startup.h"
#include "useralg_dialog.h"

namespace {

using velm::testing::DialogScript;

// A button pressed as the mouse presses it: radio buttons and check boxes change state.
void press(HWND d, int id) { SendMessageA(GetDlgItem(d, id), BM_CLICK, 0, 0); }
// SetDlgItemTextA sends WM_SETTEXT, and an edit control then sends EN_CHANGE to its dialog, so the
// dialog's checks run on each call as they would on typing. This is why typing "0" and then "x"
// below each bring up a box.
void type(HWND d, int id, const std::string& text) { SetDlgItemTextA(d, id, text.c_str()); }
bool isChecked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

// Joins the combo box's list entries in list order, with one space before each entry but the
// first. For example, the individual dialog gives "FACULTY STAFF". Each entry is read into a
// 128-byte buffer. An empty or failed count (CB_ERR is -1) skips the loop and gives "".
std::string comboItems(HWND d, int id) {
  std::string all;
  const LRESULT n = SendDlgItemMessageA(d, id, CB_GETCOUNT, 0, 0);
  for (LRESULT k = 0; k < n; ++k) {
    char text[128] = "";
    SendDlgItemMessageA(d, id, CB_GETLBTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(text));
    all += std::string(all.empty() ? "" : " ") + text;
  }
  return all;
}

// strncpy writes at most kIniTextSize - 1 bytes and zero-pads a shorter text. The field's last
// byte is never written, so it keeps the terminator the field already had there.
void setIni(char (&field)[velm::kIniTextSize], const char* text) {
  std::strncpy(field, text, velm::kIniTextSize - 1);
}

// Member order matters. dir is declared first, so it is built before and destroyed after
// everything that uses files. state comes before main, which is built on it, and library comes
// before texts, which refers to it.
class AddDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here ends SetUp, and gtest then does not run the test body.
    ASSERT_TRUE(library.loaded());
    // Every message box the code under test shows through state is recorded in boxes. Answers come
    // from boxes.answers, or from boxes.fallback when no listed answer is left.
    state.messageBoxes = &boxes;
    state.HomeDir = std::filesystem::current_path().string();
    // STAFF.TMP lists the two templates STAFF and FACULTY. PEOPLE.TXT holds one tab-separated
    // person: last name, first name, an empty middle name and the department.
    velm::testing::writeBytes("STAFF.TMP", "13~\nSTAFF~!\nFACULTY~!\n");
    velm::testing::writeBytes("PEOPLE.TXT", "Doe\tJohn\t\tSTAFF\r\n");
    std::strcpy(state.tdata.TemplFilename, "STAFF.TMP");
    state.tdata.fTemplLoaded = 1;
    // The dialogs a dialog opens: the algorithm dialog (real) and the file dialog
    // (a stand-in that chooses PEOPLE.TXT and notes its caption).
    dialogs[static_cast<std::size_t>(velm::forms::Dialog::UserAlgorithm)] =
        [this](velm::forms::MainWindowState& m) {
          // The owner is the active window, which is the add dialog that asked for it. This lets a
          // script step drive the algorithm dialog as a separate window.
          return velm::win::runUserAlgorithmDialog(library.handle(), GetActiveWindow(), m);
        };
    dialogs[static_cast<std::size_t>(velm::forms::Dialog::FileOpen)] =
        [this](velm::forms::MainWindowState& m) {
          // Notes "title extension helpNumber" for each file dialog asked for, e.g. "Identify text
          // file .txt 400". It then answers as OK (1) with PEOPLE.TXT chosen.
          fileDialogs.push_back(m.io.newtitle + " " + m.io.DefExt + " " + std::to_string(m.io.helpNumber));
          m.state.FileName = "PEOPLE.TXT";
          return 1;
        };
  }
  int runAdd(velm::win::AddDialogKind kind, std::deque<DialogScript::Step> steps) {
    // The script must be alive while the dialog runs, since its steps are handed the dialog
    // windows. started collects the command lines the dialog asks to start, e.g. NOTEPAD.EXE
    // "NEWLIST.".
    DialogScript script(std::move(steps));
    const int r = velm::win::runAddUserDialog(
        library.handle(), nullptr, main, dialogs, kind,
        [this](const std::string& line) { started.push_back(line); });
    // Fails the test when some step of the script was never carried out.
    EXPECT_TRUE(script.finished());
    return r;
  }
  // The texts of the recorded boxes, in the order they were shown.
  std::vector<std::string> shown() const {
    std::vector<std::string> all;
    for (const auto& b : boxes.shown) all.push_back(b.text);
    return all;
  }

  velm::testing::ScratchDir dir;
  velm::win::ResourceLibrary library;
  velm::win::LibraryTextSource texts{library};
  velm::VelmoranState state;
  velm::forms::MainWindowState main{state};
  velm::testing::RecordingMessageBoxes boxes;
  velm::forms::DialogTable dialogs;
  std::vector<std::string> started;
  std::vector<std::string> fileDialogs;
};

TEST_F(AddDialogsTest, ListDialogOpensOnTheSettingsChecksAndStores) {
  setIni(state.iniStruct.verify_accounts, "USERNAME SUPPLIED");
  setIni(state.iniStruct.delimiters, "SPACES");
  setIni(state.iniStruct.generate_passwords, "SAME AS USERNAME");
  setIni(state.iniStruct.run, "REAL");
  state.iniStruct.number_spaces = 3;
  // With no listed answers, every question gets Yes. Here that is only the Create? box for
  // NEWLIST.
  boxes.fallback = velm::MbAnswer::Yes;  // create NEWLIST.
  std::string opened;
  const int r = runAdd(velm::win::AddDialogKind::List, {[&](HWND d) {
    opened = DialogScript::caption(d) + "|" + DialogScript::text(d, IDC_ADD_TEMPLFILE) + "|" +
             DialogScript::text(d, IDC_ADD_NUMSPACES) + "|" + DialogScript::text(d, IDC_ADD_SAMPLE) +
             "|" + (isChecked(d, IDC_ADD_BYUSERNAME) ? "user" : "full") +
             (isChecked(d, IDC_ADD_PWSAME) ? " same" : "") + (isChecked(d, IDC_ADD_MOCKRUN) ? " mock" : "") +
             (isChecked(d, IDC_ADD_SPACES) ? " spaces" : "") + (isChecked(d, IDC_ADD_APPEND) ? " append" : "") +
             (DialogScript::enabled(d, IDC_ADD_ALGORITHM) ? " alg" : "") +
             (DialogScript::enabled(d, IDC_ADD_EDITLIST) ? " edit" : "") +
             (DialogScript::enabled(d, IDOK) ? " ok" : "");
    // 0 is outside 1..20, so the range box comes up and OK goes off until a valid value is typed.
    type(d, IDC_ADD_NUMSPACES, "0");                 // range box, OK off
    const bool offAfterZero = !DialogScript::enabled(d, IDOK);
    type(d, IDC_ADD_NUMSPACES, "x");                 // numbers box
    // 4 is in range, so OK comes back on.
    type(d, IDC_ADD_NUMSPACES, "4");
    EXPECT_TRUE(offAfterZero);
    EXPECT_TRUE(DialogScript::enabled(d, IDOK));
    press(d, IDC_ADD_BYFULLNAME);
    EXPECT_TRUE(DialogScript::enabled(d, IDC_ADD_ALGORITHM));
    press(d, IDC_ADD_COMMAS);
    EXPECT_FALSE(DialogScript::enabled(d, IDC_ADD_NUMSPACES));
    // Going back to spaces refills the box from the stored number_spaces (3), not from the 4 typed
    // before.
    press(d, IDC_ADD_SPACES);
    EXPECT_EQ(DialogScript::text(d, IDC_ADD_NUMSPACES), "3");
    type(d, IDC_ADD_NUMSPACES, "4");
    type(d, IDC_ADD_LISTFILE, "missing.txt");
    EXPECT_TRUE(DialogScript::enabled(d, IDC_ADD_EDITLIST));
    // The name is shown upper-cased in the box ("MISSING.TXT"), and the dialog stays open.
    press(d, IDOK);                                  // does not exist: stays
    type(d, IDC_ADD_LISTFILE, "newlist");
    // A name without an extension becomes "NEWLIST." both in the question and as the file that is
    // created. Notepad is then started on it.
    press(d, IDC_ADD_EDITLIST);                      // Create? Yes, then the editor
    DialogScript::click(d, IDC_ADD_BROWSE);          // the file dialog chooses PEOPLE.TXT
    return true;
  }, [&](HWND d) {
    // Returns false while the list file field does not yet show the file chosen by the file
    // dialog.
    if (DialogScript::text(d, IDC_ADD_LISTFILE) != "PEOPLE.TXT") return false;
    press(d, IDC_ADD_REALRUN);
    // Append was checked when the dialog opened (see "append" in opened), so this press clears it
    // and "NO" is stored.
    press(d, IDC_ADD_APPEND);
    press(d, IDOK);
    return true;
  }});
  EXPECT_EQ(r, 1);
  // The opening state comes from the settings set above. "user same mock spaces append ok" shows
  // the check boxes that were on and the buttons that were enabled. The algorithm and edit buttons
  // were off.
  EXPECT_EQ(opened, "Add Multiple Users|STAFF.TMP|3|QUENNEVF|user same mock spaces append ok");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Value must be between 1 and 20 inclusive.",
                                               "You can only enter numbers.",
                                               "MISSING.TXT file does not exist.",
                                               "NEWLIST. file does not exist.  Create?"}));
  EXPECT_EQ(boxes.shown[3].caption, "Create?");
  EXPECT_TRUE(velm::testing::fileExists("NEWLIST."));
  EXPECT_EQ(started, std::vector<std::string>{"NOTEPAD.EXE \"NEWLIST.\""});
  EXPECT_EQ(fileDialogs, std::vector<std::string>{"Identify text file .txt 400"});
  EXPECT_EQ(state.FileDir1, "PEOPLE.TXT");
  EXPECT_EQ(state.gaccounts, 0);
  EXPECT_EQ(state.gpassword, 1);
  EXPECT_EQ(state.grun, 0);
  EXPECT_EQ(state.gdelimiters, 2);
  EXPECT_EQ(state.iniStruct.number_spaces, 4);
  EXPECT_STREQ(state.iniStruct.verify_accounts, "FULLNAME ALGORITHM");
  EXPECT_STREQ(state.iniStruct.run, "REAL");
  EXPECT_STREQ(state.iniStruct.append, "NO");
  EXPECT_STREQ(state.iniStruct.delimiters, "SPACES");
}

// With a stored 0 spaces, OK starts off. The range check runs only on a change, so opening shows
// no box.
TEST_F(AddDialogsTest, SpacesWithZeroKeepOkOff) {
  setIni(state.iniStruct.delimiters, "SPACES");
  state.iniStruct.number_spaces = 0;
  bool okOn = true;
  EXPECT_EQ(runAdd(velm::win::AddDialogKind::List, {[&](HWND d) {
              okOn = DialogScript::enabled(d, IDOK);
              DialogScript::click(d, IDCANCEL);
              return true;
            }}),
            0);
  EXPECT_FALSE(okOn);
  EXPECT_TRUE(boxes.shown.empty()) << "opening shows no box";
}

TEST_F(AddDialogsTest, AlgorithmDialogFromTheAddDialog) {
  std::string opened, invalid, next, sample;
  bool okOffWhenInvalid = false;
  const int r = runAdd(velm::win::AddDialogKind::List, {
      [](HWND d) { DialogScript::click(d, IDC_ADD_ALGORITHM); return true; },
      [&](HWND d) {
        if (DialogScript::caption(d) != "Username Algorithm") return false;
        opened = DialogScript::text(d, IDC_ALG_FIRSTCHARS) + DialogScript::text(d, IDC_ALG_MIDDLECHARS) +
                 DialogScript::text(d, IDC_ALG_LASTCHARS) + DialogScript::text(d, IDC_ALG_FIRSTORDER) +
                 DialogScript::text(d, IDC_ALG_MIDDLEORDER) + DialogScript::text(d, IDC_ALG_LASTORDER) +
                 (isChecked(d, IDC_ALG_REPLFIRST) ? " first " : " ? ") +
                 DialogScript::text(d, IDC_ALG_USERNAME3) + " " + DialogScript::text(d, IDC_ALG_USERNAME2);
        // Setting the first count to 2 turns the username sample into "Not Valid" and switches OK
        // off.
        type(d, IDC_ALG_FIRSTCHARS, "2");  // 2 + 0 + 7 characters: not valid
        invalid = DialogScript::text(d, IDC_ALG_USERNAME3);
        okOffWhenInvalid = !DialogScript::enabled(d, IDOK);
        // A non-number is refused with the numbers box and the field is cleared. It is the only
        // box in this test.
        type(d, IDC_ALG_FIRSTORDER, "x");  // numbers box, cleared
        type(d, IDC_ALG_FIRSTORDER, "2");
        press(d, IDC_ALG_LASTCHARS_DOWN);  // 7 -> 6
        // Next shows another example username. IDC_ALG_USERNAME2 then has none to show.
        press(d, IDC_ALG_NEXT);
        next = DialogScript::text(d, IDC_ALG_USERNAME3) + " " + DialogScript::text(d, IDC_ALG_USERNAME2);
        press(d, IDOK);
        return true;
      },
      [&](HWND d) {
        if (DialogScript::caption(d) != "Add Multiple Users") return false;
        sample = DialogScript::text(d, IDC_ADD_SAMPLE);
        DialogScript::click(d, IDCANCEL);
        return true;
      }});
  EXPECT_EQ(r, 0);
  EXPECT_EQ(opened, "107231 first QUENNEVF DOEJ");
  EXPECT_EQ(invalid, "Not Valid");
  EXPECT_TRUE(okOffWhenInvalid);
  EXPECT_EQ(shown(), std::vector<std::string>{"You can only enter numbers."});
  EXPECT_EQ(next, "QUENNEFO No example");
  EXPECT_EQ(sample, "QUENNEFE");
  // OK stores the edited algorithm both in state and in the ini settings. The add dialog's sample
  // changes with it.
  EXPECT_EQ(state.userAlgorithm, "2203612");
  EXPECT_STREQ(state.iniStruct.username_algorithm, "2203612");
}

// Cancel keeps both state.userAlgorithm and the ini value as they were, even after several edits
// and option changes.
TEST_F(AddDialogsTest, AlgorithmDialogCancelRestores) {
  state.userAlgorithm = "1203712";
  DialogScript script({[](HWND d) {
    type(d, IDC_ALG_LASTCHARS, "5");
    press(d, IDC_ALG_REPLLAST);
    press(d, IDC_ALG_STANDARD);
    type(d, IDC_ALG_LASTCHARS, "4");
    DialogScript::click(d, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(velm::win::runUserAlgorithmDialog(library.handle(), nullptr, main), 0);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(state.userAlgorithm, "1203712");
  EXPECT_STREQ(state.iniStruct.username_algorithm, "1203712");
}

TEST_F(AddDialogsTest, IndividualDialogRefusesThenTakesThePerson) {
  std::string opened;
  const int r = runAdd(velm::win::AddDialogKind::Individual, {[&](HWND d) {
    // At opening, the first list entry (FACULTY) is selected, and the username and password fields
    // are both off.
    opened = DialogScript::caption(d) + "|" + comboItems(d, IDC_ADD_TEMPLATES) + "|" +
             DialogScript::text(d, IDC_ADD_TEMPLATES) + "|" +
             (DialogScript::enabled(d, IDC_ADD_USERNAME) ? "user" : "-") +
             (DialogScript::enabled(d, IDC_ADD_PASSWORD) ? " password" : " -");
    // Each press of OK below meets the next missing item in turn: last name, template, user name,
    // password. Each brings up its own box.
    press(d, IDOK);                                  // no last name
    type(d, IDC_ADD_LASTNAME, "Quenneval");
    type(d, IDC_ADD_FIRSTNAME, "Ferrant");
    type(d, IDC_ADD_MIDDLENAME, "Odric");
    // An index of -1 clears the selection, so no template is chosen.
    SendDlgItemMessageA(d, IDC_ADD_TEMPLATES, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    press(d, IDOK);                                  // no template
    SendDlgItemMessageA(d, IDC_ADD_TEMPLATES, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>("STAFF"));
    press(d, IDC_ADD_BYUSERNAME);
    EXPECT_TRUE(DialogScript::enabled(d, IDC_ADD_USERNAME));
    EXPECT_FALSE(DialogScript::enabled(d, IDC_ADD_ALGORITHM));
    press(d, IDOK);                                  // no username
    type(d, IDC_ADD_USERNAME, "FQUEN");
    press(d, IDC_ADD_PWSUPPLIED);
    EXPECT_TRUE(DialogScript::enabled(d, IDC_ADD_PASSWORD));
    press(d, IDOK);                                  // no password
    type(d, IDC_ADD_PASSWORD, "SECRET1");
    // Switching back to a username built from the full name empties the typed username. So
    // current_data.username stays "".
    press(d, IDC_ADD_BYFULLNAME);                    // the username is emptied again
    EXPECT_EQ(DialogScript::text(d, IDC_ADD_USERNAME), "");
    press(d, IDOK);
    return true;
  }});
  EXPECT_EQ(r, 1);
  EXPECT_EQ(opened, "Add Individual User|FACULTY STAFF|FACULTY|- -");
  EXPECT_EQ(shown(), (std::vector<std::string>{"You must specify at least a last name.",
                                               "You must specify a template to use.",
                                               "You must specify a user name.",
                                               "You must specify a password."}));
  EXPECT_STREQ(state.current_user.last_name, "Quenneval");
  EXPECT_STREQ(state.current_user.middle_name, "Odric");
  EXPECT_STREQ(state.current_user.department, "STAFF");
  EXPECT_STREQ(state.current_data.username, "");
  EXPECT_STREQ(state.current_data.password, "SECRET1");
  EXPECT_EQ(state.gaccounts, 0);
  // gaccounts 0 goes with choosing by full name, and gpassword 2 goes with a supplied password.
  EXPECT_EQ(state.gpassword, 2);
}

TEST_F(AddDialogsTest, AddingProgressWritesPassitAddAndRunsA1) {
  // No network here: the run stops at the server, after the files are made.
  std::strcpy(state.current_user.last_name, "Quenneval");
  std::strcpy(state.current_user.first_name, "Ferrant");
  std::strcpy(state.current_user.department, "STAFF");
  std::strcpy(state.current_data.password, "SECRET1");
  state.gpassword = 2;
  state.grun = 1;
  state.userAlgorithm = "1203712";
  state.menuItem = IDM_ADD_INDIVIDUAL;
  // The old PASSIT.ADD content is replaced, not appended to. After the run it holds only the one
  // person's line.
  velm::testing::writeBytes("PASSIT.ADD", "old\r\n");
  const auto result = velm::win::runAddingProgressDialog(library.handle(), nullptr, state);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(state.str, "a1 0 PASSIT.ADD 0 2 1 PASSIT.TMP 1203712 -1");
  EXPECT_EQ(velm::testing::readBytes("PASSIT.ADD"), "Quenneval\tFerrant\t\tSTAFF\tSECRET1\r\n");
  // PASSIT.TMP is a byte-for-byte copy of the loaded template file.
  EXPECT_EQ(velm::testing::readBytes("PASSIT.TMP"), velm::testing::readBytes("STAFF.TMP"));
  EXPECT_EQ(state.ghWnd, nullptr);

  // A template file that is gone: said in a box, nothing runs.
  std::strcpy(state.tdata.TemplFilename, "GONE.TMP");
  state.menuItem = IDM_ADD_LIST;
  state.FileDir1 = "PEOPLE.TXT";
  state.str.clear();
  EXPECT_EQ(velm::win::runAddingProgressDialog(library.handle(), nullptr, state).value_or(-1), 1);
  EXPECT_EQ(state.str, "");
  EXPECT_EQ(boxes.lastText(), "Error opening file GONE.TMP");
  EXPECT_FALSE(velm::testing::fileExists("PASSIT.ADD")) << "a list run deletes PASSIT.ADD";
}

TEST_F(AddDialogsTest, BatchDialog) {
  velm::testing::writeBytes("CREATED.RPT", "USERNAME\r\n");
  std::string opened;
  DialogScript script({[&](HWND d) {
    opened = DialogScript::caption(d) + "|" + DialogScript::text(d, IDC_BATCH_DRIVE) + "|" +
             std::to_string(SendDlgItemMessageA(d, IDC_BATCH_DRIVE, CB_GETCOUNT, 0, 0));
    // OK with the file field empty brings up the first box. A named file that does not exist
    // brings up the second, with its name upper-cased.
    press(d, IDOK);
    type(d, IDC_BATCH_CREATED, "nothere.rpt");
    press(d, IDOK);
    DialogScript::click(d, IDC_BATCH_BROWSE);
    return true;
  }, [&](HWND d) {
    if (DialogScript::text(d, IDC_BATCH_CREATED) != "PEOPLE.TXT") return false;
    // The lower-case name is stored upper-cased as "CREATED.RPT". Pressing the verbose check box
    // stores "ON".
    type(d, IDC_BATCH_CREATED, "created.rpt");
    SendDlgItemMessageA(d, IDC_BATCH_DRIVE, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>("H"));
    press(d, IDC_BATCH_VERBOSE);
    press(d, IDOK);
    return true;
  }});
  EXPECT_EQ(velm::win::runPellixorDialog(library.handle(), nullptr, main, dialogs), 1);
  EXPECT_TRUE(script.finished());
  // S is selected at opening, and the drive list has 26 entries.
  EXPECT_EQ(opened, "Run Batch Files|S|26");
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "You must enter a file (such as CREATED.RPT) containing a list of the "
                         "created users on which to run the batch files.",
                         "NOTHERE.RPT file does not exist."}));
  EXPECT_EQ(fileDialogs, std::vector<std::string>{"Identify file with created accounts .rpt 408"});
  EXPECT_EQ(main.batch.gcreatedFileName, "CREATED.RPT");
  EXPECT_EQ(main.batch.gdriveLetter, "H");
  EXPECT_EQ(main.batch.verbose, "ON");
}

TEST_F(AddDialogsTest, ServerDialogWithoutTheServerAsked) {
  // No declines viewing the error log. The failure is still written to ERRORLOG.RPT, and
  // serverInUse keeps FS1.
  boxes.answers = {velm::MbAnswer::No};
  state.serverInUse = "FS1";
  DialogScript script({[](HWND d) {
    type(d, IDC_SERVER_NAMES, "FS9");
    press(d, IDOK);
    DialogScript::click(d, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(velm::win::runServerDialog(library.handle(), nullptr, main), 0);
  EXPECT_TRUE(script.finished());
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.lastText(), "Can't get connection ID from server FS9.  Do you want to view the errorlog?");
  EXPECT_EQ(state.serverInUse, "FS1");
  EXPECT_NE(velm::testing::readBytes("ERRORLOG.RPT").find("Can't get connection ID from server FS9."),
            std::string::npos);
}

TEST_F(AddDialogsTest, AboutBox) {
  std::string text;
  DialogScript script({[&](HWND d) {
    text = DialogScript::caption(d);
    press(d, IDOK);
    return true;
  }});
  EXPECT_EQ(velm::win::runAboutDialog(library.handle(), nullptr), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(text, "About");
}

}  // namespace

namespace {

// Against the daemon (server_fixture.sh): the server dialog lists the attached server
// and takes it; without the daemon it is skipped.
class AddServerTest : public AddDialogsTest {
 protected:
  void SetUp() override {
    // Runs only when BRIVANE_NET is set in the environment. A skip in SetUp skips the test body
    // too.
    if (std::getenv("BRIVANE_NET") == nullptr) GTEST_SKIP() << "no daemon (server_fixture.sh)";
    AddDialogsTest::SetUp();
    velm::StartupPlatform platform;
    // Startup uses the scratch directory as its Windows directory, and its boxes go to the same
    // recorder.
    platform.windowsDirectory = dir.path().string();
    platform.boxes = &boxes;
    ASSERT_EQ(velm::startProgram(state, platform), 0) << boxes.lastText();
    // Set again after startup, so that later boxes go through state to the recorder whatever
    // startProgram left there.
    state.messageBoxes = &boxes;
  }
};

TEST_F(AddServerTest, ServerDialogListsAndTakesTheAttachedServer) {
  std::string listed, selected;
  // Starts with no connection, so that the nonzero gconn checked below can only come from the
  // dialog.
  state.gconn = 0;
  state.serverInUse = "FS1";
  DialogScript script({[&](HWND d) {
    listed = comboItems(d, IDC_SERVER_NAMES);
    selected = DialogScript::text(d, IDC_SERVER_NAMES);
    press(d, IDOK);
    return true;
  }});
  EXPECT_EQ(velm::win::runServerDialog(library.handle(), nullptr, main), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(listed, "FS1");
  EXPECT_EQ(selected, "FS1");
  EXPECT_EQ(state.serverInUse, "FS1");
  EXPECT_NE(state.gconn, 0);
  EXPECT_TRUE(boxes.shown.empty()) << boxes.lastText();
}

}  // namespace
