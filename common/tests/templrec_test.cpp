/*
 * Checks the field table of CHANGES. Each entry gives a name, a byte offset, a kind and a count,
 * and findChangesField looks entries up by exact name. fieldNumber, setFieldNumber, fieldText and
 * setFieldText read and write a record through an entry. The tests also pin the starting values
 * initCHANGES writes and the marks isTemplText refuses.
 */
#include "templrec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace velm {
namespace {

TEST(TemplRecord, FieldsInOrderWithTheSystemsWidths) {
  struct Expect {
    const char* name;
    std::size_t offset;
    FieldKind kind;
    int count;
  } expected[] = {
      {"title", 0, FieldKind::Text, 1},
      {"facctExpiryDate", 48, FieldKind::Int16, 1},
      {"facctDisabled", 50, FieldKind::Int16, 1},
      {"facctBalance", 52, FieldKind::Int16, 1},
      {"facctLowLimit", 54, FieldKind::Int16, 1},
      {"facctAddBalance", 56, FieldKind::Int16, 1},
      {"acctExpiryDate", 58, FieldKind::UInt8, 3},
      {"acctDisabled", 61, FieldKind::UInt8, 1},
      {"acctBalance", 62, FieldKind::Int32, 1},
      {"acctLowLimit", 66, FieldKind::Int32, 1},
      {"acctAddBalance", 70, FieldKind::Int32, 1},
      {"fpwExpiryDate", 74, FieldKind::Int16, 1},
      {"fminPwLength", 76, FieldKind::Int16, 1},
      {"fpwDays", 78, FieldKind::Int16, 1},
      {"freqPw", 80, FieldKind::Int16, 1},
      {"freqPwChg", 82, FieldKind::Int16, 1},
      {"funiqPw", 84, FieldKind::Int16, 1},
      {"pwExpiryDate", 86, FieldKind::UInt8, 3},
      {"minPwLength", 89, FieldKind::UInt8, 1},
      {"pwDays", 90, FieldKind::Int16, 1},
      {"fmaxConnect", 92, FieldKind::Int16, 1},
      {"fgrLogAllowed", 94, FieldKind::Int16, 1},
      {"fgrLogRemain", 96, FieldKind::Int16, 1},
      {"maxConnect", 98, FieldKind::UInt8, 1},
      {"grLogAllowed", 99, FieldKind::UInt8, 1},
      {"grLogRemain", 100, FieldKind::UInt8, 1},
      {"ffullname", 101, FieldKind::Int16, 1},
      {"fdirHome", 103, FieldKind::Int16, 1},
      {"fdirLogin", 105, FieldKind::Int16, 1},
      {"fdirBatch", 107, FieldKind::Int16, 1},
      {"dirHome", 109, FieldKind::Text, 1},
      {"dirLogin", 189, FieldKind::Text, 1},
      {"dirBatch", 269, FieldKind::Text, 1},
      {"fvolumes", 349, FieldKind::Int16, 1},
      {"overwriteVolumes", 351, FieldKind::Int16, 1},
      {"numVolumes", 353, FieldKind::Int16, 1},
      {"volName", 355, FieldKind::Text, 10},
      {"volLimit", 835, FieldKind::UInt32, 10},
      {"volFlags", 875, FieldKind::Int16, 10},
      {"fgroups", 895, FieldKind::Int16, 1},
      {"overwriteGroups", 897, FieldKind::Int16, 1},
      {"numGroups", 899, FieldKind::Int16, 1},
      {"group", 901, FieldKind::Text, 10},
  };
  // Widths follow from the offsets: title runs from 0 to 48, each path takes 80 bytes, the ten
  // volume names 480 bytes (48 each) and the ten limits 40. The ten groups from 901 add 480 more,
  // giving the 1381 bytes of CHANGES with no padding.
  ASSERT_EQ(changesFieldsEnd() - changesFieldsBegin(),
            static_cast<std::ptrdiff_t>(std::size(expected)));
  const ChangesField* f = changesFieldsBegin();
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_STREQ(f->name, e.name);
    EXPECT_EQ(f->offset, e.offset);
    EXPECT_EQ(f->kind, e.kind);
    EXPECT_EQ(f->count, e.count);
    EXPECT_EQ(findChangesField(e.name), f);
    ++f;
  }
  EXPECT_EQ(sizeof(CHANGES), 1381u);
  // The lookup is case-sensitive, so "Title" is not found.
  EXPECT_EQ(findChangesField("Title"), nullptr);
}

