// VELMORAN.EXE's main window: the window class "VELMORAN", the background picture
// centred, the placement kept in the settings record at every move and size and written
// at close, the menu and accelerators of VELMRES.DLL, and every menu command handed to
// the command table (velmoran/forms) with the dialogs this program has.
#pragma once

#include <windows.h>

#include "commandtable.h"
#include "state.h"

namespace velm::win {

constexpr const char kAppName[] = "VELMORAN";

// What the main window works with; owned by WinMain, outliving the window.
struct MainWindowParams {
  MainWindowParams(HMODULE lib, VelmoranState& s) : resources(lib), state(s) {}
  HMODULE resources = nullptr;
  VelmoranState& state;
  HWND window = nullptr;  // set when the window is created
  forms::MainWindowState main{state};
  forms::DialogTable dialogs;
};

// The first instance's main window, or null.
HWND findRunningInstance();

// Registers the class (icon DEMOICON of `resources`). False on failure.
bool registerMainWindowClass(HINSTANCE instance, HMODULE resources);

// Creates the main window with the caption and the stored placement, attaches
// DEMOMENU. Null on failure.
HWND createMainWindow(HINSTANCE instance, MainWindowParams& params, const std::string& caption);

// The message loop, every message through the accelerator table first. Returns the
// loop's exit code.
int runMessageLoop(HWND window, HACCEL accelerators);

// The dialogs of this program, for the command table; the ones still to come stay empty.
forms::DialogTable win32Dialogs(MainWindowParams& params);

// The window that owns a dialog opened now: the active window of this thread when there
// is one (a dialog opened from another dialog, a restriction page opening the groups
// dialog, disables that dialog and not only the main window), else the main window.
HWND dialogOwner(const MainWindowParams& params);

// The window procedure, for the system's name.
LRESULT CALLBACK WNDPROC_MAIN(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace velm::win
