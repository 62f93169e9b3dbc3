/*
 * Checks loadText against the compiled table of id and text pairs. Texts keep their leading and
 * trailing blanks, tabs and line feeds, and an id the table lacks gives an empty string.
 * setTextSource can put a function in the table's place until resetTextSource is called.
 */
#include "texts.h"
#include "strings_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace velm {
namespace {

TEST(Texts, KeepBlanksTabsAndLineFeeds) {
  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {100, "Velmoran v1.3"},
      {116, " An error has occurred!  Brivane error code: 0x"},
      {1104, "Disabled  "},
      {513, "\tFULLNAME"},
      {525, "\tVOLUME    \tLIMIT     \tIN USE    "},
      {1714, "\n------------------------------------------------------"},
      {1201, " Successfully Created"},
      {2900,
       "USERNAME       \tLAST NAME      \tFIRST          \tMIDDLE         \tDEPARTMENT     "
       "\tPASSWORD            \tSERVER NAME    \tEXTRA\n"},
      {702,
       "Choose OK to delete ALL Trustee Directories (including the directory's files and "
       "subdirectories) located in the file "},
      {1206, " Already in 'Groups Belong To'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(loadText(c.id), c.text);
  }
}

TEST(Texts, UnknownIdIsEmpty) {
  EXPECT_EQ(loadText(3), "");
  EXPECT_EQ(loadText(612), "");
  EXPECT_EQ(loadText(-1), "");
}

TEST(Texts, EveryIdOnceAscendingAndShortEnough) {
  std::set<int> ids;
  int previous = 0;
  for (auto* e = compiledStringsBegin(); e != compiledStringsEnd(); ++e) {
    EXPECT_TRUE(ids.insert(e->id).second) << e->id;
    // Ids must rise strictly and start above 0.
    EXPECT_GT(e->id, previous);
    previous = e->id;
    EXPECT_LE(std::string(e->text).size(), kMaxTextLength) << e->id;
  }
  // The catalogue's 340 texts (1 .. 2901), the program's own beside them (289, 2829,
  // 2850 .. 2854: refusals and stops of the runs) and after them (2950 on).
  EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](int id) { return id <= 2901; }), 347);
  // The count works out as 340 + 2 + 5 = 347 ids up to 2901; the ids from 2950 on are not counted.
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(ids.count(2901), 1u);
}

TEST(Texts, SourceCanBeReplaced) {
  // For id 5 the replacement answers 200 characters, and loadText cuts them to kMaxTextLength.
  setTextSource([](int id) { return id == 5 ? std::string(200, 'x') : std::string(); });
  EXPECT_EQ(loadText(5).size(), kMaxTextLength);  // a caller's buffer holds 127
  resetTextSource();
  EXPECT_EQ(loadText(IDS_ERROR), "Error");
}

}  // namespace
}  // namespace velm
