// Logins and password checks. A login compares a proof of the password with the stored
// digest; the outcome is recorded in LOGIN_CONTROL (bad-login count, last login, grace
// logins) and the account's restrictions are applied.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "bindery.h"

namespace brivane {
namespace server {

struct LoginOutcome {
  uint16_t code = 0;
  uint32_t objectId = 0;
  bool record = false;  // the request must commit even though it failed
};

// `proofMatches` compares the caller's proof with the object's stored digest.
template <typename Proof>
LoginOutcome checkLogin(Database& db, uint16_t type, const std::string& name, uint8_t connection,
                        std::time_t now, Proof proofMatches);

// The part after the object was found: records the outcome and applies LOGIN_CONTROL.
LoginOutcome finishLogin(Database& db, uint32_t objectId, bool proofOk, uint8_t connection,
                         std::time_t now);

template <typename Proof>
LoginOutcome checkLogin(Database& db, uint16_t type, const std::string& name, uint8_t connection,
                        std::time_t now, Proof proofMatches) {
  Caller server = serverCaller();
  Bindery bindery(db, server);
  ObjectInfo o;
  LoginOutcome out;
  PropertyInfo password;
  // Only an object with a PASSWORD property logs in (a group or a queue never does); one
  // whose PASSWORD holds no value yet accepts no password.
  if (bindery.findObject(name, type, o) != 0 || !bindery.propertyOf(o.id, "PASSWORD", password)) {
    out.code = 0x89FF;
    return out;
  }
  const std::optional<Digest> stored = bindery.storedDigest(o.id);
  return finishLogin(db, o.id, stored.has_value() && proofMatches(o.id, *stored), connection,
                     now);
}

}  // namespace server
}  // namespace brivane
