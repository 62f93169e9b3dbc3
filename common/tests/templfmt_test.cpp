/*
 * Checks the record text of a template. formatTemplRecord writes a CHANGES as a line that starts
 * with a line feed, separates its fields with "~" and ends with "!". parseTemplRecord reads that
 * text, given without its leading line feed, back into a record that initCHANGES prepared. The
 * parse cases feed cut, over-long and mixed-up text and check which fields were filled and which
 * kept their initial values. A second group reads the older layout: indexOldTempl finds the record
 * starts, and parseOldTemplRecord fills one record and reports how many bytes it used.
 */
#include "templfmt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "templ_samples.h"

namespace velm {
namespace {

using test::clearedRecord;
using test::fullRecord;

// Compares raw bytes, padding and the tails after each text terminator included, so two records
// equal field by field can still differ here.
bool sameRecord(const CHANGES& a, const CHANGES& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A record text from its title through numVolumes, every number 0 but fvolumes.
std::string upToVolumes(const std::string& title, int numVolumes) {
  std::string s = title + "~";
  // The 33 zeros cover the number fields from facctExpiryDate through fdirBatch. The three empty
  // fields after them are dirHome, dirLogin and dirBatch, followed by fvolumes (1),
  // overwriteVolumes (0) and the volume count.
  for (int i = 0; i < 33; ++i) s += "0~";
  return s + "~~~1~0~" + std::to_string(numVolumes) + "~";
}

// Any field the text does not reach keeps the value initCHANGES gave it, such as 2 for fpwDays.
CHANGES parsed(const std::string& text) {
  CHANGES c;
  initCHANGES(&c);
  parseTemplRecord(text.data(), text.size(), &c);
  return c;
}

// Of the 33 numbers, positions 15 to 18 are fpwDays, freqPw, freqPwChg and funiqPw, which start at
// 2. After the three empty paths come a volume count of 0 and a group count of 0, each followed by
// no entries, and then "!".
TEST(TemplRecordText, ClearedRecordIsExactlyTheKnownLine) {
  EXPECT_EQ(formatTemplRecord(clearedRecord("STAFF")),
            "\nSTAFF~0~0~0~0~0~0~0~0~0~0~0~0~0~0~2~2~2~2~0~0~0~0~0~0~0~0~0~0~0~0~0~0~0~~~~0~0~0~"
            "0~0~0~!");
}

TEST(TemplRecordText, EveryFieldRoundTripsAndTheWidestRecordFits) {
  // A 47-character title is the longest that fits the 48-byte title field, so the text is checked
  // against kTemplRecordMax at that length.
  CHANGES full = fullRecord(std::string(47, 'T'));
  std::string text = formatTemplRecord(full);
  EXPECT_LE(text.size(), kTemplRecordMax);
  EXPECT_EQ(text.front(), '\n');
  EXPECT_EQ(text.back(), '!');
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // Volume limits are written as the signed 32-bit values of their bits.
  EXPECT_NE(text.find("~-1~0~"), std::string::npos);
  // A limit of 4294967295 read as signed 32 bits is -1, and 1073741824 is 2 to the 30th; each
  // limit is followed by its volume flags.
  EXPECT_NE(text.find("~1073741824~1~"), std::string::npos);
  // substr(1) drops the leading line feed, since a line feed inside the text ends the record, as
  // the "cut record" case below shows.
  CHANGES back = parsed(text.substr(1));
  EXPECT_TRUE(sameRecord(back, full));
}

TEST(TemplRecordText, PathsAreWrittenOnlyWithTheirFlags) {
  CHANGES c = clearedRecord("P");
  std::strcpy(c.dirHome, "SYS:HOME");
  std::strcpy(c.dirLogin, "SYS:LOGIN");
  std::strcpy(c.dirBatch, "C:\\RUN.BAT");
  c.fdirLogin = 1;
  std::string text = formatTemplRecord(c);
  // The sequence is fdirHome 0, fdirLogin 1, fdirBatch 0, then the three paths. Only dirLogin is
  // written; the other two come out empty although their buffers hold text.
  EXPECT_NE(text.find("~0~1~0~~SYS:LOGIN~~0~"), std::string::npos) << text;
}

TEST(TemplRecordText, ListsWriteAtMostTenEntries) {
  // Counts of 12 come back as 10 with entry 9 intact. A count of -3 comes back as 0 with no volume
  // name read.
  CHANGES c = fullRecord("MANY");
  c.numVolumes = 12;
  c.numGroups = 12;
  std::string text = formatTemplRecord(c);
  CHANGES back = parsed(text.substr(1));
  EXPECT_EQ(back.numVolumes, 10);
  EXPECT_EQ(back.numGroups, 10);
  EXPECT_STREQ(back.group[9], c.group[9]);
  c.numVolumes = -3;
  c.numGroups = 0;
  back = parsed(formatTemplRecord(c).substr(1));
  EXPECT_EQ(back.numVolumes, 0);
  EXPECT_STREQ(back.volName[0], "");
}

// Each call overwrites word with the next field and returns 1. An empty field between two "~"
// still counts, and 0 is returned once pos equals end.
TEST(TemplRecordText, ReadTemplWordTakesOneFieldAtATime) {
  std::string text = "AB~~C";
  TemplCursor cursor{text.data(), text.data() + text.size()};
  std::string word = "junk";
  EXPECT_EQ(readTemplWord(cursor, word), 1);
  EXPECT_EQ(word, "AB");
  EXPECT_EQ(readTemplWord(cursor, word), 1);
  EXPECT_EQ(word, "");
  EXPECT_EQ(readTemplWord(cursor, word), 1);  // the last field needs no "~"
  EXPECT_EQ(word, "C");
  EXPECT_EQ(readTemplWord(cursor, word), 0);
  EXPECT_EQ(cursor.pos, cursor.end);
}

// Leading blanks and tabs are skipped and one sign is taken. Digits are then read up to the first
// other character, and results are clamped to INT32_MIN..INT32_MAX rather than wrapped. A sign
// followed by a blank gives 0.
TEST(TemplRecordText, TextToLongIsTheRunTimeConversionWithA32BitLong) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"13", 13},
      {"  -5", -5},
      {"+7x", 7},
      {"abc", 0},
      {"", 0},
      {"\t 42 ", 42},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-99999999999999999999", INT32_MIN},
      {"0013", 13},
      {"- 5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(templTextToLong(c.text), c.value);
  }
}

// Each case parses into a fresh initCHANGES record, so a field the text never reaches keeps its
// initial value, as fpwDays keeps 2 in the first case.
TEST(TemplRecordText, DamagedRecordsGiveWhatCanBeRead) {
  const std::string good = formatTemplRecord(fullRecord("GOOD")).substr(1);
  struct Case {
    const char* what;
    std::string text;
    void (*check)(const CHANGES&);
  } cases[] = {
      {"cut after the title and two numbers", "CUT~1~5",
       [](const CHANGES& c) {
         EXPECT_STREQ(c.title, "CUT");
         EXPECT_EQ(c.facctExpiryDate, 1);
         EXPECT_EQ(c.facctDisabled, 5);  // the last field needs no "~"
         EXPECT_EQ(c.facctBalance, 0);
         EXPECT_EQ(c.fpwDays, 2);
       }},
      {"no record end mark", good.substr(0, good.size() - 1),
       [](const CHANGES& c) { EXPECT_EQ(c.numGroups, 10); }},
      {"numbers beyond their fields",
       "N~70000~0~0~0~0~300~-1~256~0~99999999999~0~0~0~0~0~0~0~0~0~0~0~-2~",
       [](const CHANGES& c) {
         // 70000 wraps in the 16-bit facctExpiryDate to 70000 - 65536 = 4464. The values 300, -1
         // and 256 land in the three 8-bit date bytes as 44, 255 and 0. 99999999999 is clamped to
         // 2147483647 by the text conversion rather than wrapped, and -2 in the 8-bit minPwLength
         // becomes 254.
         EXPECT_EQ(c.facctExpiryDate, 4464);
         EXPECT_EQ(c.acctExpiryDate[0], 44);
         EXPECT_EQ(c.acctExpiryDate[1], 255);
         EXPECT_EQ(c.acctExpiryDate[2], 0);
         EXPECT_EQ(c.acctBalance, 2147483647);
         EXPECT_EQ(c.minPwLength, 254);
       }},
      {"texts longer than their room", std::string(60, 'T') + "~",
       [](const CHANGES& c) { EXPECT_EQ(std::string(c.title), std::string(47, 'T')); }},
      {"a group count of 3 with 2 names", upToVolumes("G", 0) + "1~0~3~ADMIN~STAFF~~",
       [](const CHANGES& c) {
         // After "3~" only ADMIN and STAFF follow before an empty field and the end of the text,
         // so numGroups is lowered to the 2 names read and group[2] stays empty.
         EXPECT_EQ(c.numGroups, 2);
         EXPECT_STREQ(c.group[1], "STAFF");
         EXPECT_STREQ(c.group[2], "");
       }},
      {"leading record end marks are skipped", "!!LEAD~1~",
       [](const CHANGES& c) {
         // The leading "!" marks are passed over before the title is read.
         EXPECT_STREQ(c.title, "LEAD");
         EXPECT_EQ(c.facctExpiryDate, 1);
       }},
      {"a cut record does not take the next record's fields", "CUT~1~\nNEXT~7~7~!",
       [](const CHANGES& c) {
         // The line feed ends the first record, so NEXT's fields are not read into it and
         // facctDisabled keeps 0.
         EXPECT_STREQ(c.title, "CUT");
         EXPECT_EQ(c.facctDisabled, 0);
       }},
      {"empty text", "", [](const CHANGES& c) { EXPECT_STREQ(c.title, ""); }},
      {"only the end mark", "!", [](const CHANGES& c) { EXPECT_STREQ(c.title, ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(parsed(c.text));
  }
}

TEST(TemplRecordText, VolumeListsCutShortKeepOnlyWholeEntries) {
  // With numVolumes 5, "SYS~100~0" is a whole entry of name, limit and flags. VOL1 lacks its limit
  // and flags, so the count drops to 1.
  CHANGES c = parsed(upToVolumes("V", 5) + "SYS~100~0~VOL1~");
  EXPECT_EQ(c.numVolumes, 1);
  EXPECT_STREQ(c.volName[0], "SYS");
  EXPECT_EQ(c.volLimit[0], 100u);
  EXPECT_STREQ(c.volName[1], "");  // the half-read entry is no entry
  // A count of 50 with two whole entries before "!" gives 2.
  c = parsed(upToVolumes("V", 50) + "A~1~0~B~2~0~!");
  EXPECT_EQ(c.numVolumes, 2);
}

// Two old records, as the older program wrote them: only the first has a password rule.
const std::string kOldFile =
    "STAFF~1~12/31/99~12~31~99~1~4~SYS:HOME~1~1~6~1~40~100~-50~STAFF~EVERYONE~~SYS:LOGIN.SCR~"
    "SYS~1~2048~VOL1~0~~"
    "STUDENTS~0~0~~0~0~0~~~~!";

// In the old layout no counts are stored: the group list and the volume list each end at an empty
// field. A volume entry is a name and a 1/0 limit mark, with an amount only after 1.
TEST(OldTemplRecord, EveryFieldGoesToItsPlace) {
  CHANGES c;
  initCHANGES(&c);
  std::size_t used = parseOldTemplRecord(kOldFile.data(), kOldFile.size(), &c);
  // used is the offset of the second record's title, so the next parse can start there.
  EXPECT_EQ(kOldFile.substr(used, 9), "STUDENTS~");
  EXPECT_STREQ(c.title, "STAFF");
  EXPECT_EQ(c.facctExpiryDate, 1);
  EXPECT_EQ(c.acctExpiryDate[0], 12);
  EXPECT_EQ(c.acctExpiryDate[1], 31);
  EXPECT_EQ(c.acctExpiryDate[2], 99);
  EXPECT_EQ(c.fmaxConnect, 1);
  EXPECT_EQ(c.maxConnect, 4);
  EXPECT_STREQ(c.dirHome, "SYS:HOME");
  EXPECT_EQ(c.fdirHome, 1);
  EXPECT_EQ(c.freqPw, 1);
  EXPECT_EQ(c.funiqPw, 1);
  EXPECT_EQ(c.minPwLength, 6);
  EXPECT_EQ(c.fminPwLength, 1);
  EXPECT_EQ(c.freqPwChg, 1);
  EXPECT_EQ(c.pwDays, 40);
  EXPECT_EQ(c.fpwDays, 2);
  EXPECT_EQ(c.acctBalance, 100);
  EXPECT_EQ(c.acctLowLimit, -50);
  // The amounts are filled while their flags stay 0.
  EXPECT_EQ(c.facctBalance, 0);
  EXPECT_EQ(c.facctLowLimit, 0);
  EXPECT_EQ(c.numGroups, 2);
  EXPECT_STREQ(c.group[1], "EVERYONE");
  EXPECT_EQ(c.fgroups, 0);
  EXPECT_STREQ(c.dirLogin, "SYS:LOGIN.SCR");
  EXPECT_EQ(c.fdirLogin, 1);
  EXPECT_EQ(c.numVolumes, 2);
  EXPECT_EQ(c.fvolumes, 0);
  // A volume with a limit keeps its amount; one without gets the no-limit value.
  EXPECT_EQ(c.volLimit[0], 2048u);
  EXPECT_EQ(c.volFlags[0], 0);
  EXPECT_STREQ(c.volName[1], "VOL1");
  EXPECT_EQ(c.volLimit[1], kNoVolumeLimit);
  EXPECT_EQ(c.volFlags[1], 1);

  CHANGES second;
  initCHANGES(&second);
  parseOldTemplRecord(kOldFile.data() + used, kOldFile.size() - used, &second);
  EXPECT_STREQ(second.title, "STUDENTS");
  // With its password rule off, STUDENTS keeps funiqPw at the initial 2, while STAFF's rule set
  // freqPw, funiqPw and fminPwLength to 1.
  EXPECT_EQ(second.freqPw, 0);
  EXPECT_EQ(second.funiqPw, 2);
  EXPECT_EQ(second.minPwLength, 0);
  EXPECT_EQ(second.fminPwLength, 0);
  EXPECT_EQ(second.pwDays, 0);
  EXPECT_EQ(second.numGroups, 0);
  EXPECT_EQ(second.fdirHome, 0);
}

TEST(OldTemplRecord, IndexStopsAtTheEndMarkAndAtTheHundredthRecord) {
  // The first start is 0 and the second is the offset of STUDENTS; the "!" after it ends the
  // index.
  auto starts = indexOldTempl(kOldFile.data(), kOldFile.size());
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], 0);
  EXPECT_EQ(kOldFile.substr(static_cast<std::size_t>(starts[1]), 8), "STUDENTS");

  std::string many;
  // 120 short records are built here. The index stops at 100 starts, the last of them being T99.
  for (int i = 0; i < 120; ++i) many += "T" + std::to_string(i) + "~0~0~~0~0~0~~~~";
  many += "!";
  starts = indexOldTempl(many.data(), many.size());
  ASSERT_EQ(starts.size(), 100u);
  CHANGES c;
  initCHANGES(&c);
  parseOldTemplRecord(many.data() + starts[99], many.size() - static_cast<std::size_t>(starts[99]),
                      &c);
  EXPECT_STREQ(c.title, "T99");
}

// Every start found is parsed and checked against the limits: counts within kMaxGroups and
// kMaxVolumes, and a title that isTemplText accepts. An "!" inside a record ends the index after
// that record, so "B" is not found.
TEST(OldTemplRecord, DamagedOldRecordsGiveWhatCanBeRead) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t records;
  } cases[] = {
      {"cut inside the group list", "A~0~0~~0~0~0~ADMINS~STA", 1},
      {"cut right after the title", "A~", 1},
      {"end mark inside a record", "A~0~0~~!B~0~", 1},
      {"more than ten groups and volumes",
       "A~0~0~~0~0~0~G1~G2~G3~G4~G5~G6~G7~G8~G9~G10~G11~G12~~~V1~0~V2~0~V3~0~V4~0~V5~0~V6~0~"
       "V7~0~V8~0~V9~0~V10~0~V11~1~5~~B~0~0~~0~0~0~~~~!",
       2},
      {"nothing but the end mark", "!", 0},
      {"empty file", "", 0},
      {"marks of the current layout in texts", "A!B\nC~0~0~~0~0~0~~~~!", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto starts = indexOldTempl(c.text.data(), c.text.size());
    EXPECT_EQ(starts.size(), c.records);
    for (int32_t s : starts) {
      CHANGES rec;
      initCHANGES(&rec);
      auto from = static_cast<std::size_t>(s);
      parseOldTemplRecord(c.text.data() + from, c.text.size() - from, &rec);
      EXPECT_LE(rec.numGroups, kMaxGroups);
      EXPECT_LE(rec.numVolumes, kMaxVolumes);
      EXPECT_TRUE(isTemplText(rec.title)) << rec.title;
    }
  }
  CHANGES rec;
  initCHANGES(&rec);
  std::string many = cases[3].text;
  parseOldTemplRecord(many.data(), many.size(), &rec);
  // G1..G12 keep their first ten. V11, the one volume with a limit, lies beyond the ten kept.
  EXPECT_EQ(rec.numGroups, 10);
  EXPECT_STREQ(rec.group[9], "G10");
  EXPECT_EQ(rec.numVolumes, 10);
  EXPECT_STREQ(rec.volName[9], "V10");
  std::string marks = cases[6].text;
  initCHANGES(&rec);
  parseOldTemplRecord(marks.data(), marks.size(), &rec);
  // The "!" and the line feed are dropped from the title, so "A!B\nC" reads as ABC.
  EXPECT_STREQ(rec.title, "ABC");
}

}  // namespace
}  // namespace velm
