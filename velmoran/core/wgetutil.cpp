/*
 * Reads and writes one user account's properties over the connection `gconn`: the LOGIN_CONTROL
 * members, ACCOUNT_BALANCE, IDENTIFICATION, the volume space limits and the group memberships, and
 * formats their report columns. Every LOGIN_CONTROL member goes through readLoginControl into
 * `state.linfo`, and every write of one is a read, change and write of the whole record. The
 * volume and group readers either refill the change record `gchange` or, with `forReport`, append
 * columns to `gbuffer`. `runNames` caches volume and object names while it is on, and
 * `volumeNumbers` caches volume numbers inside an adding run's unit. A group membership is three
 * set adds, which addGroupsBelongedTo sends as one request batch when it can.
 */
#include "wgetutil.h"

#include <algorithm>
#include <cstring>

#include "bindfunc.h"
#include "bvcalls.h"
#include "errmsg.h"
#include "reportline.h"
#include "wadapted.h"
#include "strings_ids.h"

namespace velm {
namespace {

// Each segment of a set property is read as a list of 4-byte object ids, so a segment holds this
// many ids.
constexpr std::size_t kIdsPerSegment = kPropertySegment / 4;

// Reads LOGIN_CONTROL, lets `change` alter `linfo`, writes the whole value back.
template <typename Change>
uint16_t changeLoginControl(VelmoranState& state, const std::string& user, Change change) {
  // When the read fails, nothing is changed or written. `change` works on `state.linfo`, the copy
  // that readLoginControl has just filled.
  uint16_t rc = readLoginControl(state, user);
  if (rc != 0) return rc;
  change(state.linfo);
  return writeLoginControl(state, user);
}

// Server order (year, month, day) to the program's (month, day, year), and back.
void fromServerDate(const uint8_t (&server)[3], DateTriple& date) {
  // Example: the server bytes {Y, 12, 31} become the program's {12, 31, Y}.
  date[0] = server[1];
  date[1] = server[2];
  date[2] = server[0];
}
void toServerDate(const DateTriple& date, uint8_t (&server)[3]) {
  // The day is clamped on a copy, so the caller's date is left as it was. Example: {2, 30, Y} is
  // clamped to {2, 28, Y} and goes to the server as {Y, 2, 28}.
  DateTriple clamped = {date[0], date[1], date[2]};
  changeAnyBogusDaysBytes(clamped);
  server[0] = clamped[2];
  server[1] = clamped[0];
  server[2] = clamped[1];
}

// The catalogue text for `code`, fetched by getMsg with 0 as its third argument.
std::string catalogue(int code) {
  std::string text;
  getMsg(text, code, 0);
  return text;
}

// The sizes must match first. Only a to z are folded to upper case, so "sys" equals "SYS", while
// every other byte is compared as it is.
bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
           return up(x) == up(y);
         });
}

// A fixed-size field may fill its whole size with no terminator, so strnlen never reads past
// `size`.
std::string recordText(const char* field, std::size_t size) {
  return std::string(field, strnlen(field, size));
}

// The change record's volume entry for a server volume, or -1.
int templateVolume(const CHANGES& t, const std::string& name) {
  // The clamp keeps a count that is negative or too large from indexing beyond the record's
  // arrays.
  const int n = std::clamp<int>(t.numVolumes, 0, kMaxVolumes);
  for (int i = 0; i < n; ++i)
    if (sameName(recordText(t.volName[i], kNameSize), name)) return i;
  return -1;
}

// A volume entry counts as unlimited when its flag is 1 or when its limit is at or above the
// no-limit value.
bool noLimit(const CHANGES& t, int i) {
  return t.volFlags[i] == 1 || t.volLimit[i] >= kNoVolumeLimit;
}

// Blocks are four kilobytes each. The no-limit value passes through unchanged, so it still means
// no limit after the conversion.
uint32_t blocksToKilobytes(uint32_t blocks) {
  return blocks >= kNoVolumeLimit ? blocks : blocks * 4;
}

// Removes the user's limits on every server volume that the change record's list leaves
// out.
uint16_t removeOtherVolumes(VelmoranState& state, uint32_t id) {
  // The walk ends at the first volume number that has no name. Its code is then 0 unless the name
  // lookup itself failed.
  for (uint16_t v = 0; v < kMaxServerVolumes; ++v) {
    std::string name;
    uint32_t limit = 0, inUse = 0;
    uint16_t code = 0;
    if (getVolRestrictions(state, id, v, name, limit, inUse, code) == 0) return code;
    // The volume exists, but its limits could not be read.
    if (code != 0) return code;
    // Volumes that the record lists keep their limits.
    if (templateVolume(state.gchange, name) >= 0) continue;
    uint16_t rc = BVREMOVEOBJECTDISKRESTRICTIONS(state.gconn, static_cast<uint8_t>(v), id);
    if (rc != 0) return rc;
  }
  return 0;
}

