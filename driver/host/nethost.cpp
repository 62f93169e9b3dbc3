// NETHOST.EXE, the host program: it plays the part of Windows and its network callers
// for BRIVANE.DRV. It loads the driver as Windows does (the load entry with the shell
// check and the settings, then ENABLE), offers the callers' commands in its window and
// runs DISABLE and WEP before it frees the driver.
//
//   NETHOST.EXE                     the window: a menu of every command; the permanent
//                                   connections are restored when it opens
//   NETHOST.EXE call NAME [ARG]...  one call, its answer on standard output
//   NETHOST.EXE script FILE         one call a line ("call" left out), answers in order
// The commands are the tables of host_commands.h.
// Exit status 0 when the driver loaded and every call was understood.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host_commands.h"
#include "host_driver.h"

namespace nethost {
namespace {

constexpr int kFirstCommandId = 1000;
constexpr int kExit = 999;
// Posted once the window shows: the permanent connections are restored then, over the
// window, as Windows restores them when it starts.
constexpr UINT kRestoreAtStart = WM_APP + 1;

using Life = WORD(WINAPI*)();
using Wep = int(WINAPI*)(int);

const CommandTable& commands() {
  static const CommandTable all = [] {
    CommandTable table;
    for (CommandTable part : {basicCommands(), fileManagerCommands(), mapCommands(), captureCommands(),
                              propertyCommands(), printCommands(), queueCommands(), optionsCommands(),
                              quickCommands()}) {
      table.insert(table.end(), part.begin(), part.end());
    }
    return table;
  }();
  return all;
}

const HostCommand* find(const std::string& name) {
  for (const HostCommand& c : commands()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

void chooseFromMenu(HWND window, const HostCommand& command) {
  const std::string answer = command.run(window, {});
  if (command.answerInMenu) MessageBoxA(window, answer.c_str(), "Network", MB_OK | MB_ICONINFORMATION);
}

LRESULT CALLBACK hostWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == kExit) {
        DestroyWindow(window);
      } else if (id >= kFirstCommandId && id < kFirstCommandId + static_cast<int>(commands().size())) {
        chooseFromMenu(window, commands()[static_cast<std::size_t>(id - kFirstCommandId)]);
      }
      return 0;
    }
    case kRestoreAtStart:
      restoreAtStart(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// One popup per menu name, in the order the tables first name them; Exit ends the first.
HMENU buildMenuBar() {
  std::vector<std::pair<std::string, HMENU>> menus;
  for (std::size_t i = 0; i < commands().size(); ++i) {
    const HostCommand& c = commands()[i];
    if (!c.menu) continue;
    HMENU popup = nullptr;
    for (auto& m : menus) {
      if (m.first == c.menu) popup = m.second;
    }
    if (!popup) {
      popup = CreatePopupMenu();
      menus.emplace_back(c.menu, popup);
    }
    AppendMenuA(popup, MF_STRING, kFirstCommandId + i, c.item);
  }
  HMENU bar = CreateMenu();
  for (std::size_t i = 0; i < menus.size(); ++i) {
    if (i == 0) {
      AppendMenuA(menus[i].second, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(menus[i].second, MF_STRING, kExit, "E&xit");
    }
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menus[i].second), menus[i].first.c_str());
  }
  return bar;
}

int runWindow(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = hostWindow;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "NetHost";
  RegisterClassA(&wc);
  HWND window = CreateWindowA("NetHost", "Network Host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 480, 320, nullptr, buildMenuBar(), instance, nullptr);
  ShowWindow(window, SW_SHOW);
  PostMessageA(window, kRestoreAtStart, 0, 0);
  startMessagePopup();
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

// The scripted calls in order; false when one was not understood.
bool runCalls(const std::vector<std::vector<std::string>>& calls) {
  bool understood = true;
  for (const auto& words : calls) {
    const HostCommand* command = words.empty() ? nullptr : find(words[0]);
    if (!command) {
      std::fprintf(stderr, "not understood: %s\n", words.empty() ? "" : words[0].c_str());
      understood = false;
      continue;
    }
    const std::string answer = command->run(nullptr, {words.begin() + 1, words.end()});
    std::printf("%s\n", answer.c_str());
    std::fflush(stdout);
  }
  return understood;
}

}  // namespace
}  // namespace nethost

int main(int argc, char** argv) {
  using namespace nethost;
  HMODULE driver = LoadLibraryA("BRIVANE.DRV");
  if (!driver) {
    // The driver has told the user why (NOLOAD), unless the warning is off.
    std::printf("LOAD refused\n");
    return 1;
  }
  setDriverModule(driver);
  entry<Life>(21)();  // ENABLE
  int status = 0;
  const std::string mode = argc > 1 ? argv[1] : "";
  std::vector<std::vector<std::string>> calls;
  if (mode == "call") {
    calls.emplace_back(argv + 2, argv + argc);
  } else if (mode == "script" && argc > 2) {
    std::ifstream in(argv[2]);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      auto words = split(line);
      if (!words.empty() && words[0] == "call") words.erase(words.begin());
      if (!words.empty()) calls.push_back(words);
    }
  } else if (!mode.empty()) {
    std::fprintf(stderr, "usage: NETHOST [call NAME [ARG]... | script FILE]\n");
    status = 2;
  }
  if (mode.empty()) {
    status = runWindow(GetModuleHandleA(nullptr));
  } else if (status == 0 && !runCalls(calls)) {
    status = 2;
  }
  std::fflush(stdout);
  entry<Life>(22)();  // DISABLE
  entry<Wep>(33)(0);  // WEP
  FreeLibrary(driver);
  return status;
}
