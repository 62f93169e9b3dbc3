/*
 * Converts between the record's year-from-1900, month and day bytes and a count of days since 1
 * January 1900, using era-based civil-date arithmetic in both directions. It also reads the
 * local-time half-hour bitmap that limits when an account may log in.
 */
#include "login_control.h"

namespace brivane {
namespace server {
namespace lc {

namespace {

// Days from 1 March of year 0 (proleptic Gregorian) for a civil date.
long civilDays(long y, long m, long d) {
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// This is civilDays of 1900-01-01, so dayNumber of the bytes 0,1,1 is 0 and of 70,1,1 (1 January
// 1970) is 25567.
const long kEpoch = civilDays(1900, 1, 1);

}  // namespace

long dayNumber(const uint8_t* ymd) {
  long y = 1900 + ymd[0], m = ymd[1], d = ymd[2];
  // Only the ranges of month and day are checked here.
  if (m < 1 || m > 12 || d < 1 || d > 31) return -1;
  return civilDays(y, m, d) - kEpoch;
}

void putDate(uint8_t* ymd, long dayNumber) {
  long z = dayNumber + kEpoch;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long y = yoe + era * 400;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  long d = doy - (153 * mp + 2) / 5 + 1;
  long m = mp + (mp < 10 ? 3 : -9);
  // January and February belong to the previous March-based year, so the year moves forward again
  // for them.
  y += m <= 2;
  ymd[0] = static_cast<uint8_t>(y - 1900);
  ymd[1] = static_cast<uint8_t>(m);
  ymd[2] = static_cast<uint8_t>(d);
}

std::tm localTime(std::time_t now) {
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

long today(std::time_t now) {
  std::tm tm = localTime(now);
  return civilDays(tm.tm_year + 1900L, tm.tm_mon + 1L, tm.tm_mday) - kEpoch;
}

bool loginAllowedAt(const std::vector<uint8_t>& record, std::time_t now) {
  // A record too short to hold all 42 bytes imposes no time restriction.
  if (record.size() < kTimeRestrictions + 42) return true;
  std::tm tm = localTime(now);
  // Half hours count from Sunday 0:00 local time, 0 to 335, eight to a byte with the lowest bit
  // first: Monday 9:45 is 48 + 18 + 1 = 67, which is bit 3 of byte 8.
  int halfHour = tm.tm_wday * 48 + tm.tm_hour * 2 + (tm.tm_min >= 30 ? 1 : 0);
  uint8_t byte = record[kTimeRestrictions + static_cast<size_t>(halfHour / 8)];
  return (byte >> (halfHour % 8)) & 1;
}

}  // namespace lc
}  // namespace server
}  // namespace brivane
