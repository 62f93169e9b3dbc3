// The list report's line buffer (`gbuffer` of the program state): the columns of one
// line are appended to it and the line is written at once. These helpers append the
// pieces every column is made of; the restriction columns (wgetutil.h) build on them.
#pragma once

#include <cstdint>
#include <string>

#include "state.h"

namespace velm {

constexpr std::size_t kColumnWidth = 10;  // every restriction value column

// `text` cut or padded with blanks to exactly `width` characters.
std::string fixedWidth(const std::string& text, std::size_t width);
// `text` padded with blanks to at least `width` characters (never cut).
std::string paddedTo(const std::string& text, std::size_t width);

void bufferTab(VelmoranState& state);
void bufferNewline(VelmoranState& state);
// The decimal number padded with blanks to `width` (a longer number is not cut).
void bufferOneLong(VelmoranState& state, int32_t number, std::size_t width);
// The text cut or padded with blanks to exactly `width`.
void bufferStringPlus(VelmoranState& state, const std::string& text, std::size_t width);

}  // namespace velm
