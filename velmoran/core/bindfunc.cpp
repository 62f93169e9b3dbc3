/*
 * Wraps the server client calls for user accounts, groups and connections, working on
 * VelmoranState's connection gconn. Object ids and login control are cached in unitAccount while
 * it holds the same username, so repeated reads within one unit of work skip the server. Failures
 * are reported through runProcessError and errorCodes, and startClientLibrary must run first to
 * select the primary connection and record the server's name.
 */
#include "bindfunc.h"

#include <cstring>

#include "bvcalls.h"
#include "errmsg.h"
#include "errmsg_run.h"
#include "strings_ids.h"
#include "texts.h"
#include "wadapted.h"
#include "wgeneral.h"

namespace velm {

namespace {
}  // namespace

uint16_t getUserObjectID(VelmoranState& state, const std::string& username, uint32_t& id) {
  VelmoranState::AccountInUnit& account = state.unitAccount;
  // An id of 0 means the cache does not hold one yet.
  if (account.holds(username) && account.id != 0) {
    id = account.id;
    return 0;
  }
  id = 0;
  const uint16_t rc = BVGETOBJECTID(state.gconn, username.c_str(), kObjectTypeUser, &id);
  if (rc == 0 && account.holds(username)) account.id = id;
  return rc;
}

std::string objectIdHex(uint32_t id) {
  // The id's bytes lie in memory as the server sent them, most significant first.
  uint8_t bytes[4];
  std::memcpy(bytes, &id, sizeof bytes);
  // Reads the bytes as big-endian, so bytes 00 01 2A 3F give 0x00012A3F and the text "12A3F";
  // leading zeros are dropped and an id of 0 gives "0".
  const uint32_t value = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                         (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  uint32_t rest = value;
  do {
    text.insert(text.begin(), kDigits[rest & 0xF]);
    rest >>= 4;
  } while (rest != 0);
  return text;
}

std::string mailDirectoryPath(uint32_t id) { return "SYS:\\MAIL\\" + objectIdHex(id); }

uint16_t readLoginControl(VelmoranState& state, const std::string& username) {
  VelmoranState::AccountInUnit& account = state.unitAccount;
  if (account.holds(username) && account.loginControlKnown) {
    state.linfo = account.loginControl;
    return 0;
  }
  uint8_t value[kPropertySegment] = {};
  // Reads segment 1 of the login control property into a zeroed buffer; only sizeof linfo bytes of
  // it are kept.
  uint16_t rc = BVREADPROPERTYVALUE(state.gconn, username.c_str(), kObjectTypeUser,
                                    kLoginControl, 1, value, nullptr, nullptr);
  if (rc != 0) return rc;
  std::memcpy(&state.linfo, value, sizeof state.linfo);
  if (account.holds(username)) {
    account.loginControl = state.linfo;
    account.loginControlKnown = true;
  }
  return 0;
}

uint16_t writeLoginControl(VelmoranState& state, const std::string& username) {
  uint8_t value[kPropertySegment];
  std::memcpy(value, &state.linfo, sizeof value);
  const uint16_t rc = BVWRITEPROPERTYVALUE(state.gconn, username.c_str(), kObjectTypeUser,
                                           kLoginControl, 1, value, 0);
  VelmoranState::AccountInUnit& account = state.unitAccount;
  if (account.holds(username)) {
    // A write that failed left the server's value as it was, but which one that is, is
    // read again rather than guessed.
    account.loginControl = state.linfo;
    // Marks the cached value as known only after a successful write.
    account.loginControlKnown = rc == 0;
  }
  return rc;
}

void reportUserError(VelmoranState& state, const std::string& name, int message,
                     uint16_t code, const std::string& extra) {
  std::string text = name;
  // The message is appended to the name, and extra follows after it.
  getMsg(text, message, kMsgAppend);
  runProcessError(state, text + extra);
  errorCodes(state, code);
}

uint16_t createGroup(VelmoranState& state, const std::string& groupName) {
  uint16_t rc = BVCREATEOBJECT(state.gconn, groupName.c_str(), kObjectTypeGroup,
                               kStaticObject, kSecurityLoggedIn);
  if (rc != 0) return rc;
  // The members property is attempted only once the group object exists; its code is the result.
  return BVCREATEPROPERTY(state.gconn, groupName.c_str(), kObjectTypeGroup, kGroupMembers,
                          kSetProperty, kSecurityLoggedIn);
}

bool isSupervisorName(const std::string& username) {
  std::string name = username;
  lower_to_upper_case(name);
  // Upper-casing first makes the comparison ignore case.
  return name == loadText(IDS_SUPERVISOR);
}

uint16_t deleteUserSelection(VelmoranState& state, const std::string& username) {
  return BVDELETEOBJECT(state.gconn, username.c_str(), kObjectTypeUser);
}

uint16_t getServerName(VelmoranState& state, char* name) {
  // The buffer is cleared before the call fills it in.
  std::memset(name, 0, kServerNameSize);
  return BVGETFILESERVERNAME(state.gconn, name);
}

namespace {

void showBox(VelmoranState& state, int text, MbIcon icon) {
  // Without a message box handler this only returns, so error boxes are skipped.
  if (state.messageBoxes == nullptr) return;
  std::string message, caption;
  getMsg(message, text, 0);
  getMsg(caption, IDS_ERROR, 0);
  state.messageBoxes->show(message, caption, icon, MbButtons::Ok);
}

}  // namespace

uint16_t startClientLibrary(VelmoranState& state) {
  // Connection 1 stays in use if no primary connection can be found.
  state.gconn = 1;
  uint16_t rc = BVCALLSINIT(nullptr, nullptr);
  // A failed initialisation is reported, yet the connection steps still run.
  if (rc != 0) {
    std::string text;
    getMsg(text, IDS_ERROR_LOADING_BRIVANE_CALLS, 0);
    runProcessError(state, text);
    errorCodes(state, rc);
    showBox(state, 202, MbIcon::Information);
  }
  uint16_t conn = 0;
  const uint16_t connRc = BVGETPRIMARYCONNECTIONID(&conn);
  if (connRc != 0) {
    showBox(state, 200, MbIcon::Exclamation);
    // The initialisation code takes precedence over later codes; serverInUse keeps its old value.
    return rc != 0 ? rc : connRc;
  }
  state.gconn = conn;
  char name[kServerNameSize];
  const uint16_t nameRc = getServerName(state, name);
  if (nameRc != 0) {
    std::string text;
    getMsg(text, IDS_ERROR_READING_SERVER_NAME_FROM, 0);
    runProcessError(state, text + std::to_string(conn) + ".");
    errorCodes(state, nameRc);
    return rc != 0 ? rc : nameRc;
  }
  state.serverInUse = name;
  // After success this still returns the initialisation code, which may be non-zero.
  return rc;
}

uint16_t getAllServerNames(VelmoranState& state, ServerNameList& list) {
  uint16_t connections[kConnectionListSize] = {};
  uint16_t count = 0;
  uint16_t rc = BVGETCONNECTIONLIST(0, connections, kConnectionListSize, &count);
  if (rc != 0) {
    std::string text;
    getMsg(text, IDS_ERROR_READING_CONNECTION_LIST, 0);
    runProcessError(state, text);
    errorCodes(state, rc);
    return rc;
  }
  // count is clamped so the loop never reads past the array.
  if (count > kConnectionListSize) count = kConnectionListSize;
  const uint16_t saved = state.gconn;
  for (uint16_t i = 0; i < count; ++i) {
    // getServerName works on gconn, so it is switched for each connection and restored after the
    // loop.
    state.gconn = connections[i];
    char name[kServerNameSize];
    uint16_t nameRc = getServerName(state, name);
    if (nameRc == 0) {
      list.addString(name);
    } else {
      std::string text;
      getMsg(text, IDS_ERROR_READING_SERVER_NAME_FROM, 0);
      // A failed name is reported and its connection left out; the loop and the 0 result go on.
      runProcessError(state, text + std::to_string(connections[i]));
      errorCodes(state, nameRc);
    }
  }
  state.gconn = saved;
  list.selectString(state.serverInUse);
  return 0;
}

}  // namespace velm
