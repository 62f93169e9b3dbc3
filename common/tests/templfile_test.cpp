/*
 * Checks the template file routines in a scratch directory. A current file is the version mark
 * "13~" followed by records that each begin with a line feed and end with '!'. fillTemplPos stores
 * the position behind each line feed, up to 100, in TemplIndex, and the write, delete, read and
 * load routines work through that index and the count. The helpers build records of chosen lengths
 * and the exact bytes a file of them must hold. Every rewrite is checked to leave no file starting
 * with ~VT behind, and injected write failures must leave the old file whole.
 */
#include "templfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "templ_samples.h"
#include "files.h"
#include "recording_boxes.h"
#include "scratch_dir.h"

namespace velm {
namespace {

using test::clearedRecord;
using test::fullRecord;
using testing::readBytes;
using testing::RecordingMessageBoxes;
using testing::ScratchDir;
using testing::writeBytes;

// A record of about `size` bytes: the cleared record (72 bytes) with a home path, then
// groups, to make up the length.
CHANGES sizedRecord(const std::string& title, std::size_t size) {
  // The cleared record's own length is measured first; a home path and then groups are added until
  // the formatted text reaches size.
  CHANGES c = clearedRecord(title);
  std::size_t text = formatTemplRecord(c).size();
  if (size > text) {
    c.fdirHome = 1;
    // The home path takes as many of the missing bytes as its room allows; with the cleared record
    // at 72 bytes, size 75 gives a 3-character path and no groups.
    std::size_t home = std::min<std::size_t>(size - text, kPathSize - 1);
    setFieldText(c, *findChangesField("dirHome"), 0, std::string(home, 'h'));
    text += home;
  }
  // Each group adds its name plus one separator. The loop stops once two or fewer bytes are
  // missing or all groups are used, so the record never exceeds size but can fall short of it.
  while (size > text + 2 && c.numGroups < kMaxGroups) {
    std::size_t name = std::min<std::size_t>(size - text - 1, kNameSize - 1);
    setFieldText(c, *findChangesField("group"), c.numGroups++, std::string(name, 'g'));
    text += name + 1;
  }
  return c;
}

// The exact bytes a file of these records must hold: the version mark and then each record's
// formatted text.
std::string fileOf(const std::vector<CHANGES>& records) {
  std::string bytes = kTemplVersionMark;
  for (const CHANGES& c : records) bytes += formatTemplRecord(c);
  return bytes;
}

// Records of many lengths, so that moves cross the 2000-byte chunks.
std::vector<CHANGES> mixedRecords(int n) {
  // Every third record (i = 0, 3, 6 ...) is the full record. The rest aim at 80 + (i * 37) % 700
  // bytes, so i = 1 gives 117, i = 2 gives 154 and i = 19 gives 80 + 703 % 700 = 83.
  std::vector<CHANGES> out;
  for (int i = 0; i < n; ++i) {
    std::string title = "T" + std::to_string(i);
    out.push_back(i % 3 == 0 ? fullRecord(title)
                             : sizedRecord(title, 80 + static_cast<std::size_t>(i * 37) % 700));
  }
  return out;
}

// rfind with start 0 is a prefix test, so this is true only when no name in the directory begins
// with ~VT.
bool noTemporaryLeft(const ScratchDir& dir) {
  auto names = dir.names();
  return std::none_of(names.begin(), names.end(),
                      [](const std::string& n) { return n.rfind("~VT", 0) == 0; });
}

// The fixture keeps tdata, index and count between calls, as the routines expect. write hands
// count by pointer so writeTempl can update it. reindex rebuilds index and count from the file
// after a test has written bytes directly.
class TemplFile : public ::testing::Test {
 public:
  ScratchDir dir;
  RecordingMessageBoxes boxes;
  TEMPL_DATA tdata;
  TemplIndex index{};
  int16_t count = 0;
  std::string name = dir.file("STAFF.TMP");

