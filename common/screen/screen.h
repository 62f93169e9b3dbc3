// The 80 x 25 text screen of the console programs. The programs draw on a `Screen`; the
// screen hands what is drawn to one `Console` side: a terminal natively, the Win32
// console on Windows, plain lines when the output is not a terminal, or an in-memory
// grid with scripted keys in tests. The programs never know which side draws.
//
// The screen has two ways of showing text, as a DOS program has:
// - lines: text written at the cursor in the current colours, scrolling up at the
//   bottom (banners, messages, the run's progress);
// - a form: between beginForm() and endForm() the program owns the whole screen and
//   writes cells at fixed positions; the side shows the whole grid at every refresh().
// The grid records both, so tests can check what either shows.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace velm::screen {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// The sixteen colours of the text screen, in the order of the attribute byte.
enum Color : uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGray,
  DarkGray,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};

// The attribute byte of a cell: background in the high nibble, foreground in the low.
constexpr uint8_t attr(Color foreground, Color background) {
  return static_cast<uint8_t>((background << 4) | foreground);
}
constexpr Color foregroundOf(uint8_t attribute) { return static_cast<Color>(attribute & 0x0F); }
constexpr Color backgroundOf(uint8_t attribute) { return static_cast<Color>(attribute >> 4); }

// Light grey on black: the screen's colours at start and after a reset.
constexpr uint8_t kNormal = attr(LightGray, Black);

struct Cell {
  uint8_t ch = ' ';  // code page 437
  uint8_t attr = kNormal;
  bool operator==(const Cell& other) const { return ch == other.ch && attr == other.attr; }
};

class Grid {
 public:
  Grid() = default;
  // Rows and columns count from 0; positions outside the screen are not valid.
  Cell& at(int row, int column) { return cells_[index(row, column)]; }
  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
  static bool contains(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
  }
  // The characters of `count` cells of `row` from `column` on (cut at the row's end).
  std::string text(int row, int column = 0, int count = kColumns) const;
  void fill(Cell cell) { cells_.fill(cell); }
  // Moves every row up by one and fills the bottom row with blanks in `attribute`.
  void scrollUp(uint8_t attribute);

 private:
  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>(row * kColumns + column);
  }
  std::array<Cell, kRows * kColumns> cells_{};
};

// A rectangle of cells, corners included.
struct Rect {
  int top;
  int left;
  int bottom;
  int right;
};

enum class BoxStyle { Single, Double };

struct CursorState {
  bool visible = true;
  int row = 0;
  int column = 0;
};

// What readKey returns when no key can come any more (scripted keys used up, standard
// input at its end); keys that are no character come as kSpecialKey + a code of the side.
constexpr int kNoKey = -1;
constexpr int kSpecialKey = 0x100;

// One side that shows the screen and delivers keys.
class Console {
 public:
  virtual ~Console() = default;

  // False when the side shows lines only (output that is not a terminal): a form is
  // then kept in the grid but shown nowhere, and the program prints its lines instead.
  virtual bool drawsForms() const = 0;

  // Lines: clear the screen in `attribute` (cursor to the top left) and write text at
  // the cursor. `text` is code page 437; "\n" ends a line.
  virtual void clearLines(uint8_t attribute) = 0;
  virtual void writeLines(std::string_view text, uint8_t attribute) = 0;

  // Form: the side takes the whole screen, shows `grid` and the cursor, gives it back.
  virtual void beginForm() = 0;
  virtual void showForm(const Grid& grid, const CursorState& cursor) = 0;
  virtual void endForm() = 0;

  // Waits for one key (a code page 437 character, or kSpecialKey + code; kNoKey when
  // no key can come). keyWaiting() tells, without waiting, whether a key is there,
  // and leaves it to be read.
  virtual int readKey() = 0;
  virtual bool keyWaiting() = 0;
};

// The drawing surface of a console program.
class Screen {
 public:
  explicit Screen(Console& console) : console_(console) {}
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  bool drawsForms() const { return console_.drawsForms(); }
  bool inForm() const { return inForm_; }
  const Grid& grid() const { return grid_; }
  const CursorState& cursor() const { return cursor_; }

  // --- lines ---
  void setTextAttr(uint8_t attribute) { textAttr_ = attribute; }
  uint8_t textAttr() const { return textAttr_; }
  // Writes `text` at the cursor in the text colours: "\n" starts the next line, "\r"
  // returns to column 0, a TAB moves to the next multiple of 8; the screen scrolls up
  // when the cursor passes the bottom row.
  void write(std::string_view text);
  // Light grey on black, full screen, cursor at the top left and shown. When a form is
  // open it is closed (endForm); otherwise the screen is cleared.
  void reset();

  // --- form ---
  // Takes the whole screen (the cursor stays as it is until hidden or moved).
  void beginForm();
  // Gives the screen back. The grid is cleared to light grey on black with the cursor
  // shown at the top left; the Win32 console is cleared, while a terminal, which has a
  // screen of its own for forms, shows again the lines that were there before.
  void endForm();
  // Fills `area` with `ch` in `attribute`.
  void fill(const Rect& area, uint8_t ch, uint8_t attribute);
  // Writes `text` from (row, column) in `attribute`, one cell per byte, cut at the
  // row's end. Returns the number of cells written.
  int putText(int row, int column, std::string_view text, uint8_t attribute);
  // Gives cells of `area` the colours `attribute`, keeping their characters.
  void paint(const Rect& area, uint8_t attribute);
  // The border of `area` in `style` and `attribute`; the inside filled with blanks in
  // the same colours.
  void box(const Rect& area, BoxStyle style, uint8_t attribute);
  // The shadow of a box over `area`: two columns at its right (from its second row to
  // its last) and one row below it (from its third column to two past its right),
  // dark grey on black over the characters underneath.
  void shadow(const Rect& area);
  void showCursor(bool visible) { cursor_.visible = visible; }
  void moveCursor(int row, int column);
  // Shows the form as it stands now (reading a key does so too).
  void refresh();

  // --- keys ---
  int readKey();
  bool keyPressed();

 private:
  void newLine();

  Console& console_;
  Grid grid_;
  CursorState cursor_;
  uint8_t textAttr_ = kNormal;
  bool inForm_ = false;
};

// A box of lines for a banner or a help screen, written through Screen::write: the
// border in code page 437 line characters, `width` columns wide, text left-aligned one
// blank inside the border.
class TextBox {
 public:
  TextBox(int width, BoxStyle style) : width_(width), style_(style) {}
  TextBox& line(std::string_view text);
  TextBox& centred(std::string_view text);
  TextBox& separator();
  // Top border, the lines, bottom border, each `width` characters long.
  std::vector<std::string> lines() const;

 private:
  std::string borderLine(uint8_t left, uint8_t fill, uint8_t right) const;
  std::string framed(std::string_view text, int indent) const;

  int width_;
  BoxStyle style_;
  std::vector<std::string> body_;
};

// Writes `box` in `attribute` at the cursor, each line on a line of its own; the
// cursor ends after the bottom border, and the text colours are those before.
void writeBox(Screen& screen, const TextBox& box, uint8_t attribute);

}  // namespace velm::screen
