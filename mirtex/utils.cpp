/*
 * Turns the delimiter argument into its 16-bit code, matching the letter forms first and otherwise
 * reading a signed decimal number.
 */
#include "utils.h"

#include "userlist.h"

namespace velm::mirtex {

int16_t decodeDelimiter(std::string_view argument) {
  if (argument == "-t" || argument == "-T") return kDelimTab;
  if (argument == "-c" || argument == "-C") return kDelimComma;
  std::size_t i = 0;
  while (i < argument.size() && (argument[i] == ' ' || argument[i] == '\t')) ++i;
  bool negative = false;
  if (i < argument.size() && (argument[i] == '-' || argument[i] == '+'))
    negative = argument[i++] == '-';
  uint16_t value = 0;  // wraps as the 16-bit number the code is kept in
  // Digits stop at the first non-digit, so "3x" gives 3; "65538" wraps to 2.
  for (; i < argument.size() && argument[i] >= '0' && argument[i] <= '9'; ++i)
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(argument[i] - '0'));
  // Negating in unsigned arithmetic keeps the wrap defined: "-7" gives 65529, read back as -7.
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

}  // namespace velm::mirtex