  // flag defaults to kTemplOpenExisting; tests pass 0 where the writer may have to create the
  // file.
  int16_t write(const CHANGES& c, int loc, int flag = kTemplOpenExisting) {
    return writeTempl(boxes, tdata, name, c, index, static_cast<int16_t>(loc), &count, flag);
  }
  int16_t reindex() {
    RawFile f(name, RawFile::Mode::Read);
    count = fillTemplPos(index, f);
    return count;
  }
};

TEST_F(TemplFile, NewFileIsTheVersionMarkAlone) {
  writeBytes(name, "old content");
  // newTempl replaces any old content with the mark alone and keeps the name in tdata; a path it
  // cannot open gives 2 and an Information box.
  EXPECT_EQ(newTempl(boxes, tdata, name), 0);
  EXPECT_EQ(readBytes(name), "13~");
  EXPECT_EQ(std::string(tdata.TemplFilename), name);
  EXPECT_TRUE(boxes.shown.empty());

  std::string bad = dir.file("NO/SUCH/DIR.TMP");
  EXPECT_EQ(newTempl(boxes, tdata, bad), 2);
  EXPECT_EQ(boxes.lastText(), "Error opening file " + bad + " while creating new template");
  EXPECT_EQ(boxes.shown.back().caption, "Error");
  EXPECT_EQ(boxes.shown.back().icon, MbIcon::Information);
}

TEST_F(TemplFile, FirstTemplateFollowsTheMarkAndOthersAreAppended) {
  ASSERT_EQ(newTempl(boxes, tdata, name), 0);
  ASSERT_EQ(write(clearedRecord("STAFF"), 0), 0);
  EXPECT_EQ(readBytes(name),
            "13~\nSTAFF~0~0~0~0~0~0~0~0~0~0~0~0~0~0~2~2~2~2~0~0~0~0~0~0~0~0~0~0~0~0~0~0~0~~~~0~"
            "0~0~0~0~0~!");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(tdata.nTotalTempl, 1);
  // The first record follows the 3-byte mark and begins with its own line feed, so the position
  // behind that line feed is 4.
  EXPECT_EQ(index[0].filePos, 4);
  ASSERT_EQ(write(fullRecord("FACULTY"), 1), 0);
  // Location 7 is beyond the count of 2, so the record goes to the end and curLocInFile becomes 2.
  ASSERT_EQ(write(clearedRecord("ADMIN"), 7), 0);  // beyond the count: appended
  EXPECT_EQ(readBytes(name),
            fileOf({clearedRecord("STAFF"), fullRecord("FACULTY"), clearedRecord("ADMIN")}));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(tdata.curLocInFile, 2);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(TemplFile, AFileCreatedByTheWriterStartsWithTheMark) {
  // With flag 0 and no file, the writer creates the file and puts the mark first; an existing
  // empty file gets the mark the same way.
  ASSERT_EQ(write(clearedRecord("A"), 0, 0), 0);
  EXPECT_EQ(readBytes(name), fileOf({clearedRecord("A")}));
  writeBytes(name, "");
  ASSERT_EQ(write(clearedRecord("B"), 0, 0), 0);
  EXPECT_EQ(readBytes(name), fileOf({clearedRecord("B")}));
}

TEST_F(TemplFile, ReplacingKeepsEveryOtherTemplateWhateverTheLengths) {
  struct Case {
    int templates;
    int replace;
    std::size_t newSize;  // 0: the widest record
  } cases[] = {
      {1, 0, 400}, {1, 0, 0},    {1, 0, 72}, {3, 0, 0},   {3, 0, 72},  {3, 1, 900},
      {3, 2, 0},   {3, 2, 72},   {30, 0, 0}, {30, 0, 72}, {30, 15, 0}, {30, 15, 73},
      {30, 29, 0}, {30, 29, 72}, {30, 3, 0}, {30, 3, 72},
  };
  // Each case rebuilds the file from scratch. A 72-byte record shrinks the replaced one, and the
  // widest or 900-byte one grows it. Replacements fall at the first, a middle and the last place,
  // and every other record must come out byte for byte.
  for (const Case& c : cases) {
    SCOPED_TRACE("templates " + std::to_string(c.templates) + ", replace " +
                 std::to_string(c.replace) + ", size " + std::to_string(c.newSize));
    std::vector<CHANGES> records = mixedRecords(c.templates);
    writeBytes(name, fileOf(records));
    reindex();
    CHANGES next = c.newSize == 0 ? fullRecord("NEW") : sizedRecord("NEW", c.newSize);
    ASSERT_EQ(write(next, c.replace), 0);
    records[static_cast<std::size_t>(c.replace)] = next;
    EXPECT_EQ(readBytes(name), fileOf(records));
    EXPECT_EQ(count, c.templates);
    // A replace leaves count unchanged and sets curLocInFile to the replaced location.
    EXPECT_EQ(tdata.curLocInFile, c.replace);
    EXPECT_TRUE(noTemporaryLeft(dir));
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(TemplFile, ExpandTemplMovesTheRestOfTheFileBothWays) {
  // The move by hand, on an open file, across many chunks in either direction.
  std::vector<CHANGES> records = mixedRecords(40);
  // Record 1 first shrinks from 117 to 72 bytes, then grows to about 1600, then shrinks again.
  // Each time the rest of a 40-record file moves.
  for (std::size_t size : {std::size_t{72}, std::size_t{1600}, std::size_t{72}}) {
    writeBytes(name, fileOf(records));
    RawFile f(name, RawFile::Mode::ReadWrite);
    int16_t n = fillTemplPos(index, f);
    std::string text = formatTemplRecord(sizedRecord("X", size));
    // expandTempl returns 1 after putting text in place of record 1 and moving what follows; the
    // file is closed before its bytes are read back.
    ASSERT_EQ(expandTempl(f, text.data(), text.size(), index, 1, n), 1);
    f.close();
    records[1] = sizedRecord("X", size);
    EXPECT_EQ(readBytes(name), fileOf(records));
  }
  RawFile f(name, RawFile::Mode::ReadWrite);
  // A location below 0, or one equal to the count, is refused with 0.
  EXPECT_EQ(expandTempl(f, "\nX~!", 4, index, -1, 40), 0);
  EXPECT_EQ(expandTempl(f, "\nX~!", 4, index, 40, 40), 0);
}

TEST_F(TemplFile, DeletingKeepsEveryOtherTemplate) {
  struct Case {
    int templates;
    int remove;
  } cases[] = {{1, 0}, {2, 0}, {2, 1}, {3, 1}, {30, 0}, {30, 14}, {30, 29}};
  // deleteTempl returns 1 and sets the deleted entry's filePos to 0, and the remaining records
  // must stay byte for byte.
  for (const Case& c : cases) {
    SCOPED_TRACE("templates " + std::to_string(c.templates) + ", delete " +
                 std::to_string(c.remove));
    std::vector<CHANGES> records = mixedRecords(c.templates);
    writeBytes(name, fileOf(records));
    reindex();
    EXPECT_EQ(deleteTempl(boxes, name, index, static_cast<int16_t>(c.remove), count), 1);
    EXPECT_EQ(index[static_cast<std::size_t>(c.remove)].filePos, 0);
    records.erase(records.begin() + c.remove);
    EXPECT_EQ(readBytes(name), fileOf(records));
    EXPECT_TRUE(noTemporaryLeft(dir));
  }
  EXPECT_TRUE(boxes.shown.empty());
  writeBytes(name, fileOf(mixedRecords(2)));
  reindex();
  // With 2 templates, locations 5 and -1 are refused with 0 and a message, and the file is
  // untouched; a missing file also returns 0.
  EXPECT_EQ(deleteTempl(boxes, name, index, 5, count), 0);
  EXPECT_EQ(boxes.lastText(), "Error deleting template - Invalid template location (5)");
  EXPECT_EQ(deleteTempl(boxes, name, index, -1, count), 0);
  EXPECT_EQ(boxes.lastText(), "Error deleting template - Invalid template location (-1)");
  EXPECT_EQ(readBytes(name), fileOf(mixedRecords(2)));
  EXPECT_EQ(deleteTempl(boxes, dir.file("MISSING.TMP"), index, 0, count), 0);
  EXPECT_EQ(boxes.lastText(),
            "Error opening file " + dir.file("MISSING.TMP") + " while deleting template");
}

TEST_F(TemplFile, TemplatesBeyondTheHundredthAreNeverLost) {
  std::vector<CHANGES> records;
  for (int i = 0; i < 120; ++i) records.push_back(clearedRecord("T" + std::to_string(i)));
  writeBytes(name, fileOf(records));
  // Only the first 100 line feeds are indexed, so 20 records lie beyond the index.
  EXPECT_EQ(reindex(), 100);

  // Growing and then deleting the last indexed record must carry the 20 unindexed records along
  // unchanged.
  ASSERT_EQ(write(fullRecord("T99"), 99), 0);  // the last one indexed, made longer
  records[99] = fullRecord("T99");
  EXPECT_EQ(readBytes(name), fileOf(records));

  EXPECT_EQ(deleteTempl(boxes, name, index, 99, count), 1);
  records.erase(records.begin() + 99);
  EXPECT_EQ(readBytes(name), fileOf(records));

  reindex();
  const std::string before = readBytes(name);
  // After reindex the index is full again, so location 100 is refused with 2 instead of appended,
  // and the file stays as it was.
  EXPECT_EQ(write(clearedRecord("ONE MORE"), 100), 2);
  EXPECT_EQ(boxes.lastText(), "Error writing template - Invalid template location (100)");
  EXPECT_EQ(readBytes(name), before);
}

TEST_F(TemplFile, WritesThatWouldBreakTheFileAreRefused) {
  const std::string old = "STAFF~0~0~~0~0~0~~~~!";
  writeBytes(name, old);
  // A file in the old layout, without the mark, is refused under flag 0 and left as it was.
  EXPECT_EQ(write(clearedRecord("NEW"), 0, 0), 2);
  EXPECT_EQ(readBytes(name), old);

  writeBytes(name, fileOf({clearedRecord("A")}));
  reindex();
  // A title holding the field end '~', the record end '!' or a line feed is refused with 2.
  for (const char* title : {"A~B", "WOW!", "TWO\nLINES"}) {
    SCOPED_TRACE(title);
    EXPECT_EQ(write(clearedRecord(title), 0), 2);
    EXPECT_EQ(readBytes(name), fileOf({clearedRecord("A")}));
  }
  EXPECT_EQ(write(clearedRecord("B"), -1), 2);
  EXPECT_EQ(boxes.lastText(), "Error writing template - Invalid template location (-1)");
  CHANGES c = clearedRecord("B");
  // A group name holding '~' is refused the same way.
  std::strcpy(c.group[0], "X~Y");
  c.numGroups = 1;
  EXPECT_EQ(write(c, 1), 2);

  std::string missing = dir.file("MISSING.TMP");
  // kTemplOpenExisting does not create a missing file: 2 comes back with the open error and no
  // file appears.
  EXPECT_EQ(
      writeTempl(boxes, tdata, missing, clearedRecord("A"), index, 0, &count, kTemplOpenExisting),
      2);
  EXPECT_EQ(boxes.lastText(), "Error opening file " + missing + " while writing template");
  EXPECT_FALSE(fileExists(missing));
}

// Each operation runs with raw writes failing after a budget, from 0 up to three times the file's
// size. Below the size it must fail; at or above, it may succeed.
TEST_F(TemplFile, AFailedWriteLeavesTheOldFile) {
  const std::vector<CHANGES> records = mixedRecords(12);
  const std::string original = fileOf(records);
  struct Op {
    const char* what;
    bool (*run)(TemplFile&);
  } ops[] = {
      {"replace longer", [](TemplFile& t) { return t.write(fullRecord("NEW"), 1) == 0; }},
      {"replace shorter", [](TemplFile& t) { return t.write(clearedRecord("NEW"), 0) == 0; }},
      {"append", [](TemplFile& t) { return t.write(fullRecord("NEW"), 12) == 0; }},
      {"delete",
       [](TemplFile& t) { return deleteTempl(t.boxes, t.name, t.index, 2, t.count) == 1; }},
  };
  for (const Op& op : ops) {
    const auto size = static_cast<int64_t>(original.size());
    for (int64_t budget : {int64_t{0}, int64_t{1}, int64_t{2000}, size - 1, size, size + 10,
                           size + 500, size + 1700, size + 5000, size * 3}) {
      SCOPED_TRACE(std::string(op.what) + ", writes fail after " + std::to_string(budget));
      writeBytes(name, original);
      reindex();
      failRawFileWritesAfter(budget);
      bool done = op.run(*this);
      failRawFileWritesAfter(-1);
      // Budgets below the file's size fail while the copy is made; the last may pass.
      if (budget < static_cast<int64_t>(original.size())) {
        EXPECT_FALSE(done);
      }
      // Whenever the operation fails, the file must hold the original bytes and the last message
      // must be the open-file error.
      if (!done) {
        EXPECT_EQ(readBytes(name), original);
        EXPECT_NE(boxes.lastText().find("Error opening file"), std::string::npos);
      }
      EXPECT_TRUE(noTemporaryLeft(dir));
      // Whatever happened, the file reads as a whole template file.
      RawFile f(name, RawFile::Mode::Read);
      EXPECT_EQ(checkTemplVersion(f, kTemplVersion), 1);
      // Delete leaves 11 of the 12 records, so at least 11 must be indexed whatever the outcome.
      EXPECT_GE(fillTemplPos(index, f), 11);
    }
  }
}

TEST_F(TemplFile, CurrentFilesBeginWithTheVersionMarkAndALineFeedOrNothing) {
  struct Case {
    std::string bytes;
    int16_t version;
  } cases[] = {
      {"13~", 1},
      {"13~\nSTAFF~0~!", 1},
      {"12~\nSTAFF~!", 0},
      {"STAFF~0~0~~!", 0},
      {"", 0},
      {"13", 0},
      // An old file whose first title begins with the version number is old.
      {"13TH GRADE~0~0~~0~0~0~~~~SENIORS~0~0~~0~0~0~~~~!", 0},
      {"13~0~0~~0~0~0~~~~!", 0},
      {"13~!", 0},
      {"13~\r\nA~!", 0},
      {" 13~", 0},
      {"+13~", 0},
      {"013~", 0},
      {"0000000000000000013~", 0},
  };
  // Only the exact bytes 13~ followed by a line feed or by the end of the file give 1. A CR before
  // the line feed, a blank, a sign or leading zeros give 0, and so do another version, '!' or a
  // field after the mark.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    writeBytes(name, c.bytes);
    RawFile f(name, RawFile::Mode::Read);
    EXPECT_EQ(checkTemplVersion(f, 13), c.version);
  }
}

TEST_F(TemplFile, IndexHoldsThePositionBehindEveryLineFeedUpToAHundred) {
  writeBytes(name, "13~\nA~!\nBB~!\n");
  RawFile f(name, RawFile::Mode::Read);
  // The line feeds sit at 3, 7 and 12, so the positions behind them are 4, 8 and 13.
  ASSERT_EQ(fillTemplPos(index, f), 3);
  EXPECT_EQ(index[0].filePos, 4);
  EXPECT_EQ(index[1].filePos, 8);
  EXPECT_EQ(index[2].filePos, 13);
  f.close();
  writeBytes(name, "13~" + std::string(2500, '\n'));
  // Only the first 100 of 2500 line feeds are taken; the hundredth is at 3 + 99 = 102, so
  // index[99] is 103.
  EXPECT_EQ(reindex(), 100);
  EXPECT_EQ(index[99].filePos, 103);
}

TEST_F(TemplFile, ListShowsTitlesAlphabeticallyAndMapsEachToItsRecord) {
  struct Case {
    std::vector<std::string> titles;  // in file order
    std::vector<std::string> list;
    std::vector<int16_t> order;
  } cases[] = {
      {{"STAFF", "FACULTY", "ADMIN"}, {"ADMIN", "FACULTY", "STAFF"}, {2, 1, 0}},
      {{"STAFF", "STAFF2"}, {"STAFF", "STAFF2"}, {0, 1}},
      {{"STAFF2", "STAFF"}, {"STAFF", "STAFF2"}, {1, 0}},
      {{"b", "A", "C"}, {"A", "b", "C"}, {1, 0, 2}},
  };
  // loadTempl lists titles without regard to case, and index[p].order gives the file location of
  // the title at list position p. For example, STAFF, FACULTY, ADMIN lists ADMIN first, with
  // order[0] = 2.
  for (const Case& c : cases) {
    std::vector<CHANGES> records;
    for (const std::string& t : c.titles) records.push_back(fullRecord(t));
    writeBytes(name, fileOf(records));
    SortedTitleList list;
    loadTempl(boxes, list, name, &count, index);
    EXPECT_EQ(count, static_cast<int16_t>(c.titles.size()));
    EXPECT_EQ(list.items(), c.list);
    for (std::size_t p = 0; p < c.order.size(); ++p) {
      EXPECT_EQ(index[p].order, c.order[p]) << "list position " << p;
      // The record behind the list position carries the title shown there.
      CHANGES rec;
      initCHANGES(&rec);
      ASSERT_EQ(
          readTempl(boxes, name, index[static_cast<std::size_t>(index[p].order)].filePos, &rec), 0);
      EXPECT_EQ(std::string(rec.title), c.list[p]);
    }
  }
  EXPECT_TRUE(boxes.shown.empty());
  // On a missing file loadTempl shows the error and leaves count at its earlier value of 7.
  count = 7;
  SortedTitleList list;
  loadTempl(boxes, list, dir.file("NONE.TMP"), &count, index);
  EXPECT_EQ(boxes.lastText(),
            "Error opening file " + dir.file("NONE.TMP") + " while loading templates");
  EXPECT_EQ(count, 7);
}

TEST_F(TemplFile, TitleIsCutAtTheFirstFieldEnd) {
  // The title ends at the first '~' or '!', or at the end of the text; a leading line feed gives
  // an empty title.
  EXPECT_EQ(getTemplTitle("STAFF~0~0~"), "STAFF");
  EXPECT_EQ(getTemplTitle("STAFF!"), "STAFF");
  EXPECT_EQ(getTemplTitle("STAFF"), "STAFF");
  EXPECT_EQ(getTemplTitle("\nNEXT~"), "");
}

TEST_F(TemplFile, ReadTemplReportsBadPositionsAndFiles) {
  writeBytes(name, fileOf({fullRecord("A")}));
  CHANGES rec;
  initCHANGES(&rec);
  // A negative position gives 2 with the invalid-location message; a missing file gives 2 and
  // leaves rec as initCHANGES set it.
  EXPECT_EQ(readTempl(boxes, name, -5, &rec), 2);
  EXPECT_EQ(boxes.lastText(), "Error reading template - Invalid file location (-5)");
  EXPECT_EQ(readTempl(boxes, dir.file("NONE.TMP"), 4, &rec), 2);
  EXPECT_EQ(boxes.lastText(),
            "Error opening file " + dir.file("NONE.TMP") + " while reading template");
  EXPECT_STREQ(rec.title, "");
  EXPECT_EQ(readTempl(boxes, name, 4, &rec), 0);
  CHANGES expect = fullRecord("A");
  // The record read back must equal the written one in every byte of the struct.
  EXPECT_EQ(std::memcmp(&rec, &expect, sizeof rec), 0);
  RawFile closed;
  readTemplRaw(closed, 4, &rec);  // no file: nothing happens
}

TEST_F(TemplFile, FindTemplMatchComparesTitlesExactly) {
  writeBytes(name,
             fileOf({clearedRecord("STAFF"), fullRecord("FACULTY"), clearedRecord("STAFF2")}));
  RawFile f(name, RawFile::Mode::Read);
  count = fillTemplPos(index, f);
  CHANGES gchange;
  initCHANGES(&gchange);
  // Titles compare with case, so faculty gives 0; a match returns 1 and fills gchange with the
  // whole record.
  EXPECT_EQ(findTemplMatch(f, "faculty", index, count, gchange), 0);
  EXPECT_EQ(findTemplMatch(f, "STAFF2", index, count, gchange), 1);
  EXPECT_STREQ(gchange.title, "STAFF2");
  EXPECT_EQ(findTemplMatch(f, "FACULTY", index, count, gchange), 1);
  CHANGES expect = fullRecord("FACULTY");
  EXPECT_EQ(std::memcmp(&gchange, &expect, sizeof gchange), 0);
  // Held already: answered without the file.
  RawFile closed;
  // When gchange already holds the asked title, 1 comes back even with no open file; any other
  // title then gives -1.
  EXPECT_EQ(findTemplMatch(closed, "FACULTY", index, count, gchange), 1);
  EXPECT_EQ(findTemplMatch(closed, "STAFF", index, count, gchange), -1);
}

TEST_F(TemplFile, DuplicateAndCompareWholeFiles) {
  std::string copy = dir.file("COPY.TMP");
  writeBytes(name, fileOf(mixedRecords(20)));
  writeBytes(copy, "something else");
  // duplicateFile overwrites the target with the source and returns 1, or 0 when the source is
  // missing.
  EXPECT_EQ(duplicateFile(copy, name), 1);
  EXPECT_EQ(readBytes(copy), readBytes(name));
  EXPECT_EQ(compareFile(copy, name), 1);
  EXPECT_EQ(duplicateFile(copy, dir.file("NONE.TMP")), 0);

  std::string lower = readBytes(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char ch) { return static_cast<char>(std::tolower(ch)); });
  writeBytes(copy, lower);
  EXPECT_EQ(compareFile(copy, name), 1);  // letter case is not a change
  lower[lower.size() / 2] = '\0';
  writeBytes(copy, lower);
  // A changed byte, an extra line feed or a missing file makes compareFile return 0.
  EXPECT_EQ(compareFile(copy, name), 0);
  writeBytes(copy, readBytes(name) + "\n");
  EXPECT_EQ(compareFile(copy, name), 0);
  EXPECT_EQ(compareFile(dir.file("NONE.TMP"), name), 0);
}

// Two records in the old layout, STAFF and STUDENTS, with no version mark, fields joined by '~'
// and the file ended by '!'.
const char kOldFile[] =
    "STAFF~1~12/31/99~12~31~99~1~4~SYS:HOME~1~1~6~1~40~100~-50~STAFF~EVERYONE~~SYS:LOGIN.SCR~"
    "SYS~1~2048~VOL1~0~~"
    "STUDENTS~0~0~~0~0~0~~~~!";

TEST_F(TemplFile, OldFilesConvertAfterTheUserAgrees) {
  writeBytes(name, kOldFile);
  boxes.answers = {MbAnswer::Cancel};
  // On Cancel the conversion asks once with OK/Cancel, returns 2, leaves the file as it was and
  // sets fOldTempl to 1.
  EXPECT_EQ(convertTemplOld(boxes, tdata, name, &count, index), 2);
  EXPECT_EQ(readBytes(name), kOldFile);
  EXPECT_EQ(tdata.fOldTempl, 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Convert template file to v1.3?");
  EXPECT_EQ(boxes.shown[0].caption, "Old Template File");
  EXPECT_EQ(boxes.shown[0].icon, MbIcon::Question);
  EXPECT_EQ(boxes.shown[0].buttons, MbButtons::OkCancel);

  boxes.answers = {MbAnswer::Ok};
  ASSERT_EQ(convertTemplOld(boxes, tdata, name, &count, index), 0);
  const std::string converted = readBytes(name);
  EXPECT_EQ(count, 2);
  // The second template starts behind the last line feed, and the empty old STUDENTS record is
  // written with every field of the current layout.
  EXPECT_EQ(index[1].filePos, static_cast<int32_t>(converted.rfind('\n') + 1));
  EXPECT_EQ(converted.substr(converted.rfind('\n')),
            "\nSTUDENTS~0~0~0~0~0~0~0~0~0~0~0~0~0~0~2~0~2~2~0~0~0~0~0~0~0~0~0~0~0~0~0~0~0~~~~0~"
            "0~0~0~0~0~!");
  RawFile f(name, RawFile::Mode::Read);
  CHANGES staff;
  initCHANGES(&staff);
  readTemplRaw(f, index[0].filePos, &staff);
  EXPECT_STREQ(staff.title, "STAFF");
  // Values of the old STAFF record carry over: pwDays 40, two volumes, and the second volume
  // without a limit.
  EXPECT_EQ(staff.pwDays, 40);
  EXPECT_EQ(staff.numVolumes, 2);
  EXPECT_EQ(staff.volLimit[1], kNoVolumeLimit);
  f.close();
  EXPECT_TRUE(noTemporaryLeft(dir));

  // A file of the current layout is left alone, and nothing is asked.
  boxes.shown.clear();
  tdata.fOldTempl = 0;
  // A file already in the current layout returns 0 without a question and keeps fOldTempl at 0.
  EXPECT_EQ(convertTemplOld(boxes, tdata, name, &count, index), 0);
  EXPECT_EQ(readBytes(name), converted);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(tdata.fOldTempl, 0);
}

TEST_F(TemplFile, ConversionCasesOfOddFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    int16_t templates;
  } cases[] = {
      {"first field 12", "12~\nSTAFF~0~!", 1},
      {"empty file", "", 0},
      {"cut old record", "STAFF~1~12/31/99~12", 1},
  };
  // A mark of another version counts as old. An empty file becomes the mark alone, and a cut
  // record is still converted. Each case asks exactly once and leaves one line feed per template.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(name, c.bytes);
    boxes.shown.clear();
    boxes.answers = {MbAnswer::Ok};
    ASSERT_EQ(convertTemplOld(boxes, tdata, name, &count, index), 0);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(count, c.templates);
    std::string bytes = readBytes(name);
    EXPECT_EQ(bytes.substr(0, 3), "13~");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), c.templates);
  }
  CHANGES cut;
  initCHANGES(&cut);
  RawFile f(name, RawFile::Mode::Read);
  readTemplRaw(f, index[0].filePos, &cut);
  // The cut record keeps the values it had (flag 1, month 12), and the fields it lacked stay 0.
  EXPECT_EQ(cut.facctExpiryDate, 1);
  EXPECT_EQ(cut.acctExpiryDate[0], 12);
  EXPECT_EQ(cut.acctExpiryDate[1], 0);

