// Texts by number from VELMRES.DLL: what LoadString gives must be the very text of the
// table compiled into the core, blanks, TABs and line ends included.
#include <gtest/gtest.h>

#include "errmsg.h"
#include "resource_library.h"
#include "strings_ids.h"
#include "texts.h"

namespace {

using velm::win::LibraryTextSource;
using velm::win::ResourceLibrary;

TEST(LibraryTexts, EqualTheCompiledTable) {
  ResourceLibrary library;
  ASSERT_TRUE(library.loaded()) << "VELMRES.DLL: error " << library.loadError();
  LibraryTextSource source(library);
  const int ids[] = {
      101,   // " No such segment." (leading blank)
      118,   // "  Deleting Mail Dir: " (blanks at both ends)
      120,   // "SUB DIR:  " (two trailing blanks)
      513,   // "\tFULLNAME" (leading TAB)
      514,   // "\tACCT EXP  " (TAB and trailing blanks)
      516,   // TABs inside
      1714,  // a leading line feed
      213, 225, 500, 704, 902, 903, 904, 1201,
  };
  for (int id : ids) {
    SCOPED_TRACE(id);
    ASSERT_FALSE(velm::compiledText(id).empty());
    EXPECT_EQ(library.text(id), velm::compiledText(id));
    EXPECT_EQ(velm::loadText(id), velm::compiledText(id));
  }
  // Numbers the table does not hold load nothing.
  for (int id : {-1, 0, 3, 9999, 70000}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(velm::loadText(id), "");
  }
  // The builders take the library's texts with their blanks.
  std::string text = "Group: ";
  velm::getMsg(text, IDS_SUCCESSFULLY_CREATED, 2);
  EXPECT_EQ(text, "Group:  Successfully Created");
}

TEST(LibraryTexts, ServeOnlyWhileInstalled) {
  ResourceLibrary missing("NOSUCHLB.DLL");
  EXPECT_FALSE(missing.loaded());
  EXPECT_NE(missing.loadError(), 0u);
  EXPECT_EQ(missing.text(500), "");
  {
    // loadText goes through the installed source: a library that is not there gives
    // empty texts, not the compiled ones.
    LibraryTextSource source(missing);
    EXPECT_EQ(velm::loadText(IDS_ERROR), "");
  }
  EXPECT_EQ(velm::loadText(IDS_ERROR), "Error");
}

}  // namespace
