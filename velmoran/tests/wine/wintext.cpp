// WINTEXT.EXE CAPTION [CONTROL...]: prints the text of each control of the top-level
// window captioned CAPTION (the caption itself for control 0; "rect" gives the window's
// outer rectangle as "left top width height", "rect:ID" that of control ID; "items:ID" the
// entries of list box ID, one a line; "check:ID" the state of check box ID, 0, 1 or 2), one
// line each, for the
// end-to-end tests that drive VELMORAN.EXE with real key events: X sees the windows'
// captions, not their controls. Exit status 1 when no such window is open.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: WINTEXT.EXE CAPTION [CONTROL...]\n");
    return 2;
  }
  HWND window = FindWindowA(nullptr, argv[1]);
  if (window == nullptr) return 1;
  for (int k = 2; k < argc; ++k) {
    if (std::strcmp(argv[k], "rect") == 0) {
      RECT r{};
      GetWindowRect(window, &r);
      std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
      continue;
    }
    if (std::strncmp(argv[k], "rect:", 5) == 0) {
      RECT r{};
      GetWindowRect(GetDlgItem(window, std::atoi(argv[k] + 5)), &r);
      std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
      continue;
    }
    if (std::strncmp(argv[k], "items:", 6) == 0) {
      const int list = std::atoi(argv[k] + 6);
      const LRESULT n = SendDlgItemMessageA(window, list, LB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < n; ++i) {
        // Wide: the text crosses from the program's process, and Wine hands it over wide.
        wchar_t item[256] = L"";
        SendDlgItemMessageW(window, list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        char narrow[512] = "";
        WideCharToMultiByte(CP_ACP, 0, item, -1, narrow, sizeof narrow, nullptr, nullptr);
        std::printf("%s\n", narrow);
      }
      continue;
    }
    if (std::strncmp(argv[k], "check:", 6) == 0) {
      // The state of check box ID: 0, 1, or 2 for the third state.
      std::printf("%u\n", IsDlgButtonChecked(window, std::atoi(argv[k] + 6)));
      continue;
    }
    const int id = std::atoi(argv[k]);
    char text[4096] = "";
    if (id == 0)
      GetWindowTextA(window, text, sizeof text);
    else
      GetDlgItemTextA(window, id, text, sizeof text);
    std::printf("%s\n", text);
  }
  return 0;
}
