#include "adding.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "bindfunc.h"
#include "bvcalls.h"
#include "copyfile.h"
#include "strings_ids.h"

namespace velm {
namespace {

constexpr std::size_t kHomeNameLength = 8;  // a home directory takes the first 8 characters
constexpr std::size_t kHostPathSize = 1024;
constexpr std::size_t kFullnameLength = kPropertySegment - 1;

template <std::size_t N>
std::string recordText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The host path a network path leads to on the server of `gconn`: the path is resolved
// with that server's connection preferred, and the preferred connection is put back.
uint16_t resolveOnServer(VelmoranState& state, const std::string& networkPath,
                         std::string& hostPath) {
  uint16_t previous = 0;
  BVGETPREFERREDCONNECTIONID(&previous);
  BVSETPREFERREDCONNECTIONID(state.gconn);
  char buffer[kHostPathSize] = {};
  uint16_t rc = BVRESOLVEPATH(networkPath.c_str(), buffer, static_cast<uint16_t>(sizeof buffer));
  BVSETPREFERREDCONNECTIONID(previous);
  hostPath = rc == 0 ? std::string(buffer) : std::string();
  return rc;
}

}  // namespace

void initLoginControl(VelmoranState& state) {
  LOGIN_CONTROL_RECORD& l = state.linfo;
  std::memset(&l, 0, sizeof l);
  l.graceLoginsRemaining = kUnlimitedGraceLogins;
  l.graceLoginsAllowed = kUnlimitedGraceLogins;
  std::memset(l.timeRestrictions, 0xFF, sizeof l.timeRestrictions);
}

// The steps of a new account, in the order they are sent, with the message a failing
// step is reported with.
constexpr int kCreateUserSteps[] = {278, 279, 280, 281, 282, 254, 283, 284, 285};

uint16_t createUser(VelmoranState& state, const std::string& username,
                    const std::string& password) {
  const char* user = username.c_str();
  const uint16_t conn = state.gconn;
  // Every step is one request that changes something and answers only its code, and a
  // failing step ends the account: the steps travel to the server in one batch, which
  // stops at the first that fails, and that step is reported as if it had come alone.
  uint16_t rc = BVBEGINREQUESTBATCH(conn);
  if (rc != 0) {
    reportUserError(state, username, kCreateUserSteps[0], rc);
    return rc;
  }
  BVCREATEOBJECT(conn, user, kObjectTypeUser, kStaticObject, kSecurityLoggedIn);
  BVCREATEPROPERTY(conn, user, kObjectTypeUser, kLoginControl, kItemProperty, kSecurityLoggedIn);
  initLoginControl(state);
  writeLoginControl(state, username);
  BVCREATEPROPERTY(conn, user, kObjectTypeUser, kGroupsImIn, kSetProperty, kSecurityLoggedIn);
  BVCREATEPROPERTY(conn, user, kObjectTypeUser, kIdentification, kItemProperty,
                   kSecurityLoggedIn);
  uint8_t identification[kPropertySegment] = {};
  const std::size_t n = strnlen(state.current_data.fullname, kFullnameLength);
  std::memcpy(identification, state.current_data.fullname, n);
  BVWRITEPROPERTYVALUE(conn, user, kObjectTypeUser, kIdentification, 1, identification, 0);
  BVCREATEPROPERTY(conn, user, kObjectTypeUser, kPassword, kItemProperty, kSecurityServer);
  BVCHANGEOBJECTPASSWORD(conn, user, kObjectTypeUser, "", password.c_str());
  BVCREATEPROPERTY(conn, user, kObjectTypeUser, kSecurityEquals, kSetProperty, kSecurityObject);
  uint16_t done = 0;
  rc = BVSENDREQUESTBATCH(conn, &done);
  if (rc == 0) return 0;
  constexpr uint16_t kSteps = sizeof kCreateUserSteps / sizeof kCreateUserSteps[0];
  reportUserError(state, username, kCreateUserSteps[done < kSteps ? done : kSteps - 1], rc);
  VelmoranState::AccountInUnit& account = state.unitAccount;
  // LOGIN_CONTROL was held as written; whether the server has it is read again.
  if (account.holds(username)) account.loginControlKnown = false;
  return rc;
}

uint16_t writeAddingSelection(VelmoranState& state, const std::string& username) {
  const CHANGES& t = state.gchange;
  const uint16_t conn = state.gconn;
  const std::string home =
      t.fdirHome != 0 ? homeDirectoryPath(recordText(t.dirHome), username) : std::string();
  auto homeFailed = [&](int message, uint16_t rc, const std::string& extra) {
    reportUserError(state, username, message, rc, extra);
    reportUserError(state, username, IDS_ERROR_WRITING_HOME_DIRECTORY, rc);
    return rc;
  };
  auto mailFailed = [&](uint16_t rc) {
    reportUserError(state, username, IDS_ERROR_WRITING_MAIL_DIRECTORY, rc);
    return rc;
  };
  // An existing home directory is fine: the trustee assignment decides. In the
  // account's unit its id is known, and the home directory travels to the server with
  // what follows it.
  const VelmoranState::AccountInUnit& account = state.unitAccount;
  const bool homeHeld = !home.empty() && account.holds(username) && account.id != 0 &&
                        BVBEGINREQUESTBATCH(conn) == 0;
  if (!home.empty()) BVCREATEDIRECTORY(conn, 0, home.c_str(), kNewDirectoryMask);
  uint32_t id = 0;
  uint16_t rc = getUserObjectID(state, username, id);  // known when the home is held
  if (rc != 0) {
    return home.empty() ? mailFailed(rc) : homeFailed(IDS_ERROR_GETTING_USER_OBJECT_ID, rc, "");
  }
  // The home directory's trustee, the mail directory and its trustee travel to the server
  // together; it stops at the first that fails, which is reported as if it came alone.
  const std::string mail = mailDirectoryPath(id);
  auto sendRest = [&](uint16_t& done) {
    if (!home.empty()) BVADDTRUSTEE(conn, 0, home.c_str(), id, kHomeTrusteeRights);
    BVCREATEDIRECTORY(conn, 0, mail.c_str(), kNewDirectoryMask);
    BVADDTRUSTEE(conn, 0, mail.c_str(), id, kMailTrusteeRights);
    return BVSENDREQUESTBATCH(conn, &done);
  };
  uint16_t done = 0;
  if (homeHeld) {
    rc = sendRest(done);
    if (rc != 0 && done == 0) {
      // The home directory's own failure is ignored: the rest goes again without it.
      rc = BVBEGINREQUESTBATCH(conn);
      if (rc == 0) rc = sendRest(done);
    } else if (rc != 0) {
      --done;
    }
  } else {
    rc = BVBEGINREQUESTBATCH(conn);
    if (rc == 0) rc = sendRest(done);
  }
  if (rc != 0) {
    return !home.empty() && done == 0
               ? homeFailed(IDS_ERROR_ADDING_USER_AS_TRUSTEE, rc, home + ".")
               : mailFailed(rc);
  }
  if (t.fdirLogin != 0) {
    rc = writeLoginScript(state, username, recordText(t.dirLogin));
    if (rc != 0) {
      reportUserError(state, username, IDS_ERROR_WRITING_LOGIN_SCRIPT, rc);
      return rc;
    }
  }
  return 0;
}

std::string homeDirectoryPath(const std::string& basePath, const std::string& username) {
  if (basePath.empty()) return std::string();
  std::string path = basePath;
  const std::size_t colon = path.find(':');
  if (colon == std::string::npos) {
    path += '\\';
  } else if (colon + 1 >= path.size() || !isSeparator(path[colon + 1])) {
    // The base is kept as VOL:DIR\SUB; the server wants VOL:\DIR\SUB. A base typed with
    // the separator already in place keeps a single one.
    path.insert(colon + 1, 1, '\\');
  }
  if (!isSeparator(path.back())) path += '\\';
  return path + username.substr(0, kHomeNameLength);
}

uint16_t writeHomeDirectory(VelmoranState& state, const std::string& username,
                            const std::string& basePath) {
  const std::string path = homeDirectoryPath(basePath, username);
  if (path.empty()) return 0;
  // An existing home directory is fine: the trustee assignment decides.
  BVCREATEDIRECTORY(state.gconn, 0, path.c_str(), kNewDirectoryMask);
  uint32_t id = 0;
  uint16_t rc = getUserObjectID(state, username, id);
  if (rc != 0) {
    reportUserError(state, username, IDS_ERROR_GETTING_USER_OBJECT_ID, rc);
    return rc;
  }
  rc = BVADDTRUSTEE(state.gconn, 0, path.c_str(), id, kHomeTrusteeRights);
  if (rc != 0) {
    reportUserError(state, username, IDS_ERROR_ADDING_USER_AS_TRUSTEE, rc, path + ".");
    return rc;
  }
  return 0;
}

uint16_t writeMailDirectory(VelmoranState& state, const std::string& username) {
  uint32_t id = 0;
  uint16_t rc = getUserObjectID(state, username, id);
  if (rc != 0) return rc;
  const std::string path = mailDirectoryPath(id);
  rc = BVCREATEDIRECTORY(state.gconn, 0, path.c_str(), kNewDirectoryMask);
  if (rc != 0) return rc;
  return BVADDTRUSTEE(state.gconn, 0, path.c_str(), id, kMailTrusteeRights);
}

uint16_t writeLoginScript(VelmoranState& state, const std::string& username,
                          const std::string& scriptFile) {
  if (!fileExists(scriptFile)) return kBadPath;
  uint32_t id = 0;
  uint16_t rc = getUserObjectID(state, username, id);
  if (rc != 0) return rc;
  std::string target;
  rc = resolveOnServer(state, mailDirectoryPath(id) + "\\LOGIN", target);
  if (rc != 0) return rc;
  std::error_code ec;
  if (std::filesystem::exists(target, ec)) return 0;  // the user's own script stays
  return copyFile(scriptFile, target) == 1 ? 0 : kBadPath;
}

}  // namespace velm
