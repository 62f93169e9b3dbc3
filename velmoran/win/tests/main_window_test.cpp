// The main window made from VELMRES.DLL with its menu and accelerators, the command
// table behind it, and the report viewer on real report files, driven by messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "commandtable.h"
#include "dialog_script.h"
#include "files.h"
#include "iniparse.h"
#include "main_window.h"
#include "recording_boxes.h"
#include "resource.h"
#include "resource_library.h"
#include "scratch_dir.h"
#include "startup.h"
#include "strings_ids.h"
#include "viewlist_dialog.h"

namespace {

using velm::testing::DialogScript;

// Recurses into popups and collects only command items. GetMenuItemID gives -1 for a popup and 0
// for a separator, so both are left out.
void collectMenuIds(HMENU menu, std::set<int>& ids) {
  const int count = GetMenuItemCount(menu);
  for (int k = 0; k < count; ++k) {
    if (HMENU sub = GetSubMenu(menu, k)) {
      collectMenuIds(sub, ids);
    } else {
      const UINT id = GetMenuItemID(menu, k);
      if (id != 0 && id != static_cast<UINT>(-1)) ids.insert(static_cast<int>(id));
    }
  }
}

// The program is not started here; these fields are what the caption, settings file and message
// boxes need. The server FS1 is what the caption check expects.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.loaded());
    state.messageBoxes = &boxes;
    state.iniFileName = dir.file("VELMORAN.INI");
    state.programTitle = velm::loadText(IDS_PROGRAM_TITLE);
    state.serverInUse = "FS1";
  }
  velm::testing::ScratchDir dir;
  velm::win::ResourceLibrary library;
  velm::win::LibraryTextSource texts{library};
  velm::VelmoranState state;
  velm::testing::RecordingMessageBoxes boxes;
};

// The placement is put in the settings record before creation. The caption is the program title
// followed by the server in use.
TEST_F(MainWindowTest, WindowMenuAcceleratorsAndPlacement) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  ASSERT_TRUE(velm::win::registerMainWindowClass(instance, library.handle()));
  state.iniStruct.left = 40;
  state.iniStruct.top = 30;
  state.iniStruct.width = 500;
  state.iniStruct.height = 350;
  velm::win::MainWindowParams params(library.handle(), state);
  params.dialogs = velm::win::win32Dialogs(params);
  HWND w = velm::win::createMainWindow(instance, params, velm::mainCaption(state));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(DialogScript::caption(w), "Velmoran v1.3 - FS1");
  EXPECT_EQ(velm::win::findRunningInstance(), w);

  // Every menu item and every accelerator is a command of the table, and back.
  std::set<int> menuIds;
  collectMenuIds(GetMenu(w), menuIds);
  const std::vector<int> table = velm::forms::menuCommandIds();
  // Comparing sets checks both ways: no menu item lacks a command, and no command lacks a menu
  // item. Duplicates in either collapse.
  EXPECT_EQ(menuIds, std::set<int>(table.begin(), table.end()));
  HACCEL accel = LoadAcceleratorsA(library.handle(), ACCEL_VELMORAN);
  ASSERT_NE(accel, nullptr);
  // At most 64 entries are copied, and n is the number copied. Accelerators are checked one way
  // only: each must be in the table.
  ACCEL entries[64];
  const int n = CopyAcceleratorTableA(accel, entries, 64);
  ASSERT_GT(n, 0);
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(entries[k].cmd);
    EXPECT_NE(std::find(table.begin(), table.end(), entries[k].cmd), table.end());
  }

  // Moving and sizing are kept in the settings record; closing writes the file.
  MoveWindow(w, 60, 70, 640, 400, TRUE);
  // MoveWindow sends the move and size messages before it returns, so the record already holds the
  // new values here.
  EXPECT_EQ(state.iniStruct.left, 60);
  EXPECT_EQ(state.iniStruct.top, 70);
  EXPECT_EQ(state.iniStruct.width, 640);
  EXPECT_EQ(state.iniStruct.height, 400);

  // A command whose dialog is not in the table says so; Exit closes the window.
  params.dialogs[static_cast<std::size_t>(velm::forms::Dialog::About)] = nullptr;
  SendMessageA(w, WM_COMMAND, IDM_HELP_ABOUT, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "This version has no dialog for this command yet: DLG_ABOUT");
  // Exit is sent, and then messages are pumped until the window is gone. GetMessageA returns 0 on
  // WM_QUIT, which also ends the loop.
  SendMessageA(w, WM_COMMAND, IDM_EXIT, 0);
  MSG msg;
  while (IsWindow(w) && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  EXPECT_FALSE(IsWindow(w));
  // The window's end posted the loop's end; take it so later modal loops run.
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  // The settings file is written with CR LF line ends, one key per line.
  const std::string ini = velm::testing::readBytes(dir.file("VELMORAN.INI"));
  for (const char* line : {"LEFT=60\r\n", "TOP=70\r\n", "WIDTH=640\r\n", "HEIGHT=400\r\n"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(ini.find(line), std::string::npos) << ini;
  }
  // Unregistering lets the next test register the class again.
  UnregisterClassA(velm::win::kAppName, instance);
}

// Rows USER1 to USERcount, each followed by a tab, DOE and CR LF.
std::string lines(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) text += "USER" + std::to_string(k) + "\tDOE\r\n";
  return text;
}

