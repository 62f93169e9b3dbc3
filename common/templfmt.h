// The two layouts of the template file, and the record text of each, in memory.
//
// Current layout: the version mark "13~", then every record as a line feed (byte 10),
// its fields each followed by "~", and "!". No carriage return is ever written. Numbers
// are decimal without leading zeros or blanks (int fields as signed 16-bit values, long
// fields and volume limits as signed 32-bit values, uchar fields 0..255); texts as they
// are, an empty text an empty field. Field order: title; facctExpiryDate, facctDisabled,
// facctBalance, facctLowLimit, facctAddBalance; acctExpiryDate month, day, year;
// acctDisabled; acctBalance, acctLowLimit, acctAddBalance; fpwExpiryDate, fminPwLength,
// fpwDays, freqPw, freqPwChg, funiqPw; pwExpiryDate month, day, year; minPwLength; pwDays;
// fmaxConnect, fgrLogAllowed, fgrLogRemain; maxConnect, grLogAllowed, grLogRemain;
// ffullname; fdirHome, fdirLogin, fdirBatch; dirHome, dirLogin, dirBatch (each written
// only when its flag is not 0, else empty); fvolumes, overwriteVolumes, numVolumes; per
// volume (the first numVolumes, at most 10) volName, volLimit, volFlags; fgroups,
// overwriteGroups, numGroups; per group (the first numGroups, at most 10) its name.
// A record is at most 2000 bytes; readers read 2000 bytes from a record's start.
//
// Old layout (no version mark): records directly one after another, the file ending
// with "!". Fields, each followed by "~", some present only when a switch before them is 1:
// title; yn_expiration [account_expiration, expmonth, expday, expyear]; yn_connections
// [connections]; home_directory; yn_password [yn_unique_password, password_length,
// yn_password_change [password_period]]; account_balance; account_low_limit; group names
// closed by an empty field; login_script_path; volumes (name, yn_max_disk_space_volume
// [max_disk_space_amount]) closed by an empty field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "templrec.h"

namespace velm {

constexpr int16_t kTemplVersion = 13;
constexpr char kTemplVersionMark[] = "13~";
constexpr std::size_t kTemplVersionMarkSize = 3;
constexpr std::size_t kTemplVersionRead = 20;  // bytes that hold the version field
constexpr std::size_t kTemplRecordMax = 2000;  // bytes a record may take
constexpr std::size_t kTemplTitleRead = 48;    // bytes read to find a record's title
constexpr char kTemplFieldEnd = '~';
constexpr char kTemplRecordEnd = '!';
constexpr char kTemplRecordStart = '\n';

// A reading position in a record's text.
struct TemplCursor {
  const char* pos;
  const char* end;
};

// Takes the next field: 1 with the field in `word`, 0 at the end of the text. At a "~" the
// field is empty and the cursor moves one byte; otherwise the field runs to the next "~"
// (or the end of the text) and the cursor moves behind that "~".
int16_t readTemplWord(TemplCursor& cursor, std::string& word);

// The run-time text-to-long conversion with a 32-bit long: leading white space, a sign,
// decimal digits up to the first other character; out-of-range values give the nearest
// limit; no digits give 0.
int32_t templTextToLong(const std::string& text);

// The record text of `Templ` in the current layout: line feed, fields, "!".
std::string formatTemplRecord(const CHANGES& Templ);

// Reads a current-layout record from its text (starting at the title; `length` bytes are
// available) into *pTempl. The text ends at the first "!" (leading ones are skipped) or
// line feed; the first missing field ends the read, and the fields not reached keep their
// values. Texts are cut to their room, numbers stored in the field's width. The volume and
// group counts become the number of entries read (at most 10).
void parseTemplRecord(const char* text, std::size_t length, CHANGES* pTempl);

// Reads an old-layout record from its text into *pTempl (which the caller cleared) and
// returns the bytes it took, up to the end of its closing volume-list field. The first
// missing field, or a field that begins with the file's closing "!", ends the read.
std::size_t parseOldTemplRecord(const char* text, std::size_t length, CHANGES* pTempl);

// The start of every old-layout record in a file's content, at most `most`, up to the "!"
// that ends the file (or the end of the content).
std::vector<int32_t> indexOldTempl(const char* text, std::size_t length,
                                   std::size_t most = kMaxTemplates);

}  // namespace velm
