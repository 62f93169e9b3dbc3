/*
 * Byte-level helpers for zero-terminated texts and std::string. They cover bounded appending and
 * copying, ASCII-only digit, letter and case tests, and trimming, each working in place on its
 * arguments and keeping no state.
 */
#include "wgeneral.h"

#include <cstring>

namespace velm {

void brstrncat(char* dest, const char* src, std::size_t destMaxLimit) {
  if (destMaxLimit == 0) return;
  std::size_t used = std::strlen(dest);
  // The limit counts the terminator, so a text already holding limit - 1 characters is full. For
  // example, dest "abc" with limit 6 and src "xyz" leaves room 2 and gives "abcxy".
  if (used + 1 >= destMaxLimit) return;
  std::size_t room = destMaxLimit - 1 - used;
  // strnlen stops at `room`, so no more of `src` is read than can be appended.
  std::size_t take = strnlen(src, room);
  std::memcpy(dest + used, src, take);
  dest[used + take] = '\0';
}

void brstrncat(std::string& dest, std::string_view src, std::size_t destMaxLimit) {
  if (destMaxLimit == 0 || dest.size() + 1 >= destMaxLimit) return;
  dest.append(src.substr(0, destMaxLimit - 1 - dest.size()));
}

int16_t checkEmptyString(const char* str) { return str[0] == '\0' ? 1 : 0; }

int16_t test_numeric(int ch) { return ch >= '0' && ch <= '9' ? 1 : 0; }

int16_t test_alpha_numeric(int ch) {
  bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
  return letter || test_numeric(ch) ? 1 : 0;
}

char lower_to_upper_case_ch(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

void lower_to_upper_case(char* str) {
  for (; *str != '\0'; ++str) *str = lower_to_upper_case_ch(*str);
}

void lower_to_upper_case(std::string& str) {
  for (char& ch : str) ch = lower_to_upper_case_ch(ch);
}

void reduceToOneWord(char* str) {
  if (char* blank = std::strchr(str, ' ')) *blank = '\0';
}

int16_t convertToInt(char ch) { return static_cast<int16_t>(ch - '0'); }

void killTrailingSpaces(char* str) {
  std::size_t len = std::strlen(str);
  while (len > 0 && str[len - 1] == ' ') --len;
  str[len] = '\0';
}

void killTrailingSpaces(std::string& str) {
  // An empty or all-blank text has no non-blank character, so find gives npos and the text is
  // erased whole.
  std::size_t end = str.find_last_not_of(' ');
  str.erase(end == std::string::npos ? 0 : end + 1);
}

int16_t areAllNumbers(const char* str) {
  for (; *str != '\0'; ++str)
    if (!test_numeric(static_cast<unsigned char>(*str)) && *str != '-') return 0;
  return 1;
}

void copyText(char* dest, std::size_t destSize, std::string_view src) {
  if (destSize == 0) return;
  // The copy counts the bytes of `src`, so embedded NULs are copied too and the resulting C text
  // ends at the first of them.
  std::size_t take = src.size() < destSize - 1 ? src.size() : destSize - 1;
  std::memcpy(dest, src.data(), take);
  dest[take] = '\0';
}

}  // namespace velm