TEST(TemplRecord, InitChangesLeavesEveryAccountValueAlone) {
  CHANGES c;
  // Filling with 0x5a first shows that initCHANGES writes every byte, not just the text
  // terminators.
  std::memset(&c, 0x5a, sizeof c);
  initCHANGES(&c);
  for (const ChangesField* f = changesFieldsBegin(); f != changesFieldsEnd(); ++f) {
    for (int i = 0; i < f->count; ++i) {
      SCOPED_TRACE(std::string(f->name) + "[" + std::to_string(i) + "]");
      if (f->kind == FieldKind::Text) {
        EXPECT_EQ(fieldText(c, *f, i), "");
        continue;
      }
      std::string n = f->name;
      // These four fields start at 2, the other numbers at 0.
      bool triState = n == "fpwDays" || n == "freqPw" || n == "freqPwChg" || n == "funiqPw";
      EXPECT_EQ(fieldNumber(c, *f, i), triState ? 2 : 0);
    }
  }
  // No byte is left over from before, the text tails included.
  std::vector<unsigned char> bytes(sizeof c);
  std::memcpy(bytes.data(), &c, sizeof c);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // 78, 80, 82 and 84 are the offsets of those four 16-bit fields; their second bytes must be 0
    // like the rest.
    if (i != 78 && i != 80 && i != 82 && i != 84) {
      EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
  }
}

TEST(TemplRecord, NumbersWrapToTheFieldWidthAndTextsAreCut) {
  CHANGES c;
  initCHANGES(&c);
  struct Case {
    const char* field;
    int index;
    int64_t value;
    int64_t stored;
  } cases[] = {
      {"facctDisabled", 0, 70000, 4464},
      {"pwDays", 0, -1, -1},
      {"maxConnect", 0, 300, 44},
      {"acctExpiryDate", 2, -1, 255},
      {"acctLowLimit", 0, -2147483648LL, INT32_MIN},
      {"volLimit", 9, -1, 4294967295LL},
      {"acctBalance", 0, 4294967296LL + 5, 5},
  };
  // Numbers wrap to the field width. 70000 in 16 bits is 4464, 300 in 8 bits is 44, and -1 in the
  // unsigned 32-bit volLimit is 4294967295. 2 to the 32nd plus 5 in 32 bits is 5.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    const ChangesField* f = findChangesField(k.field);
    ASSERT_NE(f, nullptr);
    setFieldNumber(c, *f, k.index, k.value);
    EXPECT_EQ(fieldNumber(c, *f, k.index), k.stored);
  }
  const ChangesField& title = *findChangesField("title");
  // A 60-character title is cut to 47 so the terminator still fits in 48 bytes.
  setFieldText(c, title, 0, std::string(60, 'T'));
  EXPECT_EQ(fieldText(c, title), std::string(47, 'T'));
  const ChangesField& group = *findChangesField("group");
  setFieldText(c, group, 9, "LAST");
  EXPECT_STREQ(c.group[9], "LAST");
  EXPECT_EQ(c.numGroups, 0);  // the text of entry 9 stays inside the record
}

TEST(TemplRecord, TemplateTextsRefuseTheLayoutsMarks) {
  EXPECT_TRUE(isTemplText("SYS:HOME\\STAFF"));
  EXPECT_TRUE(isTemplText(""));
  // "~", "!" and the line feed are refused because the record text uses them as marks; colons and
  // backslashes pass.
  EXPECT_FALSE(isTemplText("A~B"));
  EXPECT_FALSE(isTemplText("WOW!"));
  EXPECT_FALSE(isTemplText("TWO\nLINES"));
}

}  // namespace
}  // namespace velm
