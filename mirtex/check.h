// The verifier's run: the command line, reading the user list through the shared
// reader with the verifier's layout, showing each line and writing it to the output
// file.
//
//   MIRTEX filename delimiters [output_filename]
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphic2.h"
#include "screen.h"
#include "userlist.h"

namespace velm::mirtex {

// The verifier's records; a run starts from a fresh one.
struct MirtexState {
  std::string filename;  // the user list file
  int16_t delimeterFlag = kDelimTab;
  std::string goutFile;  // the output file; empty when not given
  int16_t gpauseFlag = 0;  // 1 while lines follow one another, 0 while stepping
  USERINFO current_user{};
  USERDATA current_data{};
};

// Start-up errors.
constexpr int kErrArguments = 10;  // fewer than two arguments
constexpr int kErrOpenFile = 11;   // the user list file cannot be opened
constexpr int kErrSameFile = 12;   // the output file is the user list file itself

// What the record processor tells the reader.
enum class Next { Line, Exit };

// Runs the verifier with the command line's arguments (the program name left out) on
// `screen`. Returns the exit status, 0 in every case.
int runMirtex(const std::vector<std::string>& arguments, screen::Screen& screen);

// Shows the start-up error `which_error` under the help screen; `text` is the file name
// for error 11.
void errors(screen::Screen& screen, int which_error, const std::string& text);

// The record processor, called at the end of every line: shows the line, writes it to
// the output file and answers the step prompt. Exit when the user chose X.
Next runProcessViewing(MirtexState& state, Display& display);

// The columns of `text` (the rest of a line after the username), split as the adding run
// splits them with the delimiter code `delimeterFlag`, joined by TABs.
std::string tabSeparatedColumns(std::string text, int16_t delimeterFlag);

// Appends the line's output form to `goutFile` in text mode: last, first and middle
// name, department, username and `rest`, joined by TABs, ending in CR LF. A file that
// cannot be opened is skipped silently.
void dataToFile(const MirtexState& state, const std::string& rest);

}  // namespace velm::mirtex
