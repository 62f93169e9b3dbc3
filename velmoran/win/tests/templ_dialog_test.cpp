// The template dialogs and the restriction pages as real dialogs of VELMRES.DLL, driven
// as a person would from a timer: a template file of several templates edited through
// the pages, a template made by typing a new title, a duplicate refused and accepted, a
// delete, Close with and without changes, and the file's bytes afterwards; an old-layout
// file and its conversion question. Modify -> Individual User against a daemon
// (TemplServerTest, through server_fixture.sh): the connection limit changed on the page
// is what the server keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "adding.h"
#include "bindfunc.h"
#include "commandtable.h"
#include "dialog_script.h"
#include "files.h"
#include "recording_boxes.h"
#include "resource.h"
#include "resource_library.h"
#include "restriction_pages.h"
#include "scratch_dir.h"
#include "startup.h"
#include "templ_dialog.h"
#include "tempint.h"
#include "templfile.h"

namespace {

using velm::testing::DialogScript;

// Main window actions that do nothing, so a CommandContext can be built without a real main
// window; no case checks whether they are called.
class NoWindow : public velm::forms::MainWindowActions {
 public:
  void closeWindow() override {}
  void setCaption(const std::string&) override {}
  void startProgram(const std::string&) override {}
  void showHelp(int) override {}
};

// Uses rfind from position 0, so it matches only at the start of the caption. Script steps use it
// to tell which dialog is up and return false while it is not the one they wait for.
bool captioned(HWND d, const std::string& prefix) {
  return DialogScript::caption(d).rfind(prefix, 0) == 0;
}

// A check box clicked: its state turned over and the dialog told.
void tick(HWND d, int id) {
  CheckDlgButton(d, id, IsDlgButtonChecked(d, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  // The notice is sent after the state has been flipped, so the dialog's handler reads the new
  // state, as it would after a real click.
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// Titles of the combo list in list order, joined by single blanks (for example "ADMIN FACULTY
// STAFF"); an empty list gives "".
std::string comboItems(HWND d) {
  std::string all;
  const LRESULT n = SendDlgItemMessageA(d, IDC_TEMPL_TITLES, CB_GETCOUNT, 0, 0);
  for (LRESULT k = 0; k < n; ++k) {
    char text[64] = "";
    SendDlgItemMessageA(d, IDC_TEMPL_TITLES, CB_GETLBTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(text));
    all += std::string(all.empty() ? "" : " ") + text;
  }
  return all;
}

// CB_FINDSTRINGEXACT with -1 searches the whole list. A title that is absent gives CB_ERR, and
// selecting that clears the selection. CB_SETCURSEL sends no selection-change notice; the button
// clicked next reads the selection.
void select(HWND d, const char* title) {
  const LRESULT k = SendDlgItemMessageA(d, IDC_TEMPL_TITLES, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(title));
  SendDlgItemMessageA(d, IDC_TEMPL_TITLES, CB_SETCURSEL, static_cast<WPARAM>(k), 0);
}

// One template record: initCHANGES defaults, the title, and a minimum password length of k with
// its flag set. The title is copied with strcpy, so it must fit in c.title.
velm::CHANGES templ(const char* title, int k) {
  velm::CHANGES c;
  velm::initCHANGES(&c);
  std::strcpy(c.title, title);
  c.fminPwLength = 1;
  c.minPwLength = static_cast<uint8_t>(k);
  return c;
}

// The text writeTemplRaw makes for one record; the cases add these up to get the file bytes they
// expect.
std::string recordOf(const velm::CHANGES& c) {
  std::string text;
  velm::writeTemplRaw(c, nullptr, text, 0);
  return text;
}

class TemplDialogTest : public ::testing::Test {
 protected:
  // Message boxes go to the recorder and the home directory is the scratch directory. The menu
  // numbers set here are the defaults; the cases that open the restriction pages set their own.
  void SetUp() override {
    ASSERT_TRUE(library.loaded());
    state.messageBoxes = &boxes;
    state.HomeDir = dir.path().string();
    state.menuNumber = 1000;
    state.menuItem = 1150;
  }
  // Creates a new template file, then writes each record into it. count is passed back through
  // &count, so the records land in the order given. Any failure ends the case.
  void makeFile(const std::string& name, const std::vector<velm::CHANGES>& records) {
    velm::TEMPL_DATA tdata;
    ASSERT_EQ(velm::newTempl(boxes, tdata, name), 0);
    velm::TemplIndex index{};
    int16_t count = 0;
    for (const velm::CHANGES& c : records)
      ASSERT_EQ(velm::writeTempl(boxes, tdata, name, c, index, count, &count, velm::kTemplOpenExisting), 0);
  }
  velm::testing::ScratchDir dir;
  velm::win::ResourceLibrary library;
  // Members are built in declaration order: texts needs library, main needs state, and ctx needs
  // main, dialogs and actions, so this order has to stay.
  velm::win::LibraryTextSource texts{library};
  velm::VelmoranState state;
  velm::forms::MainWindowState main{state};
  velm::forms::DialogTable dialogs;
  NoWindow actions;
  velm::forms::CommandContext ctx{main, dialogs, actions};
  velm::testing::RecordingMessageBoxes boxes;
};

TEST_F(TemplDialogTest, EditCreateDuplicateDeleteAndSave) {
  // Written in the order STAFF, FACULTY, ADMIN; the list is expected to show them sorted.
  makeFile("T.TMP", {templ("STAFF", 1), templ("FACULTY", 2), templ("ADMIN", 3)});
  state.FileName = dir.file("T.TMP");
  // The duplicate refused (an OK box), the delete question, the save question.
  boxes.answers = {velm::MbAnswer::Ok, velm::MbAnswer::Yes, velm::MbAnswer::Yes};
  std::string listed, fileShown, summaryConn, summaryMin, newCaption, expiry, dupShown, afterDelete;
  DialogScript script({
      [&](HWND d) {
        if (!captioned(d, "List of Templates")) return false;
        listed = comboItems(d);
        fileShown = DialogScript::text(d, IDC_TEMPL_FILE);
        // A lower-case title is typed; the next step expects the caption with FACULTY, so the
        // existing template is found whatever the case.
        SetDlgItemTextA(d, IDC_TEMPL_TITLES, "faculty");
        DialogScript::click(d, IDC_TEMPL_EDIT);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Account Restrictions for FACULTY")) return false;
        DialogScript::click(d, IDC_SUM_CONNBTN);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Connection Restrictions")) return false;
        SetDlgItemTextA(d, IDC_CONN_MAXCONN, "5");
        DialogScript::click(d, IDOK);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Account Restrictions for FACULTY")) return false;
        summaryConn = DialogScript::text(d, IDC_SUM_MAXCONN);
        DialogScript::click(d, IDC_SUM_PASSWORDBTN);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Password Restrictions")) return false;
        tick(d, IDC_PWD_REQUIRED);
        SetDlgItemTextA(d, IDC_PWD_MINLEN, "8");
        DialogScript::click(d, IDOK);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Account Restrictions for FACULTY")) return false;
        summaryMin = DialogScript::text(d, IDC_SUM_MINPWLEN);
        DialogScript::click(d, IDOK);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "List of Templates")) return false;
        // A title that is not in the list opens the pages for a new template, whose caption shows
        // it in capitals.
        SetDlgItemTextA(d, IDC_TEMPL_TITLES, "newhire");
        DialogScript::click(d, IDC_TEMPL_EDIT);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Account Restrictions for ")) return false;
        newCaption = DialogScript::caption(d);
        DialogScript::click(d, IDC_SUM_ACCOUNTBTN);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Account Restrictions")) return false;
        // The summary page's caption also begins with "Account Restrictions", so it is ruled out
        // here to wait for the account page itself.
        if (captioned(d, "Account Restrictions for")) return false;
        tick(d, IDC_ACT_NOEXPIRY);
        DialogScript::click(d, IDOK);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Account Restrictions for NEWHIRE")) return false;
        expiry = DialogScript::text(d, IDC_SUM_ACCTEXPIRY);
        DialogScript::click(d, IDOK);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "List of Templates")) return false;
        select(d, "STAFF");
        DialogScript::click(d, IDC_TEMPL_DUPLICATE);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Duplicate Template")) return false;
        dupShown = DialogScript::text(d, IDC_DUPTEMPL_TITLE);
        // Same as FACULTY, so it is refused with the first recorded answer, Ok, and the dialog
        // stays up.
        SetDlgItemTextA(d, IDC_DUPTEMPL_TITLE, "faculty");
        DialogScript::click(d, IDOK);
        return true;
      },
      [&](HWND d) {
        // Waits until the refusal box has been shown before it tries a free title.
        if (!captioned(d, "Duplicate Template") || boxes.shown.empty()) return false;
        SetDlgItemTextA(d, IDC_DUPTEMPL_TITLE, "staff3");
        DialogScript::click(d, IDOK);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "List of Templates")) return false;
        select(d, "ADMIN");
        DialogScript::click(d, IDC_TEMPL_DELETE);
        return true;
      },
      [&](HWND d) {
        // Waits until the delete question has been answered Yes and ADMIN has left the list.
        if (!captioned(d, "List of Templates") || comboItems(d).find("ADMIN") != std::string::npos)
          return false;
        afterDelete = comboItems(d);
        // The file has changed, so OK asks the save question, which gets the third answer, Yes;
        // the list dialog then returns 1.
        DialogScript::click(d, IDOK);
        return true;
      },
  });
  EXPECT_EQ(velm::win::runTemplateListDialog(library.handle(), nullptr, ctx), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(listed, "ADMIN FACULTY STAFF");
  EXPECT_NE(fileShown.find("T.TMP"), std::string::npos) << fileShown;
  EXPECT_EQ(summaryConn, "5");
  EXPECT_EQ(summaryMin, "8");
  EXPECT_EQ(newCaption, "Account Restrictions for NEWHIRE");
  EXPECT_EQ(expiry, "None");
  EXPECT_EQ(dupShown, "STAFF");
  EXPECT_EQ(afterDelete, "FACULTY NEWHIRE STAFF STAFF3");
  std::vector<std::string> shown;
  for (const auto& b : boxes.shown) shown.push_back(b.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"Template by that name already exists.",
                                             "Are you sure you want to delete this template?",
                                             "Template file has changed.  Save changes?"}));

  // FACULTY as the pages should leave it: length 8 and connection limit 5 as typed, plus the
  // password flags that ticking Password required is expected to set.
  velm::CHANGES faculty = templ("FACULTY", 8);
  faculty.fmaxConnect = 1;
  faculty.maxConnect = 5;
  faculty.freqPw = 1;
  faculty.fpwExpiryDate = 2;
  faculty.freqPwChg = 0;
  faculty.fpwDays = 1;
  faculty.funiqPw = 0;
  velm::CHANGES newhire;
  velm::initCHANGES(&newhire);
  std::strcpy(newhire.title, "NEWHIRE");
  // The flag ticking "no expiry" is expected to set; the summary then shows "None".
  newhire.facctExpiryDate = 2;
  velm::CHANGES staff3 = templ("STAFF3", 1);
  // The save goes to the working copy named in ptfilename, and that file is the one checked.
  ASSERT_FALSE(state.tdata.ptfilename.empty());
  // Header "13~" and then the records in file order: STAFF unchanged, FACULTY edited in place,
  // NEWHIRE and STAFF3 added at the end, ADMIN gone.
  EXPECT_EQ(velm::testing::readBytes(state.tdata.ptfilename),
            "13~" + recordOf(templ("STAFF", 1)) + recordOf(faculty) + recordOf(newhire) +
                recordOf(staff3));
  EXPECT_EQ(state.tdata.fTemplLoaded, 1);
  std::filesystem::remove(state.tdata.ptfilename);
}

