/*
 * Appends the pieces of one report line to the program state's gbuffer; nothing here writes or
 * clears it.
 */
#include "reportline.h"

namespace velm {

std::string fixedWidth(const std::string& text, std::size_t width) {
  // Cutting before padding makes any input come out exactly width characters: "AB" with width 4
  // gives "AB  ".
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

std::string paddedTo(const std::string& text, std::size_t width) {
  std::string out = text;
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

void bufferTab(VelmoranState& state) { state.gbuffer += '\t'; }

void bufferNewline(VelmoranState& state) { state.gbuffer += '\n'; }

void bufferOneLong(VelmoranState& state, int32_t number, std::size_t width) {
  // -12345 with width 5 stays "-12345", six characters, since paddedTo never cuts.
  state.gbuffer += paddedTo(std::to_string(number), width);
}

void bufferStringPlus(VelmoranState& state, const std::string& text, std::size_t width) {
  state.gbuffer += fixedWidth(text, width);
}

}  // namespace velm
