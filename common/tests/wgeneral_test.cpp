/*
 * Tests the string and character helpers: brstrncat's cap on the total length, cutting to one
 * word, ASCII-only upper-casing, trimming trailing blanks, character classes, digit-and-minus
 * checks and copyText's cut to its buffer. Each case table runs under SCOPED_TRACE, so a failing
 * row names itself.
 */
#include "wgeneral.h"

#include <gtest/gtest.h>

#include <string>

namespace velm {
namespace {

TEST(Brstrncat, KeepsAtMostLimitMinusOneCharacters) {
  // The limit counts the whole string with its terminator, so used plus added never passes limit
  // minus one. For example, 1995 used with limit 2000 takes 4 of the 10 characters, and a start at
  // or past the limit gains nothing.
  struct Case {
    std::size_t used;
    std::string src;
    std::size_t limit;
    std::size_t added;
  } cases[] = {
      {1995, "0123456789", 2000, 4},  // a report buffer nearly full keeps 4 characters
      {0, "abc", 2000, 3},
      {1999, "abc", 2000, 0},
      {5, "abc", 9, 3},
      {5, "abcd", 9, 3},
      {0, "abc", 1, 0},
      {0, "abc", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.used) + " + " + c.src + " limit " + std::to_string(c.limit));
    std::string start(c.used, 'x');
    // The buffer holds at least used+1 bytes, so the start and its terminator fit even when the
    // limit is smaller. The '#' fill makes a missing terminator show up as trailing '#'
    // characters.
    std::vector<char> buffer(std::max<std::size_t>(c.limit, c.used + 1), '#');
    std::copy(start.begin(), start.end(), buffer.begin());
    buffer[c.used] = '\0';
    brstrncat(buffer.data(), c.src.c_str(), c.limit);
    EXPECT_EQ(std::string(buffer.data()), start + c.src.substr(0, c.added));
    std::string text = start;
    // The std::string overload must give the same text as the char-buffer one.
    brstrncat(text, c.src, c.limit);
    EXPECT_EQ(text, start + c.src.substr(0, c.added));
  }
}

TEST(TextHelpers, EdgeCases) {
  char word[] = "SMITH JR";
  reduceToOneWord(word);
  EXPECT_STREQ(word, "SMITH");
  char leading[] = " SMITH";
  reduceToOneWord(leading);
  // A leading blank cuts at position 0 and leaves an empty string.
  EXPECT_STREQ(leading, "");
  char tabbed[] = "SMITH\tJR";  // only the blank cuts
  reduceToOneWord(tabbed);
  EXPECT_STREQ(tabbed, "SMITH\tJR");

  char mixed[] = "abz AZ 09 \xE4\xFF{}`";
  lower_to_upper_case(mixed);
  EXPECT_STREQ(mixed, "ABZ AZ 09 \xE4\xFF{}`");  // bytes above 127 and neighbours of a..z stay
  EXPECT_EQ(lower_to_upper_case_ch('q'), 'Q');
  EXPECT_EQ(lower_to_upper_case_ch('\xE9'), '\xE9');

  char trailing[] = "  DOE \t  ";
  killTrailingSpaces(trailing);
  // Only trailing blanks go: the tab stops the trim, and leading blanks stay.
  EXPECT_STREQ(trailing, "  DOE \t");
  char blanks[] = "   ";
  killTrailingSpaces(blanks);
  EXPECT_STREQ(blanks, "");
  std::string text = "DOE  ";
  killTrailingSpaces(text);
  EXPECT_EQ(text, "DOE");

  // Only the empty string counts as empty; a single blank does not.
  EXPECT_EQ(checkEmptyString(""), 1);
  EXPECT_EQ(checkEmptyString(" "), 0);
  EXPECT_EQ(convertToInt('0'), 0);
  EXPECT_EQ(convertToInt('7'), 7);
}

TEST(CharacterClasses, AsciiOnly) {
  for (int ch = 0; ch < 256; ++ch) {
    SCOPED_TRACE(ch);
    // All 256 byte values are checked, so bytes above 127 must count as neither digit nor letter.
    bool digit = ch >= '0' && ch <= '9';
    bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    EXPECT_EQ(test_numeric(ch), digit ? 1 : 0);
    EXPECT_EQ(test_alpha_numeric(ch), digit || letter ? 1 : 0);
  }
}

TEST(AreAllNumbers, DigitsAndMinusOnly) {
  struct Case {
    const char* text;
    int16_t expected;
  } cases[] = {{"-12", 1}, {"1-2", 1}, {"", 1}, {"0099", 1}, {"12a", 0}, {" 1", 0}, {"+1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(areAllNumbers(c.text), c.expected);
  }
}

TEST(CopyText, CutsToTheBuffer) {
  char small[4];
  // A 4-byte buffer keeps 3 characters and the terminator.
  copyText(small, sizeof small, "ABCDEF");
  EXPECT_STREQ(small, "ABC");
  copyText(small, sizeof small, "");
  EXPECT_STREQ(small, "");
}

}  // namespace
}  // namespace velm
