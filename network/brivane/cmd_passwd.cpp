// brivane passwd DIR USER [--server NAME] [--password-file FILE]
#include <cstdio>

#include "bindery.h"
#include "names.h"
#include "protocol.h"
#include "tool_common.h"

namespace brivane {
namespace tool {

// Returns 2 on a usage error, 1 on a missing password, an unknown user or a failed step, and 0
// after the commit.
int runPasswd(const Args& args) {
  Options o = parseOptions(args, {"server", "password-file"});
  if (!o.error.empty() || o.positional.size() != 2) {
    std::fprintf(stderr, "usage: brivane passwd DIR USER [--server NAME] [--password-file FILE]\n");
    return 2;
  }
  OpenServer s;
  if (!openServer(o.positional[0], o.get("server"), s)) return 1;
  std::string user = server::upperCase(o.positional[1]);
  auto password = readPassword(o.get("password-file"), "BRIVANE_PASSWORD",
                               ("New password for " + user + ": ").c_str(), true);
  // Only a missing password stops here. Unlike SUPERVISOR at init, an empty one goes on to
  // changePassword.
  if (!password) {
    std::fprintf(stderr, "brivane: no password given\n");
    return 1;
  }
  server::Transaction tx(*s.db, true);
  server::Caller caller = server::serverCaller();
  server::Bindery b(*s.db, caller);
  server::ObjectInfo obj;
  if (!tx.begun() || b.findObject(user, protocol::kTypeUser, obj) != 0) {
    std::fprintf(stderr, "brivane: no user %s\n", user.c_str());
    return 1;
  }
  server::PropertyInfo p;
  // A user without a PASSWORD property gets one created with the values 0 and 0x44 before the
  // change.
  if (!b.propertyOf(obj.id, "PASSWORD", p) &&
      b.createProperty(user, protocol::kTypeUser, "PASSWORD", 0, 0x44) != 0) {
    std::fprintf(stderr, "brivane: cannot create the PASSWORD property of %s\n", user.c_str());
    return 1;
  }
  // The old password is passed as an empty string. Any non-zero code from changePassword is
  // printed as four hex digits.
  if (uint16_t rc = b.changePassword(user, protocol::kTypeUser, "", *password)) {
    std::fprintf(stderr, "brivane: cannot set the password (code %04X)\n", rc);
    return 1;
  }
  // Nothing is kept unless the commit succeeds.
  if (!tx.commit()) {
    std::fprintf(stderr, "brivane: cannot save the password\n");
    return 1;
  }
  std::printf("password of %s changed\n", user.c_str());
  return 0;
}

}  // namespace tool
}  // namespace brivane
