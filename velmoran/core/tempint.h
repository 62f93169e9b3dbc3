// The run command interface: every batch operation is encoded as a command string of
// nine blank-separated words and handed to the dispatcher WINmassMode, which splits it,
// converts the numeric words and calls the run the first word names.
//
//   word  1 routine (at most 5 characters kept)  "a1", "d1".."d6", "c1".."c7", "g1".."g7"
//   words 2..9 group, filename, x1..x6 (at most 80 characters kept each)
//
// A word the command does not use is "0"; numbers are signed decimal; a yes/no word is
// "1" or "0". Blanks and line feeds end words, so no word can hold them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runfunctions.h"
#include "state.h"

namespace velm {

constexpr std::size_t kRoutineLimit = 5;         // characters kept of word 1
constexpr std::size_t kWordLimit = 80;           // characters kept of words 2..9
constexpr std::size_t kCommandLimit = 254;       // the shared command buffer holds 255 bytes
constexpr std::size_t kUserCommandBuffer = 100;  // FillGChangeWithUserInfo's own buffer

// The standard report file of the selection runs; the progress window deletes it before
// a run and the viewer shows it afterwards. Upper case, so that it is one file on a file
// system that tells letter cases apart.
constexpr const char kStandardReportFile[] = "PASSIT.FIL";

// Empties `string` and joins the nine words with single blanks. Nothing is quoted or
// checked: the caller passes "0" for every word the command does not need.
void writeArguementBuff(std::string& string, const std::string& x1, const std::string& x2,
                        const std::string& x3, const std::string& x4, const std::string& x5,
                        const std::string& x6, const std::string& x7, const std::string& x8,
                        const std::string& x9);

// Reads the word of `src` that begins at index `start` (leading blanks skipped) into
// `dest`, keeping at most `maxlen` characters. Returns 1 and moves `start` behind the
// blank or line feed that ended the word when more text may follow; returns 0 and sets
// `start` to -1 when the word ended at the end of `src`. With `start` at -1 it returns 0
// at once and leaves `dest` alone.
int16_t readStringArg(std::string& dest, const std::string& src, int16_t& start,
                      std::size_t maxlen);

// The nine words of a command string.
struct RunCommandWords {
  std::string routine, group, filename, x1, x2, x3, x4, x5, x6;
};

// Reads the nine words of `src` in order; words missing at the end stay empty.
void readFileArgs(const std::string& src, RunCommandWords& words);

// N(w): the word read as the standard text-to-long conversion does (leading white
// space, an optional sign, then the leading digits; no digits read as 0; values beyond
// the 32-bit range saturate), then used as a 16-bit signed integer (low 16 bits).
int16_t commandNumber(const std::string& word);

// 1 when the word is exactly "1", else 0 (the mock word of the delete commands).
int16_t equalsOne(const std::string& word);

// The date record from three date words: the low 8 bits of each converted word, and 0.
GivenDate makeGivenDate(const std::string& month, const std::string& day,
                        const std::string& year);

// The file that receives an account's trustee directories before the single-user
// delete: the first up to 8 characters of the username and ".RPT".
std::string trusteefile(const std::string& username);

// Deletes the error log, splits `argString` and runs the command its first word names.
// Returns 0 for success, else the run's failure value; the delete runs d1..d5 and the
// from-file selections c5, g5 leave the result at 0. An unknown command letter reports
// error 10 and returns 0; a known letter with an unknown digit does nothing and returns
// 0. A command whose run is not built reports so and returns 1 where the result counts.
int32_t WINmassMode(VelmoranState& state, const std::string& argString);

// Dispatches "g6 <username>" (built in a 100-byte buffer): reads one account's
// restrictions into the change record.
int32_t FillGChangeWithUserInfo(VelmoranState& state, const std::string& username);

// --- Command strings built by the user interface -------------------------------------
// Each builder reads the shared run options and returns the command string, or nothing
// when a word cannot travel in a command string: an empty word or one holding a blank or
// line feed would shift the words behind it (a mock delete could become a real one), and
// a word longer than the dispatcher keeps would reach the run cut short.

// The delimiter word of "a1": "-1" for TABs (gdelimiters 0), "-2" for commas (1), the
// settings' number of spaces for blanks (2), "-1" for anything else.
std::string delimiterWord(int16_t gdelimiters, int16_t numberSpaces);

// The commands of the Delete, Modify and List menus: "d1".."d5", "c1".."c5", "c7",
// "g1".."g5", "g7". Any other code gives nothing.
std::optional<std::string> buildMenuCommand(const VelmoranState& state,
                                            const std::string& code);

// The adding command "a1": from the list `FileDir1`, or, for an individual user, from
// the one-line list "PASSIT.ADD" with TAB-separated fields.
std::optional<std::string> buildAddCommand(const VelmoranState& state, bool individual,
                                           int16_t numberSpaces);

// "c6 <username>", "g6 <username>" or "d6 <username>".
std::optional<std::string> buildUserCommand(const std::string& code,
                                            const std::string& username);

}  // namespace velm
