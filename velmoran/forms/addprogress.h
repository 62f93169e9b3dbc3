// The adding progress dialog's work around the run, without its window (DLG_USERIRPT):
// the loaded template file copied to PASSIT.TMP, PASSIT.ADD written for an individual
// user (and its full name shown) or deleted for a list, the "a1" command built from the
// adding options, and the counts line the dialog shows while the run goes on.
#pragma once

#include <optional>
#include <string>

#include "adding_counts.h"
#include "state.h"

namespace velm::forms {

constexpr const char kTemplateCopyFile[] = "PASSIT.TMP";
constexpr const char kIndividualListFile[] = "PASSIT.ADD";
// The control of DLG_USERIRPT that shows the counts.
constexpr int kCountsControl = 207;

// Before the run: for an individual user (`individual`, Add -> Individual User) the full
// name ("%s %s %s" of first, middle and last name) goes to control 205 of the progress
// window, the loaded template file is copied to PASSIT.TMP, and PASSIT.ADD is written
// anew from `current_user` / `current_data`; for a list PASSIT.ADD is deleted and the
// template file copied. Returns the "a1" command string, or nothing when the run cannot
// start: the reason is then reported in the progress window's error line and the error
// log (a file that could not be copied or written, or a word the command string cannot
// carry, such as a list path with a blank).
std::optional<std::string> prepareAddingRun(VelmoranState& state, bool individual);

// The counts line: "Read: 12   Created: 10   Not created: 1   Modified: 1".
std::string countsText(const AddingCounts& counts);

}  // namespace velm::forms
