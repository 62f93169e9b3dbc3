// DLG_MYIO as the server-directory dialog against a real daemon: the volumes listed, a
// volume and a directory opened by double click, a directory taken by selection, the path
// shown and chosen, and a failed listing. It runs through homedir_server_fixture.sh
// (BRIVANE_NET naming the daemon, SUPERVISOR's login kept); without it, it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bvcalls.h"
#include "commandtable.h"
#include "dialog_script.h"
#include "files.h"
#include "myio_dialog.h"
#include "recording_boxes.h"
#include "resource.h"
#include "resource_library.h"
#include "scratch_dir.h"
#include "startup.h"

namespace {

using velm::testing::DialogScript;

// Joins every entry of the list box with single spaces, in list order. An empty list gives "", and
// entries SYS and VOL1 give "SYS VOL1".
std::string items(HWND d, int list) {
  std::string all;
  const LRESULT n = SendDlgItemMessageA(d, list, LB_GETCOUNT, 0, 0);
  for (LRESULT k = 0; k < n; ++k) {
    char text[256] = "";
    SendDlgItemMessageA(d, list, LB_GETTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(text));
    all += std::string(all.empty() ? "" : " ") + text;
  }
  return all;
}

// Selects `item` in the list as a click does, and with `open` double-clicks it.
void pick(HWND d, int list, const char* item, bool open) {
  SendDlgItemMessageA(d, list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item));
  HWND control = GetDlgItem(d, list);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
  if (open) SendMessageA(d, WM_COMMAND, MAKEWPARAM(list, LBN_DBLCLK), reinterpret_cast<LPARAM>(control));
}

// Needs the daemon fixture. SetUp starts the program against the scratch directory, with startup's
// message boxes recorded, and expects FS1 as the server the daemon serves.
class HomeDirServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("BRIVANE_NET") == nullptr) GTEST_SKIP() << "no daemon (homedir_server_fixture.sh)";
    ASSERT_TRUE(library.loaded());
    velm::StartupPlatform platform;
    platform.windowsDirectory = dir.path().string();
    platform.boxes = &boxes;
    ASSERT_EQ(velm::startProgram(state, platform), 0) << boxes.lastText();
    state.messageBoxes = &boxes;
    ASSERT_EQ(state.serverInUse, "FS1");
  }
  velm::testing::ScratchDir dir;
  velm::win::ResourceLibrary library;
  // Members are built in declaration order, so `library` exists before `texts` takes it, and
  // `state` exists before `main` takes it.
  velm::win::LibraryTextSource texts{library};
  velm::VelmoranState state;
  velm::forms::MainWindowState main{state};
  velm::testing::RecordingMessageBoxes boxes;
};

TEST_F(HomeDirServerTest, VolumesAndDirectoriesThroughTheDaemon) {
  // Creates parents before children so that each path already has its parent on the daemon. The
  // failing path is streamed into the message.
  for (const char* d : {"SYS:USERS", "SYS:USERS\\STAFF", "SYS:USERS\\STAFF\\A", "SYS:USERS\\STAFF\\A\\B"})
    ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, d, 0x20), 0) << d;
  std::string volumes, volumeField, rootPath, rootDirs, usersDirs, staffField, deepPath;
  // One step walks the whole dialog. pick's sent messages let each field be read right after the
  // selection that changed it. The posted OK is handled only after the step returns.
  DialogScript script({
      [&](HWND d) {
        volumes = items(d, IDC_IO_FILES);
        pick(d, IDC_IO_FILES, "SYS", false);
        volumeField = DialogScript::text(d, IDC_IO_NAME);
        pick(d, IDC_IO_FILES, "SYS", true);
        rootPath = DialogScript::text(d, IDC_IO_PATH);
        rootDirs = items(d, IDC_IO_DIRS);
        pick(d, IDC_IO_DIRS, "USERS", true);
        usersDirs = items(d, IDC_IO_DIRS);
        pick(d, IDC_IO_DIRS, "STAFF", false);
        staffField = DialogScript::text(d, IDC_IO_NAME);
        pick(d, IDC_IO_DIRS, "STAFF", true);
        pick(d, IDC_IO_DIRS, "A", true);
        pick(d, IDC_IO_DIRS, "B", true);
        deepPath = DialogScript::text(d, IDC_IO_PATH);
        // After the walk down to B, the name field is set back to the STAFF path, so OK chooses
        // that directory.
        SetDlgItemTextA(d, IDC_IO_NAME, staffField.c_str());
        DialogScript::click(d, IDOK);
        return true;
      },
  });
  EXPECT_EQ(velm::win::runHomeDirectoryDialog(library.handle(), nullptr, main), 1);
  EXPECT_TRUE(script.finished());
  // SYS must be the first volume listed.
  EXPECT_EQ(volumes.find("SYS"), 0u) << volumes;
  EXPECT_EQ(volumeField, "SYS:");
  EXPECT_EQ(rootPath, "SYS:");
  // Padding both sides with spaces makes USERS match only as a whole entry.
  EXPECT_NE((" " + rootDirs + " ").find(" USERS "), std::string::npos) << rootDirs;
  EXPECT_EQ(usersDirs, "STAFF");
  EXPECT_EQ(staffField, "SYS:USERS\\STAFF");
  EXPECT_EQ(deepPath, "SYS:USERS\\...\\A\\B");
  EXPECT_EQ(state.FileName, "SYS:USERS\\STAFF");
  EXPECT_TRUE(boxes.shown.empty()) << boxes.lastText();
}

// NOVOL:X cannot be listed, so the dialog asks about the error log. No declines it, and Cancel
// makes the result 0. rfind at position 0 checks that the log begins with the line.
TEST_F(HomeDirServerTest, AFailedListingAsksAboutTheErrorLog) {
  state.FileName = "NOVOL:X";
  boxes.answers = {velm::MbAnswer::No};
  DialogScript script({[](HWND d) { DialogScript::click(d, IDCANCEL); return true; }});
  EXPECT_EQ(velm::win::runHomeDirectoryDialog(library.handle(), nullptr, main), 0);
  EXPECT_TRUE(script.finished());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Error reading directories. Do you want to view the errorlog?");
  EXPECT_EQ(velm::testing::readBytes("ERRORLOG.RPT").rfind("Error reading directories from path NOVOL:X\r\n", 0), 0u);
}

}  // namespace