uint16_t readBalanceRecord(VelmoranState& state, const std::string& user,
                           ACCOUNT_BALANCE_RECORD& rec) {
  // The buffer starts zeroed. `rec` is filled from it whatever `rc` says, so the caller must check
  // `rc`.
  uint8_t value[kPropertySegment] = {};
  uint16_t rc = BVREADPROPERTYVALUE(state.gconn, user.c_str(), kObjectTypeUser, kAccountBalance,
                                    1, value, nullptr, nullptr);
  std::memcpy(&rec, value, sizeof rec);
  return rc;
}

uint16_t writeBalanceRecord(VelmoranState& state, const std::string& user,
                            const ACCOUNT_BALANCE_RECORD& rec) {
  uint8_t value[kPropertySegment];
  std::memcpy(value, &rec, sizeof value);
  return BVWRITEPROPERTYVALUE(state.gconn, user.c_str(), kObjectTypeUser, kAccountBalance, 1,
                              value, 0);
}

// The balance record to change: an account without ACCOUNT_BALANCE (every account this
// program creates) gets the property, and its record reads as balance 0, low limit 0.
uint16_t readBalanceForWrite(VelmoranState& state, const std::string& user,
                             ACCOUNT_BALANCE_RECORD& rec) {
  // Only a missing property leads to creating one. Any other failure is returned, and success
  // returns the record as read.
  uint16_t rc = readBalanceRecord(state, user, rec);
  if (rc != kNoSuchProperty) return rc;
  // The new property is an item property with kSecurityObject security. Its record is zeroed here
  // instead of being read back.
  rc = BVCREATEPROPERTY(state.gconn, user.c_str(), kObjectTypeUser, kAccountBalance,
                        kItemProperty, kSecurityObject);
  if (rc != 0) return rc;
  std::memset(&rec, 0, sizeof rec);
  return 0;
}

}  // namespace

// ---- dates

void changeAnyBogusDaysBytes(DateTriple& date) {
  // The day is widened to int16_t for changeAnyBogusDays, and the month is taken from `date[0]`.
  int16_t day = date[1];
  changeAnyBogusDays(day, date[0]);
  date[1] = static_cast<uint8_t>(day);
}

void changeAnyBogusDays(int16_t& day, int16_t month) {
  // Leap years are not counted, so 29 February becomes the 28th. Example: (month 4, day 31)
  // becomes day 30. Days at or below the last day are kept, 0 included.
  int16_t last = 31;
  if (month == 2) last = 28;
  else if (month == 4 || month == 6 || month == 9 || month == 11) last = 30;
  if (day > last) day = last;
}

// Month, day and year appear without padding: {3, 7, Y} gives "3/7/Y".
void convertDateToString(const DateTriple& date, std::string& text) {
  text = std::to_string(date[0]) + "/" + std::to_string(date[1]) + "/" +
         std::to_string(date[2]);
}

// Returns 1 when `a` is earlier than `b`, 0 when it is the same or later, and 2 when `a` has no
// date. The year is compared first, then the month, then the day. Example: a {3, 1, Y} against b
// {2, 28, Y} differs in the month, 3 > 2, so the result is 0.
int16_t compareDates(const DateTriple& a, const DateTriple& b) {
  // Month 0 is no date, as the list report shows it: such an account never expires.
  if (a[0] == 0) return 2;
  if (a[2] != b[2]) return a[2] < b[2] ? 1 : 0;
  if (a[0] != b[0]) return a[0] < b[0] ? 1 : 0;
  return a[1] < b[1] ? 1 : 0;
}

// ---- LOGIN_CONTROL members

uint16_t getAccountExpiration(VelmoranState& state, const std::string& user, DateTriple& date) {
  // On failure `date` is left unchanged. The same holds for every getter below.
  uint16_t rc = readLoginControl(state, user);
  if (rc == 0) fromServerDate(state.linfo.userExpiryDate, date);
  return rc;
}

uint16_t writeAccountExpiration(VelmoranState& state, const std::string& user,
                                const DateTriple& date) {
  // Only the expiry bytes change; every other member is written back as it was read.
  return changeLoginControl(state, user, [&](LOGIN_CONTROL_RECORD& l) {
    toServerDate(date, l.userExpiryDate);
  });
}

uint16_t getAccountDisabled(VelmoranState& state, const std::string& user, uint8_t& disabled) {
  uint16_t rc = readLoginControl(state, user);
  if (rc == 0) disabled = state.linfo.disabled;
  return rc;
}

uint16_t writeAccountDisabled(VelmoranState& state, const std::string& user, uint8_t disabled) {
  // Both the characters '0' and '1' and the numbers 0 and 1 are accepted. Any other value is
  // written as it is.
  if (disabled == '0') disabled = 0;
  if (disabled == '1') disabled = 1;
  return changeLoginControl(state, user, [&](LOGIN_CONTROL_RECORD& l) { l.disabled = disabled; });
}

uint16_t getPasswordExpiration(VelmoranState& state, const std::string& user, DateTriple& date) {
  uint16_t rc = readLoginControl(state, user);
  if (rc == 0) fromServerDate(state.linfo.pwExpiryDate, date);
  return rc;
}

