// Small helpers of the verifier.
#pragma once

#include <cstdint>
#include <string_view>

namespace velm::mirtex {

// The delimiter code of the command line's second argument: "-t"/"-T" TAB, "-c"/"-C"
// comma; any other text is read as a decimal number (leading blanks, a sign, then
// digits, wrapping as a 16-bit value), so text without digits gives 0, which the
// reader takes as TAB.
int16_t decodeDelimiter(std::string_view argument);

}  // namespace velm::mirtex
