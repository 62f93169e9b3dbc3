/*
 * Refuses a name at the length limit or over it without contacting the server, otherwise creates
 * the group and returns success text, or a failure text and the library's code.
 */
#include "newgroup.h"

#include "bindfunc.h"
#include "errmsg_run.h"
#include "strings_ids.h"
#include "texts.h"
#include "wadapted.h"

namespace velm::forms {

NewGroupResult createNewGroup(VelmoranState& state, const std::string& name) {
  if (name.size() >= kGroupNameLimit) return {NewGroupOutcome::NameTooLong, loadText(IDS_GROUP_NAME_MUST_BE_LESS)};
  const uint16_t code = createGroup(state, name);
  if (code != 0) {
    const std::string text = loadText(IDS_ERROR_CREATING_GROUP) + name + ".";
    // The failure text is reported first and then returned unchanged in the result.
    runProcessError(state, text);
    errorCodes(state, code);
    return {NewGroupOutcome::Failed, text, code};
  }
  return {NewGroupOutcome::Created, loadText(IDS_GROUP_PREFIX) + name + loadText(IDS_SUCCESSFULLY_CREATED)};
}

}  // namespace velm::forms