uint16_t writePasswordExpiration(VelmoranState& state, const std::string& user,
                                 const DateTriple& date) {
  return changeLoginControl(state, user, [&](LOGIN_CONTROL_RECORD& l) {
    toServerDate(date, l.pwExpiryDate);
  });
}

uint16_t getGraceLoginsRemaining(VelmoranState& state, const std::string& user, uint8_t& count) {
  uint16_t rc = readLoginControl(state, user);
  if (rc == 0) count = state.linfo.graceLoginsRemaining;
  return rc;
}

uint16_t writeGraceLoginsRemaining(VelmoranState& state, const std::string& user, uint8_t count) {
  return changeLoginControl(state, user,
                            [&](LOGIN_CONTROL_RECORD& l) { l.graceLoginsRemaining = count; });
}

uint16_t getPasswordDays(VelmoranState& state, const std::string& user, int16_t& days) {
  uint16_t rc = readLoginControl(state, user);
  // LOGIN_CONTROL holds this member big-endian.
  if (rc == 0) days = getBigEndian16(state.linfo.passwordDays);
  return rc;
}

uint16_t writePasswordDays(VelmoranState& state, const std::string& user, int16_t days) {
  return changeLoginControl(state, user,
                            [&](LOGIN_CONTROL_RECORD& l) { putBigEndian16(l.passwordDays, days); });
}

uint16_t getGraceLoginsAllowed(VelmoranState& state, const std::string& user, uint8_t& count) {
  uint16_t rc = readLoginControl(state, user);
  if (rc == 0) count = state.linfo.graceLoginsAllowed;
  return rc;
}

uint16_t writeGraceLoginsAllowed(VelmoranState& state, const std::string& user, uint8_t count) {
  return changeLoginControl(state, user,
                            [&](LOGIN_CONTROL_RECORD& l) { l.graceLoginsAllowed = count; });
}

uint16_t getMinPasswordLength(VelmoranState& state, const std::string& user, uint8_t& length) {
  uint16_t rc = readLoginControl(state, user);
  if (rc == 0) length = state.linfo.minPasswordLength;
  return rc;
}

uint16_t writeMinPasswordLength(VelmoranState& state, const std::string& user, uint8_t length) {
  return changeLoginControl(state, user,
                            [&](LOGIN_CONTROL_RECORD& l) { l.minPasswordLength = length; });
}

uint16_t getMaxConnections(VelmoranState& state, const std::string& user, uint8_t& count) {
  uint16_t rc = readLoginControl(state, user);
  if (rc == 0) count = state.linfo.maxConnections;
  return rc;
}

uint16_t writeMaxConnections(VelmoranState& state, const std::string& user, uint8_t count) {
  return changeLoginControl(state, user,
                            [&](LOGIN_CONTROL_RECORD& l) { l.maxConnections = count; });
}

uint16_t getPasswordRequired(VelmoranState& state, const std::string& user, int16_t& required) {
  uint16_t rc = readLoginControl(state, user);
  // There is no separate flag: a password counts as required exactly when the minimum length is
  // not 0.
  if (rc == 0) required = state.linfo.minPasswordLength != 0 ? 1 : 0;
  return rc;
}

uint16_t writePasswordRequired(VelmoranState& state, const std::string& user, int16_t required) {
  return changeLoginControl(state, user, [&](LOGIN_CONTROL_RECORD& l) {
    // Turning the requirement off sets the length to 0. Turning it on keeps an existing length,
    // for example 5 stays 5, and sets 1 only when the length was 0.
    if (required == 0) l.minPasswordLength = 0;
    else if (l.minPasswordLength == 0) l.minPasswordLength = 1;
  });
}

uint16_t getUniquePasswords(VelmoranState& state, const std::string& user, int16_t& unique) {
  uint16_t rc = readLoginControl(state, user);
  // Unique passwords is one bit of `restrictionFlags`.
  if (rc == 0) unique = (state.linfo.restrictionFlags & kUniquePasswordsBit) != 0 ? 1 : 0;
  return rc;
}

uint16_t writeUniquePasswords(VelmoranState& state, const std::string& user, int16_t unique) {
  uint16_t rc = changeLoginControl(state, user, [&](LOGIN_CONTROL_RECORD& l) {
    if (unique != 0) l.restrictionFlags = static_cast<uint8_t>(l.restrictionFlags | kUniquePasswordsBit);
    else l.restrictionFlags = static_cast<uint8_t>(l.restrictionFlags & ~kUniquePasswordsBit);
  });
  // A failed LOGIN_CONTROL write returns before the property is created. Turning the bit off
  // leaves OLD_PASSWORDS in place.
  if (rc != 0 || unique == 0) return rc;
  // The server keeps the old passwords there; an account that has the property keeps it.
  rc = BVCREATEPROPERTY(state.gconn, user.c_str(), kObjectTypeUser, kOldPasswords, kItemProperty,
                        kSecuritySupervisor);
  // kPropertyExists counts as success.
  return rc == kPropertyExists ? 0 : rc;
}

