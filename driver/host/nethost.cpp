// NETHOST.EXE, the host program: it plays the part of Windows and its network callers
// for BRIVANE.DRV. It loads the driver as Windows does (the load entry with the shell
// check and the settings, then ENABLE), offers the driver's commands in its window and
// runs DISABLE and WEP before it frees the driver.
//
//   NETHOST.EXE                     the window: Network > Attach, Detach, Who am I,
//                                   Network error
//   NETHOST.EXE call NAME [ARG]...  one call, its answer on standard output
//   NETHOST.EXE script FILE         one call a line ("call" left out), answers in order
// Calls: WNETGETUSER, WNETGETCAPS index, WNETGETERROR, WNETGETERRORTEXT code,
// WNETGETDIRECTORYTYPE path, WNETDIRECTORYNOTIFY operation, ATTACH, DETACH (the dialogs).
// Exit status 0 when the driver loaded and every call was understood.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kAttach = 101;
constexpr int kDetach = 102;
constexpr int kWhoAmI = 103;
constexpr int kNetworkError = 104;
constexpr int kExit = 105;

using WordOfWord = WORD(WINAPI*)(WORD);
using GetUser = WORD(WINAPI*)(LPSTR, WORD*);
using GetError = WORD(WINAPI*)(LPINT);
using GetErrorText = WORD(WINAPI*)(WORD, LPSTR, WORD*);
using DirectoryType = WORD(WINAPI*)(LPSTR, LPINT);
using DirectoryNotify = WORD(WINAPI*)(HWND, LPSTR, WORD);
using Life = WORD(WINAPI*)();
using Wep = int(WINAPI*)(int);

HMODULE driver = nullptr;

template <typename F>
F entry(int ordinal) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(driver, MAKEINTRESOURCEA(ordinal))));
}

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

// One call: its answer as a line ("NAME result [value]"); false when not understood.
bool call(const std::vector<std::string>& words, HWND owner, std::string& answer) {
  if (words.empty()) return false;
  const std::string& name = words[0];
  const std::string arg = words.size() > 1 ? words[1] : "";
  char text[256] = {};
  WORD size = sizeof text;
  if (name == "WNETGETUSER") {
    const WORD r = entry<GetUser>(16)(text, &size);
    answer = name + " " + std::to_string(r) + " " + text;
  } else if (name == "WNETGETCAPS") {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", entry<WordOfWord>(13)(static_cast<WORD>(std::atoi(arg.c_str()))));
    answer = name + " " + hex;
  } else if (name == "WNETGETERROR") {
    int code = 0;
    const WORD r = entry<GetError>(19)(&code);
    answer = name + " " + std::to_string(r) + " " + std::to_string(code);
  } else if (name == "WNETGETERRORTEXT") {
    const WORD r = entry<GetErrorText>(20)(static_cast<WORD>(std::atoi(arg.c_str())), text, &size);
    answer = name + " " + std::to_string(r) + " " + escape(text);
  } else if (name == "WNETGETDIRECTORYTYPE") {
    int type = 0;
    std::string path = arg;
    const WORD r = entry<DirectoryType>(30)(&path[0], &type);
    answer = name + " " + std::to_string(r) + " " + std::to_string(type);
  } else if (name == "WNETDIRECTORYNOTIFY") {
    std::string dir = "C:\\";
    answer = name + " " + std::to_string(entry<DirectoryNotify>(31)(owner, &dir[0],
                                                                      static_cast<WORD>(std::atoi(arg.c_str()))));
  } else if (name == "ATTACH" || name == "DETACH") {
    const int ordinal = name == "ATTACH" ? 505 : 506;
    const INT_PTR r = DialogBoxParamA(driver, name.c_str(), owner, entry<DLGPROC>(ordinal), 0);
    answer = name + " " + std::to_string(r);
  } else {
    return false;
  }
  return true;
}

std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

void show(HWND window, const std::vector<std::string>& words) {
  std::string answer;
  call(words, window, answer);
  MessageBoxA(window, answer.c_str(), "Network", MB_OK | MB_ICONINFORMATION);
}

LRESULT CALLBACK hostWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAttach: show(window, {"ATTACH"}); break;
        case kDetach: show(window, {"DETACH"}); break;
        case kWhoAmI: show(window, {"WNETGETUSER"}); break;
        case kNetworkError: show(window, {"WNETGETERROR"}); break;
        case kExit: DestroyWindow(window); break;
        default: break;
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

int runWindow(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = hostWindow;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "NetHost";
  RegisterClassA(&wc);
  HMENU network = CreatePopupMenu();
  AppendMenuA(network, MF_STRING, kAttach, "&Attach...");
  AppendMenuA(network, MF_STRING, kDetach, "&Detach...");
  AppendMenuA(network, MF_STRING, kWhoAmI, "&Who am I");
  AppendMenuA(network, MF_STRING, kNetworkError, "Network &error");
  AppendMenuA(network, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(network, MF_STRING, kExit, "E&xit");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(network), "&Network");
  HWND window = CreateWindowA("NetHost", "Network Host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 480, 320, nullptr, bar, instance, nullptr);
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  driver = LoadLibraryA("BRIVANE.DRV");
  if (!driver) {
    // The driver has told the user why (NOLOAD), unless the warning is off.
    std::printf("LOAD refused\n");
    return 1;
  }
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
  } else {
    for (const auto& words : calls) {
      std::string answer;
      if (!call(words, nullptr, answer)) {
        std::fprintf(stderr, "not understood: %s\n", words.empty() ? "" : words[0].c_str());
        status = 2;
        continue;
      }
      std::printf("%s\n", answer.c_str());
    }
  }
  std::fflush(stdout);
  entry<Life>(22)();     // DISABLE
  entry<Wep>(33)(0);     // WEP
  FreeLibrary(driver);
  return status;
}
