#include "runfunctions.h"

#include "selectruns.h"

namespace velm {

void installRunFunctions(RunFunctions& runs) {
  // Each run module adds its line here when it is built, for example
  //   runs.allUsers = &allUsers;
  // Until then the entry stays empty and the dispatcher reports the run as not
  // available.
  installSelectionRuns(runs);
}

}  // namespace velm
