// The native side: a terminal through ncurses. Lines go straight to the terminal with
// the colours of its terminfo entry, so they stay visible after the program ends; a
// form takes the terminal's own full screen (curses) and gives it back at its end.
// On a UTF-8 terminal the code page 437 characters show as their Unicode equivalents.
#include "consoles.h"
#include "cp437.h"

#include <clocale>
#include <cstring>
#include <map>

// After the layer's own headers: the curses headers define many short macros.
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

namespace velm::screen {

namespace detail {

bool inputReady(std::FILE* in) {
  pollfd fd{fileno(in), POLLIN, 0};
  return poll(&fd, 1, 0) > 0;
}

std::string plainText(std::string_view text) { return cp437::streamToUtf8(text); }

}  // namespace detail

namespace {

// The screen's colour order (blue = 1, red = 4) against the terminal's (red = 1, blue = 4).
constexpr short kTerminalColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(bool utf8) : utf8_(utf8) { colours_ = tigetnum("colors"); }
  ~TerminalConsole() override {
    if (form_ != nullptr) endForm();
    std::fflush(stdout);
  }

  bool drawsForms() const override { return true; }
  void clearLines(uint8_t attribute) override;
  void writeLines(std::string_view text, uint8_t attribute) override;
  void beginForm() override;
  void showForm(const Grid& grid, const CursorState& cursor) override;
  void endForm() override;
  int readKey() override;
  bool keyWaiting() override;

 private:
  // Lines.
  void emit(const char* capability);
  void setLineColours(uint8_t attribute);
  std::string shownText(std::string_view text) const;
  // Form.
  short pairFor(uint8_t attribute);
  attr_t brightFor(uint8_t attribute) const;

  bool utf8_;
  int colours_;
  SCREEN* form_ = nullptr;
  std::map<int, short> pairs_;  // (foreground, background) -> curses colour pair
};

void TerminalConsole::emit(const char* capability) {
  if (capability != nullptr && capability != reinterpret_cast<char*>(-1)) putp(capability);
}

std::string TerminalConsole::shownText(std::string_view text) const {
  if (utf8_) return cp437::streamToUtf8(text);
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    out += byte < 0x20 ? c : cp437::toAscii(byte);
  }
  return out;
}

void TerminalConsole::setLineColours(uint8_t attribute) {
  std::fflush(stdout);
  emit(tigetstr("sgr0"));
  // Light grey on black is the terminal's own colours, whatever they are.
  if (attribute == kNormal || colours_ < 8) return;
  const int fg = foregroundOf(attribute);
  const int bg = backgroundOf(attribute);
  const bool bright16 = colours_ >= 16;
  if (fg >= 8 && !bright16) emit(tigetstr("bold"));
  char* setaf = tigetstr("setaf");
  char* setab = tigetstr("setab");
  if (setaf != nullptr && setaf != reinterpret_cast<char*>(-1))
    emit(tiparm(setaf, kTerminalColour[fg & 7] + (fg >= 8 && bright16 ? 8 : 0)));
  if (setab != nullptr && setab != reinterpret_cast<char*>(-1))
    emit(tiparm(setab, kTerminalColour[bg & 7] + (bg >= 8 && bright16 ? 8 : 0)));
}

void TerminalConsole::clearLines(uint8_t attribute) {
  setLineColours(kNormal);
  emit(tigetstr("clear"));
  emit(tigetstr("cnorm"));
  std::fflush(stdout);
  (void)attribute;
}

void TerminalConsole::writeLines(std::string_view text, uint8_t attribute) {
  // Each line's colours end before its line end, so the rest of the row keeps the
  // terminal's colours.
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view part =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!part.empty()) {
      setLineColours(attribute);
      std::fputs(shownText(part).c_str(), stdout);
      std::fflush(stdout);
      setLineColours(kNormal);
    }
    if (end == std::string_view::npos) break;
    std::fputc('\n', stdout);
    start = end + 1;
  }
  std::fflush(stdout);
}

void TerminalConsole::beginForm() {
  if (form_ != nullptr) return;
  std::fflush(stdout);
  form_ = newterm(nullptr, stdout, stdin);
  if (form_ == nullptr) return;
  set_term(form_);
  if (has_colors()) {
    start_color();
    colours_ = COLORS;
  }
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  pairs_.clear();
}

