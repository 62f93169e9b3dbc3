// Every menu command of the main window through WM_COMMAND, with this program's dialogs:
// the file dialog answered as a person would (a name typed and OK, or Cancel), the
// viewer read and closed, and the message box of every dialog still to come. The
// progress dialog is the one stand-in: it records the command string it was given (the
// runs themselves are tested in progress_test.cpp and against a daemon).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "commandtable.h"
#include "dialog_script.h"
#include "files.h"
#include "main_window.h"
#include "recording_boxes.h"
#include "resource.h"
#include "resource_library.h"
#include "scratch_dir.h"
#include "startup.h"
#include "strings_ids.h"

namespace {

using velm::testing::DialogScript;

constexpr char kNotYet[] = "This version has no dialog for this command yet: ";
constexpr char kLoadFirst[] = "You must load or create templates first.";
// The date dialogs open with this century's year, which their range check clears.

struct MenuCase {
  int id;
  // The file dialog's answer: null when none opens, "" for Cancel, else the name typed.
  const char* file;
  std::string opened;                // the dialogs of this program, in order
  std::vector<std::string> boxes;    // "{file}" stands for the full name chosen
  std::string command;               // the command string the progress dialog ran
  std::string viewer;                // the viewer's caption, "{file}" as above
  const char* cancels = nullptr;     // a dialog (caption's start) then cancelled
  std::vector<velm::MbAnswer> answers = {};  // the answers of the message boxes
};

// The buttons pressed, in order, in the selection dialogs a command opens after its file
// dialog (none when that dialog is cancelled).
std::vector<int> answersOf(int id) {
  switch (id) {
    case IDM_DEL_LIST:
    case IDM_DEL_DISABLED:
    case IDM_LIST_LIST:
    case IDM_LIST_ALL: return {IDOK};
    case IDM_DEL_GROUP: case IDM_DEL_EXPIRED: case IDM_DEL_INDIVIDUAL: case IDM_MOD_GROUP:
    case IDM_MOD_EXPIRATION: case IDM_MOD_LOGIN: case IDM_MOD_INDIVIDUAL: case IDM_LIST_GROUP:
    case IDM_LIST_EXPIRATION: case IDM_LIST_LOGIN: case IDM_LIST_DISABLED: case IDM_LIST_INDIVIDUAL:
      return {IDCANCEL};
    default: return {};
  }
}

std::string expand(std::string text, const std::string& file) {
  const std::string mark = "{file}";
  for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), file);
  return text;
}

