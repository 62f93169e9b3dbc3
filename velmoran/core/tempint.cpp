/*
 * Turns a command string into a run. readFileArgs splits the string into up to nine
 * blank-separated words. WINmassMode picks a dispatch table row by the first word's letter and
 * digit, then calls the run entry point in state.runs with arguments converted from the words. The
 * builders go the other way: they assemble command strings from the dialogs' shared options and
 * refuse any word that would not come back whole from the split. Modify and list share their
 * selection rows and differ only in the toggle (0 modify, 1 list) and in the hook called before
 * the dispatch.
 */
#include "tempint.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>

#include "errmsg_run.h"
#include "wadapted.h"

namespace velm {
namespace {

using Outcome = std::optional<int32_t>;  // empty: the run is not built

// Calls a run entry point; an empty entry gives an empty outcome, a run without a
// result counts as 0.
template <typename Fn, typename... Args>
Outcome callRun(const Fn& fn, VelmoranState& state, const Args&... args) {
  // An entry not installed in the run table gives an empty outcome, which WINmassMode reports as
  // not available.
  if (!fn) return std::nullopt;
  // The choice is made at compile time from the entry's return type; a void run such as
  // fileSelection counts as 0.
  if constexpr (std::is_void_v<decltype(fn(state, args...))>) {
    fn(state, args...);
    return 0;
  } else {
    return fn(state, args...);
  }
}

int16_t N(const std::string& word) { return commandNumber(word); }

// One command code (or, for the selections that modify and list alike, two): the run it
// calls with its arguments taken from the words, and whether its result is the result
// of the dispatch.
struct DispatchRow {
  // Every letter listed selects the row, so "cg" serves both modify and list with one row.
  const char* letters;
  char digit;
  // When false, the run's result is dropped and the dispatch returns 0, as for the bulk deletes
  // and fileSelection.
  bool keepsResult;
  Outcome (*call)(VelmoranState& s, const RunCommandWords& w, int16_t toggle);
};

// findRow returns the first matching row, so each letter-digit pair may appear in only one row; c6
// and g6 are separate rows because they call different runs.
const DispatchRow kDispatchTable[] = {
    {"a", '1', true,
     [](VelmoranState& s, const RunCommandWords& w, int16_t) {
       return callRun(s.runs.runAddUsers, s, w.filename, N(w.x1), N(w.x2), N(w.x3), w.x4,
                      w.x5, N(w.x6), N(w.group));
     }},
    {"d", '1', false,
     [](VelmoranState& s, const RunCommandWords& w, int16_t) {
       // The mock flag is the word x4, and only the exact text "1" makes a mock run.
       return callRun(s.runs.runDeleteFile, s, w.filename, equalsOne(w.x4));
     }},
    {"d", '2', false,
     [](VelmoranState& s, const RunCommandWords& w, int16_t) {
       return callRun(s.runs.runDeleteGroup, s, w.group, equalsOne(w.x4));
     }},
    {"d", '3', false,
     [](VelmoranState& s, const RunCommandWords& w, int16_t) {
       return callRun(s.runs.runDeleteDisabled, s, equalsOne(w.x4));
     }},
    {"d", '4', false,
     [](VelmoranState& s, const RunCommandWords& w, int16_t) {
       return callRun(s.runs.runDeleteExpired, s, makeGivenDate(w.x1, w.x2, w.x3),
                      equalsOne(w.x4));
     }},
    {"d", '5', false,
     [](VelmoranState& s, const RunCommandWords& w, int16_t) {
       return callRun(s.runs.killDir, s, w.filename, std::string("-f"));
     }},
    {"d", '6', true,
     [](VelmoranState& s, const RunCommandWords& w, int16_t) {
       // The account is deleted only when its trustee directories were saved.
       Outcome found = callRun(s.runs.searchAllVolsForDir, s, w.group, trusteefile(w.group));
       // A missing entry, or a search that returned anything but 0, ends the row with that
       // outcome, and the account is not deleted.
       if (!found || *found != 0) return found;
       return callRun(s.runs.deleteUserSelection, s, w.group);
     }},
    {"cg", '1', true,
     [](VelmoranState& s, const RunCommandWords& w, int16_t toggle) {
       // x1 is the write_to_screen flag: 1 keeps the report in the standard file only; filename is
       // the additional report file.
       return callRun(s.runs.allUsers, s, toggle, N(w.x1), std::string(kStandardReportFile),
                      w.filename);
     }},
    {"cg", '2', true,
     [](VelmoranState& s, const RunCommandWords& w, int16_t toggle) {
       return callRun(s.runs.runGroupSelection, s, w.group, toggle, N(w.x1),
                      std::string(kStandardReportFile), w.filename);
     }},
    {"cg", '3', true,
     [](VelmoranState& s, const RunCommandWords& w, int16_t toggle) {
       // Here x1 holds the screen flag, so the date comes from x2, x3 and x4 (month, day, year),
       // one word later than in the d4 row.
       return callRun(s.runs.expirationOlderThan, s, makeGivenDate(w.x2, w.x3, w.x4), toggle,
                      N(w.x1), std::string(kStandardReportFile), w.filename);
     }},
    {"cg", '4', true,
     [](VelmoranState& s, const RunCommandWords& w, int16_t toggle) {
       return callRun(s.runs.loginOlderThan, s, makeGivenDate(w.x2, w.x3, w.x4), toggle,
                      N(w.x1), std::string(kStandardReportFile), w.filename);
     }},
    {"cg", '5', false,
     [](VelmoranState& s, const RunCommandWords& w, int16_t toggle) {
       // x2 names the user list file; the report still goes to filename.
       return callRun(s.runs.fileSelection, s, w.x2, toggle, N(w.x1),
                      std::string(kStandardReportFile), w.filename);
     }},
    {"c", '6', true,
     [](VelmoranState& s, const RunCommandWords& w, int16_t) {
       return callRun(s.runs.writeUserSelection, s, w.group);
     }},
    {"g", '6', true,
     [](VelmoranState& s, const RunCommandWords& w, int16_t) {
       return callRun(s.runs.readUserRestrictions, s, w.group, int16_t{1});
     }},
    {"cg", '7', true,
     [](VelmoranState& s, const RunCommandWords& w, int16_t toggle) {
       return callRun(s.runs.disabledAccounts, s, toggle, N(w.x1),
                      std::string(kStandardReportFile), w.filename);
     }},
};

const DispatchRow* findRow(char letter, char digit) {
  for (const auto& row : kDispatchTable) {
    if (row.digit != digit) continue;
    // Each letter of the row is tried in turn against the command's letter.
    for (const char* l = row.letters; *l != '\0'; ++l)
      if (*l == letter) return &row;
  }
  return nullptr;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isConversionSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A word that reaches the dispatcher as it was written.
bool travelsIntact(const std::string& word, std::size_t limit) {
  // A word must be non-empty, within its limit and free of blanks and newlines, because
  // readStringArg would otherwise skip, cut or split it; e.g. a group "SALES TEAM" would arrive as
  // two words.
  return !word.empty() && word.size() <= limit && word.find_first_of(" \n") == std::string::npos;
}

std::optional<std::string> joinWords(const std::array<std::string, 9>& w) {
  // The routine code has its own limit; the eight argument words share kWordLimit.
  if (!travelsIntact(w[0], kRoutineLimit)) return std::nullopt;
  for (std::size_t i = 1; i < w.size(); ++i)
    if (!travelsIntact(w[i], kWordLimit)) return std::nullopt;
  std::string command;
  writeArguementBuff(command, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8]);
  return command;
}

}  // namespace

void writeArguementBuff(std::string& string, const std::string& x1, const std::string& x2,
                        const std::string& x3, const std::string& x4, const std::string& x5,
                        const std::string& x6, const std::string& x7, const std::string& x8,
                        const std::string& x9) {
  // Words are joined with single blanks in order, and every position is written, so the reader
  // finds each word at its place.
  string.clear();
  for (const std::string* word : {&x1, &x2, &x3, &x4, &x5, &x6, &x7, &x8, &x9}) {
    if (word != &x1) string += ' ';
    string += *word;
  }
}

int16_t readStringArg(std::string& dest, const std::string& src, int16_t& start,
                      std::size_t maxlen) {
  // A negative start marks that an earlier word already reached the end; later calls leave dest
  // unchanged and return 0.
  if (start < 0) return 0;
  // The text ends at its terminating zero, as the command buffer does.
  const std::size_t size = std::min(src.find('\0'), src.size());
  std::size_t k = std::min(static_cast<std::size_t>(start), size);
  while (k < size && src[k] == ' ') ++k;
  std::size_t end = k;
  while (end < size && src[end] != ' ' && src[end] != '\n') ++end;
  // A word longer than maxlen is cut, but start still moves past the whole word.
  dest.assign(src, k, std::min(end - k, maxlen));
  const std::size_t next = end + 1;
  // The index is 16-bit: text beyond its reach counts as the end.
  if (end >= size || next > static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
    start = -1;
    return 0;
  }
  start = static_cast<int16_t>(next);
  return 1;
}

void readFileArgs(const std::string& src, RunCommandWords& words) {
  // All words are cleared first, so words missing from a short command stay empty.
  words = RunCommandWords{};
  int16_t index = 0;
  readStringArg(words.routine, src, index, kRoutineLimit);
  for (std::string* word : {&words.group, &words.filename, &words.x1, &words.x2, &words.x3,
                            &words.x4, &words.x5, &words.x6})
    readStringArg(*word, src, index, kWordLimit);
}

int16_t commandNumber(const std::string& word) {
  // Parses like a decimal conversion to a 32-bit long. Leading white space and an optional sign
  // come first, and parsing stops at the first non-digit; no digits give 0.
  constexpr int64_t kLongMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kLongMin = std::numeric_limits<int32_t>::min();
  std::size_t i = 0;
  while (i < word.size() && isConversionSpace(word[i])) ++i;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  int64_t value = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    value = value * 10 + (word[i] - '0');
    // Clamping at 2147483648 keeps value from growing without end and still lets a minus sign
    // reach the 32-bit minimum.
    if (value > -kLongMin) value = -kLongMin;  // saturated; more digits change nothing
  }
  if (negative) value = -value;
  // Values are then cut to 16 bits; e.g. "70000" keeps 70000, whose low 16 bits give 4464, and
  // "65537" gives 1.
  if (value > kLongMax) value = kLongMax;
  // Negative values keep their two's complement low bits, so "-1" gives -1 and "-2147483648" gives
  // 0.
  const auto low16 = static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu);
  return static_cast<int16_t>(low16);
}

