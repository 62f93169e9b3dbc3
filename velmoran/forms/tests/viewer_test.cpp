// The report viewer's logic: the file per command, pages of 17 or 19 lines with the
// heading repeated, blocks of 60000 bytes, the buttons' states, go-to-page, failures.
#include "viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files.h"
#include "resource.h"
#include "scratch_dir.h"

namespace velm::forms {
namespace {

std::string lines(int count, const std::string& prefix = "line ") {
  std::string text;
  for (int k = 1; k <= count; ++k) text += prefix + std::to_string(k) + "\r\n";
  return text;
}

// These are two CRLF lines, so a viewer opened with hasheader 1 takes exactly this text as the
// heading.
const std::string kHeading = "USERNAME\tLAST NAME\r\n--------\t---------\r\n";

// IDM_VIEW_FILE shows the chosen name as given. IDM_VIEW_MODLIST, IDM_MOD_ALL and IDM_LIST_GROUP
// fall to the default, PASSIT.FIL.
TEST(Viewer, TheFileOfEachCommand) {
  struct Case {
    int16_t menuItem;
    const char* name;
    int16_t hasheader;
  } cases[] = {
      {IDM_ERRORREPORT, "ERRORLOG.RPT", 0}, {IDM_ADD_LIST, "CREATED.RPT", 1},
      {IDM_ADD_INDIVIDUAL, "CREATED.RPT", 1}, {IDM_VIEW_CREATED, "CREATED.RPT", 1},
      {IDM_VIEW_BATCH, "PELLIXOR.RPT", 0}, {IDM_VIEW_NOTCREATED, "NOTCREAT.RPT", 1},
      {IDM_VIEW_MODIFIED, "MODIFIED.RPT", 1}, {IDM_DEL_LIST, "DELETED.RPT", 1},
      {IDM_DEL_GROUP, "DELETED.RPT", 1}, {IDM_DEL_DISABLED, "DELETED.RPT", 1},
      {IDM_DEL_EXPIRED, "DELETED.RPT", 1}, {IDM_VIEW_DELETED, "DELETED.RPT", 1},
      {IDM_VIEW_NOTDELETED, "NOTDELET.RPT", 1}, {IDM_DEL_DIRECTORIES, "DELDIRS.TXT", 0},
      {IDM_VIEW_DELDIRS, "DELDIRS.TXT", 0}, {IDM_VIEW_MODLIST, "PASSIT.FIL", 1},
      {IDM_VIEW_FILE, "C:\\DATA\\ANY.TXT", 0}, {IDM_MOD_ALL, "PASSIT.FIL", 1},
      {IDM_LIST_GROUP, "PASSIT.FIL", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menuItem);
    const ViewedFile f = viewedFileFor(c.menuItem, "C:\\DATA\\ANY.TXT");
    EXPECT_EQ(f.name, c.name);
    EXPECT_EQ(f.hasheader, c.hasheader);
  }
}

TEST(Viewer, HeadingRepeatedOnEveryPage) {
  ReportViewer v;
  ASSERT_EQ(v.openBytes(kHeading + lines(40), 1), ViewerOpen::Shown);
  EXPECT_EQ(v.pageCount(), 3);
  EXPECT_EQ(v.indicator(), "1/3");
  EXPECT_EQ(v.text(), kHeading + lines(17));
  EXPECT_EQ(v.buttons(), (PageButtons{false, true, false, true, true}));
  EXPECT_TRUE(v.next());
  EXPECT_EQ(v.indicator(), "2/3");
  EXPECT_EQ(v.text().rfind(kHeading + "line 18\r\n", 0), 0u);
  EXPECT_EQ(v.buttons(), (PageButtons{true, true, true, true, true}));
  EXPECT_TRUE(v.next());  // onto the last page: Next and End go off
  EXPECT_EQ(v.indicator(), "3/3");
  EXPECT_EQ(v.text(), kHeading + "line 35\r\nline 36\r\nline 37\r\nline 38\r\nline 39\r\nline 40\r\n");
  EXPECT_EQ(v.buttons(), (PageButtons{true, false, true, false, true}));
  // On the last page, next and end change nothing and return false.
  EXPECT_FALSE(v.next());
  EXPECT_FALSE(v.end());
  EXPECT_TRUE(v.begin());
  EXPECT_EQ(v.buttons(), (PageButtons{false, true, false, true, true}));
  EXPECT_TRUE(v.end());
  EXPECT_TRUE(v.prev());
  EXPECT_TRUE(v.prev());  // back on page 1: Prev and Beg go off
  EXPECT_EQ(v.buttons(), (PageButtons{false, true, false, true, true}));
  EXPECT_FALSE(v.prev());
  EXPECT_TRUE(v.goTo(2));
  EXPECT_EQ(v.indicator(), "2/3");
}

// Pages without a heading hold 19 lines. Text after the last line feed still makes a page, so 19
// lines plus an unterminated one make two pages, and 19000 lines make exactly the 1000 pages
// allowed.
TEST(Viewer, PageCountsAndSinglePages) {
  struct Case {
    std::string text;
    int16_t hasheader;
    int16_t pages;
  } cases[] = {
      {lines(19), 0, 1},                 // exactly 19 lines: one page, no empty page after it
      {lines(20), 0, 2},
      {lines(19) + "no line feed", 0, 2},
      {kHeading + lines(17), 1, 1},
      {kHeading + lines(18), 1, 2},
      {kHeading, 1, 1},                  // the heading alone
      {"one line only\r\n", 1, 1},       // fewer than two lines: shown whole
      {lines(19 * 1000), 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    ReportViewer v;
    ASSERT_EQ(v.openBytes(c.text, c.hasheader), ViewerOpen::Shown);
    EXPECT_EQ(v.pageCount(), c.pages);
    // A single page is the whole text, heading included, and it leaves every button off, go too.
    if (c.pages == 1) {
      EXPECT_EQ(v.text(), c.text);
      EXPECT_EQ(v.buttons(), PageButtons{});
    }
  }
}

// 19001 lines would need a 1001st page, so the open fails and the viewer holds no page. The text
// is empty, the buttons are off and moves are refused.
TEST(Viewer, AThousandPagesAtMost) {
  ReportViewer v;
  EXPECT_EQ(v.openBytes(lines(19 * 1000 + 1), 0), ViewerOpen::TooManyPages);
  EXPECT_EQ(v.text(), "");
  EXPECT_EQ(v.buttons(), PageButtons{});
  EXPECT_FALSE(v.next());
  EXPECT_EQ(viewerMessage(ViewerOpen::TooManyPages, "X"), "Out of Memory -- only 1000 screens");
}

// 40 lines of 4000 bytes make 160000 bytes, held in three blocks and paged as 19, 19 and 2 lines.
TEST(Viewer, PagesRunAcrossBlocksAndANulEndsTheText) {
  // 19 lines of 4000 bytes: page 1 covers bytes 0..75999, across the first block's end.
  const std::string line(3998, 'x');
  std::string text;
  for (int k = 0; k < 40; ++k) text += line + "\r\n";
  ReportViewer v;
  ASSERT_EQ(v.openBytes(text, 0), ViewerOpen::Shown);
  EXPECT_EQ(v.pageCount(), 3);
  EXPECT_EQ(v.text(), text.substr(0, 19 * 4000));
  v.next();
  EXPECT_EQ(v.text(), text.substr(19 * 4000, 19 * 4000));

  // Bytes after the first NUL are not part of the text, and the unterminated "after" still ends
  // the only page.
  ReportViewer nul;
  ASSERT_EQ(nul.openBytes(std::string("before\r\nafter") + '\0' + "hidden\r\n", 0), ViewerOpen::Shown);
  EXPECT_EQ(nul.text(), "before\r\nafter");
}

// Lines of 1000 bytes are added until the text passes 600000 bytes, which it does at 601000. Only
// the first 600000 bytes are held, so the text's end, the last entry of the page starts, is
// 600000.
TEST(Viewer, BeyondTenBlocksTheFirst600000BytesAreShown) {
  std::string text;
  while (text.size() <= 600000) text += std::string(998, 'x') + "\r\n";
  ReportViewer v;
  ASSERT_EQ(v.openBytes(text, 0), ViewerOpen::Cut);
  EXPECT_EQ(v.pageStarts().back(), 600000);
  EXPECT_EQ(viewerMessage(ViewerOpen::Cut, "BIG.RPT"),
            "BIG.RPT is larger than 600,000 bytes: only its first 600,000 bytes are shown.");
}

TEST(Viewer, FilesAndTheirFailures) {
  testing::ScratchDir dir;
  ReportViewer v;
  // CREATED.RPT has not been written yet, so the open reports NotFound.
  EXPECT_EQ(v.open("CREATED.RPT", 1), ViewerOpen::NotFound);
  EXPECT_EQ(viewerMessage(ViewerOpen::NotFound, "CREATED.RPT"), "CREATED.RPT file does not exist.");
  testing::writeBytes("EMPTY.RPT", "");
  // A zero-length file opens as Empty, and its message is the name alone.
  EXPECT_EQ(v.open("EMPTY.RPT", 1), ViewerOpen::Empty);
  EXPECT_EQ(viewerMessage(ViewerOpen::Empty, "EMPTY.RPT"), "EMPTY.RPT");
  std::filesystem::create_directory("FOLDER.RPT");
  // A directory is not shown as a report; the test checks only that the outcome is not Shown.
  EXPECT_NE(v.open("FOLDER.RPT", 0), ViewerOpen::Shown);

  const std::string report = kHeading + lines(40);
  testing::writeBytes("CREATED.RPT", report);
  ASSERT_EQ(v.open("CREATED.RPT", 1), ViewerOpen::Shown);
  EXPECT_EQ(v.pageCount(), 3);
  v.end();
  // The viewer opens files for reading and writing but writes nothing to them.
  EXPECT_EQ(testing::readBytes("CREATED.RPT"), report);  // never changed

  // The messages for outcomes that are hard to cause on purpose are checked on their own.
  EXPECT_EQ(viewerMessage(ViewerOpen::Denied, "R.RPT"), "Permission Denied opening R.RPT");
  EXPECT_EQ(viewerMessage(ViewerOpen::TooManyFiles, "R.RPT"), "Too many open files.");
  EXPECT_EQ(viewerMessage(ViewerOpen::OpenFailed, "R.RPT"), "Error opening file.");
  EXPECT_EQ(viewerMessage(ViewerOpen::NoMemory, "R.RPT"), "Not enough memory.");
  EXPECT_EQ(viewerMessage(ViewerOpen::ReadFailed, "R.RPT"), "Error Reading Temporary File.");
}

// The field is read like atoi: leading blanks are skipped and the first non-digit ends the number,
// so "2x" is 2 and "abc" is 0. Any result outside 1..3 returns 0 with the range message.
TEST(GotoPage, RangeChecked) {
  struct Case {
    const char* field;
    int page;
  } cases[] = {{"2", 2}, {" 3", 3}, {"2x", 2}, {"0", 0}, {"-3", 0}, {"", 0}, {"4", 0}, {"abc", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::string message;
    EXPECT_EQ(checkPageNumber(c.field, 3, message), c.page);
    EXPECT_EQ(message, c.page == 0 ? "Value must be between 1 and 3 inclusive." : "");
  }
}

}  // namespace
}  // namespace velm::forms
