/*
 * Keeps the 80 x 25 grid and the cursor that every drawing call changes, and passes them on to one
 * console side. Text written as lines goes both into the grid and, outside a form, to writeLines.
 * Form drawing changes only the grid until refresh, readKey or keyPressed hands the whole grid to
 * showForm. TextBox builds framed lines that writeBox sends through write.
 */
#include "screen.h"

#include <algorithm>

#include "cp437.h"

namespace velm::screen {

std::string Grid::text(int row, int column, int count) const {
  std::string out;
  // The loop stops at the row's end, so text(0, 75) returns 5 characters.
  for (int c = column; c < column + count && c < kColumns; ++c)
    out += static_cast<char>(at(row, c).ch);
  return out;
}

void Grid::scrollUp(uint8_t attribute) {
  // Copying from the second row on shifts every row up by one; the last 80 cells are then
  // overwritten with blanks.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', attribute});
}

// --- lines ---

void Screen::newLine() {
  cursor_.column = 0;
  // Passing row 24 scrolls the grid and keeps the cursor on the bottom row, so the cursor row
  // stays within 0..24.
  if (++cursor_.row >= kRows) {
    grid_.scrollUp(textAttr_);
    cursor_.row = kRows - 1;
  }
}

void Screen::write(std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\n':
        newLine();
        break;
      case '\r':
        cursor_.column = 0;
        break;
      case '\t':
        // Column 3 goes to 8; column 75 would go to 80 and is held at 79.
        cursor_.column = std::min(kColumns - 1, (cursor_.column / 8 + 1) * 8);
        break;
      // A bell leaves the grid as it is, but it still reaches the side in the text sent below.
      case '\a':
        break;
      default:
        // Writing into column 79 moves the cursor to the start of the next line.
        grid_.at(cursor_.row, cursor_.column) = Cell{static_cast<uint8_t>(c), textAttr_};
        if (++cursor_.column >= kColumns) newLine();
    }
  }
  // The side gets the text exactly as given, control characters included; during a form the text
  // stays in the grid only.
  if (!inForm_) console_.writeLines(text, textAttr_);
}

void Screen::reset() {
  // With a form open, reset only closes it, because endForm already resets the colours, grid and
  // cursor and lets the side give the screen back.
  if (inForm_) {
    endForm();
    return;
  }
  textAttr_ = kNormal;
  grid_.fill(Cell{' ', kNormal});
  cursor_ = CursorState{};
  console_.clearLines(kNormal);
}

// --- form ---

void Screen::beginForm() {
  // A second beginForm is ignored, so the side's beginForm runs once per form.
  if (inForm_) return;
  inForm_ = true;
  console_.beginForm();
}

void Screen::endForm() {
  if (!inForm_) return;
  inForm_ = false;
  textAttr_ = kNormal;
  grid_.fill(Cell{' ', kNormal});
  cursor_ = CursorState{};
  console_.endForm();
}

void Screen::fill(const Rect& area, uint8_t ch, uint8_t attribute) {
  // Bounds are clamped to the grid, so an area partly off screen fills only its visible cells, and
  // a rect whose bottom is above its top fills nothing.
  for (int row = std::max(area.top, 0); row <= std::min(area.bottom, kRows - 1); ++row)
    for (int col = std::max(area.left, 0); col <= std::min(area.right, kColumns - 1); ++col)
      grid_.at(row, col) = Cell{ch, attribute};
}

void Screen::paint(const Rect& area, uint8_t attribute) {
  for (int row = std::max(area.top, 0); row <= std::min(area.bottom, kRows - 1); ++row)
    for (int col = std::max(area.left, 0); col <= std::min(area.right, kColumns - 1); ++col)
      grid_.at(row, col).attr = attribute;
}

int Screen::putText(int row, int column, std::string_view text, uint8_t attribute) {
  if (row < 0 || row >= kRows) return 0;
  int written = 0;
  for (char c : text) {
    const int col = column + written;
    if (col >= kColumns) break;
    // Cells left of column 0 are skipped but still counted: putText(0, -2, "abcd", a) writes "cd"
    // into columns 0 and 1 and returns 4.
    if (col >= 0) grid_.at(row, col) = Cell{static_cast<uint8_t>(c), attribute};
    ++written;
  }
  return written;
}

void Screen::box(const Rect& area, BoxStyle style, uint8_t attribute) {
  const bool single = style == BoxStyle::Single;
  const uint8_t horizontal = single ? cp437::kSingleHorizontal : cp437::kDoubleHorizontal;
  const uint8_t vertical = single ? cp437::kSingleVertical : cp437::kDoubleVertical;
  // The inside goes first, then the edges, then the corners, which overwrite the edge characters
  // where two edges meet; corner checks contains, so a box partly off screen draws only its
  // visible part.
  fill(area, ' ', attribute);
  fill({area.top, area.left, area.top, area.right}, horizontal, attribute);
  fill({area.bottom, area.left, area.bottom, area.right}, horizontal, attribute);
  fill({area.top, area.left, area.bottom, area.left}, vertical, attribute);
  fill({area.top, area.right, area.bottom, area.right}, vertical, attribute);
  auto corner = [&](int row, int col, uint8_t ch) {
    if (Grid::contains(row, col)) grid_.at(row, col) = Cell{ch, attribute};
  };
  corner(area.top, area.left, single ? cp437::kSingleTopLeft : cp437::kDoubleTopLeft);
  corner(area.top, area.right, single ? cp437::kSingleTopRight : cp437::kDoubleTopRight);
  corner(area.bottom, area.left, single ? cp437::kSingleBottomLeft : cp437::kDoubleBottomLeft);
  corner(area.bottom, area.right,
         single ? cp437::kSingleBottomRight : cp437::kDoubleBottomRight);
}

