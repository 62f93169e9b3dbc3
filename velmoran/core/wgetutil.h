// The account restrictions, one family member per restriction: read it from the server
// for one user (get...), write it for one user (write...), and format it as a column of
// the list report (...Column gives the text, buffer... appends it to `gbuffer`).
// LOGIN_CONTROL members go through the one record `linfo`: every write reads the whole
// value first and writes it back with only its own bytes changed. Get and write
// functions return 0 or the client library's code and report nothing themselves.
//
// Dates in the program are month, day, year (years since 1900); month 0 means no date.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "acctrec.h"
#include "state.h"

namespace velm {

using DateTriple = uint8_t[3];  // month, day, year

// ---- dates

// Clamps the day to its month: February to 28 (leap years are not considered), April,
// June, September and November to 30, every other month to 31.
void changeAnyBogusDaysBytes(DateTriple& date);
void changeAnyBogusDays(int16_t& day, int16_t month);
// "month/day/year" in plain decimal.
void convertDateToString(const DateTriple& date, std::string& text);
// 2 when `a` has month 0 (no date); 1 when `a` is strictly earlier than `b` (year, month, day);
// else 0.
int16_t compareDates(const DateTriple& a, const DateTriple& b);

// ---- LOGIN_CONTROL members

uint16_t getAccountExpiration(VelmoranState& state, const std::string& user, DateTriple& date);
uint16_t writeAccountExpiration(VelmoranState& state, const std::string& user,
                                const DateTriple& date);
uint16_t getAccountDisabled(VelmoranState& state, const std::string& user, uint8_t& disabled);
// The characters "0" and "1" are taken as 0 and 1.
uint16_t writeAccountDisabled(VelmoranState& state, const std::string& user, uint8_t disabled);
uint16_t getPasswordExpiration(VelmoranState& state, const std::string& user, DateTriple& date);
uint16_t writePasswordExpiration(VelmoranState& state, const std::string& user,
                                 const DateTriple& date);
uint16_t getGraceLoginsRemaining(VelmoranState& state, const std::string& user, uint8_t& count);
uint16_t writeGraceLoginsRemaining(VelmoranState& state, const std::string& user, uint8_t count);
uint16_t getPasswordDays(VelmoranState& state, const std::string& user, int16_t& days);
uint16_t writePasswordDays(VelmoranState& state, const std::string& user, int16_t days);
uint16_t getGraceLoginsAllowed(VelmoranState& state, const std::string& user, uint8_t& count);
uint16_t writeGraceLoginsAllowed(VelmoranState& state, const std::string& user, uint8_t count);
uint16_t getMinPasswordLength(VelmoranState& state, const std::string& user, uint8_t& length);
uint16_t writeMinPasswordLength(VelmoranState& state, const std::string& user, uint8_t length);
// The connection limit's low byte; the high byte (extra1) stays as it is.
uint16_t getMaxConnections(VelmoranState& state, const std::string& user, uint8_t& count);
uint16_t writeMaxConnections(VelmoranState& state, const std::string& user, uint8_t count);
// Required = a non-zero minimum length. Requiring makes a length of 0 into 1 and keeps
// any other; not requiring sets it to 0.
uint16_t getPasswordRequired(VelmoranState& state, const std::string& user, int16_t& required);
uint16_t writePasswordRequired(VelmoranState& state, const std::string& user, int16_t required);
// Requiring unique passwords also creates OLD_PASSWORDS (one that exists is fine).
uint16_t getUniquePasswords(VelmoranState& state, const std::string& user, int16_t& unique);
uint16_t writeUniquePasswords(VelmoranState& state, const std::string& user, int16_t unique);
uint16_t getLastLogin(VelmoranState& state, const std::string& user, DateTriple& date);

// ---- ACCOUNT_BALANCE

// On a read failure both values are 0 and the code is returned (0x89FB: no property).
uint16_t getAccountBalance(VelmoranState& state, const std::string& user, int32_t& balance,
                           int32_t& lowLimit);
// Creates the property (zero balance and low limit) when the account has none.
uint16_t writeAccountBalance(VelmoranState& state, const std::string& user, int32_t amount);
// The property must exist.
uint16_t writeAccountLowLimit(VelmoranState& state, const std::string& user, int32_t amount);
// Adds `amount` to the balance (32-bit, wrapping).
uint16_t writeAccountAddBalance(VelmoranState& state, const std::string& user, int32_t amount);

// ---- IDENTIFICATION (the full name)

uint16_t getFullname(VelmoranState& state, const std::string& user,
                     uint8_t (&value)[kPropertySegment]);
// Creates the property when the account has none, then writes the 128 bytes.
uint16_t writeFullname(VelmoranState& state, const std::string& user,
                       const uint8_t (&value)[kPropertySegment]);

// ---- volume restrictions (kilobytes in the program, 4 KB blocks on the server)

constexpr uint16_t kMaxServerVolumes = 32;

// The name of a volume of the server ("" when there is none of that number), looked up
// once per list run; a failing look-up's code.
uint16_t volumeName(VelmoranState& state, uint16_t volume, std::string& name);
// Volume `volume`'s name, the user's limit and usage on it in kilobytes (a limit of
// kNoVolumeLimit or more stays as it is). Returns 1 when the volume exists, 0 when not;
// `code` is 0, or the code of a read that failed (then 0 is returned for a failed name
// read and 1 with zero values for a failed restriction read).
int16_t getVolRestrictions(VelmoranState& state, uint32_t userID, uint16_t volume,
                           std::string& name, uint32_t& limit, uint32_t& inUse,
                           uint16_t& code);
// Sets the user's limit on the named volume: `limit` kilobytes / 4, or the no-limit value.
// 0x8998 when the server has no such volume.
uint16_t writeVolRestrictions(VelmoranState& state, const std::string& name, uint32_t userID,
                              uint32_t limit);
// Every server volume (numbers 0 up to the first missing one) with the user's limit and
// usage: in report mode appended to `gbuffer` as TAB and the volume column each;
// otherwise stored in the change record's volume list (at most its 10 entries).
uint16_t getUsersVolRestr(VelmoranState& state, const std::string& user, bool forReport);
// Writes each volume limit of the change record; a volume the server lacks is reported
// (its name + 236) and skipped. With `overwriteVolumes` 1, then removes the user's
// limits on every other server volume.
uint16_t writeUsersVolRestr(VelmoranState& state, const std::string& user);
// The modify merge: limits are only raised. A server volume of the change record's list
// gets the record's limit when the user's is lower or when the record says no limit; a
// volume without limit stays so. With `overwriteVolumes` 1 the limits on volumes not in
// the list are removed.
uint16_t modifyUsersVolRestr(VelmoranState& state, const std::string& user);

// ---- groups belonged to

// The names of every group in the user's GROUPS_I'M_IN, over all its segments. An
// account without the property or with an empty set has none.
uint16_t readGroupNames(VelmoranState& state, const std::string& user,
                        std::vector<std::string>& names);
// In report mode appends TAB, the name and TAB for each group to `gbuffer`; otherwise
// stores the names in the change record's group list (at most its 10 entries).
uint16_t getGroupsBelongedTo(VelmoranState& state, const std::string& user, bool forReport);
// Makes the user a member: GROUPS_I'M_IN, SECURITY_EQUALS, then the group's
// GROUP_MEMBERS. A member already is left alone (0).
uint16_t addGroupBelongedTo(VelmoranState& state, const std::string& user,
                            const std::string& group);
// The reverse; a user who is not a member gives 0.
uint16_t deleteGroupBelongedTo(VelmoranState& state, const std::string& user,
                               const std::string& group);
// Makes the user a member of each group in turn as addGroupBelongedTo does (the first
// failure ends it), the set adds of all of them travelling to the server together.
uint16_t addGroupsBelongedTo(VelmoranState& state, const std::string& user,
                             const std::vector<std::string>& groups);
// Adds every group of the change record in list order (the first failure ends it); with
// `overwriteGroups` 1 then removes the user from every group not in the list.
uint16_t writeGroupsBelongedTo(VelmoranState& state, const std::string& user);

// ---- report columns (10 characters each unless said otherwise)

// "Unlimited " for no date, else month/day/year padded.
std::string dateColumn(const DateTriple& date);
// "Disabled  " for non-zero, else "Enabled   ".
std::string disabledColumn(uint8_t disabled);
// "Unlimited " for 255, else the number padded.
std::string graceLoginsColumn(uint8_t count);
// "Unlimited " for 0, else the number padded (days between changes, minimum length,
// maximum connections).
std::string unlimitedZeroColumn(int32_t value);
// "Required  " or "Not Req.  ".
std::string requiredColumn(int16_t required);
// Balance, TAB, low limit ("Unlimited " for unlimited credit); "Unlimited " twice when
// the read failed (`ok` 0).
std::string balanceColumns(int32_t balance, int32_t lowLimit, int16_t ok);
// The name padded to `width` and never cut.
std::string fullnameColumn(const std::string& name, std::size_t width);
// Name in exactly 10, TAB, limit ("Unlimited " for no limit, else the number padded),
// TAB, usage padded.
std::string volumeColumns(const std::string& name, uint32_t limit, uint32_t inUse);

void bufferDates(VelmoranState& state, const DateTriple& date);
void bufferAccountDisabled(VelmoranState& state, uint8_t disabled);
void bufferGraceLogins(VelmoranState& state, uint8_t count);
void bufferUnlimitedZero(VelmoranState& state, int32_t value);
void bufferRequired(VelmoranState& state, int16_t required);
void bufferAccountBalance(VelmoranState& state, int32_t balance, int32_t lowLimit, int16_t ok);
void bufferFullname(VelmoranState& state, const std::string& name, std::size_t width);
void bufferVolRestrictions(VelmoranState& state, const std::string& name, uint32_t limit,
                           uint32_t inUse);

}  // namespace velm
