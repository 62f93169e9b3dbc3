// The progress window as a real dialog of VELMRES.DLL: the runs' channels write into its
// controls, the pump delivers its Cancel, and a command string runs through the modal
// DLG_STATUS and DLG_USERIRPT as the program runs it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "errmsg_run.h"
#include "progress_dialog.h"
#include "resource.h"
#include "resource_library.h"
#include "statusrun.h"
#include "strings_ids.h"
#include "texts.h"
#include "wadapted.h"
#include "win32_progress.h"
#include "files.h"
#include "scratch_dir.h"

namespace {

using velm::VelmoranState;
using velm::win::ProgressDialog;
using velm::win::Win32ProgressWindow;

// Each test gets a fresh scratch directory, the resource library, a text source over it and an
// untouched VelmoranState. An ASSERT failing in SetUp ends the test before its body runs, so no
// test drives dialogs from a library that did not load.
class ProgressDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_.loaded()) << "VELMRES.DLL: error " << library_.loadError();
  }

  std::string errorLog() const { return velm::testing::readBytes(dir_.path() / "ERRORLOG.RPT"); }
  bool errorLogExists() const { return std::filesystem::exists(dir_.path() / "ERRORLOG.RPT"); }

  velm::testing::ScratchDir dir_;
  velm::win::ResourceLibrary library_;
  // texts_ holds library_ by reference, so library_ must stay declared above it: members are built
  // in declaration order, and a reversed order would bind the text source to an unconstructed
  // library.
  velm::win::LibraryTextSource texts_{library_};
  VelmoranState state_;
};

// GetDlgItemTextA returns the count it copied, so the string has no trailing zeros. A missing
// control gives 0 and so "". Texts longer than 511 characters come back cut to 511.
std::string controlText(HWND dialog, int control) {
  char buffer[512] = "";
  const UINT n = GetDlgItemTextA(dialog, control, buffer, sizeof buffer);
  return std::string(buffer, n);
}

// TRUE on WM_INITDIALOG lets the system set the default focus, and FALSE for every other message
// leaves it to default dialog handling. The dialog therefore has no run and no Cancel handling of
// its own, and only the channels under test write into it.
INT_PTR CALLBACK plainDialog(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A progress dialog template opened modeless, without the run procedure.
class ModelessDialog {
 public:
  // With no owner and the plain procedure, the dialog shows the template's controls alone. hwnd_
  // is null when the template is not in the library, which is why the destructor checks before
  // DestroyWindow.
  ModelessDialog(HMODULE library, const char* name)
      : hwnd_(CreateDialogParamA(library, name, nullptr, plainDialog, 0)) {}
  ~ModelessDialog() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  }
  ModelessDialog(const ModelessDialog&) = delete;
  ModelessDialog& operator=(const ModelessDialog&) = delete;
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_;
};