void Screen::shadow(const Rect& area) {
  constexpr uint8_t kShadow = attr(DarkGray, Black);
  // The right strip covers columns right+1 and right+2, from row top+1 to bottom; the bottom strip
  // covers row bottom+1 from left+2 to right+2, and the two meet below the right corner.
  paint({area.top + 1, area.right + 1, area.bottom, area.right + 2}, kShadow);
  paint({area.bottom + 1, area.left + 2, area.bottom + 1, area.right + 2}, kShadow);
}

void Screen::moveCursor(int row, int column) {
  // A position outside the screen is clamped, so (30, -5) puts the cursor at (24, 0).
  cursor_.row = std::clamp(row, 0, kRows - 1);
  cursor_.column = std::clamp(column, 0, kColumns - 1);
}

void Screen::refresh() {
  if (inForm_) console_.showForm(grid_, cursor_);
}

// --- keys ---

int Screen::readKey() {
  // The form is shown before the wait, so a program that only reads keys still sees its latest
  // drawing.
  refresh();
  return console_.readKey();
}

bool Screen::keyPressed() {
  refresh();
  return console_.keyWaiting();
}

// --- boxes of lines ---

TextBox& TextBox::line(std::string_view text) {
  body_.push_back(framed(text, 1));
  return *this;
}

TextBox& TextBox::centred(std::string_view text) {
  const int inside = width_ - 2;
  // Width 20 and a 6-character text give an inside of 18 and an indent of 6; text wider than the
  // inside gets indent 0, and framed cuts it.
  const int indent = std::max(0, (inside - static_cast<int>(text.size())) / 2);
  body_.push_back(framed(text, indent));
  return *this;
}

TextBox& TextBox::separator() {
  const bool single = style_ == BoxStyle::Single;
  body_.push_back(borderLine(single ? cp437::kSingleTeeLeft : cp437::kDoubleTeeLeft,
                         single ? cp437::kSingleHorizontal : cp437::kDoubleHorizontal,
                         single ? cp437::kSingleTeeRight : cp437::kDoubleTeeRight));
  return *this;
}

std::string TextBox::borderLine(uint8_t left, uint8_t fill, uint8_t right) const {
  // A width below 2 still gives a 2-character line, so the two border characters never fall on the
  // same cell.
  std::string out(static_cast<std::size_t>(std::max(width_, 2)), static_cast<char>(fill));
  out.front() = static_cast<char>(left);
  out.back() = static_cast<char>(right);
  return out;
}

std::string TextBox::framed(std::string_view text, int indent) const {
  const bool single = style_ == BoxStyle::Single;
  std::string out = borderLine(single ? cp437::kSingleVertical : cp437::kDoubleVertical, ' ',
                           single ? cp437::kSingleVertical : cp437::kDoubleVertical);
  const auto inside = static_cast<std::size_t>(std::max(width_ - 2, 0));
  const auto from = std::min(static_cast<std::size_t>(indent), inside);
  // The text starts after the left border plus the indent and is cut to the room left inside, so
  // the right border stays: width 10, indent 1 and "abcdefghij" keep 7 characters in columns 2 to
  // 8.
  out.replace(1 + from, std::min(text.size(), inside - from), text.substr(0, inside - from));
  return out;
}

std::vector<std::string> TextBox::lines() const {
  const bool single = style_ == BoxStyle::Single;
  std::vector<std::string> out;
  out.push_back(borderLine(single ? cp437::kSingleTopLeft : cp437::kDoubleTopLeft,
                       single ? cp437::kSingleHorizontal : cp437::kDoubleHorizontal,
                       single ? cp437::kSingleTopRight : cp437::kDoubleTopRight));
  out.insert(out.end(), body_.begin(), body_.end());
  out.push_back(borderLine(single ? cp437::kSingleBottomLeft : cp437::kDoubleBottomLeft,
                       single ? cp437::kSingleHorizontal : cp437::kDoubleHorizontal,
                       single ? cp437::kSingleBottomRight : cp437::kDoubleBottomRight));
  return out;
}

void writeBox(Screen& screen, const TextBox& box, uint8_t attribute) {
  const uint8_t before = screen.textAttr();
  screen.setTextAttr(attribute);
  const auto lines = box.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      // The line end in the screen's colours, so a terminal does not paint the rest
      // of the row in the box's background.
      screen.setTextAttr(before);
      screen.write("\n");
      screen.setTextAttr(attribute);
    }
    screen.write(lines[i]);
  }
  screen.setTextAttr(before);
}

}  // namespace velm::screen