uint16_t getLastLogin(VelmoranState& state, const std::string& user, DateTriple& date) {
  uint16_t rc = readLoginControl(state, user);
  if (rc == 0) fromServerDate(state.linfo.lastLoginDate, date);
  return rc;
}

// ---- ACCOUNT_BALANCE

uint16_t getAccountBalance(VelmoranState& state, const std::string& user, int32_t& balance,
                           int32_t& lowLimit) {
  ACCOUNT_BALANCE_RECORD rec;
  uint16_t rc = readBalanceRecord(state, user, rec);
  // Any failure, a missing property included, reports 0 and 0. Only the returned code tells the
  // two apart.
  if (rc != 0) {
    balance = 0;
    lowLimit = 0;
    return rc;
  }
  balance = getBigEndian32(rec.balance);
  lowLimit = getBigEndian32(rec.lowLimit);
  return 0;
}

uint16_t writeAccountBalance(VelmoranState& state, const std::string& user, int32_t amount) {
  ACCOUNT_BALANCE_RECORD rec;
  uint16_t rc = readBalanceForWrite(state, user, rec);
  if (rc != 0) return rc;
  // Only the balance changes. The low limit stays as read, or 0 for a newly created property.
  putBigEndian32(rec.balance, amount);
  return writeBalanceRecord(state, user, rec);
}

uint16_t writeAccountLowLimit(VelmoranState& state, const std::string& user, int32_t amount) {
  ACCOUNT_BALANCE_RECORD rec;
  uint16_t rc = readBalanceForWrite(state, user, rec);
  if (rc != 0) return rc;
  putBigEndian32(rec.lowLimit, amount);
  return writeBalanceRecord(state, user, rec);
}

uint16_t writeAccountAddBalance(VelmoranState& state, const std::string& user, int32_t amount) {
  ACCOUNT_BALANCE_RECORD rec;
  uint16_t rc = readBalanceForWrite(state, user, rec);
  if (rc != 0) return rc;
  // The addition is done in unsigned 32 bits, so a result out of range wraps instead of
  // overflowing a signed int. Example: balance 100 and amount -30 add up, after wrapping, to 70.
  const uint32_t sum = static_cast<uint32_t>(getBigEndian32(rec.balance)) +
                       static_cast<uint32_t>(amount);
  putBigEndian32(rec.balance, static_cast<int32_t>(sum));
  return writeBalanceRecord(state, user, rec);
}

// ---- IDENTIFICATION

uint16_t getFullname(VelmoranState& state, const std::string& user,
                     uint8_t (&value)[kPropertySegment]) {
  // The buffer is zeroed so that a short or failed read leaves zeros after the text.
  std::memset(value, 0, sizeof value);
  return BVREADPROPERTYVALUE(state.gconn, user.c_str(), kObjectTypeUser, kIdentification, 1,
                             value, nullptr, nullptr);
}

uint16_t writeFullname(VelmoranState& state, const std::string& user,
                       const uint8_t (&value)[kPropertySegment]) {
  uint8_t current[kPropertySegment];
  // The property's existence is checked by reading it. A missing one is created as an item
  // property with kSecurityLoggedIn security, and any other read error is returned.
  uint16_t rc = getFullname(state, user, current);
  if (rc == kNoSuchProperty) {
    rc = BVCREATEPROPERTY(state.gconn, user.c_str(), kObjectTypeUser, kIdentification,
                          kItemProperty, kSecurityLoggedIn);
  }
  if (rc != 0) return rc;
  return BVWRITEPROPERTYVALUE(state.gconn, user.c_str(), kObjectTypeUser, kIdentification, 1,
                              value, 0);
}

// ---- volume restrictions

uint16_t volumeName(VelmoranState& state, uint16_t volume, std::string& name) {
  name.clear();
  VelmoranState::RunNames& names = state.runNames;
  // The cache is consulted only while `runNames.on` is set.
  auto known = names.on ? names.volumes.find(volume) : names.volumes.end();
  if (known != names.volumes.end()) {
    name = known->second;
    return 0;
  }
  char text[kNameSize] = {};
  const uint16_t rc = BVGETVOLUMENAME(state.gconn, volume, text);
  // kNoSuchVolume is not an error here: the name stays empty and 0 is returned. While caching is
  // on, the empty name is cached too, so that number is not asked for again.
  if (rc != 0 && rc != kNoSuchVolume) return rc;
  if (rc == 0) name = recordText(text, sizeof text);
  if (names.on) names.volumes.emplace(volume, name);
  return 0;
}

