// The account property values the program reads and writes byte by byte: segment 1 of
// LOGIN_CONTROL and segment 1 of ACCOUNT_BALANCE, 128 bytes each, exactly as the server
// keeps them. Multi-byte numbers are byte arrays, so that the record never depends on
// the workstation's byte order; the helpers below read and write them most significant
// byte first where the server stores them so.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velm {

constexpr std::size_t kPropertySegment = 128;

#pragma pack(push, 1)
// LOGIN_CONTROL, segment 1. Dates here are year (since 1900), month, day; the program's
// own date triples are month, day, year (the restriction functions convert).
struct LOGIN_CONTROL_RECORD {
  uint8_t userExpiryDate[3];     // 0,0,0: the account does not expire
  uint8_t disabled;              // non-zero: account disabled
  uint8_t pwExpiryDate[3];
  uint8_t graceLoginsRemaining;  // 0xFF at creation
  uint8_t passwordDays[2];       // days between forced changes, most significant first
  uint8_t graceLoginsAllowed;    // 0xFF at creation
  uint8_t minPasswordLength;     // non-zero: a password is required
  uint8_t extra1;                // high byte of the connection limit, never changed here
  uint8_t maxConnections;        // 0: unlimited
  uint8_t timeRestrictions[42];  // one bit per half hour; all 0xFF at creation
  uint8_t lastLoginDate[3];
  uint8_t lastLoginTime[3];      // hour, minute, second
  uint8_t restrictionFlags;      // kUniquePasswordsBit
  uint8_t unused;
  uint8_t maxQuota[4];
  uint8_t badLoginCount[2];
  uint8_t nextResetTime[4];
  uint8_t lastBadLoginAddress[12];
  uint8_t extra2[42];
};

// ACCOUNT_BALANCE, segment 1.
struct ACCOUNT_BALANCE_RECORD {
  uint8_t balance[4];   // signed 32-bit, most significant first
  uint8_t lowLimit[4];  // signed 32-bit, most significant first; kUnlimitedCredit
  uint8_t reserved[120];
};
#pragma pack(pop)

static_assert(sizeof(LOGIN_CONTROL_RECORD) == kPropertySegment, "one property segment");
static_assert(offsetof(LOGIN_CONTROL_RECORD, timeRestrictions) == 14, "record layout");
static_assert(offsetof(LOGIN_CONTROL_RECORD, lastLoginDate) == 56, "record layout");
static_assert(offsetof(LOGIN_CONTROL_RECORD, restrictionFlags) == 62, "record layout");
static_assert(offsetof(LOGIN_CONTROL_RECORD, maxQuota) == 64, "record layout");
static_assert(offsetof(LOGIN_CONTROL_RECORD, extra2) == 86, "record layout");
static_assert(sizeof(ACCOUNT_BALANCE_RECORD) == kPropertySegment, "one property segment");

constexpr uint8_t kUniquePasswordsBit = 0x02;         // in restrictionFlags
constexpr uint8_t kUnlimitedGraceLogins = 0xFF;       // grace logins "Unlimited"
constexpr int32_t kUnlimitedCredit = INT32_MIN;       // a low limit of 0x80000000

inline int32_t getBigEndian32(const uint8_t (&b)[4]) {
  return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) |
                              (uint32_t{b[2]} << 8) | uint32_t{b[3]});
}
inline void putBigEndian32(uint8_t (&b)[4], int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  b[0] = static_cast<uint8_t>(v >> 24);
  b[1] = static_cast<uint8_t>(v >> 16);
  b[2] = static_cast<uint8_t>(v >> 8);
  b[3] = static_cast<uint8_t>(v);
}
inline int16_t getBigEndian16(const uint8_t (&b)[2]) {
  return static_cast<int16_t>((b[0] << 8) | b[1]);
}
inline void putBigEndian16(uint8_t (&b)[2], int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  b[0] = static_cast<uint8_t>(v >> 8);
  b[1] = static_cast<uint8_t>(v);
}

}  // namespace velm
