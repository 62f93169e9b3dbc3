#include "newgroup.h"

#include "bindfunc.h"
#include "errmsg_run.h"
#include "texts.h"
#include "wadapted.h"

namespace velm::forms {

NewGroupResult createNewGroup(VelmoranState& state, const std::string& name) {
  if (name.size() >= kGroupNameLimit) return {NewGroupOutcome::NameTooLong, loadText(1203)};
  const uint16_t code = createGroup(state, name);
  if (code != 0) {
    const std::string text = loadText(1202) + name + ".";
    runProcessError(state, text);
    errorCodes(state, code);
    return {NewGroupOutcome::Failed, text, code};
  }
  return {NewGroupOutcome::Created, loadText(1200) + name + loadText(1201)};
}

}  // namespace velm::forms