TEST_F(TemplDialogTest, CloseWithoutChangesAsksNothing) {
  makeFile("T.TMP", {templ("STAFF", 1)});
  const std::string before = velm::testing::readBytes("T.TMP");
  state.FileName = dir.file("T.TMP");
  DialogScript script({[&](HWND d) {
    if (!captioned(d, "List of Templates")) return false;
    // WM_CLOSE is posted rather than clicking a button, so this is the close path; with nothing
    // changed it asks no question and returns 0.
    PostMessageA(d, WM_CLOSE, 0, 0);
    return true;
  }});
  EXPECT_EQ(velm::win::runTemplateListDialog(library.handle(), nullptr, ctx), 0);
  EXPECT_TRUE(script.finished());
  EXPECT_TRUE(boxes.shown.empty()) << boxes.lastText();
  // The working copy's name is cleared and the file itself removed, leaving only T.TMP in the
  // scratch directory with its bytes unchanged.
  EXPECT_TRUE(state.tdata.ptfilename.empty());
  EXPECT_EQ(dir.names().size(), 1u) << "the working copy is gone";
  EXPECT_EQ(velm::testing::readBytes("T.TMP"), before);
}

TEST_F(TemplDialogTest, OldLayoutConverted) {
  // A record in the old layout, fields split by '~' and ended by '!'.
  const std::string old = "STAFF~1~6/15/97~6~15~97~0~SYS:USERS~1~1~6~0~0~0~STAFFGRP~~~~!";
  velm::testing::writeBytes("OLD.TMP", old);
  state.FileName = dir.file("OLD.TMP");
  // Cancel to the conversion question: the list dialog is not shown, the result is 0 and the old
  // file is left as it was.
  boxes.answers = {velm::MbAnswer::Cancel};
  EXPECT_EQ(velm::win::runTemplateListDialog(library.handle(), nullptr, ctx), 0);
  EXPECT_EQ(boxes.lastText(), "Convert template file to v1.3?");
  EXPECT_EQ(velm::testing::readBytes("OLD.TMP"), old);

  boxes.shown.clear();
  // Ok to the conversion question, then Yes to the save question that closing the converted list
  // asks.
  boxes.answers = {velm::MbAnswer::Ok, velm::MbAnswer::Yes};
  std::string listed;
  DialogScript script({[&](HWND d) {
    if (!captioned(d, "List of Templates")) return false;
    listed = comboItems(d);
    DialogScript::click(d, IDOK);
    return true;
  }});
  EXPECT_EQ(velm::win::runTemplateListDialog(library.handle(), nullptr, ctx), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(listed, "STAFF");
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text,
            "You must save converted templates to file before they can be used.  Save changes?");
  EXPECT_EQ(state.tdata.fOldTempl, 1);
  // The old record as expected after conversion: the date 6/15/97 becomes the three expiry
  // numbers, and the home directory and one group are carried over.
  velm::CHANGES staff;
  velm::initCHANGES(&staff);
  std::strcpy(staff.title, "STAFF");
  staff.facctExpiryDate = 1;
  staff.acctExpiryDate[0] = 6;
  staff.acctExpiryDate[1] = 15;
  staff.acctExpiryDate[2] = 97;
  staff.fmaxConnect = 0;
  staff.fdirHome = 1;
  std::strcpy(staff.dirHome, "SYS:USERS");
  staff.freqPw = 1;
  staff.funiqPw = 1;
  staff.minPwLength = 6;
  staff.fminPwLength = 1;
  staff.freqPwChg = 0;
  staff.numGroups = 1;
  std::strcpy(staff.group[0], "STAFFGRP");
  // The converted file is written in the new layout to the working copy.
  EXPECT_EQ(velm::testing::readBytes(state.tdata.ptfilename), "13~" + recordOf(staff));
  std::filesystem::remove(state.tdata.ptfilename);
}