// Both templates are driven with the same calls, so each must carry the same control ids: 201
// category, 202 item being processed, 203 error, 204 status.
TEST_F(ProgressDialogs, ChannelsWriteIntoTheDialogControls) {
  for (const char* name : {DLG_STATUS, DLG_USERIRPT}) {
    SCOPED_TRACE(name);
    // Removing the log gives each template its own log, so the expectation for three lines is not
    // doubled by the previous pass.
    std::filesystem::remove(dir_.path() / "ERRORLOG.RPT");
    ModelessDialog dialog(library_.handle(), name);
    ASSERT_NE(dialog.hwnd(), nullptr);
    Win32ProgressWindow window(dialog.hwnd());
    // The state points at a window on this loop's stack. It is reset to nullptr at the end of the
    // pass, before the window is destroyed, so the state never keeps a pointer to a gone window.
    state_.ghWnd = &window;

    velm::printStatus(state_, velm::loadText(IDS_PROCESSING));
    EXPECT_EQ(controlText(dialog.hwnd(), 204), "Processing...");
    velm::printProcessing(state_, 65535);
    EXPECT_EQ(controlText(dialog.hwnd(), 202), "65535");
    velm::printProcessingUser(state_, "CLERK12", 0);
    EXPECT_EQ(controlText(dialog.hwnd(), 202), "CLERK12");

    // The category keeps 79 characters when a text is appended to it.
    velm::printProcessingNewCategory(state_, velm::loadText(IDS_LIST_USERS));
    EXPECT_EQ(window.itemText(201), "List Users: ");
    const std::string appended(100, 'G');
    velm::printProcessingCategory(state_, appended);
    // "List Users: " is 12 characters; with 100 'G's appended the control keeps the first 79, that
    // is the category and 67 'G's.
    EXPECT_EQ(controlText(dialog.hwnd(), 201), ("List Users: " + appended).substr(0, 79));

    // Errors go to control 203 and, one line each with CR LF, to the error log.
    velm::runProcessError(state_, "ADAMS: Error creating user account.");
    EXPECT_EQ(controlText(dialog.hwnd(), 203), "ADAMS: Error creating user account.");
    // The log expected below shows this code writing two lines, the invalid-path text and then the
    // subdirectory text. The control keeps only the last of them.
    velm::errorCodes(state_, 0x899C);
    EXPECT_EQ(controlText(dialog.hwnd(), 203), velm::loadText(IDS_SUBDIRECTORY_CAN_ONLY_BE_CREATED));
    // An empty error clears control 203 and adds no line to the log, which ends with three lines
    // in all.
    velm::runProcessError(state_, "");
    EXPECT_EQ(controlText(dialog.hwnd(), 203), "");
    EXPECT_EQ(errorLog(), "ADAMS: Error creating user account.\r\n" + velm::loadText(IDS_PATH_YOU_ENTERED_WAS_INVALID) +
                              "\r\n" + velm::loadText(IDS_SUBDIRECTORY_CAN_ONLY_BE_CREATED) + "\r\n");
    state_.ghWnd = nullptr;
  }
}

TEST_F(ProgressDialogs, ItemTextOfAMissingControlIsEmpty) {
  ModelessDialog dialog(library_.handle(), DLG_STATUS);
  Win32ProgressWindow window(dialog.hwnd());
  // 4711 is no control of the template, so neither the write nor the read finds a control; the
  // read then gives "".
  window.setItemText(4711, "nowhere");
  EXPECT_EQ(window.itemText(4711), "");
}

TEST_F(ProgressDialogs, PumpLeavesTheQuitMessageForTheProgram) {
  ModelessDialog dialog(library_.handle(), DLG_STATUS);
  Win32ProgressWindow window(dialog.hwnd());
  // The queue holds a message for the dialog and a quit request with code 7. After pump() the quit
  // must still be waiting with its code, so that the program's own loop, not the progress window,
  // ends on it.
  PostMessageA(dialog.hwnd(), WM_NULL, 0, 0);
  PostQuitMessage(7);
  window.pump();
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

// The window that owns the progress dialog, as the main window does.
class OwnerWindow {
 public:
  // A visible top-level window with a fixed position and size. It lets a test check that the modal
  // dialog disables it and is centred on its client area.
  OwnerWindow()
      : hwnd_(CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 130, 90,
                              640, 420, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)) {}
  ~OwnerWindow() { DestroyWindow(hwnd_); }
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_;
};

HWND dialogOf(const VelmoranState& state) {
  // dynamic_cast gives null when ghWnd is null or is another kind of progress window, and then
  // nullptr is returned instead of a handle.
  auto* window = dynamic_cast<Win32ProgressWindow*>(state.ghWnd);
  return window != nullptr ? window->hwnd() : nullptr;
}

POINT centreOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The centre of the client area, turned into screen coordinates so that it can be compared with
// centreOf's window rectangle.
POINT clientCentreOf(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(hwnd, &centre);
  return centre;
}

