// The new-group dialog's logic, without its window: the name check, the group made on
// the server in use, and the text that tells the user what happened. The dialog (and
// the command line's `velmoran group new`) only show it.
#pragma once

#include <cstdint>
#include <string>

#include "state.h"

namespace velm::forms {

// A name of this many characters or more is refused (text 1203).
constexpr std::size_t kGroupNameLimit = 48;

enum class NewGroupOutcome {
  Created,      // `message`: "Group: " name " Successfully Created"
  NameTooLong,  // `message`: text 1203; nothing was sent to the server
  Failed,       // `message`: "Error Creating Group: " name "."; it and the code's
                // explanation are in the error log and the progress window
};

struct NewGroupResult {
  NewGroupOutcome outcome;
  std::string message;
  uint16_t code = 0;  // the client library's code when Failed
};

NewGroupResult createNewGroup(VelmoranState& state, const std::string& name);

}  // namespace velm::forms
