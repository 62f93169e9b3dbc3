#include "runfunctions.h"

#include "adding_run.h"
#include "selectruns.h"
#include "wchangin.h"

namespace velm {

void installRunFunctions(RunFunctions& runs) {
  // Each run module adds its line here when it is built. An entry left empty is a run
  // the dispatcher reports as not available.
  runs.runAddUsers = [](VelmoranState& state, const std::string& filename, int16_t caccounts,
                        int16_t cpassword, int16_t crun, const std::string& templatename,
                        const std::string& userAlgorithm, int16_t delimeterFlag,
                        int16_t cmodifyIfDup) -> int32_t {
    return runAddUsers(state, filename, caccounts, cpassword, crun, templatename,
                       userAlgorithm, delimeterFlag, cmodifyIfDup);
  };
  runs.writeUserSelection = [](VelmoranState& state, const std::string& username) -> int32_t {
    return modifySingleUser(state, username);
  };
  runs.readUserRestrictions = [](VelmoranState& state, const std::string& username,
                                 int16_t all) -> int32_t {
    return readUserRestrictions(state, username, all);
  };
  installSelectionRuns(runs);
}

}  // namespace velm
