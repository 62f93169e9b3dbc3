// Intruder detection: bad logins are counted per account in LOGIN_CONTROL (the count at
// +68, the time the count or the lockout ends at +70, seconds since 1970, high byte
// first). When an account collects `attempts` bad logins within `windowMinutes` of the
// first, it is locked for `lockoutMinutes`: every login is refused, right password or
// not, until the time passes or the administrator unlocks it (`brivane unlock` on the
// host, which needs no login, so not even SUPERVISOR is ever locked out of the server).
// The settings belong to the server (`brivane intruder`); attempts 0 turns detection off.
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "database.h"

namespace brivane {
namespace server {

struct IntruderSettings {
  int64_t attempts = 7;
  int64_t windowMinutes = 30;
  int64_t lockoutMinutes = 15;
  bool on() const { return attempts > 0; }
};

// The largest value each setting takes (about 45 days for the times).
constexpr int64_t kMaxIntruderAttempts = 1000;
constexpr int64_t kMaxIntruderMinutes = 65535;

IntruderSettings intruderSettings(Database& db);
bool setIntruderSettings(Database& db, const IntruderSettings& settings);

// On a 128-byte LOGIN_CONTROL record:
// whether the account is locked at `now`;
bool intruderLocked(const std::vector<uint8_t>& record, const IntruderSettings& s,
                    std::time_t now);
// counts one bad login; true when it locks the account;
bool countBadLogin(std::vector<uint8_t>& record, const IntruderSettings& s, std::time_t now);
// forgets the bad logins and any lockout (a good login, an administrator's unlock).
void clearBadLogins(std::vector<uint8_t>& record);
// When the lockout ends (0 when the account is not locked).
std::time_t lockedUntil(const std::vector<uint8_t>& record, const IntruderSettings& s,
                        std::time_t now);

}  // namespace server
}  // namespace brivane
