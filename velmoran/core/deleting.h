// The delete runs: accounts deleted in bulk (members of a group, disabled accounts,
// accounts expired before a date, usernames listed in a file) or one at a time. Deleting
// removes the user object only; the directories the user was a trustee of are recorded
// under his name in DELETED.RPT (or in the single-user delete's own file) so that the
// directory removal can delete them later. A mock run writes the same reports and
// deletes nothing. SUPERVISOR is never deleted.
#pragma once

#include <cstdint>
#include <string>

#include "runfunctions.h"
#include "state.h"

namespace velm {

constexpr const char kDeletedReport[] = "DELETED.RPT";
constexpr const char kNotDeletedReport[] = "NOTDELET.RPT";
// One user's trustee directories while that user is processed.
constexpr const char kTrusteeWorkFile[] = "trustee.$$$";
constexpr std::size_t kOneWordWidth = 50;

// Appends `text` cut or padded with blanks to exactly `width` characters and a line feed
// to `file` (text mode, created when missing). 1 when written, else 0.
int16_t printOneWord(const std::string& text, std::size_t width, const std::string& file);
// A trustee directory line: like printOneWord, but a longer path is written whole, for
// a cut path would name another directory (its parent, or one that does not exist).
int16_t printDirectoryLine(const std::string& path, std::size_t width, const std::string& file);

// The two headings: DELETED.RPT gets "Users deleted (dir's owned but NOT deleted) " +
// title underlined with dashes to its whole length, NOTDELET.RPT "Users who could NOT be
// deleted " + title likewise; a mock run's headings begin with "MOCK RUN: ".
void makeDeleteHeaders(const std::string& title, int16_t mock);

// A deleted user: his name to DELETED.RPT, followed by his trustee directories
// (trustee.$$$). A user not deleted: his name to NOTDELET.RPT. 1 when written, else 0.
int16_t printDeletedToFile(const std::string& username, bool deleted);

// Writes the user's trustee directories on volume `volumeNumber` to `filename`, one line
// each: server name, "/", the path the server returns. 0 when written, 1 when the server
// has no such volume, else the failing call's code (reported with the username), or 2
// when `filename` could not be written (reported as "Error opening file " + name).
uint16_t checkUserDirectories(VelmoranState& state, uint32_t objectID, uint16_t volumeNumber,
                              const std::string& filename, const std::string& username);

// Writes the user's trustee directories on every volume (0..31) to `filename`. 0 when
// done; the code when the user's object number cannot be had or a volume fails.
uint16_t searchAllVolsForDir(VelmoranState& state, const std::string& username,
                             const std::string& filename);

// The delete step of a bulk delete for one selected user: collect his trustee
// directories, delete him (not in a mock run; never SUPERVISOR) and write him to
// DELETED.RPT with his directories or to NOTDELET.RPT. 0, or the failure's code (1 for
// SUPERVISOR, 1 for a user whose directories could not be collected without a code).
uint16_t deleteOneUser(VelmoranState& state, const std::string& username, int16_t mock);

// A name of a delete list that no account can have: written to NOTDELET.RPT and
// reported as a user without account, without asking the server. 0x89FC.
uint16_t reportNoSuchUser(VelmoranState& state, const std::string& username);

// The single-user delete's first step ("d6"): SUPERVISOR is refused before anything is
// written (" cannot be deleted"; 1); a name without account is reported in words
// (name + " does not exist or could not be deleted" and the code's text). Otherwise
// searchAllVolsForDir into `filename`.
uint16_t collectSingleUserDirs(VelmoranState& state, const std::string& username,
                               const std::string& filename);

// The single-user delete's second step ("d6"): deletes the account after its trustee
// directories were saved. SUPERVISOR is refused and reported (" cannot be deleted");
// a failure is reported with the username and the code's text.
uint16_t deleteSingleUser(VelmoranState& state, const std::string& username);

// The bulk deletes; `run` is the mock flag (1 = mock). Each deletes DELETED.RPT,
// NOTDELET.RPT and the error log, writes the headings and runs its selection in delete
// mode. Results as the selection runs give them.
int32_t runDeleteGroup(VelmoranState& state, const std::string& group, int16_t run);
int32_t runDeleteDisabled(VelmoranState& state, int16_t run);
int32_t runDeleteExpired(VelmoranState& state, const GivenDate& givenDate, int16_t run);
// A list file that does not exist: nothing is done and 0 is returned.
int32_t runDeleteFile(VelmoranState& state, const std::string& filename, int16_t run);

}  // namespace velm
