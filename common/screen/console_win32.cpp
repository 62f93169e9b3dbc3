// The Windows side: the Win32 console. Lines are written at the console's cursor in
// the screen's colours (the attribute byte is the console's own); a form is written
// cell by cell over the top left of the console window and cleared away at its end.
#include <windows.h>

#include <io.h>

#include <vector>

#include "consoles.h"
#include "cp437.h"

namespace velm::screen {

namespace detail {

bool inputReady(std::FILE* in) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)));
  if (handle == INVALID_HANDLE_VALUE) return false;
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr))
        return true;  // a broken pipe: its end can be read at once
      return available > 0;
    }
    case FILE_TYPE_CHAR:
      return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    default:
      return true;  // a disk file never makes a reader wait
  }
}

std::string plainText(std::string_view text) { return std::string(text); }

}  // namespace detail

namespace {

std::wstring toWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    out += byte < 0x20 ? static_cast<wchar_t>(byte) : static_cast<wchar_t>(cp437::toUnicode(byte));
  }
  return out;
}

// The code page 437 byte of a typed character (ASCII as it is; others looked up).
int fromWide(wchar_t typed) {
  if (typed < 0x80) return static_cast<int>(typed);
  for (int byte = 0x80; byte < 0x100; ++byte)
    if (cp437::toUnicode(static_cast<uint8_t>(byte)) == static_cast<char32_t>(typed)) return byte;
  return '?';
}

bool isModifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

// A key as readKey gives it, or kNoKey when the event is no key press.
int keyOf(const INPUT_RECORD& event) {
  if (event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) return kNoKey;
  const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  if (key.uChar.UnicodeChar != 0) return fromWide(key.uChar.UnicodeChar);
  if (isModifier(key.wVirtualKeyCode)) return kNoKey;
  return kSpecialKey + key.wVirtualKeyCode;
}

class Win32Console : public Console {
 public:
  Win32Console(HANDLE out, HANDLE in) : out_(out), in_(in) {}
  ~Win32Console() override {
    if (inForm_) endForm();
  }

  bool drawsForms() const override { return true; }

  void clearLines(uint8_t attribute) override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(out_, L' ', cells, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(out_, attribute, cells, COORD{0, 0}, &done);
    SetConsoleCursorPosition(out_, COORD{0, 0});
    SetConsoleTextAttribute(out_, attribute);
    showCursor(out_, true);
  }

  void writeLines(std::string_view text, uint8_t attribute) override {
    SetConsoleTextAttribute(out_, attribute);
    const std::wstring wide = toWide(text);
    DWORD written = 0;
    WriteConsoleW(out_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }

  void beginForm() override {
    if (inForm_) return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    inForm_ = true;
    // The form covers the top left of the console window; the buffer grows to hold it.
    origin_ = COORD{info.srWindow.Left, info.srWindow.Top};
    const SHORT width = static_cast<SHORT>(origin_.X + kColumns);
    const SHORT height = static_cast<SHORT>(origin_.Y + kRows);
    if (info.dwSize.X < width || info.dwSize.Y < height)
      SetConsoleScreenBufferSize(
          out_, COORD{info.dwSize.X < width ? width : info.dwSize.X,
                      info.dwSize.Y < height ? height : info.dwSize.Y});
  }

  void showForm(const Grid& grid, const CursorState& cursor) override {
    if (!inForm_) return;
    std::vector<CHAR_INFO> cells(kRows * kColumns);
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kColumns; ++col) {
        const Cell& cell = grid.at(row, col);
        CHAR_INFO& shown = cells[static_cast<std::size_t>(row * kColumns + col)];
        shown.Char.UnicodeChar = static_cast<WCHAR>(cp437::toUnicode(cell.ch));
        shown.Attributes = cell.attr;
      }
    }
    SMALL_RECT area{origin_.X, origin_.Y, static_cast<SHORT>(origin_.X + kColumns - 1),
                    static_cast<SHORT>(origin_.Y + kRows - 1)};
    WriteConsoleOutputW(out_, cells.data(), COORD{kColumns, kRows}, COORD{0, 0}, &area);
    showCursor(out_, cursor.visible);
    SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(origin_.X + cursor.column),
                                         static_cast<SHORT>(origin_.Y + cursor.row)});
  }

  // The console has no screen of its own for forms: leaving one clears the screen, as
  // the program's reset does.
  void endForm() override {
    if (!inForm_) return;
    inForm_ = false;
    clearLines(kNormal);
  }

  int readKey() override {
    for (;;) {
      INPUT_RECORD event;
      DWORD count = 0;
      if (!ReadConsoleInputW(in_, &event, 1, &count) || count == 0) return kNoKey;
      const int key = keyOf(event);
      if (key != kNoKey) return key;
    }
  }

  bool keyWaiting() override {
    for (;;) {
      INPUT_RECORD event;
      DWORD count = 0;
      if (!PeekConsoleInputW(in_, &event, 1, &count) || count == 0) return false;
      if (keyOf(event) != kNoKey) return true;
      ReadConsoleInputW(in_, &event, 1, &count);  // not a key press: drop it
    }
  }

 private:
  // The normal underline cursor (the DOS scan lines 12 to 13 of a 14-line cell).
  static void showCursor(HANDLE buffer, bool visible) {
    CONSOLE_CURSOR_INFO info{25, visible ? TRUE : FALSE};
    SetConsoleCursorInfo(buffer, &info);
  }

  HANDLE out_;
  HANDLE in_;
  bool inForm_ = false;
  COORD origin_{0, 0};
};

}  // namespace

std::unique_ptr<Console> openConsole() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (out != INVALID_HANDLE_VALUE && in != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode) &&
      GetConsoleMode(in, &mode))
    return std::make_unique<Win32Console>(out, in);
  return std::make_unique<PlainConsole>(stdout, stdin);
}

}  // namespace velm::screen
