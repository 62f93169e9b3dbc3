/*
 * Connects the server dialog to the shared state: fillServerNames passes straight through to
 * getAllServerNames, and chooseServer asks the client library for the connection of the typed
 * server name.
 */
#include "serverdlg.h"

#include "bvcalls.h"
#include "errmsg_run.h"
#include "strings_ids.h"
#include "texts.h"
#include "wadapted.h"

namespace velm::forms {

uint16_t fillServerNames(VelmoranState& state, ServerNameList& list) {
  return getAllServerNames(state, list);
}

ServerChoice chooseServer(VelmoranState& state, const std::string& typed) {
  const std::string name = typed.substr(0, kServerNameLimit);
  uint16_t conn = 0;
  const uint16_t code = BVGETCONNECTIONHANDLE(name.c_str(), 0, &conn, nullptr);
  if (code != 0) {
    const std::string text = loadText(IDS_CAN_T_GET_CONNECTION_ID) + name + ".";
    runProcessError(state, text);
    errorCodes(state, code);
    return {false, text + " " + loadText(IDS_DO_YOU_WANT_VIEW_ERRORLOG)};
  }
  // gconn and serverInUse change only on success; a failed lookup leaves the earlier server in
  // use.
  state.gconn = conn;
  state.serverInUse = name;
  return {true, std::string()};
}

}  // namespace velm::forms
