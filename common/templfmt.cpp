#include "templfmt.h"

#include <algorithm>
#include <cstddef>

namespace velm {
namespace {

bool isVolumeBlock(const ChangesField& f) { return f.offset == offsetof(CHANGES, volName); }
bool isGroupBlock(const ChangesField& f) { return f.offset == offsetof(CHANGES, group); }

// The volume list is written entry by entry (name, limit, flags); its three arrays follow
// each other in the field table, and these are the two to step over.
constexpr int kVolumeArraysAfterName = 2;

int clampCount(int16_t count, int most) { return std::clamp<int>(count, 0, most); }

// The flag that says whether a path field is written; 1 for any other text.
int16_t pathFlag(const CHANGES& t, const ChangesField& f) {
  if (f.offset == offsetof(CHANGES, dirHome)) return t.fdirHome;
  if (f.offset == offsetof(CHANGES, dirLogin)) return t.fdirLogin;
  if (f.offset == offsetof(CHANGES, dirBatch)) return t.fdirBatch;
  return 1;
}

void appendNumber(std::string& out, const ChangesField& f, int64_t value) {
  // Volume limits go out as signed 32-bit values, like every long of the record, so the
  // reader's text-to-long conversion gives back the same bits.
  if (f.kind == FieldKind::UInt32) value = static_cast<int32_t>(static_cast<uint32_t>(value));
  out += std::to_string(value);
  out += kTemplFieldEnd;
}

void appendText(std::string& out, const std::string& text) {
  out += text;
  out += kTemplFieldEnd;
}

// A text field holds a zero-terminated text: a zero byte read from a file ends it.
std::string textOf(const std::string& word) { return word.substr(0, word.find('\0')); }

void storeWord(CHANGES& t, const ChangesField& f, int index, const std::string& word) {
  if (f.kind == FieldKind::Text)
    setFieldText(t, f, index, textOf(word));
  else
    setFieldNumber(t, f, index, templTextToLong(word));
}

const ChangesField& field(std::size_t offset) {
  for (const ChangesField* f = changesFieldsBegin(); f != changesFieldsEnd(); ++f)
    if (f->offset == offset) return *f;
  return *changesFieldsBegin();
}

void clearVolume(CHANGES& t, int i) {
  std::fill(std::begin(t.volName[i]), std::end(t.volName[i]), '\0');
  t.volLimit[i] = 0;
  t.volFlags[i] = 0;
}

// An old record's texts may hold bytes that the current layout reserves ("!" ends a
// record, a line feed starts one); they cannot come from the old program's own dialogs,
// so they are dropped rather than allowed to break the converted file.
std::string oldText(const std::string& word) {
  std::string text;
  for (char ch : textOf(word))
    if (ch != kTemplRecordEnd && ch != '\n' && ch != '\r') text += ch;
  return text;
}

// Reads the fields of one old record; every `take` that fails ends the record.
class OldReader {
 public:
  OldReader(const char* text, std::size_t length) : cursor_{text, text + length}, start_(text) {}

  // The closing "!" of the file is never a field.
  bool take() {
    if (cursor_.pos < cursor_.end && *cursor_.pos == kTemplRecordEnd) return false;
    return readTemplWord(cursor_, word) != 0;
  }
  int32_t number() const { return templTextToLong(word); }
  std::string text() const { return oldText(word); }
  std::size_t used() const { return static_cast<std::size_t>(cursor_.pos - start_); }

  std::string word;

