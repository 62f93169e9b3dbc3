// VELMORAN.EXE: the management program's main window, or, for scripts and tests, one
// command string under its progress dialog:
//
//   VELMORAN.EXE [TEMPLATE_FILE]
//   VELMORAN.EXE run "<command string>"
//
// A template file named on the command line is loaded at the start, as Load Templates
// leaves it (a file that cannot be loaded is said in a box, and the program starts
// without templates).
// Start-up as the program's (startProgram, as `velmoran run` starts): the error log
// deleted, VELMRES.DLL loaded by file name (the program ends at once, without a message,
// when it cannot be loaded), the settings file read or created in the Windows directory,
// the client library started with the primary connection as the server in use. Exit status 0 when the result is 0, 1 when
// the run failed or its dialog could not be opened, 2 for a wrong command line.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "help_window.h"
#include "iniparse.h"
#include "main_window.h"
#include "progress_dialog.h"
#include "resource.h"
#include "resource_library.h"
#include "runfunctions.h"
#include "startup.h"
#include "state.h"
#include "templarg.h"
#include "statusrun.h"
#include "strings_ids.h"
#include "tempint.h"
#include "wadapted.h"
#include "win32_boxes.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

std::string narrow(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, result.data(), size, nullptr, nullptr);
  result.resize(static_cast<std::size_t>(size) - 1);
  return result;
}

// The program's arguments, without its own name.
std::vector<std::string> commandLineArguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(narrow(argv[i]));
  LocalFree(argv);
  return args;
}

std::string windowsDirectory() {
  char dir[MAX_PATH] = "";
  const UINT n = GetWindowsDirectoryA(dir, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(dir, n) : velm::defaultWindowsDirectory();
}

int showUsage() {
  MessageBoxA(nullptr,
              "usage: VELMORAN [TEMPLATE_FILE]\n       VELMORAN run \"<command string>\"\n\n"
              "The command string is nine blank-separated words, for example\n"
              "\"g1 0 0 1 0 0 0 0 0\", at most 254 characters.",
              "VELMORAN", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
  return kExitUsage;
}

// The one start-up of the program, its messages in real message boxes.
void start(velm::VelmoranState& state, velm::win::Win32MessageBoxes& boxes) {
  velm::StartupPlatform platform;
  platform.windowsDirectory = windowsDirectory();
  platform.boxes = &boxes;
  velm::startProgram(state, platform);
}

// The scripted form: one command string under its progress dialog, then the end.
int runOneCommand(const std::string& command) {
  velm::win::ResourceLibrary library;
  if (!library.loaded()) return kExitFailed;
  velm::win::LibraryTextSource texts(library);

  velm::VelmoranState state;
  velm::win::Win32MessageBoxes boxes(nullptr);
  start(state, boxes);
  state.str = command;
  state.menuNumber = velm::menuNumberForCommand(state.str);

  const auto result = velm::win::runProgressDialog(library.handle(), nullptr, state,
                                                    velm::win::progressDialogFor(state.str));
  state.messageBoxes = nullptr;
  return result && *result == 0 ? kExitOk : kExitFailed;
}

// The windowed program: one instance, its main window and menu, until Exit.
int runMainWindow(HINSTANCE instance, int show, const std::string& templateFile) {
  if (HWND first = velm::win::findRunningInstance()) {
    // A second start brings the first window up in its normal size and ends.
    ShowWindow(first, SW_RESTORE);
    SetForegroundWindow(first);
    return kExitOk;
  }
  velm::win::ResourceLibrary library;
  if (!library.loaded()) return kExitOk;  // ends silently, as the program always has
  velm::win::LibraryTextSource texts(library);

  velm::VelmoranState state;
  velm::win::Win32MessageBoxes boxes(nullptr);
  start(state, boxes);

  if (!velm::win::registerMainWindowClass(instance, library.handle())) {
    MessageBoxA(nullptr, velm::loadText(IDS_ERROR_REGISTERING_WINDOW_CLASS).c_str(), nullptr,
                MB_OK | MB_ICONEXCLAMATION);
    return -1;
  }
  velm::win::MainWindowParams params{library.handle(), state};
  params.dialogs = velm::win::win32Dialogs(params);
  HWND window = velm::win::createMainWindow(instance, params, velm::mainCaption(state));
  if (window == nullptr) {
    MessageBoxA(nullptr, velm::loadText(IDS_WINDOW_CREATION_FAILED).c_str(), nullptr,
                MB_OK | MB_ICONEXCLAMATION);
    UnregisterClassA(velm::win::kAppName, instance);
    return 2;
  }
  boxes.setOwner(window);
  if (!templateFile.empty()) {
    const std::string failure = velm::forms::loadTemplateArgument(state, templateFile);
    if (!failure.empty())
      MessageBoxA(window, failure.c_str(), velm::loadText(IDS_ERROR).c_str(),
                  MB_OK | MB_ICONINFORMATION);
  }
  ShowWindow(window, show == SW_SHOWMINIMIZED || show == SW_MINIMIZE ||
                             show == SW_SHOWMINNOACTIVE
                         ? SW_SHOWMINIMIZED
                         : SW_SHOWNORMAL);
  UpdateWindow(window);
  HACCEL accelerators = LoadAcceleratorsA(library.handle(), ACCEL_VELMORAN);
  velm::win::HelpKey f1;
  const int code = velm::win::runMessageLoop(window, accelerators);
  state.messageBoxes = nullptr;
  UnregisterClassA(velm::win::kAppName, instance);
  return code;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  velm::deleteErrorLog();
  const std::vector<std::string> args = commandLineArguments();
  if (args.empty()) return runMainWindow(instance, show, std::string());
  if (args.size() == 1 && args[0] != "run") return runMainWindow(instance, show, args[0]);
  if (args.size() != 2 || args[0] != "run" || args[1].size() > velm::kCommandLimit)
    return showUsage();
  return runOneCommand(args[1]);
}