short TerminalConsole::pairFor(uint8_t attribute) {
  if (!has_colors()) return 0;
  const bool bright16 = COLORS >= 16;
  const int fg = foregroundOf(attribute);
  const int bg = backgroundOf(attribute);
  const short cfg = static_cast<short>(kTerminalColour[fg & 7] + (fg >= 8 && bright16 ? 8 : 0));
  const short cbg = static_cast<short>(kTerminalColour[bg & 7] + (bg >= 8 && bright16 ? 8 : 0));
  const int key = cfg * 256 + cbg;
  const auto found = pairs_.find(key);
  if (found != pairs_.end()) return found->second;
  const auto next = static_cast<short>(pairs_.size() + 1);
  if (next >= COLOR_PAIRS) return 0;
  init_pair(next, cfg, cbg);
  pairs_[key] = next;
  return next;
}

attr_t TerminalConsole::brightFor(uint8_t attribute) const {
  return (foregroundOf(attribute) >= 8 && COLORS < 16) ? A_BOLD : A_NORMAL;
}

void TerminalConsole::showForm(const Grid& grid, const CursorState& cursor) {
  if (form_ == nullptr) return;
  for (int row = 0; row < kRows && row < LINES; ++row) {
    for (int col = 0; col < kColumns && col < COLS; ++col) {
      const Cell& cell = grid.at(row, col);
      const short pair = pairFor(cell.attr);
      const attr_t bright = brightFor(cell.attr);
      if (utf8_) {
        wchar_t glyph[2] = {static_cast<wchar_t>(cp437::toUnicode(cell.ch)), L'\0'};
        cchar_t shown;
        setcchar(&shown, glyph, bright, pair, nullptr);
        mvadd_wch(row, col, &shown);
      } else {
        mvaddch(row, col,
                static_cast<chtype>(static_cast<uint8_t>(cp437::toAscii(cell.ch))) | bright |
                    static_cast<chtype>(COLOR_PAIR(pair)));
      }
    }
  }
  curs_set(cursor.visible ? 1 : 0);
  move(cursor.row, cursor.column);
  refresh();
}

void TerminalConsole::endForm() {
  if (form_ == nullptr) return;
  curs_set(1);
  endwin();
  delscreen(form_);
  form_ = nullptr;
  // The form's terminal description went with its screen: load one again for lines.
  int error = 0;
  setupterm(nullptr, STDOUT_FILENO, &error);
  colours_ = tigetnum("colors");
  std::fflush(stdout);
}

// A key outside a form: the terminal in non-canonical mode for one byte.
class RawInput {
 public:
  RawInput() {
    active_ = tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (!active_) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ~RawInput() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

int TerminalConsole::readKey() {
  if (form_ != nullptr) {
    for (;;) {
      const int key = getch();
      if (key == ERR || key == KEY_RESIZE) continue;
      if (key == '\n') return '\r';  // Enter, as the DOS keyboard gives it
      return key < 0x100 ? key : kSpecialKey + key;
    }
  }
  std::fflush(stdout);
  RawInput raw;
  unsigned char byte = 0;
  if (read(STDIN_FILENO, &byte, 1) != 1) return kNoKey;
  return byte == '\n' ? '\r' : byte;
}

bool TerminalConsole::keyWaiting() {
  if (form_ != nullptr) {
    nodelay(stdscr, TRUE);
    const int key = getch();
    nodelay(stdscr, FALSE);
    if (key == ERR) return false;
    ungetch(key);
    return true;
  }
  std::fflush(stdout);
  RawInput raw;
  return detail::inputReady(stdin);
}

}  // namespace

std::unique_ptr<Console> openConsole() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    int error = 0;
    // A terminal that cannot place the cursor cannot show a form: plain lines there.
    if (setupterm(nullptr, STDOUT_FILENO, &error) == OK && tigetstr("cup") != nullptr &&
        tigetstr("cup") != reinterpret_cast<char*>(-1)) {
      std::setlocale(LC_CTYPE, "");
      const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
      return std::make_unique<TerminalConsole>(utf8);
    }
  }
  return std::make_unique<PlainConsole>(stdout, stdin);
}

}  // namespace velm::screen