TEST_F(ProgressDialogs, StatusDialogRunsTheCommandString) {
  OwnerWindow owner;
  // The run below checks that this earlier report is gone by the time it is called.
  velm::testing::writeBytes(dir_.path() / "PASSIT.FIL", "an old report\r\n");
  struct Seen {
    bool called = false, visible = false, ownerEnabled = true;
    std::string caption, category, status;
    int16_t contflag = 0, toggle = -1;
    POINT dialogCentre{}, ownerCentre{};
    bool reportGone = false;
  } seen;
  // The run records what it sees while the modal dialog is up. Its return value 0x89FC is expected
  // back unchanged as the dialog's result.
  state_.runs.allUsers = [&](VelmoranState& s, int16_t toggle, int16_t, const std::string&,
                             const std::string&) -> int32_t {
    const HWND dialog = dialogOf(s);
    seen.called = true;
    seen.visible = IsWindowVisible(dialog) != FALSE;
    seen.ownerEnabled = IsWindowEnabled(owner.hwnd()) != FALSE;
    char caption[64] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    seen.caption = caption;
    seen.category = controlText(dialog, 201);
    seen.status = controlText(dialog, 204);
    seen.contflag = s.contflag;
    seen.toggle = toggle;
    seen.dialogCentre = centreOf(dialog);
    seen.ownerCentre = clientCentreOf(owner.hwnd());
    // A relative name: it is looked up in the process's current directory, not in dir_ explicitly.
    seen.reportGone = !std::filesystem::exists("PASSIT.FIL");
    return 0x89FC;
  };
  state_.str = "g1 0 0 1 0 0 0 0 0";
  state_.menuNumber = velm::menuNumberForCommand(state_.str);
  // contflag starts at 0, and the run must see 1, so runProgressDialog itself sets it before
  // calling the run.
  state_.contflag = 0;  // a cancelled earlier run does not stop this one

  const auto result = velm::win::runProgressDialog(library_.handle(), owner.hwnd(), state_,
                                                    ProgressDialog::Status);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 0x89FC);
  ASSERT_TRUE(seen.called);
  EXPECT_TRUE(seen.visible);
  EXPECT_FALSE(seen.ownerEnabled) << "the dialog is modal";
  EXPECT_EQ(seen.caption, "Status");
  EXPECT_EQ(seen.category, "List Users: ");
  EXPECT_EQ(seen.status, "Processing...");
  EXPECT_EQ(seen.contflag, 1);
  // The command's fourth field is 1, and the run is expected to receive toggle 1.
  EXPECT_EQ(seen.toggle, 1);
  EXPECT_TRUE(seen.reportGone);
  // Integer halving on both rectangles can differ by one pixel, hence the tolerance of 1.
  EXPECT_NEAR(seen.dialogCentre.x, seen.ownerCentre.x, 1);
  EXPECT_NEAR(seen.dialogCentre.y, seen.ownerCentre.y, 1);
  // Afterwards: no progress window, the owner usable again, nothing in the error log.
  EXPECT_EQ(state_.ghWnd, nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  EXPECT_FALSE(errorLogExists());
}

// A command letter that no run handles still yields a result, 0, and one line in the error log. A
// null owner is accepted.
TEST_F(ProgressDialogs, UnknownCommandLetterIsReportedInTheErrorLog) {
  state_.str = "x1 0 0 0 0 0 0 0 0";
  state_.menuNumber = velm::menuNumberForCommand(state_.str);
  const auto result =
      velm::win::runProgressDialog(library_.handle(), nullptr, state_, ProgressDialog::Status);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 0);
  EXPECT_EQ(errorLog(), "Error calling WINmassMode.\r\n");
  EXPECT_EQ(state_.ghWnd, nullptr);
}

