// The server dialog's logic without its window (DLG_SERVER): the attached servers for its
// combo box, and OK's change of the server in use through the client library.
#pragma once

#include <cstdint>
#include <string>

#include "bindfunc.h"
#include "state.h"

namespace velm::forms {

// The combo box keeps at most this many characters of the name typed.
constexpr std::size_t kServerNameLimit = 79;

// Opening: every attached server into `list`, the server in use selected.
uint16_t fillServerNames(VelmoranState& state, ServerNameList& list);

struct ServerChoice {
  bool ok = false;
  // When not ok: the Yes/No question that offers the error log ("Can't get connection
  // ID from server NAME.  Do you want to view the errorlog?"); the failure and the
  // server's reason are in the error log.
  std::string question;
};

// OK: asks the client library for the connection of the server `typed` (cut to 79
// characters). Found: it becomes `gconn` and `serverInUse`. Not attached: the failure
// (text 214, the name and ".") and the code's explanation go to the error log.
ServerChoice chooseServer(VelmoranState& state, const std::string& typed);

}  // namespace velm::forms