  std::string missing = dir.file("NONE.TMP");
  EXPECT_EQ(convertTemplOld(boxes, tdata, missing, &count, index), 2);
  EXPECT_EQ(boxes.lastText(), "Error opening file " + missing + " while converting old templates");
}

TEST_F(TemplFile, ConversionKeepsOldRecordsBeyondTheHundredth) {
  std::string old;
  // 120 old records, more than the index can hold.
  for (int i = 0; i < 120; ++i) old += "T" + std::to_string(i) + "~0~0~~0~0~0~~~~";
  writeBytes(name, old + "!");
  boxes.answers = {MbAnswer::Ok};
  ASSERT_EQ(convertTemplOld(boxes, tdata, name, &count, index), 0);
  // count stops at the 100 indexed, yet all 120 records are written, including the last.
  EXPECT_EQ(count, 100);
  std::string bytes = readBytes(name);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 120);
  EXPECT_NE(bytes.find("\nT119~"), std::string::npos);
}

TEST_F(TemplFile, AFailedConversionLeavesTheOldFile) {
  // Every budget here makes the conversion fail with 2 and the open-file message, while the old
  // file stays and no temporary remains.
  for (int64_t budget : {0, 3, 50, 200}) {
    SCOPED_TRACE(budget);
    writeBytes(name, kOldFile);
    boxes.answers = {MbAnswer::Ok};
    failRawFileWritesAfter(budget);
    int16_t rc = convertTemplOld(boxes, tdata, name, &count, index);
    failRawFileWritesAfter(-1);
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(readBytes(name), kOldFile);
    EXPECT_EQ(boxes.lastText(), "Error opening file " + name + " while converting old templates");
    EXPECT_TRUE(noTemporaryLeft(dir));
  }
}

}  // namespace
}  // namespace velm
