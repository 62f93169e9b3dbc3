#include "runfunctions.h"

#include "selectruns.h"
#include "wchangin.h"

namespace velm {

void installRunFunctions(RunFunctions& runs) {
  // Each run module adds its line here when it is built. An entry left empty is a run
  // the dispatcher reports as not available.
  runs.writeUserSelection = [](VelmoranState& state, const std::string& username) -> int32_t {
    return writeUserSelection(state, username);
  };
  runs.readUserRestrictions = [](VelmoranState& state, const std::string& username,
                                 int16_t all) -> int32_t {
    return readUserRestrictions(state, username, all);
  };
  installSelectionRuns(runs);
}

}  // namespace velm
