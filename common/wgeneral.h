// Small text and number helpers shared by the runs and dialogs. They work on
// zero-terminated 8-bit texts; "letters" are the ASCII letters only, whatever the code
// page, so bytes above 127 pass through every helper unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velm {

// Appends `src` to `dest` so that `dest` holds at most `destMaxLimit` - 1 characters;
// the rest of `src` is dropped. `dest` must be a terminated text inside a buffer of at
// least `destMaxLimit` bytes. A limit of 0 appends nothing.
void brstrncat(char* dest, const char* src, std::size_t destMaxLimit);
// The same rule for a growing text: `dest` never exceeds `destMaxLimit` - 1 characters.
void brstrncat(std::string& dest, std::string_view src, std::size_t destMaxLimit);

// 1 when the text is empty, else 0.
int16_t checkEmptyString(const char* str);

// 1 for "0".."9", else 0.
int16_t test_numeric(int ch);
// 1 for ASCII letters and digits, else 0.
int16_t test_alpha_numeric(int ch);

// Turns "a".."z" into "A".."Z" in place; every other byte stays.
void lower_to_upper_case(char* str);
void lower_to_upper_case(std::string& str);
char lower_to_upper_case_ch(char ch);

// Cuts the text at its first blank (a text that starts with a blank becomes empty).
void reduceToOneWord(char* str);

// The value of a digit character: its code minus the code of "0".
int16_t convertToInt(char ch);

// Removes blanks (the space character) from the end of the text.
void killTrailingSpaces(char* str);
void killTrailingSpaces(std::string& str);

// 1 when every character is a digit or "-" (an empty text too), else 0.
int16_t areAllNumbers(const char* str);

// Copies `src` into the buffer `dest` of `destSize` bytes, keeping at most
// `destSize` - 1 characters, always terminated.
void copyText(char* dest, std::size_t destSize, std::string_view src);

}  // namespace velm