int16_t equalsOne(const std::string& word) { return word == "1" ? 1 : 0; }

GivenDate makeGivenDate(const std::string& month, const std::string& day,
                        const std::string& year) {
  auto low8 = [](const std::string& w) {
    // Only the low byte of the 16-bit number is kept; e.g. "300" gives 44 and "-1" gives 255.
    return static_cast<uint8_t>(static_cast<uint16_t>(commandNumber(w)) & 0xFFu);
  };
  GivenDate date;
  date.month = low8(month);
  date.day = low8(day);
  date.year = low8(year);
  return date;
}

// At most eight characters of the name are used; e.g. "ABCDEFGHIJ" gives "ABCDEFGH.RPT", and
// shorter names are used whole.
std::string trusteefile(const std::string& username) { return username.substr(0, 8) + ".RPT"; }

int32_t WINmassMode(VelmoranState& state, const std::string& argString) {
  // The error log is emptied at every dispatch, so it holds only the messages of this command.
  deleteErrorLog();
  int32_t rval = 0;
  RunCommandWords words;
  readFileArgs(argString, words);
  // Only the letter is lower-cased; the digit must match exactly, and a routine shorter than two
  // characters gets digit zero and finds no row.
  const char letter = words.routine.empty() ? '\0' : lowerAscii(words.routine[0]);
  const char digit = words.routine.size() > 1 ? words.routine[1] : '\0';
  int16_t toggle = 0;
  // The c and g hooks run before the row lookup, so they run even when the digit matches no row.
  switch (letter) {
    case 'a':
    case 'd':
      break;
    case 'c':
      modifyRunHook(state);
      break;
    case 'g':
      listRunHook(state);
      toggle = 1;
      break;
    default:
      // An unknown first letter, an empty command included, is reported and returns 0 without
      // calling any run.
      errors(state, kErrCallingDispatcher, "");
      return rval;
  }
  const DispatchRow* row = findRow(letter, digit);
  // A known letter with an unknown digit returns 0 without a message.
  if (row == nullptr) return rval;
  const Outcome result = row->call(state, words, toggle);
  if (!result) {
    // Never pretend a run happened: say so where the user looks, and fail where the
    // result counts.
    errors(state, 0, std::string{letter, digit} + ": this run is not available yet");
    // Rows whose result counts return 1 for a missing run, the same value a cancelled selection
    // run returns; the other rows return 0.
    return row->keepsResult ? 1 : 0;
  }
  if (row->keepsResult) rval = *result;
  return rval;
}