const std::vector<MenuCase>& menuCases() {
  const std::string dirs =
      "Choose OK to delete ALL Trustee Directories (including the directory's files and "
      "subdirectories) located in the file {file}.";
  static const std::vector<MenuCase> cases = {
      {IDM_LOADTEMPL, "", "DLG_MYIO:Load Templates", {}, "", ""},
      {IDM_LOADTEMPL, "staff.tmp", "DLG_MYIO:Load Templates DLG_TEMPL", {"Convert template file to v1.3?"}, "", "",
       nullptr, {velm::MbAnswer::Cancel}},
      {IDM_NEWTEMPL, "", "DLG_MYIO:Save New Templates As", {}, "", ""},
      {IDM_EDITTEMPL, nullptr, "", {kLoadFirst}, "", ""},
      {IDM_ERRORREPORT, nullptr, "DLG_VIEWLIST", {}, "", "View:  ERRORLOG.RPT"},
      {IDM_CHANGESERVER, nullptr, "DLG_SERVER", {}, "", ""},
      {IDM_ADD_LIST, nullptr, "", {kLoadFirst}, "", ""},
      {IDM_ADD_INDIVIDUAL, nullptr, "", {kLoadFirst}, "", ""},
      {IDM_ADD_RUNBATCH, nullptr, "", {kLoadFirst}, "", ""},
      {IDM_VIEW_BATCH, nullptr, "DLG_VIEWLIST", {"PELLIXOR.RPT file does not exist."}, "", ""},
      {IDM_VIEW_CREATED, nullptr, "DLG_VIEWLIST", {}, "", "View:  CREATED.RPT"},
      {IDM_VIEW_NOTCREATED, nullptr, "DLG_VIEWLIST", {"NOTCREAT.RPT file does not exist."}, "", ""},
      {IDM_VIEW_MODIFIED, nullptr, "DLG_VIEWLIST", {"MODIFIED.RPT file does not exist."}, "", ""},
      {IDM_DEL_LIST, "users.txt", "DLG_MYIO:Delete Users:  Select a File DLG_GC_SURE DLG_STATUS DLG_VIEWLIST", {},
       "d1 0 {file} 0 0 0 1 0 0", "View:  DELETED.RPT"},
      {IDM_DEL_LIST, "", "DLG_MYIO:Delete Users:  Select a File", {}, "", ""},
      {IDM_DEL_GROUP, nullptr, "DLG_CR_GROUP", {}, "", ""},
      {IDM_DEL_DISABLED, nullptr, "DLG_GC_SURE DLG_STATUS DLG_VIEWLIST", {}, "d3 0 0 0 0 0 1 0 0", "View:  DELETED.RPT"},
      {IDM_DEL_EXPIRED, nullptr, "DLG_CR_TODAY", {}, "", ""},
      {IDM_DEL_DIRECTORIES, "dirs.rpt", "DLG_MYIO:Delete Directories:  Select a File DLG_STATUS DLG_VIEWLIST",
       {dirs}, "d5 0 {file} 0 0 0 0 0 0", "View:  DELDIRS.TXT"},
      {IDM_VIEW_DELETED, nullptr, "DLG_VIEWLIST", {}, "", "View:  DELETED.RPT"},
      {IDM_VIEW_NOTDELETED, nullptr, "DLG_VIEWLIST", {"NOTDELET.RPT file does not exist."}, "", ""},
      {IDM_DEL_INDIVIDUAL, nullptr, "DLG_SELUSER", {}, "", ""},
      {IDM_VIEW_DELDIRS, nullptr, "DLG_VIEWLIST", {}, "", "View:  DELDIRS.TXT"},
      {IDM_MOD_LIST, "users.txt", "DLG_MYIO:Modify Users:  Select a File DLG_IDDTEMPL", {}, "", "", "Modify Users - FROM FILE: "},
      {IDM_MOD_ALL, nullptr, "DLG_IDDTEMPL", {}, "", "", "Modify Users - ALL USERS"},
      {IDM_MOD_GROUP, nullptr, "DLG_CR_GROUP", {}, "", ""},
      {IDM_MOD_EXPIRATION, nullptr, "DLG_CR_EXPIR", {}, "", ""},
      {IDM_MOD_LOGIN, nullptr, "DLG_CR_LOGIN", {}, "", ""},
      {IDM_MOD_DISABLED, nullptr, "DLG_IDDTEMPL", {}, "", "", "Modify Users - DISABLED ACCOUNTS"},
      {IDM_MOD_INDIVIDUAL, nullptr, "DLG_SELUSER", {}, "", ""},
      {IDM_LIST_LIST, "users.txt", "DLG_MYIO:List Users:  Select a File DLG_GC_RESTR DLG_STATUS DLG_VIEWLIST",
       {"PASSIT.FIL file does not exist."}, "g5 0 0 1 {file} 0 0 0 0", ""},
      {IDM_LIST_ALL, nullptr, "DLG_GC_RESTR DLG_STATUS DLG_VIEWLIST", {"PASSIT.FIL file does not exist."},
       "g1 0 0 1 0 0 0 0 0", ""},
      {IDM_LIST_GROUP, nullptr, "DLG_CR_GROUP", {}, "", ""},
      {IDM_LIST_EXPIRATION, nullptr, "DLG_CR_EXPIR", {}, "", ""},
      {IDM_LIST_LOGIN, nullptr, "DLG_CR_LOGIN", {}, "", ""},
      {IDM_LIST_DISABLED, nullptr, "DLG_GC_RESTR", {}, "", ""},
      {IDM_LIST_INDIVIDUAL, nullptr, "DLG_SELUSER", {}, "", ""},
      {IDM_VIEW_MODLIST, nullptr, "DLG_VIEWLIST", {"PASSIT.FIL file does not exist."}, "", ""},
      {IDM_VIEW_FILE, "notes.txt", "DLG_MYIO:Select File DLG_VIEWLIST", {}, "", "View:  {file}"},
      {IDM_HELP_ABOUT, nullptr, "DLG_ABOUT", {}, "", ""},
      // Last: a new file, after which templates are loaded and Edit Templates opens it.
      {IDM_NEWTEMPL, "new.tmp", "DLG_MYIO:Save New Templates As DLG_TEMPL", {}, "", "", "List of Templates"},
      {IDM_EDITTEMPL, nullptr, "DLG_TEMPL", {}, "", "", "List of Templates"},
  };
  return cases;
}

class MenuCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.loaded());
    state.messageBoxes = &boxes;
    state.iniFileName = dir.file("VELMORAN.INI");
    state.programTitle = velm::loadText(IDS_PROGRAM_TITLE);
    state.serverInUse = "FS1";
    state.HomeDir = std::filesystem::current_path().string();
    for (const char* name : {"CREATED.RPT", "ERRORLOG.RPT", "DELETED.RPT", "DELDIRS.TXT",
                             "STAFF.TMP", "USERS.TXT", "DIRS.RPT", "NOTES.TXT"})
      velm::testing::writeBytes(name, std::string("USERNAME\r\n--------\r\n") + name + "\r\n");
  }
  velm::testing::ScratchDir dir;
  velm::win::ResourceLibrary library;
  velm::win::LibraryTextSource texts{library};
  velm::VelmoranState state;
  velm::testing::RecordingMessageBoxes boxes;
};

