// Code page 437, the character set of the DOS text screen: every cell of the screen
// holds one byte of it. Terminals and the Win32 console show the same glyphs through
// their Unicode equivalents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velm::screen::cp437 {

// The line-drawing and shade characters the console programs draw with.
constexpr uint8_t kLightShade = 0xB0;
constexpr uint8_t kFullBlock = 0xDB;

constexpr uint8_t kSingleHorizontal = 0xC4;
constexpr uint8_t kSingleVertical = 0xB3;
constexpr uint8_t kSingleTopLeft = 0xDA;
constexpr uint8_t kSingleTopRight = 0xBF;
constexpr uint8_t kSingleBottomLeft = 0xC0;
constexpr uint8_t kSingleBottomRight = 0xD9;
constexpr uint8_t kSingleTeeLeft = 0xC3;   // separator end on the left border
constexpr uint8_t kSingleTeeRight = 0xB4;  // separator end on the right border

constexpr uint8_t kDoubleHorizontal = 0xCD;
constexpr uint8_t kDoubleVertical = 0xBA;
constexpr uint8_t kDoubleTopLeft = 0xC9;
constexpr uint8_t kDoubleTopRight = 0xBB;
constexpr uint8_t kDoubleBottomLeft = 0xC8;
constexpr uint8_t kDoubleBottomRight = 0xBC;
constexpr uint8_t kDoubleTeeLeft = 0xCC;
constexpr uint8_t kDoubleTeeRight = 0xB9;

// The Unicode character that shows byte `ch` on a screen cell (the glyphs of the
// control range included: 1 is a smiling face, 9 a circle, ...). 0 shows as a blank.
char32_t toUnicode(uint8_t ch);

// Appends the UTF-8 form of `ch` to `out`.
void appendUtf8(std::string& out, char32_t ch);

// `text` (code page 437) as UTF-8 for a stream: bytes below 32 are kept as they are,
// since in a stream they are line ends and TABs, not glyphs.
std::string streamToUtf8(std::string_view text);

// A stand-in for a terminal that cannot show Unicode: line characters become "+", "-"
// and "|", shades "#", other bytes above 126 "?".
char toAscii(uint8_t ch);

}  // namespace velm::screen::cp437
