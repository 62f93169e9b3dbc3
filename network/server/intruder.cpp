/*
 * Keeps per-account intruder detection inside the LOGIN_CONTROL record, using a 16-bit bad-login
 * count at lc::kBadLoginCount and a 32-bit reset time at byte 70, both read and written high byte
 * first through get and put. The one reset time serves first as the end of the counting window
 * and, once the count reaches the limit, as the end of the lockout. The three settings live as
 * database metadata and are clamped to their maxima both when read and when stored.
 */
#include "intruder.h"

#include <algorithm>
#include <string>

#include "login_control.h"
#include "store.h"

namespace brivane {
namespace server {
namespace {

constexpr size_t kResetTime = 70;

// Reads n bytes at `at` as a big-endian number: the bytes 01 02 give 0x0102.
uint32_t get(const std::vector<uint8_t>& v, size_t at, size_t n) {
  uint32_t x = 0;
  for (size_t i = 0; i < n; ++i) x = (x << 8) | v[at + i];
  return x;
}

void put(std::vector<uint8_t>& v, size_t at, size_t n, uint32_t x) {
  for (size_t i = n; i-- > 0;) {
    v[at + i] = static_cast<uint8_t>(x);
    x >>= 8;
  }
}

// Times are kept in 32 bits: enough until 2106.
uint32_t stamp(std::time_t t) {
  // Times at or before the epoch become 0, and later ones are capped at the largest 32-bit value.
  if (t <= 0) return 0;
  return static_cast<uint32_t>(std::min<int64_t>(t, 0xFFFFFFFFLL));
}

int64_t clamp(int64_t v, int64_t high) { return std::max<int64_t>(0, std::min(v, high)); }

}  // namespace

IntruderSettings intruderSettings(Database& db) {
  IntruderSettings s;
  s.attempts = clamp(metaInt(db, "intruder_attempts", s.attempts), kMaxIntruderAttempts);
  s.windowMinutes = clamp(metaInt(db, "intruder_window_minutes", s.windowMinutes),
                          kMaxIntruderMinutes);
  s.lockoutMinutes = clamp(metaInt(db, "intruder_lockout_minutes", s.lockoutMinutes),
                           kMaxIntruderMinutes);
  return s;
}

bool setIntruderSettings(Database& db, const IntruderSettings& s) {
  return setMeta(db, "intruder_attempts", std::to_string(clamp(s.attempts, kMaxIntruderAttempts))) &&
         setMeta(db, "intruder_window_minutes",
                 std::to_string(clamp(s.windowMinutes, kMaxIntruderMinutes))) &&
         setMeta(db, "intruder_lockout_minutes",
                 std::to_string(clamp(s.lockoutMinutes, kMaxIntruderMinutes)));
}

bool intruderLocked(const std::vector<uint8_t>& record, const IntruderSettings& s,
                    std::time_t now) {
  return lockedUntil(record, s, now) != 0;
}

std::time_t lockedUntil(const std::vector<uint8_t>& record, const IntruderSettings& s,
                        std::time_t now) {
  // When detection is off, or the record is too short to hold both the count and the four-byte
  // time, the account is not locked. Otherwise the lock holds only while the count is at the limit
  // and now is before the stored time.
  if (!s.on() || record.size() < lc::kBadLoginCount + 6) return 0;
  const uint32_t until = get(record, kResetTime, 4);
  if (get(record, lc::kBadLoginCount, 2) < static_cast<uint32_t>(s.attempts)) return 0;
  return stamp(now) < until ? static_cast<std::time_t>(until) : 0;
}

bool countBadLogin(std::vector<uint8_t>& record, const IntruderSettings& s, std::time_t now) {
  uint32_t bad = get(record, lc::kBadLoginCount, 2);
  if (!s.on()) {
    // With detection off the count still rises, stopping at FFFFh instead of wrapping, and the
    // reset time is left alone.
    if (bad != 0xFFFF) put(record, lc::kBadLoginCount, 2, bad + 1);
    return false;
  }
  // A count whose window has passed (or a lockout that has ended) starts again.
  if (stamp(now) >= get(record, kResetTime, 4)) bad = 0;
  ++bad;
  put(record, lc::kBadLoginCount, 2, bad);
  // The first bad login of a round opens the window: with 30 minutes, the reset time becomes now +
  // 1800 s.
  if (bad == 1) put(record, kResetTime, 4, stamp(now + s.windowMinutes * 60));
  if (bad < static_cast<uint32_t>(s.attempts)) return false;
  // Reaching the limit overwrites the window's end with the lockout's end. With the default 7
  // attempts, the seventh bad login inside the window locks the account for lockoutMinutes.
  put(record, kResetTime, 4, stamp(now + s.lockoutMinutes * 60));
  return true;
}

void clearBadLogins(std::vector<uint8_t>& record) {
  put(record, lc::kBadLoginCount, 2, 0);
  put(record, kResetTime, 4, 0);
}

}  // namespace server
}  // namespace brivane