// The report is two heading lines and 40 rows, which the viewer shows as three pages. Each note is
// the page field followed by one letter per button, or "-" when that button is disabled. On page
// 1, Prev and Begin are off, giving "1/3 -N-EG".
TEST_F(MainWindowTest, ViewerPagesThroughARealReport) {
  const std::string heading = "USERNAME\tLAST NAME\r\n--------\t---------\r\n";
  velm::testing::writeBytes("CREATED.RPT", heading + lines(40));
  velm::forms::MainWindowState main(state);
  state.menuItem = IDM_VIEW_CREATED;
  std::vector<std::string> seen;
  // The order of letters is Prev, Next, Begin, End, Goto.
  auto note = [&seen](HWND d) {
    seen.push_back(DialogScript::text(d, IDC_VIEW_PAGE) + " " +
                   (DialogScript::enabled(d, IDC_VIEW_PREV) ? "P" : "-") +
                   (DialogScript::enabled(d, IDC_VIEW_NEXT) ? "N" : "-") +
                   (DialogScript::enabled(d, IDC_VIEW_BEGIN) ? "B" : "-") +
                   (DialogScript::enabled(d, IDC_VIEW_END) ? "E" : "-") +
                   (DialogScript::enabled(d, IDC_VIEW_GOTO) ? "G" : "-"));
  };
  std::string caption, firstPage, gotoCaption;
  DialogScript script({
      [&](HWND d) {
        caption = DialogScript::caption(d);
        firstPage = DialogScript::text(d, IDC_VIEW_TEXT);
        note(d);
        DialogScript::click(d, IDC_VIEW_NEXT);
        return true;
      },
      [&](HWND d) { note(d); DialogScript::click(d, IDC_VIEW_GOTO); return true; },
      [&](HWND d) {  // the page-number dialog: out of range first
        // The Goto Page dialog is now on top of the viewer. Page 0 is out of 1..3, so its range
        // message goes to the recording boxes and the dialog stays open for the next step.
        gotoCaption = DialogScript::caption(d);
        SetDlgItemTextA(d, IDC_GOTO_PAGE, "0");
        DialogScript::click(d, IDOK);
        return true;
      },
      [&](HWND d) {
        SetDlgItemTextA(d, IDC_GOTO_PAGE, "3");
        DialogScript::click(d, IDOK);
        return true;
      },
      [&](HWND d) {
        // After the page dialog closes, the viewer can be on top before it shows page 3. Returning
        // false keeps this step for a later tick.
        if (DialogScript::text(d, IDC_VIEW_PAGE) != "3/3") return false;
        note(d);
        DialogScript::click(d, IDC_VIEW_BEGIN);
        return true;
      },
      [&](HWND d) { note(d); DialogScript::click(d, IDOK); return true; },
  });
  EXPECT_EQ(velm::win::runViewListDialog(library.handle(), nullptr, main), 1);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(caption, "View:  CREATED.RPT");
  // The first page holds the heading and 17 rows, compared in the form the edit control shows.
  EXPECT_EQ(firstPage, velm::win::editControlText(heading + lines(17)));
  EXPECT_EQ(gotoCaption, "Goto Page");
  EXPECT_EQ(seen, (std::vector<std::string>{"1/3 -N-EG", "2/3 PNBEG", "3/3 P-B-G", "1/3 -N-EG"}));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Value must be between 1 and 3 inclusive.");
  // Paging leaves the report file unchanged.
  EXPECT_EQ(velm::testing::readBytes("CREATED.RPT"), heading + lines(40));
}