int16_t getVolRestrictions(VelmoranState& state, uint32_t userID, uint16_t volume,
                           std::string& name, uint32_t& limit, uint32_t& inUse,
                           uint16_t& code) {
  // Both values are reset, so every early return reports 0 for them.
  limit = 0;
  inUse = 0;
  code = volumeName(state, volume, name);
  // Returns 0 when there is no volume at that number or the name lookup failed (`code` set).
  // Returns 1 when the volume exists, with `code` set if its limits could not be read.
  if (code != 0 || name.empty()) return 0;
  uint32_t blocks = 0, used = 0;
  const uint16_t rc = BVGETOBJDISKRESTRICTIONS(state.gconn, static_cast<uint8_t>(volume),
                                               userID, &blocks, &used);
  if (rc != 0) {
    code = rc;
    return 1;
  }
  // The limit goes through blocksToKilobytes, which keeps the no-limit value. The amount in use is
  // always multiplied by 4.
  limit = blocksToKilobytes(blocks);
  inUse = used * 4;
  return 1;
}

uint16_t writeVolRestrictions(VelmoranState& state, const std::string& name, uint32_t userID,
                              uint32_t limit) {
  // The adding run looks each volume's number up once (see runAddUsers).
  const bool adding = state.unitAccount.open;
  uint16_t volume = 0;
  auto known = std::find_if(state.volumeNumbers.begin(), state.volumeNumbers.end(),
                            [&](const auto& v) { return v.first == name; });
  if (adding && known != state.volumeNumbers.end()) {
    volume = known->second;
  } else {
    uint16_t rc = BVGETVOLUMENUMBER(state.gconn, name.c_str(), &volume);
    if (rc != 0) return rc;
    if (adding) state.volumeNumbers.emplace_back(name, volume);
  }
  // Kilobytes become blocks, rounded down: 4000 and 4003 both give 1000. A limit at or above the
  // no-limit value is sent as no limit.
  const uint32_t blocks = limit >= kNoVolumeLimit ? kNoVolumeLimit : limit / 4;
  return BVSETOBJECTVOLSPACELIMIT(state.gconn, volume, userID, blocks);
}

uint16_t getUsersVolRestr(VelmoranState& state, const std::string& user, bool forReport) {
  uint32_t id = 0;
  uint16_t rc = getUserObjectID(state, user, id);
  if (rc != 0) return rc;
  CHANGES& t = state.gchange;
  // For the record, the volume list is emptied first, so it ends up holding exactly what this walk
  // finds. For the report, the record is left untouched.
  if (!forReport) {
    t.numVolumes = 0;
    std::memset(t.volName, 0, sizeof t.volName);
    std::memset(t.volLimit, 0, sizeof t.volLimit);
    std::memset(t.volFlags, 0, sizeof t.volFlags);
  }
  for (uint16_t v = 0; v < kMaxServerVolumes; ++v) {
    std::string name;
    uint32_t limit = 0, inUse = 0;
    uint16_t code = 0;
    const int16_t exists = getVolRestrictions(state, id, v, name, limit, inUse, code);
    if (code != 0) return code;
    // As in removeOtherVolumes, the first volume number without a name ends the walk.
    if (exists == 0) break;
    if (forReport) {
      bufferTab(state);
      bufferVolRestrictions(state, name, limit, inUse);
    } else if (t.numVolumes < kMaxVolumes) {
      // The record holds 10 volumes; a larger server's further volumes are not listed.
      const auto i = static_cast<std::size_t>(t.numVolumes);
      std::strncpy(t.volName[i], name.c_str(), kNameSize - 1);
      // An unlimited volume is stored as the no-limit value with flag 1.
      t.volLimit[i] = limit >= kNoVolumeLimit ? kNoVolumeLimit : limit;
      t.volFlags[i] = limit >= kNoVolumeLimit ? 1 : 0;
      ++t.numVolumes;
    }
  }
  return 0;
}

uint16_t writeUsersVolRestr(VelmoranState& state, const std::string& user) {
  uint32_t id = 0;
  uint16_t rc = getUserObjectID(state, user, id);
  if (rc != 0) return rc;
  const CHANGES& t = state.gchange;
  const int n = std::clamp<int>(t.numVolumes, 0, kMaxVolumes);
  for (int i = 0; i < n; ++i) {
    const std::string name = recordText(t.volName[i], kNameSize);
    // A volume the server does not have is reported and skipped. Any other error stops the step,
    // and the volumes written before it keep their new limits.
    rc = writeVolRestrictions(state, name, id, noLimit(t, i) ? kNoVolumeLimit : t.volLimit[i]);
    if (rc == kNoSuchVolume) {
      runProcessError(state, name + catalogue(IDS_DOES_NOT_EXIST));
      continue;
    }
    if (rc != 0) return rc;
  }
  // With overwrite set, the limits on volumes outside the list are removed after the list has been
  // written.
  if (t.overwriteVolumes == 1) return removeOtherVolumes(state, id);
  return 0;
}