TEST_F(TemplDialogTest, UseTemplateKeepsTheTitle) {
  makeFile("T.TMP", {templ("STAFF", 4), templ("FACULTY", 7)});
  // A template file is marked as loaded directly, so the pages can offer templates without the
  // list dialog being run first.
  std::strcpy(state.tdata.TemplFilename, dir.file("T.TMP").c_str());
  state.tdata.fTemplLoaded = 1;
  state.menuItem = 4050;
  state.menuNumber = 4000;
  // The pages reach template selection through the dialog table in ctx; here that entry runs the
  // real Select a Template dialog.
  dialogs[static_cast<int>(velm::forms::Dialog::SelectTemplate)] = [this](velm::forms::MainWindowState& m) {
    return velm::win::runSelectTemplateDialog(library.handle(), GetActiveWindow(), m);
  };
  std::string listed, minLength;
  DialogScript script({
      [&](HWND d) {
        if (!captioned(d, "Modify Users - ALL USERS")) return false;
        DialogScript::click(d, IDC_SUM_USETEMPL);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Select a Template")) return false;
        listed = comboItems(d);
        select(d, "FACULTY");
        DialogScript::click(d, IDOK);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Modify Users")) return false;
        minLength = DialogScript::text(d, IDC_SUM_MINPWLEN);  // FACULTY requires no password
        DialogScript::click(d, IDOK);
        return true;
      },
  });
  EXPECT_EQ(velm::win::runRestrictionPages(library.handle(), nullptr, ctx), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(listed, "FACULTY STAFF");
  EXPECT_EQ(minLength, " ");
  // Using FACULTY copies its length 7 into the record being edited, but not its title; goutput
  // stays 0.
  EXPECT_EQ(state.gchange.minPwLength, 7);
  EXPECT_EQ(state.gchange.title[0], '\0') << "the record being edited keeps its title";
  EXPECT_EQ(state.goutput, 0);
}

TEST_F(TemplDialogTest, ListIndividualUserOnlyShows) {
  state.menuItem = 5250;
  state.menuNumber = 5000;
  std::strcpy(state.current_data.username, "JSMITH");
  state.gchange.fmaxConnect = 1;
  state.gchange.maxConnect = 2;
  // Copied so that the whole record can be compared byte for byte after a page that may only show.
  const velm::CHANGES before = state.gchange;
  std::string caption, conn;
  bool buttonsOff = false;
  DialogScript script({[&](HWND d) {
    caption = DialogScript::caption(d);
    conn = DialogScript::text(d, IDC_SUM_MAXCONN);
    buttonsOff = true;
    for (int id : {IDC_SUM_ACCOUNTBTN, IDC_SUM_PASSWORDBTN, IDC_SUM_CONNBTN, IDC_SUM_VOLUMEBTN,
                   IDC_SUM_GROUPBTN, IDC_SUM_USETEMPL, IDC_SUM_SCREEN, IDC_SUM_FILE})
      buttonsOff = buttonsOff && !DialogScript::enabled(d, id);
    DialogScript::click(d, IDOK);
    return true;
  }});
  EXPECT_EQ(velm::win::runRestrictionPages(library.handle(), nullptr, ctx), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(caption, "Account Restrictions for JSMITH");
  EXPECT_EQ(conn, "2");
  EXPECT_TRUE(buttonsOff);
  EXPECT_EQ(std::memcmp(&state.gchange, &before, sizeof before), 0);
}

// Against a daemon (server_fixture.sh names it in BRIVANE_NET); skipped without.
class TemplServerTest : public TemplDialogTest {
 protected:
  void SetUp() override {
    // Skips before the base SetUp, so nothing is loaded or started when no daemon is named.
    if (std::getenv("BRIVANE_NET") == nullptr) GTEST_SKIP() << "no daemon (server_fixture.sh)";
    TemplDialogTest::SetUp();
    velm::StartupPlatform platform;
    platform.windowsDirectory = dir.path().string();
    platform.boxes = &boxes;
    ASSERT_EQ(velm::startProgram(state, platform), 0) << boxes.lastText();
    // Set again after startup so the boxes shown from here on are recorded in boxes, whatever
    // startProgram left there.
    state.messageBoxes = &boxes;
  }
  // The daemon serves every case of the run: the account made here must not show up in
  // another case's search.
  void TearDown() override {
    // Checks the variable again because TearDown also runs for a skipped case, where no account
    // was made.
    if (std::getenv("BRIVANE_NET") != nullptr) velm::deleteUserSelection(state, "JSMITH");
    TemplDialogTest::TearDown();
  }
};

TEST_F(TemplServerTest, ModifyIndividualUserWritesTheConnectionLimit) {
  std::strcpy(state.current_data.fullname, "JANE SMITH");
  ASSERT_EQ(velm::createUser(state, "JSMITH", "PASSWORD1"), 0);
  // The pages start from the server's values for the new account.
  ASSERT_EQ(velm::FillGChangeWithUserInfo(state, "JSMITH"), 0);
  std::strcpy(state.current_data.username, "JSMITH");
  state.menuItem = 4250;
  state.menuNumber = 4000;
  std::string serverConns;
  DialogScript script({
      [&](HWND d) {
        if (!captioned(d, "Account Restrictions for JSMITH")) return false;
        DialogScript::click(d, IDC_SUM_CONNBTN);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Connection Restrictions")) return false;
        serverConns = DialogScript::text(d, IDC_CONN_SERVERCONNS);
        // With the unlimited box cleared, the value typed in the connection field is the one used.
        if (IsDlgButtonChecked(d, IDC_CONN_UNLIMITED) == BST_CHECKED) tick(d, IDC_CONN_UNLIMITED);
        // When the group limit is empty and its unlimited box is clear, that box is ticked, so the
        // individual limit is the only value entered.
        if (DialogScript::text(d, IDC_CONN_GRALLOWED).empty() &&
            IsDlgButtonChecked(d, IDC_CONN_GRUNLIMITED) != BST_CHECKED)
          tick(d, IDC_CONN_GRUNLIMITED);
        SetDlgItemTextA(d, IDC_CONN_MAXCONN, "3");
        DialogScript::click(d, IDOK);
        return true;
      },
      [&](HWND d) {
        if (!captioned(d, "Account Restrictions for JSMITH")) return false;
        DialogScript::click(d, IDOK);
        return true;
      },
  });
  EXPECT_EQ(velm::win::runRestrictionPages(library.handle(), nullptr, ctx), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_TRUE(boxes.shown.empty()) << boxes.lastText();
  // A value other than "Unknown" shows that the page read the connection count from the server.
  EXPECT_NE(serverConns, "Unknown");
  // The record is cleared and read back from the server, so the limit of 3 checked next is what
  // the daemon stored, not what is left in memory.
  velm::initCHANGES(&state.gchange);
  ASSERT_EQ(velm::FillGChangeWithUserInfo(state, "JSMITH"), 0);
  EXPECT_EQ(state.gchange.fmaxConnect, 1);
  EXPECT_EQ(state.gchange.maxConnect, 3);
}

}  // namespace
