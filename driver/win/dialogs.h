// The driver's dialog and hook procedures, exported by ordinal.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "driver.h"

namespace bvdrv {
namespace win {

// NOLOAD: the text shown and the state of "Disable warning when network not running".
struct NoLoadState {
  std::string text;
  bool disable;
};

// The driver's help (BRIVANE.HLP, the driver's help book) at a dialog's context.
void showDialogHelp(HWND dialog, DWORD context);

// The message the help filter posts to a dialog for F1 (the Help button's id); every
// driver dialog answers it, and its Help button, with its help context.
constexpr UINT kHelpMessage = 0x0900;

// The help part of a driver dialog procedure with a Help button: the button, the help
// filter's kHelpMessage and WM_HELP show the help at `context`, and give true (the
// procedure answers TRUE). WM_DESTROY closes the help window and gives false, so that the
// procedure goes on with its own end; everything else gives false untouched.
bool answerHelp(HWND dialog, UINT message, WPARAM wParam, uint32_t context);

// The help filter (HELPFILTERFUNC, a message filter of this thread) while a driver dialog
// runs: installed by the first holder (the QUICK menu or a WNet dialog entry point) and
// removed when that holder goes; later holders leave it alone.
class HelpFilterScope {
 public:
  HelpFilterScope();
  ~HelpFilterScope();
  HelpFilterScope(const HelpFilterScope&) = delete;
  HelpFilterScope& operator=(const HelpFilterScope&) = delete;

 private:
  bool owner_ = false;
};

// BROWCON's and BROWQUE's Attach, Detach and OK as the workstation allows them; logged in
// nowhere, their two lists are emptied and Attach is the way on.
void showBrowseButtons(HWND dialog, Driver& d, int firstList, int secondList);

// The hourglass while a dialog's step talks to the servers.
class Hourglass {
 public:
  Hourglass() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~Hourglass() { SetCursor(previous_); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  HCURSOR previous_;
};

// The driver's dialogs as one opens another (the QUICK menu, MAP's Browse, CAPTURE's
// Options, the Attach and Detach buttons): each runs modally over `owner` and answers
// what its dialog ends with.
INT_PTR runAttachDialog(HWND owner);     // 1 attached or closed, 0 cancelled
INT_PTR runDetachDialog(HWND owner);
INT_PTR runPermanentDialog(HWND owner);  // PERMANENT
// MAP and CAPTURE: 0 after a change, 12 without one, 11 when the dialog cannot be made.
WORD runMapDialog(HWND owner);
WORD runCaptureDialog(HWND owner);
// BROWCON (type 1) or BROWQUE (types 2, 3): 0 with the chosen path, 12 cancelled, 5 for
// another type, 11 when the dialog cannot be made.
WORD runBrowseDialog(HWND owner, WORD type, std::string& path);
WORD runBrowseQueueDialog(HWND owner, std::string& path);
// DEVICE2 and IDD_FLAGS (port 0..2), the spin control class registered meanwhile.
INT_PTR runDeviceDialog(HWND owner);
INT_PTR runFlagsDialog(HWND owner, int port);
// QUICK (1 closed, 0 escaped) and HOTKEY (1 OK, 0 cancelled).
INT_PTR runQuickMenu(HWND owner);
INT_PTR runHotKeyDialog(HWND owner);

}  // namespace win
}  // namespace bvdrv

extern "C" {
INT_PTR CALLBACK NOLOADDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ATTACHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DETACHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK HELPFILTERFUNC(int code, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK QUICKDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK HOTKEYDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK KEYBOARDFILTERFUNC(int code, WPARAM key, LPARAM data);
}
extern "C" {
INT_PTR CALLBACK RESTOREDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ATTACHMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PERMDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