uint16_t modifyUsersVolRestr(VelmoranState& state, const std::string& user) {
  uint32_t id = 0;
  uint16_t rc = getUserObjectID(state, user, id);
  if (rc != 0) return rc;
  const CHANGES& t = state.gchange;
  for (uint16_t v = 0; v < kMaxServerVolumes; ++v) {
    std::string name;
    uint32_t current = 0, inUse = 0;
    uint16_t code = 0;
    const int16_t exists = getVolRestrictions(state, id, v, name, current, inUse, code);
    if (code != 0) return code;
    if (exists == 0) break;
    const int i = templateVolume(t, name);
    // Merge rule: a volume the record leaves out, or one already unlimited, keeps its limit.
    // Otherwise the record's limit is written only when it is unlimited or larger. Example: a
    // current 2000 KB with 4000 in the record is written; with 1000 in the record it is kept.
    if (i < 0 || current >= kNoVolumeLimit) continue;
    if (noLimit(t, i) || current < t.volLimit[i]) {
      rc = writeVolRestrictions(state, name, id, noLimit(t, i) ? kNoVolumeLimit : t.volLimit[i]);
      if (rc != 0) return rc;
    }
  }
  if (t.overwriteVolumes == 1) return removeOtherVolumes(state, id);
  return 0;
}

// ---- groups belonged to

uint16_t readGroupNames(VelmoranState& state, const std::string& user,
                        std::vector<std::string>& names) {
  names.clear();
  // Segments are numbered from 1. The walk ends at a missing segment or property, at a 0 id, or
  // when `more` is 0.
  for (unsigned segment = 1; segment <= 255; ++segment) {
    uint8_t value[kPropertySegment] = {};
    uint8_t more = 0;
    uint16_t rc = BVREADPROPERTYVALUE(state.gconn, user.c_str(), kObjectTypeUser, kGroupsImIn,
                                      static_cast<uint8_t>(segment), value, &more, nullptr);
    // No property, or no (further) segment: the user is in no (more) groups.
    if (rc == kNoSuchProperty || rc == kNoSuchSegment) return 0;
    if (rc != 0) return rc;
    for (std::size_t k = 0; k < kIdsPerSegment; ++k) {
      uint32_t id = 0;
      // The four bytes of each id are taken as they lie in the segment and passed to
      // BVGETOBJECTNAME in that form.
      std::memcpy(&id, value + 4 * k, sizeof id);
      // A 0 id ends the segment's list.
      if (id == 0) break;
      VelmoranState::RunNames& known = state.runNames;
      auto it = known.on ? known.objects.find(id) : known.objects.end();
      if (it == known.objects.end()) {
        char name[kNameSize] = {};
        rc = BVGETOBJECTNAME(state.gconn, id, name, nullptr);
        if (rc != 0) return rc;
        it = known.objects.emplace(id, recordText(name, sizeof name)).first;
      }
      names.push_back(it->second);
      if (!known.on) known.objects.clear();
    }
    if (more == 0) break;
  }
  return 0;
}

uint16_t getGroupsBelongedTo(VelmoranState& state, const std::string& user, bool forReport) {
  std::vector<std::string> names;
  uint16_t rc = readGroupNames(state, user, names);
  if (rc != 0) return rc;
  // In the report, each name is placed between two bufferTab calls.
  if (forReport) {
    for (const std::string& name : names) {
      bufferTab(state);
      state.gbuffer += name;
      bufferTab(state);
    }
    return 0;
  }
  CHANGES& t = state.gchange;
  // The record's group list is replaced by what was read. Only the first kMaxGroups groups are
  // kept.
  std::memset(t.group, 0, sizeof t.group);
  t.numGroups = 0;
  for (const std::string& name : names) {
    // The record holds 10 groups; further memberships are not listed.
    if (t.numGroups >= kMaxGroups) break;
    std::strncpy(t.group[t.numGroups], name.c_str(), kNameSize - 1);
    ++t.numGroups;
  }
  return 0;
}

namespace {

// The three set adds of a membership, in the order they are made.
enum class GroupSet { GroupsImIn, SecurityEquals, GroupMembers };

// The three adds are: the group into the user's GROUPS_I'M_IN, the group into the user's
// SECURITY_EQUALS, and the user into the group's GROUP_MEMBERS.
uint16_t addToGroupSet(uint16_t conn, const char* u, const char* g, GroupSet set) {
  switch (set) {
    case GroupSet::GroupsImIn:
      return BVADDOBJECTTOSET(conn, u, kObjectTypeUser, kGroupsImIn, g, kObjectTypeGroup);
    case GroupSet::SecurityEquals:
      return BVADDOBJECTTOSET(conn, u, kObjectTypeUser, kSecurityEquals, g, kObjectTypeGroup);
    case GroupSet::GroupMembers:
      return BVADDOBJECTTOSET(conn, g, kObjectTypeGroup, kGroupMembers, u, kObjectTypeUser);
  }
  return 0;
}

// Goes on with a membership from the set add `set`, which answered `rc`: each later add
// is made only when the one before it allows it.
uint16_t continueGroupAdd(uint16_t conn, const char* u, const char* g, GroupSet set,
                          uint16_t rc) {
  // The answer to the first add decides everything. kAlreadyMember ends the call with 0 and leaves
  // the other two sets untouched. A missing property on the user is created as a set property, and
  // the add is then tried once more.
  if (set == GroupSet::GroupsImIn) {
    // Added at once: "already a member" says what a membership test would have said.
    if (rc == kAlreadyMember) return 0;
    if (rc == kNoSuchProperty) {
      rc = BVCREATEPROPERTY(conn, u, kObjectTypeUser, kGroupsImIn, kSetProperty,
                            kSecurityLoggedIn);
      if (rc != 0) return rc;
      rc = addToGroupSet(conn, u, g, GroupSet::GroupsImIn);
    }
    if (rc != 0) return rc;
    set = GroupSet::SecurityEquals;
    rc = addToGroupSet(conn, u, g, set);
  }
  // The two other sets may already hold the name when an earlier change stopped half
  // way; the membership is then complete.
  if (rc != 0 && rc != kAlreadyMember) return rc;
  // Reached with SecurityEquals only after that add answered 0 or kAlreadyMember. Entered with
  // GroupMembers, only the answer it was given is checked.
  if (set == GroupSet::SecurityEquals) rc = addToGroupSet(conn, u, g, GroupSet::GroupMembers);
  if (rc != 0 && rc != kAlreadyMember) return rc;
  return 0;
}

// Each group makes three requests in this order. The batch's `done` count is mapped back to a
// group and a set through this table.
constexpr GroupSet kGroupSets[] = {GroupSet::GroupsImIn, GroupSet::SecurityEquals,
                                   GroupSet::GroupMembers};

}  // namespace

