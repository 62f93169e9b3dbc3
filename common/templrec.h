// The template and change record, CHANGES, with the bookkeeping records of the template
// store. One CHANGES record carries a set of account restrictions everywhere: a stored
// template, the template an adding run applies, the changes of a modify run, the
// restrictions read from one account. Each settable field has an "f" flag: 0 leave the
// account's value, 1 set it, 2 a meaning of the field's own (see the field comments).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velm {

constexpr int kMaxTemplates = 100;  // templates one file index holds
constexpr int kMaxVolumes = 10;
constexpr int kMaxGroups = 10;
constexpr std::size_t kTitleSize = 48;  // texts hold size - 1 characters and a zero
constexpr std::size_t kPathSize = 80;
constexpr std::size_t kNameSize = 48;
constexpr uint32_t kNoVolumeLimit = 0x40000000u;  // a volLimit of this value: no limit

#pragma pack(push, 1)
struct CHANGES {
  char title[kTitleSize];   // upper case, unique in its file; matched with DEPARTMENT
  int16_t facctExpiryDate;  // 2: no expiration (acctExpiryDate all zero)
  int16_t facctDisabled;
  int16_t facctBalance;
  int16_t facctLowLimit;      // 2: unlimited credit (acctLowLimit -2147483648)
  int16_t facctAddBalance;    // 1: add acctAddBalance to the balance
  uint8_t acctExpiryDate[3];  // month 1-12, day 1-31, year - 1900
  uint8_t acctDisabled;       // 0 enabled, 1 disabled
  int32_t acctBalance;
  int32_t acctLowLimit;
  int32_t acctAddBalance;
  int16_t fpwExpiryDate;  // 2: no password expiration (pwExpiryDate all zero)
  int16_t fminPwLength;   // not applied when freqPw is 0
  int16_t fpwDays;        // 2 leave; anything else sets pwDays
  int16_t freqPw;         // 2 leave, 1 required, 0 not required
  int16_t freqPwChg;      // 2 not stated, 1 periodic change on, 0 off
  int16_t funiqPw;        // 2 leave, 1 unique passwords required, 0 not
  uint8_t pwExpiryDate[3];
  uint8_t minPwLength;
  int16_t pwDays;  // 0 when periodic change is off
  int16_t fmaxConnect;
  int16_t fgrLogAllowed;
  int16_t fgrLogRemain;
  uint8_t maxConnect;
  uint8_t grLogAllowed;
  uint8_t grLogRemain;
  int16_t ffullname;  // list runs: the report shows the full name
  int16_t fdirHome;
  int16_t fdirLogin;
  int16_t fdirBatch;
  char dirHome[kPathSize];   // "VOLUME:DIR\SUBDIR" under which home directories are made
  char dirLogin[kPathSize];  // login script file to copy
  char dirBatch[kPathSize];  // DOS path of the batch file run for new accounts
  int16_t fvolumes;
  int16_t overwriteVolumes;  // 1 replace the account's volume limits, 0 add to them
  int16_t numVolumes;        // 0..10
  char volName[kMaxVolumes][kNameSize];
  uint32_t volLimit[kMaxVolumes];  // kilobytes; kNoVolumeLimit for none
  int16_t volFlags[kMaxVolumes];   // 1 when the entry's limit is kNoVolumeLimit
  int16_t fgroups;
  int16_t overwriteGroups;  // 1 replace the account's groups, 0 add to them
  int16_t numGroups;        // 0..10
  char group[kMaxGroups][kNameSize];
};
#pragma pack(pop)
static_assert(sizeof(CHANGES) == 1381, "CHANGES is byte-packed");

// Sets every field to 0 or empty, except the four tri-state flags fpwDays, freqPw,
// freqPwChg and funiqPw, which become 2: the record changes nothing when applied.
void initCHANGES(CHANGES* pChg);

// One entry of a template file index. The two columns are indexed differently: filePos by
// the template's position in the file, order by its position in the sorted title list.
struct TEMPLFILE_INFO {
  int32_t filePos;  // byte position of the first character of template k's title
  int16_t order;    // list position p shows file template order[p]
};
using TemplIndex = std::array<TEMPLFILE_INFO, kMaxTemplates>;

// The loaded template file (global `tdata`).
struct TEMPL_DATA {
  int16_t fTemplLoaded = 0;  // a template file was loaded or created since the start
  int16_t fOldTempl = 0;     // the file being edited was converted from the old layout
  int16_t nTotalTempl = 0;   // templates in the file being edited
  char TemplFilename[128] = {};
  std::string ptfilename;  // the working copy while the template list dialog is open
  int32_t lSize = 0;
  int16_t curLocInFile = 0;  // file position number of the template written last
};

// ---- The fields by name: one table serves the file writer and reader, the command line
// and any display of a record.

enum class FieldKind : uint8_t { Text, Int16, Int32, UInt32, UInt8 };

struct ChangesField {
  const char* name;
  FieldKind kind;
  std::size_t offset;  // of element 0
  int count;           // elements (1 for a scalar)
  std::size_t size;    // bytes of one element (a text's room includes its zero)
};

// Every field of CHANGES in record order.
const ChangesField* changesFieldsBegin();
const ChangesField* changesFieldsEnd();
// The field called `name` exactly, or nullptr.
const ChangesField* findChangesField(const std::string& name);

// Element `index` of a number field, as the field's type holds it.
int64_t fieldNumber(const CHANGES& rec, const ChangesField& field, int index = 0);
// Stores `value` into a number field, wrapping to the field's width as the type does.
void setFieldNumber(CHANGES& rec, const ChangesField& field, int index, int64_t value);
// The lowest and highest value a number field takes.
int64_t fieldMin(const ChangesField& field);
int64_t fieldMax(const ChangesField& field);
// Element `index` of a text field (never more than its room minus one).
std::string fieldText(const CHANGES& rec, const ChangesField& field, int index = 0);
// Stores `text` into a text field, cut to its room minus one.
void setFieldText(CHANGES& rec, const ChangesField& field, int index, const std::string& text);

// Text fields of a template file cannot hold these: "~" ends a field, "!" a record, and a
// line feed starts the next record.
bool isTemplText(const std::string& text);

// A title a user list's DEPARTMENT column can name: not empty and not only blanks, no
// control character (a TAB or CR would split or vanish from the list's column), no
// trailing blank (the adding run drops it from the column), and a template text.
bool isTemplTitle(const std::string& title);

}  // namespace velm