TEST_F(MenuCommandsTest, EveryCommandOpensItsDialogsInOrder) {
  // The table covers the menu but for Exit and the help window (MainWindowTest, help_window).
  std::set<int> covered;
  for (const MenuCase& c : menuCases()) covered.insert(c.id);
  for (int id : velm::forms::menuCommandIds()) {
    SCOPED_TRACE(id);
    if (id != IDM_EXIT && id != IDM_HELP_CONTENTS) {
      EXPECT_EQ(covered.count(id), 1u);
    }
  }

  HINSTANCE instance = GetModuleHandleA(nullptr);
  ASSERT_TRUE(velm::win::registerMainWindowClass(instance, library.handle()));
  velm::win::MainWindowParams params(library.handle(), state);
  // This program's dialogs, each noted as it opens; the progress dialog notes its command.
  std::string opened, command;
  const velm::forms::DialogTable real = velm::win::win32Dialogs(params);
  for (std::size_t k = 0; k < real.size(); ++k) {
    if (!real[k]) continue;
    const auto dialog = static_cast<velm::forms::Dialog>(k);
    params.dialogs[k] = [&, dialog, run = real[k]](velm::forms::MainWindowState& m) {
      opened += std::string(opened.empty() ? "" : " ") + velm::forms::dialogTemplateName(dialog);
      if (dialog == velm::forms::Dialog::FileOpen || dialog == velm::forms::Dialog::FileSave)
        opened += ":" + m.io.newtitle;
      if (dialog != velm::forms::Dialog::Status) return run(m);
      command = m.state.str;
      return 1;
    };
  }
  params.main.io.DefPath = state.HomeDir;
  HWND w = velm::win::createMainWindow(instance, params, velm::mainCaption(state));
  ASSERT_NE(w, nullptr);

  for (const MenuCase& c : menuCases()) {
    SCOPED_TRACE(testing::Message() << "menu id " << c.id << " file " << (c.file ? c.file : "-"));
    opened.clear();
    command.clear();
    boxes.shown.clear();
    state.FileName.clear();
    std::string viewer;
    std::deque<DialogScript::Step> steps;
    if (c.file != nullptr) {
      const std::string name = c.file;
      steps.push_back([name](HWND d) {
        if (name.empty()) {
          DialogScript::click(d, IDCANCEL);
        } else {
          SetDlgItemTextA(d, IDC_IO_NAME, name.c_str());
          DialogScript::click(d, IDOK);
        }
        return true;
      });
    }
    for (int button : (c.file != nullptr && *c.file == '\0') ? std::vector<int>() : answersOf(c.id)) {
      steps.push_back([button](HWND d) {
        if (DialogScript::caption(d).rfind("View:", 0) == 0) return false;
        SendDlgItemMessageA(d, button, BM_CLICK, 0, 0);
        return true;
      });
    }
    if (c.opened == "DLG_SERVER" || c.opened == "DLG_ABOUT") {
      // Closed as it opened: the dialogs themselves are tested in add_dialogs_test.cpp.
      steps.push_back([](HWND d) {
        DialogScript::click(d, IDCANCEL);
        return true;
      });
    }
    if (c.cancels != nullptr) {
      const std::string caption = c.cancels;
      steps.push_back([caption](HWND d) {
        if (DialogScript::caption(d).rfind(caption, 0) != 0) return false;
        DialogScript::click(d, IDCANCEL);
        return true;
      });
    }
    boxes.answers.assign(c.answers.begin(), c.answers.end());
    if (!c.viewer.empty()) {
      steps.push_back([&viewer](HWND d) {
        if (DialogScript::caption(d).rfind("View:", 0) != 0) return false;
        viewer = DialogScript::caption(d);
        DialogScript::click(d, IDOK);
        return true;
      });
    }
    DialogScript script(std::move(steps));
    SendMessageA(w, WM_COMMAND, static_cast<WPARAM>(c.id), 0);
    EXPECT_TRUE(script.finished());
    const std::string file = state.FileName;
    EXPECT_EQ(opened, c.opened);
    std::vector<std::string> expectedBoxes;
    for (const std::string& b : c.boxes) expectedBoxes.push_back(expand(b, file));
    std::vector<std::string> shown;
    for (const auto& b : boxes.shown) shown.push_back(b.text);
    EXPECT_EQ(shown, expectedBoxes);
    EXPECT_EQ(command, expand(c.command, file));
    EXPECT_EQ(viewer, expand(c.viewer, file));
    if (c.file != nullptr && *c.file != '\0') {
      // The name chosen: upper-cased, in the listed directory.
      std::string name = c.file;
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_NE(file.find("\\" + name), std::string::npos) << file;
    }
  }
  DestroyWindow(w);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  UnregisterClassA(velm::win::kAppName, instance);
}

}  // namespace
