#include "selectruns.h"

#include "deleting.h"
#include "killdir.h"
#include "selection.h"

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
  runs.searchAllVolsForDir = [](VelmoranState& state, const std::string& username,
                                const std::string& filename) -> int32_t {
    return searchAllVolsForDir(state, username, filename);
  };
  runs.deleteUserSelection = [](VelmoranState& state, const std::string& username) -> int32_t {
    return deleteSingleUser(state, username);
  };
}

}  // namespace velm