 private:
  TemplCursor cursor_;
  const char* start_;
};

void readOldRecord(OldReader& in, CHANGES& t) {
  const ChangesField& title = field(offsetof(CHANGES, title));
  const ChangesField& dirHome = field(offsetof(CHANGES, dirHome));
  const ChangesField& dirLogin = field(offsetof(CHANGES, dirLogin));
  const ChangesField& volName = field(offsetof(CHANGES, volName));
  const ChangesField& group = field(offsetof(CHANGES, group));

  if (!in.take()) return;
  setFieldText(t, title, 0, in.text());

  if (!in.take()) return;
  t.facctExpiryDate = static_cast<int16_t>(in.number());
  if (in.number() == 1) {
    if (!in.take()) return;  // account_expiration: the date as text, not used
    for (uint8_t& part : t.acctExpiryDate) {
      if (!in.take()) return;
      part = static_cast<uint8_t>(in.number());
    }
  }

  if (!in.take()) return;
  t.fmaxConnect = static_cast<int16_t>(in.number());
  if (in.number() == 1) {
    if (!in.take()) return;
    t.maxConnect = static_cast<uint8_t>(in.number());
  }

  if (!in.take()) return;
  setFieldText(t, dirHome, 0, in.text());
  t.fdirHome = t.dirHome[0] != '\0' ? 1 : 0;

  if (!in.take()) return;
  t.freqPw = static_cast<int16_t>(in.number());
  if (in.number() == 1) {
    if (!in.take()) return;
    t.funiqPw = static_cast<int16_t>(in.number());
    if (!in.take()) return;
    t.minPwLength = static_cast<uint8_t>(in.number());
    t.fminPwLength = t.minPwLength != 0 ? 1 : 0;
    if (!in.take()) return;
    t.freqPwChg = static_cast<int16_t>(in.number());
    if (in.number() == 1) {
      if (!in.take()) return;
      t.pwDays = static_cast<int16_t>(in.number());
    }
  }

  if (!in.take()) return;
  t.acctBalance = in.number();
  if (!in.take()) return;
  t.acctLowLimit = in.number();

  // Groups up to the empty field; names beyond the tenth are passed over.
  for (;;) {
    if (!in.take()) return;
    if (in.word.empty()) break;
    if (t.numGroups < kMaxGroups && !in.text().empty()) {
      setFieldText(t, group, t.numGroups, in.text());
      ++t.numGroups;
    }
  }

  if (!in.take()) return;
  setFieldText(t, dirLogin, 0, in.text());
  t.fdirLogin = t.dirLogin[0] != '\0' ? 1 : 0;

  // Volumes up to the empty field. The old switch says whether the volume has a limit
  // (the amount follows); the record's volFlags says the opposite, that the entry holds
  // the no-limit value, and an unlimited old entry gets that value as its limit.
  for (;;) {
    if (!in.take()) return;
    if (in.word.empty()) break;
    std::string name = in.text();
    if (!in.take()) return;
    bool limited = in.number() == 1;
    uint32_t limit = kNoVolumeLimit;
    if (limited) {
      if (!in.take()) return;
      limit = static_cast<uint32_t>(in.number());
    }
    if (t.numVolumes < kMaxVolumes && !name.empty()) {
      int i = t.numVolumes;
      setFieldText(t, volName, i, name);
      t.volLimit[i] = limit;
      t.volFlags[i] = limit >= kNoVolumeLimit ? 1 : 0;
      ++t.numVolumes;
    }
  }
}

}  // namespace

int16_t readTemplWord(TemplCursor& cursor, std::string& word) {
  word.clear();
  if (cursor.pos >= cursor.end) return 0;
  if (*cursor.pos == kTemplFieldEnd) {
    ++cursor.pos;
    return 1;
  }
  const char* tilde = std::find(cursor.pos, cursor.end, kTemplFieldEnd);
  word.assign(cursor.pos, tilde);
  cursor.pos = tilde == cursor.end ? tilde : tilde + 1;
  return 1;
}

int32_t templTextToLong(const std::string& text) {
  std::size_t i = 0;
  auto space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
  while (i < text.size() && space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) value = limit;  // saturates, and stays small enough not to overflow
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::string formatTemplRecord(const CHANGES& t) {
  std::string out(1, kTemplRecordStart);
  for (const ChangesField* f = changesFieldsBegin(); f != changesFieldsEnd(); ++f) {
    if (isVolumeBlock(*f)) {
      const ChangesField& limit = f[1];
      const ChangesField& flags = f[2];
      for (int i = 0; i < clampCount(t.numVolumes, kMaxVolumes); ++i) {
        appendText(out, fieldText(t, *f, i));
        appendNumber(out, limit, fieldNumber(t, limit, i));
        appendNumber(out, flags, fieldNumber(t, flags, i));
      }
      f += kVolumeArraysAfterName;
    } else if (isGroupBlock(*f)) {
      for (int i = 0; i < clampCount(t.numGroups, kMaxGroups); ++i)
        appendText(out, fieldText(t, *f, i));
    } else if (f->kind == FieldKind::Text) {
      appendText(out, pathFlag(t, *f) != 0 ? fieldText(t, *f) : std::string());
    } else {
      for (int i = 0; i < f->count; ++i) appendNumber(out, *f, fieldNumber(t, *f, i));
    }
  }
  out += kTemplRecordEnd;
  return out;
}

void parseTemplRecord(const char* text, std::size_t length, CHANGES* pTempl) {
  const char* end = text + length;
  const char* start = text;
  while (start < end && *start == kTemplRecordEnd) ++start;
  // A line feed before the "!" means the record was cut and the next one follows: the
  // record ends there rather than taking the next record's fields as its own.
  const char* stop = start;
  while (stop < end && *stop != kTemplRecordEnd && *stop != kTemplRecordStart) ++stop;
  if (stop == start) return;

  CHANGES& t = *pTempl;
  TemplCursor cursor{start, stop};
  std::string word;
  for (const ChangesField* f = changesFieldsBegin(); f != changesFieldsEnd(); ++f) {
    if (isVolumeBlock(*f)) {
      const ChangesField& limit = f[1];
      const ChangesField& flags = f[2];
      const int wanted = clampCount(t.numVolumes, kMaxVolumes);
      int done = 0;
      for (; done < wanted; ++done) {
        if (!readTemplWord(cursor, word)) break;
        setFieldText(t, *f, done, word);
        if (!readTemplWord(cursor, word)) break;
        storeWord(t, limit, done, word);
        if (!readTemplWord(cursor, word)) break;
        storeWord(t, flags, done, word);
      }
      if (done < wanted) {
        if (done < kMaxVolumes) clearVolume(t, done);  // a half-read entry is no entry
        t.numVolumes = static_cast<int16_t>(done);
        return;
      }
      t.numVolumes = static_cast<int16_t>(done);
      f += kVolumeArraysAfterName;
    } else if (isGroupBlock(*f)) {
      const int wanted = clampCount(t.numGroups, kMaxGroups);
      int done = 0;
      while (done < wanted && readTemplWord(cursor, word) && !textOf(word).empty())
        setFieldText(t, *f, done++, textOf(word));
      t.numGroups = static_cast<int16_t>(done);
    } else {
      for (int i = 0; i < f->count; ++i) {
        if (!readTemplWord(cursor, word)) return;
        storeWord(t, *f, i, word);
      }
    }
  }
}

std::size_t parseOldTemplRecord(const char* text, std::size_t length, CHANGES* pTempl) {
  OldReader in(text, length);
  readOldRecord(in, *pTempl);
  return in.used();
}

std::vector<int32_t> indexOldTempl(const char* text, std::size_t length, std::size_t most) {
  std::vector<int32_t> starts;
  std::size_t pos = 0;
  while (starts.size() < most && pos < length && text[pos] != kTemplRecordEnd &&
         pos <= static_cast<std::size_t>(INT32_MAX)) {
    starts.push_back(static_cast<int32_t>(pos));
    CHANGES scratch;
    initCHANGES(&scratch);
    std::size_t used = parseOldTemplRecord(text + pos, length - pos, &scratch);
    if (used == 0) break;
    pos += used;
  }
  return starts;
}

}  // namespace velm
