// What the restriction family computes without a server: dates, report columns, the
// home directory path, the mail directory name, the property records' byte layout.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "acctrec.h"
#include "adding.h"
#include "bindfunc.h"
#include "reportline.h"
#include "wgetutil.h"

namespace velm {
namespace {

// Each case has a month, a day and the day expected afterwards. An overlong day drops to its
// month's last day, so 30 or 29 February gives 28 and 40 December gives 31. A zero month and day
// stay zero, and a day inside its month stays as it is.
TEST(RestrictionDates, BogusDaysAreClampedToTheMonth) {
  struct Case {
    uint8_t month, day, clamped;
  } cases[] = {{2, 30, 28}, {2, 29, 28}, {2, 28, 28}, {4, 31, 30}, {6, 31, 30}, {9, 31, 30},
               {11, 31, 30}, {1, 31, 31}, {12, 40, 31}, {0, 0, 0}, {3, 15, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day));
    // The byte form clamps the {month, day, year} record in place; the checks below show that only
    // index 1 changes.
    DateTriple d = {c.month, c.day, 95};
    changeAnyBogusDaysBytes(d);
    EXPECT_EQ(d[1], c.clamped);
    EXPECT_EQ(d[0], c.month);
    EXPECT_EQ(d[2], 95);
    // The int16_t form takes no year, so 29 February becomes 28 here as well.
    int16_t day = c.day;
    changeAnyBogusDays(day, c.month);
    EXPECT_EQ(day, c.clamped);
  }
}

// compareDates returns 2 whenever the first date's month is 0, whatever its day or year. It
// returns 1 when the first date is earlier and 0 when it is equal or later, or when only the
// second date is empty. The year decides first: 12/31/95 against 1/1/96 gives 1.
TEST(RestrictionDates, CompareAndConvert) {
  struct Case {
    DateTriple a, b;
    int16_t result;
  } cases[] = {
      {{0, 0, 0}, {1, 1, 96}, 2},   {{1, 1, 96}, {6, 1, 96}, 1}, {{6, 1, 96}, {1, 1, 97}, 1},
      {{6, 1, 96}, {6, 2, 96}, 1},  {{6, 1, 96}, {6, 1, 96}, 0}, {{1, 1, 97}, {6, 1, 96}, 0},
      {{12, 31, 95}, {1, 1, 96}, 1}, {{1, 1, 96}, {0, 0, 0}, 0},
      {{0, 5, 90}, {1, 1, 96}, 2},  {{0, 0, 90}, {1, 1, 96}, 2},
  };
  for (const Case& c : cases) {
    std::string a, b;
    // The texts only label the trace.
    convertDateToString(c.a, a);
    convertDateToString(c.b, b);
    SCOPED_TRACE(a + " vs " + b);
    EXPECT_EQ(compareDates(c.a, c.b), c.result);
  }
  std::string text;
  // A year past 99 prints in full, with no two-digit wrap.
  const DateTriple d = {6, 1, 101};
  convertDateToString(d, text);
  EXPECT_EQ(text, "6/1/101");
}

// Every column is padded to ten characters. "Unlimited" stands for an empty date, 255 grace
// logins, zero in unlimitedZeroColumn and an INT32_MIN low limit. balanceColumns prints both
// columns as Unlimited when its third argument is 0. volumeColumns cuts the name to ten characters
// and shows 0x40000000 as Unlimited. fullnameColumn pads but never cuts.
TEST(RestrictionColumns, Texts) {
  const DateTriple none = {0, 0, 0};
  const DateTriple june = {6, 1, 96};
  const DateTriple dec = {12, 31, 99};
  struct Case {
    std::string column, expected;
  } cases[] = {
      {dateColumn(none), "Unlimited "},
      {dateColumn(june), "6/1/96    "},
      {dateColumn(dec), "12/31/99  "},
      {disabledColumn(1), "Disabled  "},
      {disabledColumn(0), "Enabled   "},
      {graceLoginsColumn(255), "Unlimited "},
      {graceLoginsColumn(0), "0         "},
      {graceLoginsColumn(6), "6         "},
      {unlimitedZeroColumn(0), "Unlimited "},
      {unlimitedZeroColumn(365), "365       "},
      {requiredColumn(1), "Required  "},
      {requiredColumn(0), "Not Req.  "},
      {balanceColumns(50, INT32_MIN, 1), "50        \tUnlimited "},
      {balanceColumns(-20, -100, 1), "-20       \t-100      "},
      {balanceColumns(50, 0, 0), "Unlimited \tUnlimited "},
      {fullnameColumn("JOHN DOE", 12), "JOHN DOE    "},
      {fullnameColumn("A NAME LONGER THAN TWELVE", 12), "A NAME LONGER THAN TWELVE"},
      {volumeColumns("SYS", 0x40000000, 8), "SYS       \tUnlimited \t8         "},
      {volumeColumns("ARCHIVEVOLUME", 0, 0), "ARCHIVEVOL\t0         \t0         "},
      {volumeColumns("VOL1", 2048, 12), "VOL1      \t2048      \t12        "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.column, c.expected);
  }
}

// The buffer calls append to whatever gbuffer already holds. The width passed to bufferStringPlus
// pads, while bufferOneLong never cuts a number wider than its width.
TEST(RestrictionColumns, BufferFunctionsAppendToTheLine) {
  VelmoranState state;
  state.gbuffer = "JDOE";
  bufferStringPlus(state, "JDOE", 15);
  bufferTab(state);
  bufferDates(state, DateTriple{6, 1, 96});
  bufferTab(state);
  bufferRequired(state, 1);
  bufferTab(state);
  bufferOneLong(state, 1234567890, 5);
  bufferNewline(state);
  EXPECT_EQ(state.gbuffer, "JDOEJDOE           \t6/1/96    \tRequired  \t1234567890\n");
}

// The hex text reads the id's bytes in memory order, byte 0 most significant, without leading
// zeros. For example, 00 01 02 3A gives "1023A" and all zeros gives "0". The mail path appends
// this text to SYS:\MAIL\.
TEST(AccountNames, MailDirectoryUsesTheIdBytesMostSignificantFirst) {
  struct Case {
    uint8_t bytes[4];
    const char* hex;
  } cases[] = {{{0x00, 0x01, 0x02, 0x3A}, "1023A"},
               {{0x00, 0x00, 0x00, 0x00}, "0"},
               {{0xFF, 0x00, 0x00, 0x01}, "FF000001"},
               {{0x0A, 0xBC, 0xDE, 0xF0}, "ABCDEF0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    uint32_t id = 0;
    // Copying the bytes fixes the memory order whatever the host's endianness.
    std::memcpy(&id, c.bytes, 4);
    EXPECT_EQ(objectIdHex(id), c.hex);
    EXPECT_EQ(mailDirectoryPath(id), std::string("SYS:\\MAIL\\") + c.hex);
  }
}

// A backslash is put after the volume colon, and a trailing backslash is dropped. The username is
// cut to eight characters, a base without a colon gets no volume added, and an empty base gives an
// empty path.
TEST(AccountNames, HomeDirectoryPathNormalisation) {
  struct Case {
    const char* base;
    const char* user;
    const char* path;
  } cases[] = {
      {"SYS:USERS", "JDOE", "SYS:\\USERS\\JDOE"},
      {"SYS:\\USERS", "JDOE", "SYS:\\USERS\\JDOE"},
      {"SYS:USERS\\", "JDOE", "SYS:\\USERS\\JDOE"},
      {"SYS:", "JDOE", "SYS:\\JDOE"},
      {"USERS", "JDOE", "USERS\\JDOE"},
      {"SYS:USERS\\STAFF", "ABCDEFGHIJ", "SYS:\\USERS\\STAFF\\ABCDEFGH"},
      {"", "JDOE", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    EXPECT_EQ(homeDirectoryPath(c.base, c.user), c.path);
  }
}

TEST(AccountRecords, CreationValueAndBigEndianFields) {
  VelmoranState state;
  // Filling with 0x55 first shows that initLoginControl sets every one of the 128 bytes.
  std::memset(&state.linfo, 0x55, sizeof state.linfo);
  initLoginControl(state);
  // The expected record is all zero except byte 7, byte 10 and the 42 bytes from 14 through 55,
  // which are 0xFF.
  uint8_t expected[128] = {};
  expected[7] = 0xFF;
  expected[10] = 0xFF;
  std::memset(expected + 14, 0xFF, 42);
  EXPECT_EQ(std::memcmp(&state.linfo, expected, 128), 0);

  ACCOUNT_BALANCE_RECORD rec{};
  // Big-endian storage puts -2 as FF FF FF FE in bytes 0 to 3 and INT32_MIN as 80 00 00 00 in
  // bytes 4 to 7.
  putBigEndian32(rec.balance, -2);
  putBigEndian32(rec.lowLimit, INT32_MIN);
  const uint8_t bytes[8] = {0xFF, 0xFF, 0xFF, 0xFE, 0x80, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&rec, bytes, 8), 0);
  EXPECT_EQ(getBigEndian32(rec.balance), -2);
  EXPECT_EQ(getBigEndian32(rec.lowLimit), INT32_MIN);
  // 300 is 0x012C, so the high byte 0x01 comes first.
  putBigEndian16(state.linfo.passwordDays, 300);
  EXPECT_EQ(state.linfo.passwordDays[0], 0x01);
  EXPECT_EQ(state.linfo.passwordDays[1], 0x2C);
  EXPECT_EQ(getBigEndian16(state.linfo.passwordDays), 300);
}

}  // namespace
}  // namespace velm
