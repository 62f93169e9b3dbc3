// The LOGIN_CONTROL value as the server reads it at login and password change: field
// offsets of the 128-byte record and the date arithmetic on its year, month, day bytes
// (year counted from 1900).
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

namespace brivane {
namespace server {
namespace lc {

constexpr size_t kAccountExpiry = 0;     // year, month, day; month 0 = none
constexpr size_t kDisabled = 3;
constexpr size_t kPasswordExpiry = 4;    // year, month, day
constexpr size_t kGraceRemaining = 7;    // FFh = unlimited
constexpr size_t kPasswordDays = 8;      // 16 bits, high byte first
constexpr size_t kGraceAllowed = 10;
constexpr size_t kMinPasswordLength = 11;
constexpr size_t kMaxConnectionsHigh = 12;
constexpr size_t kMaxConnections = 13;
constexpr size_t kTimeRestrictions = 14;  // 42 bytes, one bit per half hour from Sunday 0:00
constexpr size_t kLastLoginDate = 56;     // year, month, day
constexpr size_t kLastLoginTime = 59;     // hour, minute, second
constexpr size_t kRestrictionFlags = 62;  // 02h: unique passwords
constexpr size_t kBadLoginCount = 68;     // 16 bits, high byte first
constexpr uint8_t kUniquePasswords = 0x02;

// Days since 1 January 1900 of a year/month/day triple (the stored order); -1 when the
// month is 0 (no date) or out of range.
long dayNumber(const uint8_t* ymd);
// Stores the date `days` after the given day number.
void putDate(uint8_t* ymd, long dayNumber);
// The local date and time of `now`.
long today(std::time_t now);
std::tm localTime(std::time_t now);
// Whether the time restriction bits allow a login at `now`.
bool loginAllowedAt(const std::vector<uint8_t>& record, std::time_t now);

}  // namespace lc
}  // namespace server
}  // namespace brivane
