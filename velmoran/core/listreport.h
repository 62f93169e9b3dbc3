// The modify/list report: one title line, one column header line and one line per
// user, built in the line buffer `gbuffer` and appended to the standard report file
// PASSIT.FIL and, when the user named one, to his own file. The flag words of the
// change record `gchange` choose the columns, for the header and the lines alike. The
// pieces lines are made of (bufferTab, bufferOneLong, ...) are in reportline.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state.h"

namespace velm {

constexpr std::size_t kUsernameWidth = 15;
constexpr std::size_t kFullnameWidth = 30;
// The room a line is built in before it grows: lines with many volumes and groups are
// longer and are written whole.
constexpr std::size_t kReportLineReserve = 2000;

// Starts a line with `text`.
void bufferTitleHeader(VelmoranState& state, const std::string& text);

// The number of volumes the server has: numbers 0, 1, ... up to the first missing one,
// at most 32. A failing read ends the count there.
uint16_t countServerVolumes(VelmoranState& state);

// The column header line: "Username" padded to 15, then the header of every column the
// change record flags, in the report's order; the volume header once for each of
// `volumes` server volumes.
void bufferCategoryHeader(VelmoranState& state, uint16_t volumes);
// The same, counting the server's volumes first.
void bufferCategoryHeader(VelmoranState& state);

// The user's line: the username padded to 15, then the value of every flagged column.
// A read that fails ends the line with TAB and "Error", is reported (username + the
// read's message and the code's text) and its code is returned; else 0.
uint16_t bufferUserSelection(VelmoranState& state, const std::string& username);

// A user of a list run's page: the name and object id the scan gave.
struct ListedUser {
  std::string name;
  uint32_t id;
};
// Asks the server for everything the lines of `users` will read, in as few messages as
// the reads allow, so that each line takes its answers without a message of its own
// (the connection's read-ahead, ended by the caller with BVENDREADAHEAD). What the lines
// report is what they would report reading alone. False when no read-ahead could be
// begun: the lines then read for themselves.
bool readAheadLines(VelmoranState& state, const std::vector<ListedUser>& users);

// The line of a name that has no account: the name padded to 15, TAB, "-NOT found ".
void bufferUserNotFound(VelmoranState& state, const std::string& username);

// Ends the line with a line feed and appends it in text mode to `stdfile` and, unless
// `write_to_screen` is 1, to `reqfile` as well; each file is created when missing. A
// file that cannot be written gets a message box ("Error writing to file " + name + ".")
// and the run goes on. The buffer is emptied.
void printBuffer(VelmoranState& state, int16_t write_to_screen, const std::string& stdfile,
                 const std::string& reqfile);

}  // namespace velm