int32_t FillGChangeWithUserInfo(VelmoranState& state, const std::string& username) {
  // "g6 ", the name and the terminating zero share the buffer.
  const std::string prefix = "g6 ";
  // The name is cut so that "g6 ", the name and a terminating zero fit in kUserCommandBuffer.
  return WINmassMode(state, prefix + username.substr(0, kUserCommandBuffer - prefix.size() - 1));
}

// 1 (commas) gives "-2"; 2 (blanks) gives the number of blanks, e.g. 3 gives "3"; 0 and any other
// value (TABs) give "-1".
std::string delimiterWord(int16_t gdelimiters, int16_t numberSpaces) {
  switch (gdelimiters) {
    case 1:
      return "-2";
    case 2:
      return std::to_string(numberSpaces);
    default:
      return "-1";
  }
}

std::optional<std::string> buildMenuCommand(const VelmoranState& state, const std::string& code) {
  // Only two-character codes are built; anything else gives no command.
  if (code.size() != 2) return std::nullopt;
  const char letter = code[0];
  const char digit = code[1];
  const std::string mock = std::to_string(state.grun);
  const std::string m = std::to_string(state.gdates[0]);
  const std::string d = std::to_string(state.gdates[1]);
  const std::string y = std::to_string(state.gdates[2]);
  // Unused positions hold "0", not an empty string, because joinWords refuses empty words and an
  // empty one would shift every later word.
  std::array<std::string, 9> w{code, "0", "0", "0", "0", "0", "0", "0", "0"};
  // For deletes, w[6] is read back as x4, the mock flag. E.g. d2 with group SALES in a mock run
  // gives "d2 SALES 0 0 0 0 1 0 0".
  if (letter == 'd') {
    switch (digit) {
      case '1': w[2] = state.FileName; w[6] = mock; break;
      case '2': w[1] = state.ggroup; w[6] = mock; break;
      case '3': w[6] = mock; break;
      case '4': w[3] = m; w[4] = d; w[5] = y; w[6] = mock; break;
      case '5': w[2] = state.FileName; break;
      default: return std::nullopt;
    }
    return joinWords(w);
  }
  // c6 and g6 are refused here because they name one user and are built by buildUserCommand.
  if ((letter != 'c' && letter != 'g') || digit < '1' || digit > '7' || digit == '6')
    return std::nullopt;
  // w[3] is read back as x1, the write_to_screen flag. With a named file it stays "0" and w[2]
  // holds the file; otherwise it is "1".
  if (state.goutput == 1)
    w[2] = state.FileName;  // the report also goes to this file
  else
    w[3] = "1";  // the report goes to the screen only
  switch (digit) {
    case '2': w[1] = state.ggroup; break;
    case '3':
    case '4': w[4] = m; w[5] = d; w[6] = y; break;
    case '5': w[4] = state.FileDir2; break;
    default: break;
  }
  return joinWords(w);
}

std::optional<std::string> buildAddCommand(const VelmoranState& state, bool individual,
                                           int16_t numberSpaces) {
  // gexists travels in the group position and reaches runAddUsers as its last argument. An
  // individual add reads PASSIT.ADD with delimiter word "-1". An empty userAlgorithm makes the
  // command fail to build.
  return joinWords({"a1", std::to_string(state.gexists),
                    individual ? std::string("PASSIT.ADD") : state.FileDir1,
                    std::to_string(state.gaccounts), std::to_string(state.gpassword),
                    std::to_string(state.grun), "PASSIT.TMP", state.userAlgorithm,
                    individual ? std::string("-1")
                               : delimiterWord(state.gdelimiters, numberSpaces)});
}

std::optional<std::string> buildUserCommand(const std::string& code, const std::string& username) {
  // Only the three single-user codes are built, and a name that would not travel as one word gives
  // no command.
  if ((code != "c6" && code != "g6" && code != "d6") || !travelsIntact(username, kWordLimit))
    return std::nullopt;
  return code + " " + username;
}

}  // namespace velm
