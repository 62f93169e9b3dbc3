/*
 * Tests the screen module: conversion of CP437 bytes to Unicode, and how a Screen writes text into
 * its grid with wrapping, tabs, scrolling and colour attributes. It also covers drawing forms
 * (fills, boxes, shadows), framing a TextBox, and reading keys through two console kinds. Each
 * Screen is built over a console. MemoryConsole keeps what was written and queues keys so tests
 * can inspect both. PlainConsole prints to and reads from stdio files. Form drawing happens
 * between beginForm and endForm, and refresh copies the grid to the console's shown grid.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "consoles.h"
#include "cp437.h"
#include "screen.h"

namespace velm::screen {
namespace {

TEST(Cp437, LineCharactersBecomeTheirUnicodeEquivalents) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  } cases[] = {
      {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xDA, U'\u250C'},
      {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xD9, U'\u2518'}, {0xC9, U'\u2554'},
      {0xBB, U'\u2557'}, {0xC8, U'\u255A'}, {0xBC, U'\u255D'}, {0xCD, U'\u2550'},
      {0xBA, U'\u2551'}, {0xCC, U'\u2560'}, {0xB9, U'\u2563'}, {'A', U'A'},
      {0x81, U'\u00FC'}, {0xE1, U'\u00DF'}, {0x09, U'\u25CB'}, {0x00, U' '},
  };
  for (const auto& c : cases) {
    // The trace names the failing byte, since the loop reports every case from the same line.
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(cp437::toUnicode(c.byte), c.glyph);
  }
  // Inside a stream, line feed and tab pass through unchanged, even though toUnicode gives byte
  // 0x09 a glyph on its own.
  EXPECT_EQ(cp437::streamToUtf8("\xC9\xCD\xBB\n\t\x81"), "\u2554\u2550\u2557\n\t\u00FC");
}

TEST(Screen, LinesWrapScrollAndKeepTheirColours) {
  MemoryConsole console;
  Screen screen(console);
  screen.setTextAttr(attr(Yellow, Blue));
  // The tab moves the cursor from column 2 to column 8, the next multiple of 8, so "c" lands at
  // column 8. The carriage return sends the cursor back to column 0 without clearing the row.
  screen.write("ab\tc\r");
  EXPECT_EQ(screen.grid().text(0, 0, 9), "ab      c");
  EXPECT_EQ(screen.grid().at(0, 8).attr, attr(Yellow, Blue));
  EXPECT_EQ(screen.cursor().column, 0);
  screen.write(std::string(85, 'x'));  // the row is full at 80: the text goes on below
  EXPECT_EQ(screen.grid().text(1, 0, 6), "xxxxx ");
  for (int i = 0; i < 24; ++i) screen.write("\n");
  EXPECT_EQ(screen.grid().text(0, 0, 6), "xxxxx ");  // two rows scrolled off the top
  // A row brought in by scrolling is blank and takes the current text attribute, not kNormal.
  EXPECT_EQ(screen.grid().at(24, 0), (Cell{' ', attr(Yellow, Blue)}));
  EXPECT_EQ(screen.cursor().row, 24);
  // The console receives the bytes as written, tab and carriage return included, not the expanded
  // grid text.
  EXPECT_EQ(console.lines().substr(0, 5), "ab\tc\r");
}

TEST(Screen, BoxesShadowsAndText) {
  MemoryConsole console;
  Screen screen(console);
  screen.beginForm();
  screen.fill({0, 0, kRows - 1, kColumns - 1}, cp437::kLightShade, attr(Blue, LightGray));
  screen.box({1, 1, 4, 10}, BoxStyle::Double, attr(White, Red));
  screen.shadow({1, 1, 4, 10});
  // putText returns the count of characters written: starting at column 75 of 80 columns, 5 fit.
  EXPECT_EQ(screen.putText(2, 75, "abcdefgh", attr(Black, Red)), 5);  // cut at the row's end
  screen.refresh();
  const Grid& grid = console.shownGrid();
  EXPECT_EQ(grid.text(1, 1, 10), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(grid.text(2, 1, 10), "\xBA        \xBA");
  EXPECT_EQ(grid.text(4, 1, 10), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  EXPECT_EQ(grid.at(2, 5).attr, attr(White, Red));
  constexpr uint8_t kShadow = attr(DarkGray, Black);
  EXPECT_EQ(grid.at(1, 11).attr, attr(Blue, LightGray));  // the first row casts none
  // The shadow keeps the fill character that was already in the cell and changes only its
  // attribute.
  EXPECT_EQ(grid.at(2, 11), (Cell{0xB0, kShadow}));
  EXPECT_EQ(grid.at(4, 12), (Cell{0xB0, kShadow}));
  // The shadow takes the two columns right of the box (11 and 12) on rows 2 to 4, and row 5 from
  // column 3 to column 12.
  EXPECT_EQ(grid.at(5, 2).attr, attr(Blue, LightGray));  // the row below starts 2 columns in
  EXPECT_EQ(grid.at(5, 3), (Cell{0xB0, kShadow}));
  EXPECT_EQ(grid.at(5, 12), (Cell{0xB0, kShadow}));
  EXPECT_EQ(grid.text(2, 75, 5), "abcde");
  screen.endForm();
  EXPECT_FALSE(console.formOpen());
  // endForm blanks the grid back to spaces with kNormal and shows the cursor again.
  EXPECT_EQ(screen.grid().at(2, 5), (Cell{' ', kNormal}));
  EXPECT_TRUE(screen.cursor().visible);
}

TEST(TextBox, FramesLinesToItsWidth) {
  TextBox box(12, BoxStyle::Single);
  // A width of 12 leaves 10 inner columns. "Title" gets 2 spaces before and 3 after. Each line
  // gets one leading space and is cut to 9 characters.
  box.centred("Title").separator().line("left").line("far too long for it");
  const auto lines = box.lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "\xDA" + std::string(10, '\xC4') + "\xBF");
  EXPECT_EQ(lines[1], "\xB3  Title   \xB3");
  EXPECT_EQ(lines[2], "\xC3" + std::string(10, '\xC4') + "\xB4");
  EXPECT_EQ(lines[3], "\xB3 left     \xB3");
  EXPECT_EQ(lines[4], "\xB3 far too l\xB3");
  EXPECT_EQ(lines[5], "\xC0" + std::string(10, '\xC4') + "\xD9");

  MemoryConsole console;
  Screen screen(console);
  // writeBox draws from the top left, leaves the cursor just past the last corner (row 5, column
  // 12) and restores kNormal.
  writeBox(screen, box, attr(White, Blue));
  EXPECT_EQ(screen.grid().at(5, 11), (Cell{0xD9, attr(White, Blue)}));
  EXPECT_EQ(screen.cursor().row, 5);
  EXPECT_EQ(screen.cursor().column, 12);
  EXPECT_EQ(screen.textAttr(), kNormal);
}

TEST(MemoryConsole, KeysPressedLaterAreSeenLater) {
  MemoryConsole console;
  Screen screen(console);
  EXPECT_FALSE(screen.keyPressed());
  // The count given with the key is the number of keyPressed polls that still report nothing
  // before the key shows.
  console.pressKey('a', 2);
  EXPECT_FALSE(screen.keyPressed());
  EXPECT_FALSE(screen.keyPressed());
  EXPECT_TRUE(screen.keyPressed());
  EXPECT_TRUE(screen.keyPressed());  // looking leaves the key to be read
  EXPECT_EQ(screen.readKey(), 'a');
  EXPECT_EQ(screen.readKey(), kNoKey);
}

TEST(PlainConsole, PrintsLinesAndTakesOneKeyPerInputLine) {
  std::FILE* out = std::tmpfile();
  std::FILE* in = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_NE(in, nullptr);
  // Each input line gives only its first character, and an empty line gives '\r', so "xyz" gives
  // just 'x'.
  std::fputs("c\n\nxyz\r\n", in);
  std::rewind(in);
  PlainConsole console(out, in);
  Screen screen(console);
  // This console draws no forms, so the putText inside the form prints nothing.
  EXPECT_FALSE(screen.drawsForms());
  screen.reset();
  screen.beginForm();
  screen.putText(0, 0, "not shown", kNormal);
  screen.endForm();
  screen.write("a\xC4");
  EXPECT_TRUE(screen.keyPressed());
  EXPECT_EQ(screen.readKey(), 'c');
  EXPECT_EQ(screen.readKey(), '\r');
  EXPECT_EQ(screen.readKey(), 'x');
  EXPECT_FALSE(screen.keyPressed());
  EXPECT_EQ(screen.readKey(), kNoKey);

  std::rewind(out);
  char printed[16] = {};
  const std::size_t length = std::fread(printed, 1, sizeof printed - 1, out);
#ifdef _WIN32
  EXPECT_EQ(std::string(printed, length), "a\xC4");
#else
  EXPECT_EQ(std::string(printed, length), "a\u2500");
#endif
  std::fclose(in);
  std::fclose(out);
}

}  // namespace
}  // namespace velm::screen