// Every way the user can stop a run, posted while the run works; the run's next
// checkProgress delivers it.
TEST_F(ProgressDialogs, CancelReachesContflagThroughThePump) {
  struct Case {
    const char* what;
    ProgressDialog dialog;
    std::function<void(HWND)> post;
    bool cancels;
  };
  // BM_CLICK goes to the button itself, so the dialog gets the notification the button sends, as
  // with a mouse click.
  auto click = [](int button) {
    return [button](HWND d) { PostMessageA(GetDlgItem(d, button), BM_CLICK, 0, 0); };
  };
  // WM_COMMAND with BN_CLICKED and the control's handle, as the button sends it. Id 203, the error
  // line, is also sent this way and must not cancel.
  auto command = [](int id) {
    return [id](HWND d) {
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
    };
  };
  auto close = [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); };
  auto escape = [](HWND d) { PostMessageA(d, WM_KEYDOWN, VK_ESCAPE, 0); };
  // The Adding dialog takes its button 1 (IDOK) and command 2 as a stop but not WM_CLOSE. The
  // Status dialog takes Cancel, command 2, WM_CLOSE and Esc.
  const Case cases[] = {
      {"status: Cancel clicked", ProgressDialog::Status, click(IDCANCEL), true},
      {"status: command 2", ProgressDialog::Status, command(IDCANCEL), true},
      {"status: window closed", ProgressDialog::Status, close, true},
      {"status: Esc", ProgressDialog::Status, escape, true},
      {"status: command from the error line", ProgressDialog::Status, command(203), false},
      {"adding: Cancel (1) clicked", ProgressDialog::Adding, click(IDOK), true},
      {"adding: command 2", ProgressDialog::Adding, command(IDCANCEL), true},
      {"adding: window closed", ProgressDialog::Adding, close, false},
  };
  // One owner for all: every window that goes off the screen costs Wine's X11 driver a
  // wait when no window manager runs.
  OwnerWindow owner;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_.path() / "ERRORLOG.RPT");
    // -1 is never a flag value here, so a run that was never called fails the expectations instead
    // of passing by chance.
    int16_t before = -1, after = -1;
    // The message is only posted, so it waits in the queue. contflag is read before checkProgress
    // pumps it and again after, which shows that the stop arrives through the pump and not
    // earlier.
    auto run = [&](VelmoranState& s) -> int32_t {
      c.post(dialogOf(s));
      before = s.contflag;
      velm::checkProgress(s.ghWnd);
      after = s.contflag;
      return 0;
    };
    // Both run slots are filled, so whichever run the chosen command dispatches to reaches run().
    state_.runs.disabledAccounts = [&](VelmoranState& s, int16_t, int16_t, const std::string&,
                                       const std::string&) { return run(s); };
    state_.runs.runAddUsers = [&](VelmoranState& s, const std::string&, int16_t, int16_t,
                                  int16_t, const std::string&, const std::string&, int16_t,
                                  int16_t) { return run(s); };
    state_.str = c.dialog == ProgressDialog::Adding
                     ? "a1 0 LIST.TXT 1 1 1 PASSIT.TMP 1234567 -1"
                     : "g7 0 0 1 0 0 0 0 0";
    state_.menuNumber = velm::menuNumberForCommand(state_.str);
    // Checks that the command string really selects the case's dialog, so each case tests the
    // dialog it names.
    ASSERT_EQ(velm::win::progressDialogFor(state_.str), c.dialog);

    const auto result =
        velm::win::runProgressDialog(library_.handle(), owner.hwnd(), state_, c.dialog);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, c.cancels ? 0 : 1);
    if (c.cancels)
      EXPECT_EQ(errorLog(), "*** User halted process.\r\n");
    else
      EXPECT_FALSE(errorLogExists());
  }
}

TEST_F(ProgressDialogs, DialogThatCannotOpenRunsNothing) {
  bool called = false;
  state_.runs.allUsers = [&](VelmoranState&, int16_t, int16_t, const std::string&,
                             const std::string&) {
    called = true;
    return 0;
  };
  state_.str = "g1 0 0 1 0 0 0 0 0";
  // A progress window over no dialog, used only to show that a failed open leaves ghWnd as it
  // found it.
  Win32ProgressWindow before(nullptr);
  state_.ghWnd = &before;
  // The test program itself holds no dialog templates.
  const auto result = velm::win::runProgressDialog(GetModuleHandleA(nullptr), nullptr, state_,
                                                    ProgressDialog::Status);
  EXPECT_FALSE(result.has_value());
  EXPECT_FALSE(called);
  EXPECT_EQ(state_.ghWnd, &before);
}

// Only a command whose first non-space character is 'a' or 'A' runs under the Adding dialog. Every
// other letter, an unknown one and the empty string run under Status.
TEST(ProgressDialogChoice, AddingCommandsRunUnderTheAddingDialog) {
  struct Case {
    const char* command;
    ProgressDialog dialog;
  };
  const Case cases[] = {
      {"a1 0 LIST.TXT 1 1 0 PASSIT.TMP 1234567 -1", ProgressDialog::Adding},
      {"A1 0 LIST.TXT 1 1 0 PASSIT.TMP 1234567 -1", ProgressDialog::Adding},
      {"  a1 0 LIST.TXT", ProgressDialog::Adding},
      {"d3 0 0 0 0 0 1 0 0", ProgressDialog::Status},
      {"g1 0 0 1 0 0 0 0 0", ProgressDialog::Status},
      {"x1 0 0 0 0 0 0 0 0", ProgressDialog::Status},
      {"", ProgressDialog::Status},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(velm::win::progressDialogFor(c.command), c.dialog);
  }
}

}  // namespace