uint16_t addGroupBelongedTo(VelmoranState& state, const std::string& user,
                            const std::string& group) {
  const char* u = user.c_str();
  const char* g = group.c_str();
  // The first add is made here, and continueGroupAdd decides whether the other two follow.
  return continueGroupAdd(state.gconn, u, g, GroupSet::GroupsImIn,
                          addToGroupSet(state.gconn, u, g, GroupSet::GroupsImIn));
}

// The set adds of every group travel in one request batch. The server carries them out
// in order, each as if it came alone, up to the first that fails; from there the
// membership goes on as addGroupBelongedTo makes it, and the groups after it in a new
// batch. The server ends as it does when every add goes alone.
uint16_t addGroupsBelongedTo(VelmoranState& state, const std::string& user,
                             const std::vector<std::string>& groups) {
  const uint16_t conn = state.gconn;
  const char* u = user.c_str();
  std::size_t next = 0;
  while (next < groups.size()) {
    // When no batch can be begun, every remaining group goes through addGroupBelongedTo one at a
    // time.
    if (BVBEGINREQUESTBATCH(conn) != 0) {
      // No batch to be had: one add at a time.
      for (; next < groups.size(); ++next)
        if (uint16_t rc = addGroupBelongedTo(state, user, groups[next])) return rc;
      return 0;
    }
    // The answers are not looked at here; the batch's send reports the first failure.
    for (std::size_t i = next; i < groups.size(); ++i)
      for (GroupSet set : kGroupSets) addToGroupSet(conn, u, groups[i].c_str(), set);
    uint16_t done = 0;
    const uint16_t rc = BVSENDREQUESTBATCH(conn, &done);
    if (rc == 0) return 0;
    // Example: starting at group 0, `done` 4 means the failing request was the second add (4 % 3 =
    // 1, SecurityEquals) of group 1 (4 / 3 = 1).
    const std::size_t failed = next + done / std::size(kGroupSets);
    // A `done` beyond the requests that were made: the code is returned as it is.
    if (failed >= groups.size()) return rc;
    const GroupSet set = kGroupSets[done % std::size(kGroupSets)];
    if (uint16_t left = continueGroupAdd(conn, u, groups[failed].c_str(), set, rc)) return left;
    // continueGroupAdd has finished the failed group's membership, so the next batch starts at the
    // group after it.
    next = failed + 1;
  }
  return 0;
}

uint16_t deleteGroupBelongedTo(VelmoranState& state, const std::string& user,
                               const std::string& group) {
  const uint16_t conn = state.gconn;
  const char* u = user.c_str();
  const char* g = group.c_str();
  // Membership is tested first. Not a member, or no property at all, means there is nothing to
  // delete, and kAlreadyMember is taken as "is a member".
  uint16_t rc = BVISOBJECTINSET(conn, u, kObjectTypeUser, kGroupsImIn, g, kObjectTypeGroup);
  if (rc == kNotMember || rc == kNoSuchProperty) return 0;
  if (rc != 0 && rc != kAlreadyMember) return rc;
  // The GROUPS_I'M_IN delete must succeed. The other two accept kNotMember, so a membership made
  // only half way can still be deleted.
  rc = BVDELETEOBJECTFROMSET(conn, u, kObjectTypeUser, kGroupsImIn, g, kObjectTypeGroup);
  if (rc != 0) return rc;
  rc = BVDELETEOBJECTFROMSET(conn, u, kObjectTypeUser, kSecurityEquals, g, kObjectTypeGroup);
  if (rc != 0 && rc != kNotMember) return rc;
  rc = BVDELETEOBJECTFROMSET(conn, g, kObjectTypeGroup, kGroupMembers, u, kObjectTypeUser);
  if (rc != 0 && rc != kNotMember) return rc;
  return 0;
}

