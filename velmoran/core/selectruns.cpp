/*
 * Fills the dispatcher's run table with the selection, delete and directory removal entry points,
 * and loads one named template into the shared change record for runs started without windows. The
 * two single-user entries are wrapped in lambdas that forward to collectSingleUserDirs and
 * deleteSingleUser. The dispatcher's d6 row calls the directory search first and calls the delete
 * only when the search returned 0.
 */
#include "selectruns.h"

#include "deleting.h"
#include "killdir.h"
#include "rawfile.h"
#include "selection.h"
#include "templfile.h"
#include "templfmt.h"
#include "wgeneral.h"

namespace velm {

void installSelectionRuns(RunFunctions& runs) {
  runs.allUsers = &allUsers;
  runs.runGroupSelection = &runGroupSelection;
  runs.expirationOlderThan = &expirationOlderThan;
  runs.loginOlderThan = &loginOlderThan;
  runs.fileSelection = &fileSelection;
  runs.disabledAccounts = &disabledAccounts;
  runs.runDeleteGroup = &runDeleteGroup;
  runs.runDeleteDisabled = &runDeleteDisabled;
  runs.runDeleteExpired = &runDeleteExpired;
  runs.runDeleteFile = &runDeleteFile;
  runs.killDir = &killDir;
  // The dispatcher passes the username and trusteefile(username), the first eight characters of
  // the name plus ".RPT".
  runs.searchAllVolsForDir = [](VelmoranState& state, const std::string& username,
                                const std::string& filename) -> int32_t {
    return collectSingleUserDirs(state, username, filename);
  };
  runs.deleteUserSelection = [](VelmoranState& state, const std::string& username) -> int32_t {
    return deleteSingleUser(state, username);
  };
}

bool loadRunTemplate(VelmoranState& state, const std::string& filename,
                     const std::string& title, std::string& problem) {
  RawFile file;
  if (!file.open(filename, RawFile::Mode::Read)) {
    problem = filename + ": cannot be opened";
    return false;
  }
  // Only a result of exactly 1 is accepted; any other value stops the load before the index is
  // built.
  if (checkTemplVersion(file, kTemplVersion) != 1) {
    problem = filename + " is not a template file of the current layout";
    return false;
  }
  TemplIndex index{};
  const int16_t count = fillTemplPos(index, file);
  std::string wanted = title;
  lower_to_upper_case(wanted);  // titles are kept in upper case
  CHANGES record = clearedChanges();
  const int16_t found = findTemplMatch(file, wanted, index, count, record);
  // A result of 0 means no title matched; any value other than 0 or 1 is reported as a read
  // failure.
  if (found != 1) {
    problem = found == 0 ? filename + " holds no template titled \"" + title + "\""
                         : filename + ": the template cannot be read";
    return false;
  }
  // gchange is replaced only after a match, so a failed load leaves the previous template in
  // place.
  state.gchange = record;
  return true;
}

}  // namespace velm
