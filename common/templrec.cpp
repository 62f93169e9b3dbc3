/*
 * Describes every CHANGES field in one table (name, kind, byte offset, element count, element
 * size) and reads and writes any element of a record through that table alone. An element's
 * address is the field offset plus index times element size. Numbers are copied in and out with
 * memcpy because the record is byte-packed. Texts live in zero-padded arrays that always keep
 * their last byte for the terminator. The template file writer and reader walk the table in order,
 * so its order is the file's field order; the file also holds the checks on text a template file
 * can store.
 */
#include "templrec.h"

#include <cstring>
#include <iterator>

namespace velm {

// The whole record is zeroed first, which leaves every text empty and its room zero-filled. The
// four flags are set after that because 0 is not neutral for them: freqPw 0 means not required,
// and fpwDays 0 sets pwDays.
void initCHANGES(CHANGES* pChg) {
  std::memset(pChg, 0, sizeof *pChg);
  pChg->fpwDays = 2;
  pChg->freqPw = 2;
  pChg->freqPwChg = 2;
  pChg->funiqPw = 2;
}

namespace {

// #name gives the member's own name as the field name that findChangesField matches exactly.
// VELM_ARRAY takes the count from the member's array length and the size from one element, so
// acctExpiryDate gets count 3 and size 1.
#define VELM_FIELD(name, kind, count, size) \
  { #name, FieldKind::kind, offsetof(CHANGES, name), count, size }
#define VELM_NUMBER(name, kind) VELM_FIELD(name, kind, 1, sizeof(CHANGES::name))
#define VELM_ARRAY(name, kind) \
  VELM_FIELD(name, kind, static_cast<int>(std::size(CHANGES{}.name)), sizeof(CHANGES::name[0]))

// This order is the current file layout, since the writer and reader step through it in turn. They
// take volLimit and volFlags as the two entries right after volName, so those three must stay
// together and in that order.
const ChangesField kFields[] = {
    VELM_FIELD(title, Text, 1, kTitleSize),
    VELM_NUMBER(facctExpiryDate, Int16),
    VELM_NUMBER(facctDisabled, Int16),
    VELM_NUMBER(facctBalance, Int16),
    VELM_NUMBER(facctLowLimit, Int16),
    VELM_NUMBER(facctAddBalance, Int16),
    VELM_ARRAY(acctExpiryDate, UInt8),
    VELM_NUMBER(acctDisabled, UInt8),
    VELM_NUMBER(acctBalance, Int32),
    VELM_NUMBER(acctLowLimit, Int32),
    VELM_NUMBER(acctAddBalance, Int32),
    VELM_NUMBER(fpwExpiryDate, Int16),
    VELM_NUMBER(fminPwLength, Int16),
    VELM_NUMBER(fpwDays, Int16),
    VELM_NUMBER(freqPw, Int16),
    VELM_NUMBER(freqPwChg, Int16),
    VELM_NUMBER(funiqPw, Int16),
    VELM_ARRAY(pwExpiryDate, UInt8),
    VELM_NUMBER(minPwLength, UInt8),
    VELM_NUMBER(pwDays, Int16),
    VELM_NUMBER(fmaxConnect, Int16),
    VELM_NUMBER(fgrLogAllowed, Int16),
    VELM_NUMBER(fgrLogRemain, Int16),
    VELM_NUMBER(maxConnect, UInt8),
    VELM_NUMBER(grLogAllowed, UInt8),
    VELM_NUMBER(grLogRemain, UInt8),
    VELM_NUMBER(ffullname, Int16),
    VELM_NUMBER(fdirHome, Int16),
    VELM_NUMBER(fdirLogin, Int16),
    VELM_NUMBER(fdirBatch, Int16),
    VELM_FIELD(dirHome, Text, 1, kPathSize),
    VELM_FIELD(dirLogin, Text, 1, kPathSize),
    VELM_FIELD(dirBatch, Text, 1, kPathSize),
    VELM_NUMBER(fvolumes, Int16),
    VELM_NUMBER(overwriteVolumes, Int16),
    VELM_NUMBER(numVolumes, Int16),
    VELM_FIELD(volName, Text, kMaxVolumes, kNameSize),
    VELM_ARRAY(volLimit, UInt32),
    VELM_ARRAY(volFlags, Int16),
    VELM_NUMBER(fgroups, Int16),
    VELM_NUMBER(overwriteGroups, Int16),
    VELM_NUMBER(numGroups, Int16),
    VELM_FIELD(group, Text, kMaxGroups, kNameSize),
};

#undef VELM_ARRAY
#undef VELM_NUMBER
#undef VELM_FIELD

// Index 2 of volLimit lies 8 bytes past the field's offset; callers keep index below the field's
// count.
unsigned char* elementOf(CHANGES& rec, const ChangesField& field, int index) {
  return reinterpret_cast<unsigned char*>(&rec) + field.offset +
         static_cast<std::size_t>(index) * field.size;
}
const unsigned char* elementOf(const CHANGES& rec, const ChangesField& field, int index) {
  return reinterpret_cast<const unsigned char*>(&rec) + field.offset +
         static_cast<std::size_t>(index) * field.size;
}

// The record is packed, so its numbers are copied out and in rather than referenced.
template <typename T>
T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace

const ChangesField* changesFieldsBegin() { return std::begin(kFields); }
const ChangesField* changesFieldsEnd() { return std::end(kFields); }

const ChangesField* findChangesField(const std::string& name) {
  for (const ChangesField& f : kFields)
    if (name == f.name) return &f;
  return nullptr;
}

int64_t fieldNumber(const CHANGES& rec, const ChangesField& field, int index) {
  const unsigned char* p = elementOf(rec, field, index);
  switch (field.kind) {
    case FieldKind::Int16:
      return load<int16_t>(p);
    case FieldKind::Int32:
      return load<int32_t>(p);
    case FieldKind::UInt32:
      return load<uint32_t>(p);
    case FieldKind::UInt8:
      return *p;
    case FieldKind::Text:
      break;
  }
  return 0;
}

// An Int16 given 40000 stores -25536, a UInt8 given 300 stores 44, and a UInt32 given -1 stores
// 4294967295; a Text field is left as it was.
void setFieldNumber(CHANGES& rec, const ChangesField& field, int index, int64_t value) {
  unsigned char* p = elementOf(rec, field, index);
  // Narrowing goes through the unsigned type of the same width: the value wraps.
  auto bits = static_cast<uint64_t>(value);
  switch (field.kind) {
    case FieldKind::Int16:
      store(p, static_cast<int16_t>(static_cast<uint16_t>(bits)));
      break;
    case FieldKind::Int32:
      store(p, static_cast<int32_t>(static_cast<uint32_t>(bits)));
      break;
    case FieldKind::UInt32:
      store(p, static_cast<uint32_t>(bits));
      break;
    case FieldKind::UInt8:
      *p = static_cast<uint8_t>(bits);
      break;
    case FieldKind::Text:
      break;
  }
}

int64_t fieldMin(const ChangesField& field) {
  switch (field.kind) {
    case FieldKind::Int16:
      return INT16_MIN;
    case FieldKind::Int32:
      return INT32_MIN;
    default:
      return 0;
  }
}

int64_t fieldMax(const ChangesField& field) {
  switch (field.kind) {
    case FieldKind::Int16:
      return INT16_MAX;
    case FieldKind::Int32:
      return INT32_MAX;
    case FieldKind::UInt32:
      return UINT32_MAX;
    case FieldKind::UInt8:
      return UINT8_MAX;
    case FieldKind::Text:
      break;
  }
  return 0;
}

// Scanning stops at the first zero or after size - 1 bytes, so a 48-byte title with no zero gives
// 47 characters and the read never goes past its room.
std::string fieldText(const CHANGES& rec, const ChangesField& field, int index) {
  const char* p = reinterpret_cast<const char*>(elementOf(rec, field, index));
  std::size_t n = 0;
  while (n + 1 < field.size && p[n] != '\0') ++n;
  return std::string(p, n);
}

// The whole room is cleared before the copy, so no tail of a longer earlier text survives; a
// 60-character title keeps its first 47 characters and a zero.
void setFieldText(CHANGES& rec, const ChangesField& field, int index, const std::string& text) {
  unsigned char* p = elementOf(rec, field, index);
  std::size_t n = text.size() < field.size ? text.size() : field.size - 1;
  std::memset(p, 0, field.size);
  std::memcpy(p, text.data(), n);
}

bool isTemplText(const std::string& text) {
  return text.find_first_of("~!\n") == std::string::npos;
}

// A title of only blanks ends in a blank, so the trailing-blank test rejects it too. Bytes 128 and
// up pass the control-character test because each byte is compared as unsigned.
bool isTemplTitle(const std::string& title) {
  if (title.empty() || title.back() == ' ' || !isTemplText(title)) return false;
  for (char c : title) {
    const auto ch = static_cast<unsigned char>(c);
    if (ch < 32 || ch == 127) return false;
  }
  return true;
}

}  // namespace velm