uint16_t writeGroupsBelongedTo(VelmoranState& state, const std::string& user) {
  const CHANGES& t = state.gchange;
  const int n = std::clamp<int>(t.numGroups, 0, kMaxGroups);
  std::vector<std::string> wanted;
  for (int i = 0; i < n; ++i) wanted.push_back(recordText(t.group[i], kNameSize));
  // The additions come first. With overwriteGroups 1, the memberships are then read back and each
  // group missing from the wanted list is deleted. The comparison ignores case, so the groups just
  // added are always kept.
  uint16_t rc = addGroupsBelongedTo(state, user, wanted);
  if (rc != 0) return rc;
  if (t.overwriteGroups != 1) return 0;
  std::vector<std::string> current;
  rc = readGroupNames(state, user, current);
  if (rc != 0) return rc;
  for (const std::string& group : current) {
    const bool keep = std::any_of(wanted.begin(), wanted.end(),
                                  [&](const std::string& w) { return sameName(w, group); });
    if (keep) continue;
    rc = deleteGroupBelongedTo(state, user, group);
    if (rc != 0) return rc;
  }
  return 0;
}

// ---- report columns

std::string dateColumn(const DateTriple& date) {
  // Month 0 (no date) shows the unlimited text, unpadded.
  if (date[0] == 0) return catalogue(IDS_UNLIMITED);
  std::string text;
  convertDateToString(date, text);
  return paddedTo(text, kColumnWidth);
}

// Any value other than 0 shows as disabled.
std::string disabledColumn(uint8_t disabled) { return catalogue(disabled != 0 ? IDS_DISABLED : IDS_ENABLED); }

std::string graceLoginsColumn(uint8_t count) {
  // The unlimited grace-login count shows the unlimited text.
  if (count == kUnlimitedGraceLogins) return catalogue(IDS_UNLIMITED);
  return paddedTo(std::to_string(count), kColumnWidth);
}

// For these counts 0 means unlimited, the same rule raiseCount keeps when merging.
std::string unlimitedZeroColumn(int32_t value) {
  if (value == 0) return catalogue(IDS_UNLIMITED);
  return paddedTo(std::to_string(value), kColumnWidth);
}

std::string requiredColumn(int16_t required) { return catalogue(required != 0 ? IDS_REQUIRED : IDS_NOT_REQ); }

std::string balanceColumns(int32_t balance, int32_t lowLimit, int16_t ok) {
  const std::string unlimited = catalogue(IDS_UNLIMITED);
  // `ok` 0 gives two unlimited columns separated by a tab. Otherwise the balance is followed by
  // the low limit, and a low limit of kUnlimitedCredit shows as unlimited.
  if (ok == 0) return unlimited + "\t" + unlimited;
  const std::string low =
      lowLimit == kUnlimitedCredit ? unlimited : paddedTo(std::to_string(lowLimit), kColumnWidth);
  return paddedTo(std::to_string(balance), kColumnWidth) + "\t" + low;
}

std::string fullnameColumn(const std::string& name, std::size_t width) {
  return paddedTo(name, width);
}

std::string volumeColumns(const std::string& name, uint32_t limit, uint32_t inUse) {
  std::string limitText = limit >= kNoVolumeLimit ? catalogue(IDS_UNLIMITED)
                                                  : paddedTo(std::to_string(limit), kColumnWidth);
  // Three tab-separated columns: the name in a fixed width, then the limit (unlimited at or above
  // the no-limit value), then the amount in use.
  return fixedWidth(name, kColumnWidth) + "\t" + limitText + "\t" +
         paddedTo(std::to_string(inUse), kColumnWidth);
}

// Each buffer helper appends its column text to `gbuffer` and adds no separator of its own;
// callers add tabs with bufferTab.
void bufferDates(VelmoranState& state, const DateTriple& date) { state.gbuffer += dateColumn(date); }
void bufferAccountDisabled(VelmoranState& state, uint8_t disabled) {
  state.gbuffer += disabledColumn(disabled);
}
void bufferGraceLogins(VelmoranState& state, uint8_t count) {
  state.gbuffer += graceLoginsColumn(count);
}
void bufferUnlimitedZero(VelmoranState& state, int32_t value) {
  state.gbuffer += unlimitedZeroColumn(value);
}
void bufferRequired(VelmoranState& state, int16_t required) {
  state.gbuffer += requiredColumn(required);
}
void bufferAccountBalance(VelmoranState& state, int32_t balance, int32_t lowLimit, int16_t ok) {
  state.gbuffer += balanceColumns(balance, lowLimit, ok);
}
void bufferFullname(VelmoranState& state, const std::string& name, std::size_t width) {
  state.gbuffer += fullnameColumn(name, width);
}
void bufferVolRestrictions(VelmoranState& state, const std::string& name, uint32_t limit,
                           uint32_t inUse) {
  state.gbuffer += volumeColumns(name, limit, inUse);
}

}  // namespace velm