// No script runs here, so each failure must close the viewer by itself, or the call would not
// return. An empty ERRORLOG.RPT gives a message that is only its name.
TEST_F(MainWindowTest, ViewerFailuresCloseItWithTheirMessage) {
  velm::forms::MainWindowState main(state);
  state.menuItem = IDM_VIEW_NOTCREATED;
  EXPECT_EQ(velm::win::runViewListDialog(library.handle(), nullptr, main), 0);
  velm::testing::writeBytes("ERRORLOG.RPT", "");
  state.menuItem = IDM_ERRORREPORT;
  EXPECT_EQ(velm::win::runViewListDialog(library.handle(), nullptr, main), 0);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "NOTCREAT.RPT file does not exist.");
  EXPECT_EQ(boxes.shown[0].caption, "Error");
  EXPECT_EQ(boxes.shown[1].text, "ERRORLOG.RPT");
}

// View > A File through the main window: the open dialog, then the viewer on the file
// chosen, as the command table runs them with this program's dialogs.
TEST_F(MainWindowTest, ViewAFileOpensTheFileDialogThenTheViewer) {
  // The file dialog lists the current directory (HomeDir and DefPath), where NOTES.TXT is written.
  // The name is typed in lower case.
  velm::testing::writeBytes("NOTES.TXT", lines(5));
  state.HomeDir = std::filesystem::current_path().string();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  ASSERT_TRUE(velm::win::registerMainWindowClass(instance, library.handle()));
  velm::win::MainWindowParams params(library.handle(), state);
  params.dialogs = velm::win::win32Dialogs(params);
  params.main.io.DefPath = state.HomeDir;
  HWND w = velm::win::createMainWindow(instance, params, velm::mainCaption(state));
  ASSERT_NE(w, nullptr);
  std::string fileCaption, viewerCaption, text;
  DialogScript script({
      [&](HWND d) {
        fileCaption = DialogScript::caption(d);
        SetDlgItemTextA(d, IDC_IO_NAME, "notes.txt");
        DialogScript::click(d, IDOK);
        return true;
      },
      [&](HWND d) {
        // Right after OK, the file dialog can still be on top; the step waits for the viewer's
        // caption.
        if (DialogScript::caption(d).rfind("View:", 0) != 0) return false;
        viewerCaption = DialogScript::caption(d);
        text = DialogScript::text(d, IDC_VIEW_TEXT);
        DialogScript::click(d, IDOK);
        return true;
      },
  });
  // SendMessageA returns only after both modal dialogs have closed, so finished() is checked
  // afterwards.
  SendMessageA(w, WM_COMMAND, IDM_VIEW_FILE, 0);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(fileCaption, "Select File");
  // The viewer shows the full upper-cased path, so only its end is checked.
  EXPECT_NE(viewerCaption.find("\\NOTES.TXT"), std::string::npos) << viewerCaption;
  EXPECT_EQ(text, velm::win::editControlText(lines(5)));
  EXPECT_TRUE(boxes.shown.empty());
  // Draining every message also takes the quit posted at the window's end, which would otherwise
  // end a later test's modal loop.
  DestroyWindow(w);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  UnregisterClassA(velm::win::kAppName, instance);
}

// Bare LF becomes CR LF and CR LF is kept. A tab pads with spaces to the next multiple of 8, and a
// column already at a multiple gets a full 8. "USERNAME" plus 7 spaces ends at column 15, so one
// space reaches 16. In "12345678\tX", column 8 gets 8 spaces, and X lands at 16.
TEST(EditControlText, LineFeedsGetTheirCarriageReturnsAndTabsTheirColumns) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"a\nb\r\nc\n", "a\r\nb\r\nc\r\n"},
      // The report's fixed-width fields: each column starts at a multiple of 8.
      {"USERNAME       \tLAST\r\nJDOE           \tDoe\n",
       "USERNAME        LAST\r\nJDOE            Doe\r\n"},
      {"\tA\tBC\t\n12345678\tX", "        A       BC      \r\n12345678        X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(velm::win::editControlText(c.text), c.shown);
  }
}

}  // namespace
