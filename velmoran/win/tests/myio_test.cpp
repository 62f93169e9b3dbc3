// DLG_MYIO as the open and save dialogs on a scratch folder: names typed as a person
// would, the questions answered through the program's message boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commandtable.h"
#include "dialog_script.h"
#include "files.h"
#include "help_window.h"
#include "myio_dialog.h"
#include "recording_boxes.h"
#include "resource.h"
#include "resource_library.h"
#include "scratch_dir.h"

namespace {

using velm::testing::DialogScript;
using velm::win::FileDialogKind;

// Each test gets a LISTS folder holding OLD.TXT. The dialog opens there with .txt as the default
// extension. `home` is the working directory before the dialog, checked again after it, because
// the dialog changes directory while it lists.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.loaded());
    state.messageBoxes = &boxes;
    std::filesystem::create_directory(dir.path() / "LISTS");
    velm::testing::writeBytes(dir.path() / "LISTS" / "OLD.TXT", "old content");
    home = std::filesystem::current_path().string();
    state.HomeDir = home;
    main.io.DefExt = ".txt";
    main.io.DefPath = (dir.path() / "LISTS").string();
    main.io.newtitle = "Select File";
  }
  // Types `name` and presses OK; then `more` steps.
  int run(FileDialogKind kind, std::deque<DialogScript::Step> steps) {
    // The script must be up before runFileDialog enters its modal loop. finished() is read after
    // the loop has ended.
    DialogScript script(std::move(steps));
    const int r = velm::win::runFileDialog(library.handle(), nullptr, main, kind);
    EXPECT_TRUE(script.finished());
    return r;
  }
  // The step records the caption, if asked, before typing. OK is posted, so the dialog handles it
  // after the step returns.
  static DialogScript::Step type(const std::string& name, std::string* caption = nullptr) {
    return [name, caption](HWND d) {
      if (caption != nullptr) *caption = DialogScript::caption(d);
      SetDlgItemTextA(d, IDC_IO_NAME, name.c_str());
      DialogScript::click(d, IDOK);
      return true;
    };
  }
  velm::testing::ScratchDir dir;
  velm::win::ResourceLibrary library;
  velm::win::LibraryTextSource texts{library};
  velm::VelmoranState state;
  velm::forms::MainWindowState main{state};
  velm::testing::RecordingMessageBoxes boxes;
  std::string home;
};

// Upper-cases ASCII letters only; other bytes stay as they are.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A missing file on Open asks first. Yes creates it in LISTS, and the name chosen is kept
// upper-cased.
TEST_F(FileDialogTest, OpenCreatesAMissingFileAfterAsking) {
  boxes.answers = {velm::MbAnswer::Yes};
  std::string caption, pattern;
  const int r = run(FileDialogKind::Open, {[&](HWND d) {
                                              // The name field opens with the pattern made from
                                              // DefExt, and is read before it is overwritten.
                                              pattern = DialogScript::text(d, IDC_IO_NAME);
                                              return type("names", &caption)(d);
                                            }});
  EXPECT_EQ(r, 1);
  EXPECT_EQ(caption, "Select File");
  EXPECT_EQ(pattern, "*.txt");
  ASSERT_EQ(boxes.shown.size(), 1u);
  // "names" has no extension, so the default one is added, giving NAMES.TXT.
  EXPECT_NE(boxes.shown[0].text.find("NAMES.TXT file does not exist.  Create?"), std::string::npos);
  EXPECT_EQ(boxes.shown[0].caption, "File does not exist");
  EXPECT_EQ(state.FileName, upper(state.FileName));
  EXPECT_NE(state.FileName.find("\\LISTS\\NAMES.TXT"), std::string::npos) << state.FileName;
  EXPECT_TRUE(velm::testing::fileExists(dir.path() / "LISTS" / "NAMES.TXT"));
  EXPECT_EQ(std::filesystem::current_path().string(), home);  // the program's own again
}

// On Save, an existing file asks to be overwritten; Yes leaves OLD.TXT empty.
TEST_F(FileDialogTest, SaveEmptiesAnExistingFileAfterAsking) {
  boxes.answers = {velm::MbAnswer::Yes};
  EXPECT_EQ(run(FileDialogKind::Save, {type("OLD")}), 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Overwrite the file?");
  EXPECT_EQ(boxes.shown[0].caption, "File Exists");
  EXPECT_EQ(velm::testing::readBytes(dir.path() / "LISTS" / "OLD.TXT"), "");
}

// An unknown directory shows "Path not found." and keeps the dialog open. The second step cancels
// it, giving 0, and the working directory is still restored.
TEST_F(FileDialogTest, AMissingDirectoryKeepsTheDialog) {
  const int r = run(FileDialogKind::Open,
                    {type("NOWHERE\\X"), [](HWND d) { DialogScript::click(d, IDCANCEL); return true; }});
  EXPECT_EQ(r, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Path not found.");
  EXPECT_EQ(std::filesystem::current_path().string(), home);
}

}  // namespace

namespace {

// The directory dialog without a network here: its labels, the failed listing's
// question, and the path typed and taken upper-cased.
TEST_F(FileDialogTest, DirectoryDialogTakesThePathTyped) {
  // With no network, listing SYS:USERS fails. No declines the error log, and the dialog stays open
  // for typing.
  state.FileName = "SYS:USERS";
  boxes.answers = {velm::MbAnswer::No};  // do not view the error log
  std::string labels;
  DialogScript script({[&](HWND d) {
    labels = DialogScript::text(d, IDC_IO_NAMELBL) + "|" + DialogScript::text(d, IDC_IO_FILESLBL) +
             "|" + DialogScript::text(d, IDC_IO_DIRSLBL);
    // Typed in lower case, it is expected back upper-cased in FileName.
    SetDlgItemTextA(d, IDC_IO_NAME, "sys:users\\staff");
    DialogScript::click(d, IDOK);
    return true;
  }});
  EXPECT_EQ(velm::win::runHomeDirectoryDialog(library.handle(), nullptr, main), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(labels, "&Base Dir:|&Volumes:|&Directories:");
  EXPECT_EQ(state.FileName, "SYS:USERS\\STAFF");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Error reading directories. Do you want to view the errorlog?");
}

}  // namespace

namespace {

// F1 in a dialog presses its Help button; the help window opens at the dialog's context.
TEST_F(FileDialogTest, F1OpensTheHelpTopicOfTheDialog) {
  // `f1` stays alive until the test ends.
  velm::win::HelpKey f1;
  main.io.helpNumber = 505;
  std::string helpCaption;
  DialogScript script({
      [&](HWND d) {
        // Posted to the name field, so the key arrives through the dialog's loop as a keystroke
        // would.
        PostMessageA(GetDlgItem(d, IDC_IO_NAME), WM_KEYDOWN, VK_F1, 0);
        return true;
      },
      [&](HWND d) {
        // The help window may not be up on the next tick; false waits for it. Cancel is pressed
        // only after its caption is read, so the result is 0.
        HWND help = velm::win::helpWindow();
        if (help == nullptr) return false;
        helpCaption = DialogScript::caption(help);
        DialogScript::click(d, IDCANCEL);
        return true;
      },
  });
  EXPECT_EQ(velm::win::runFileDialog(library.handle(), nullptr, main, FileDialogKind::Open), 0);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(helpCaption, "Velmoran Help - Deleting users from a list");
  // Closing the help window keeps it from outliving this test.
  velm::win::closeHelp();
}

}  // namespace
