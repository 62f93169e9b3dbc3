// The adding run's report files, in the current directory: one line per person in
// CREATED.RPT, NOTCREAT.RPT or MODIFIED.RPT (and MASTER.RPT, which grows across real
// runs when the settings say "APPEND=YES"). Each line has fixed-width columns joined by
// TABs and is written in text mode (CR LF on disk):
//
//   username 15 | last 15 | first 15 | middle 15 | department 15 | password 20 |
//   server 15 | extra (in full)
//
// The reports carry passwords (the administrator hands them out), so every report file
// is created readable and writable by its owner only.
#pragma once

#include <cstdint>
#include <string>

#include "state.h"

namespace velm {

constexpr const char kNotCreatedReport[] = "NOTCREAT.RPT";
constexpr const char kModifiedReport[] = "MODIFIED.RPT";
constexpr const char kMasterReport[] = "MASTER.RPT";
// CREATED.RPT is kCreatedReport (addon.h): the duplicate checks of mock runs read it.

// Column widths of a report line. The username and the password are never cut: a longer
// one widens its own line.
constexpr std::size_t kReportNameWidth = 15;
constexpr std::size_t kReportPasswordWidth = 20;

// The two header lines (texts 2900 and 2901) that begin every report.
std::string reportHeader();

// One report line of the record, without normalising it first.
std::string reportLine(const USERINFO& user, const USERDATA& data,
                       const std::string& serverInUse);

// True when the settings value "APPEND" is "YES", letter case ignored.
bool appendToMaster(const INISTRUCTURE& iniStruct);

// Writes the headers to new (emptied) CREATED.RPT, NOTCREAT.RPT and MODIFIED.RPT, and
// to MASTER.RPT when appending is chosen and it does not exist yet. A report that cannot
// be written is reported ("Error opening file " and its name); false then.
bool makeAddHeaders(VelmoranState& state);

// Normalises the record (trailing blanks trimmed; department, username and password
// upper-cased) and appends its line to `file`, creating the file (owner only) when it
// is missing. A failed write is reported and stops the run (`stopRun`); false then.
bool printInfoToFile(VelmoranState& state, const std::string& file);

// Appends `text` to `path` in text mode, creating a missing file readable and writable
// by its owner only. Whole or not at all: false when it cannot be written completely
// (the file is then cut back to its old end).
bool appendOwnerOnly(const std::string& path, const std::string& text);
// The same through the file the run keeps open, while it keeps its reports open.
bool appendOwnerOnly(VelmoranState& state, const std::string& path, const std::string& text);

// Tests: report writes put at most `bytes` more bytes on disk, then fail as on a full
// disk (a short write); -1 lifts the limit.
void limitReportWrites(long bytes);

}  // namespace velm
