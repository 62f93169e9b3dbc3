// The template dialogs' rules: the working copy, the list in title order and the mapping
// to the file's records (titles that begin with another title included), Edit of an
// entry and of a typed title, Delete, Duplicate, the questions at Close, the old-layout
// conversion, and the template selection.
#include "templlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "files.h"
#include "recording_boxes.h"
#include "scratch_dir.h"

namespace velm::forms {
namespace {

using velm::testing::RecordingMessageBoxes;
using velm::testing::ScratchDir;

// A template file of `titles` in that order; each record's minimum password length is
// its file position + 1, so that a record read tells which one it was.
void makeFile(const std::string& name, const std::vector<std::string>& titles) {
  // writeTempl gets count both by value and through &count, so each call knows how many records
  // the earlier calls wrote.
  RecordingMessageBoxes boxes;
  TEMPL_DATA tdata;
  // newTempl runs first so that writeTempl, given kTemplOpenExisting, has a file to open.
  ASSERT_EQ(newTempl(boxes, tdata, name), 0);
  TemplIndex index{};
  int16_t count = 0;
  for (std::size_t k = 0; k < titles.size(); ++k) {
    CHANGES c;
    initCHANGES(&c);
    std::strcpy(c.title, titles[k].c_str());
    c.fminPwLength = 1;
    // The length is k + 1, so the first record holds 1 and the third holds 3; reading that value
    // back identifies the record.
    c.minPwLength = static_cast<uint8_t>(k + 1);
    ASSERT_EQ(writeTempl(boxes, tdata, name, c, index, count, &count, kTemplOpenExisting), 0);
  }
}

// The text writeTemplRaw gives for one record, so an expected file can be built by joining the
// "13~" header and records.
std::string recordOf(const CHANGES& c) {
  std::string text;
  writeTemplRaw(c, nullptr, text, 0);
  return text;
}

struct ListFixture {
  ScratchDir dir;
  RecordingMessageBoxes boxes;
  VelmoranState state;
  // Pointing the state at the recording boxes captures each question the forms ask and answers it
  // from boxes.answers in order.
  ListFixture() { state.messageBoxes = &boxes; }
  // The pages as the user leaves them: `change` applied to gchange, then OK (1) or Cancel.
  SubDialog pages(std::function<void(CHANGES&)> change, int result = 1) {
    // The title and length are recorded before change runs, so they show which record the pages
    // opened on. The lambda captures this, so the fixture must outlive the form that calls it.
    return [this, change, result] {
      seen.push_back(state.gchange.title);
      seenLength.push_back(state.gchange.minPwLength);
      if (change) change(state.gchange);
      return result;
    };
  }
  std::vector<std::string> seen;
  std::vector<int> seenLength;
};

// Each case gives the titles in file order and the expected list order: alphabetical, with a title
// listed before any longer title that begins with it, so "ABC", "AB", "A" lists as "A", "AB",
// "ABC".
TEST(TemplateList, ListOrderMapsToTheFileRecords) {
  struct Case {
    std::vector<std::string> file;
    std::vector<std::string> listed;
  } cases[] = {
      {{"STAFF", "FACULTY", "ADMIN"}, {"ADMIN", "FACULTY", "STAFF"}},
      {{"STAFF", "STAFF2"}, {"STAFF", "STAFF2"}},
      {{"STAFF2", "STAFF"}, {"STAFF", "STAFF2"}},
      {{"AB", "A", "ABC", "B"}, {"A", "AB", "ABC", "B"}},
      {{"ABC", "AB", "A"}, {"A", "AB", "ABC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.front() + "...");
    ListFixture f;
    makeFile("T.TMP", c.file);
    f.state.FileName = "T.TMP";
    TemplateListForm form(f.state);
    ASSERT_TRUE(form.open());
    EXPECT_EQ(form.titles(), c.listed);
    // Each list entry edits its own record.
    for (int p = 0; p < form.count(); ++p) form.editEntry(p, f.pages(nullptr, 0));
    EXPECT_EQ(f.seen, c.listed);
    for (int p = 0; p < form.count(); ++p) {
      const std::string& title = c.listed[static_cast<std::size_t>(p)];
      // at is the title's position in the file, which order(p) must return and which the record
      // read must carry as at + 1. For {"STAFF", "FACULTY", "ADMIN"}, ADMIN is listed first with
      // order 2 and length 3.
      const auto at = std::find(c.file.begin(), c.file.end(), title) - c.file.begin();
      EXPECT_EQ(form.order(p), at) << title;
      EXPECT_EQ(f.seenLength[static_cast<std::size_t>(p)], at + 1) << title;
    }
    // With no change, close returns 0 and no box is shown.
    EXPECT_EQ(form.close(), 0);  // nothing changed: no question
    EXPECT_TRUE(f.boxes.shown.empty());
  }
}

TEST(TemplateList, EditWritesBackTheSameRecord) {
  ListFixture f;
  makeFile("T.TMP", {"STAFF", "FACULTY", "ADMIN"});
  const std::string before = velm::testing::readBytes("T.TMP");
  f.state.FileName = "T.TMP";
  TemplateListForm form(f.state);
  ASSERT_TRUE(form.open());
  // open sets nTotalTempl to the number of records and ptfilename to the working copy the form
  // edits.
  EXPECT_EQ(f.state.tdata.nTotalTempl, 3);
  EXPECT_EQ(f.state.tdata.ptfilename, form.workingCopy());
  // Cancel on the pages changes nothing.
  form.editTyped("faculty", f.pages([](CHANGES& g) { g.maxConnect = 9; }, 0));
  EXPECT_EQ(velm::testing::readBytes(form.workingCopy()), before);
  // OK writes the template back in its place.
  form.editTyped("faculty", f.pages([](CHANGES& g) {
    g.fmaxConnect = 1;
    g.maxConnect = 4;
  }));
  // FACULTY is list position 1, between ADMIN and STAFF.
  EXPECT_EQ(f.seen.back(), "FACULTY");
  EXPECT_EQ(form.selected(), 1);
  // The three records are rebuilt as makeFile wrote them, plus FACULTY's new connection limit; the
  // copy must hold the header and then the records in their unchanged file order.
  CHANGES staff, faculty, admin;
  for (auto* c : {&staff, &faculty, &admin}) initCHANGES(c);
  std::strcpy(staff.title, "STAFF");
  std::strcpy(faculty.title, "FACULTY");
  std::strcpy(admin.title, "ADMIN");
  staff.fminPwLength = faculty.fminPwLength = admin.fminPwLength = 1;
  staff.minPwLength = 1;
  faculty.minPwLength = 2;
  admin.minPwLength = 3;
  faculty.fmaxConnect = 1;
  faculty.maxConnect = 4;
  EXPECT_EQ(velm::testing::readBytes(form.workingCopy()),
            "13~" + recordOf(staff) + recordOf(faculty) + recordOf(admin));
  EXPECT_EQ(velm::testing::readBytes("T.TMP"), before) << "only the working copy changes";
  // The answers are used in order, one per close: Cancel makes close return -1, then Yes makes it
  // return 1, after which the working copy still exists and fTemplLoaded is 1.
  f.boxes.answers = {MbAnswer::Cancel, MbAnswer::Yes};
  EXPECT_EQ(form.close(), -1);
  EXPECT_EQ(form.close(), 1);
  ASSERT_EQ(f.boxes.shown.size(), 2u);
  EXPECT_EQ(f.boxes.shown[0].text, "Template file has changed.  Save changes?");
  EXPECT_EQ(f.boxes.shown[0].caption, "Save?");
  EXPECT_EQ(f.boxes.shown[0].buttons, MbButtons::YesNoCancel);
  EXPECT_TRUE(std::filesystem::exists(form.workingCopy())) << "kept for the save";
  EXPECT_EQ(f.state.tdata.fTemplLoaded, 1);
}

TEST(TemplateList, TypedTitleMakesANewTemplate) {
  ListFixture f;
  makeFile("T.TMP", {"STAFF2", "FACULTY"});
  f.state.FileName = "T.TMP";
  TemplateListForm form(f.state);
  ASSERT_TRUE(form.open());
  // A title not in the file makes a new template, upper-cased to NEWHIRE, listed in title order
  // and written as the third record, order 2.
  form.editTyped("newhire", f.pages([](CHANGES& g) { g.freqPw = 1; }));
  EXPECT_EQ(f.seen.back(), "NEWHIRE");
  EXPECT_EQ(form.titles(), (std::vector<std::string>{"FACULTY", "NEWHIRE", "STAFF2"}));
  EXPECT_EQ(form.selected(), 1);
  EXPECT_EQ(form.order(1), 2) << "appended at the end of the file";
  // A title that begins another one is a template of its own.
  form.editTyped("STAFF", f.pages(nullptr));
  EXPECT_EQ(form.titles(), (std::vector<std::string>{"FACULTY", "NEWHIRE", "STAFF", "STAFF2"}));
  EXPECT_EQ(form.selected(), 2);
  // Cancel on the pages of a new title adds nothing; an empty text does nothing.
  form.editTyped("LATER", f.pages(nullptr, 0));
  const std::size_t pagesOpened = f.seen.size();
  form.editTyped("", f.pages(nullptr));
  EXPECT_EQ(f.seen.size(), pagesOpened);
  EXPECT_EQ(form.count(), 4);
  // A title the file cannot hold is refused before the pages open.
  form.editTyped("A~B", f.pages(nullptr));
  EXPECT_EQ(f.seen.size(), pagesOpened);
  EXPECT_EQ(f.boxes.lastText(),
            "A template name cannot hold \"~\" or \"!\" or a control character, nor end with a blank.");
  // A path the file cannot hold is refused on OK, and nothing is written.
  const std::string before = velm::testing::readBytes(form.workingCopy());
  form.editTyped("STAFF", f.pages([](CHANGES& g) {
    g.fdirHome = 1;
    std::strcpy(g.dirHome, "SYS:A!B");
  }));
  EXPECT_EQ(velm::testing::readBytes(form.workingCopy()), before);
}

TEST(TemplateList, DuplicateRefusedAndAccepted) {
  ListFixture f;
  makeFile("T.TMP", {"STAFF", "FACULTY"});
  f.state.FileName = "T.TMP";
  TemplateListForm form(f.state);
  ASSERT_TRUE(form.open());
  struct Case {
    const char* typed;
    int result;
    const char* message;
  } cases[] = {{"", 0, "You must give the template a name."},
               {"staff", 0, "Template by that name already exists."},
               {"A!", 0, "A template name cannot hold \"~\" or \"!\" or a control character, nor end with a blank."},
               {"staff3", 1, ""}};
  // Each row is the text typed in the duplicate dialog, what duplicateOk returns and the last
  // message. An empty text, an existing title in another case and a title with "!" return 0;
  // "staff3" returns 1 with no message.
  const int staff = form.findTitle("STAFF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    f.boxes.shown.clear();
    int result = -1;
    // duplicateEntry opens the dialog through this callback with gchange loaded from STAFF's
    // record, and takes the callback's return as the dialog's result.
    form.duplicateEntry(staff, [&] {
      EXPECT_STREQ(f.state.gchange.title, "STAFF") << "the dialog opens on the template's title";
      result = duplicateOk(f.state, c.typed, form);
      return result;
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(f.boxes.lastText(), c.message);
  }
  // The accepted copy is upper-cased to STAFF3 and listed after STAFF.
  EXPECT_EQ(form.titles(), (std::vector<std::string>{"FACULTY", "STAFF", "STAFF3"}));
  form.editTyped("STAFF3", f.pages(nullptr, 0));
  // STAFF3 carries length 1 from STAFF, the first record, and is written as the third record.
  EXPECT_EQ(f.seenLength.back(), 1) << "the copy carries STAFF's settings";
  EXPECT_EQ(form.order(form.findTitle("STAFF3")), 2);
}

TEST(TemplateList, DeleteAsksAndEmptiesTheLastOne) {
  ListFixture f;
  makeFile("T.TMP", {"STAFF", "FACULTY"});
  f.state.FileName = "T.TMP";
  TemplateListForm form(f.state);
  ASSERT_TRUE(form.open());
  // The answers are used in order: No and Cancel each keep the entry. Yes deletes FACULTY, which
  // is list position 0, and deleteEntry returns false while another template remains, true once
  // none does.
  f.boxes.answers = {MbAnswer::No, MbAnswer::Cancel, MbAnswer::Yes, MbAnswer::Yes};
  EXPECT_FALSE(form.deleteEntry(0));
  EXPECT_FALSE(form.deleteEntry(0));
  EXPECT_EQ(form.count(), 2);
  EXPECT_EQ(f.boxes.shown[0].text, "Are you sure you want to delete this template?");
  EXPECT_EQ(f.boxes.shown[0].caption, "Warning");
  EXPECT_FALSE(form.deleteEntry(0));  // FACULTY, the second record
  EXPECT_EQ(form.titles(), (std::vector<std::string>{"STAFF"}));
  EXPECT_TRUE(form.deleteEntry(0));   // the only one: the edit field is emptied
  EXPECT_TRUE(form.titles().empty());
  // With every record gone, the working copy holds only the header.
  EXPECT_EQ(velm::testing::readBytes(form.workingCopy()), "13~");
}

TEST(TemplateList, OpeningAndClosing) {
  ListFixture f;
  TemplateListForm none(f.state);
  // open fails when no file name is set.
  EXPECT_FALSE(none.open()) << "no file chosen";

  // Discarding changes removes the working copy.
  makeFile("T.TMP", {"STAFF"});
  f.state.FileName = "T.TMP";
  TemplateListForm form(f.state);
  ASSERT_TRUE(form.open());
  // Adding NEW is a change, so close asks; answering No returns 0, removes the working copy,
  // clears ptfilename and leaves fTemplLoaded at 1.
  form.editTyped("NEW", f.pages(nullptr));
  f.boxes.answers = {MbAnswer::No};
  EXPECT_EQ(form.close(), 0);
  EXPECT_FALSE(std::filesystem::exists(form.workingCopy()));
  EXPECT_TRUE(f.state.tdata.ptfilename.empty());
  EXPECT_EQ(f.state.tdata.fTemplLoaded, 1);
}

TEST(TemplateList, OldLayoutIsConvertedAfterAsking) {
  // Two old records: STAFF with an expiration and a password rule, FACULTY without.
  const std::string old = "STAFF~1~6/15/97~6~15~97~0~SYS:USERS~1~1~6~0~0~0~STAFFGRP~~~~"
                          "FACULTY~0~0~~0~0~0~~~~!";
  // Each answer runs with a fresh fixture and a fresh OLD.TMP, so the Cancel run cannot affect the
  // Ok run.
  for (MbAnswer answer : {MbAnswer::Cancel, MbAnswer::Ok}) {
    ListFixture f;
    velm::testing::writeBytes("OLD.TMP", old);
    f.state.FileName = "OLD.TMP";
    f.boxes.answers = {answer};
    TemplateListForm form(f.state);
    // On Cancel, open fails after an OK/Cancel question, OLD.TMP keeps its bytes and it is the
    // only file left in the scratch directory.
    if (answer == MbAnswer::Cancel) {
      EXPECT_FALSE(form.open());
      EXPECT_EQ(f.boxes.lastText(), "Convert template file to v1.3?");
      EXPECT_EQ(f.boxes.shown.back().caption, "Old Template File");
      EXPECT_EQ(f.boxes.shown.back().buttons, MbButtons::OkCancel);
      EXPECT_EQ(velm::testing::readBytes("OLD.TMP"), old);
      EXPECT_EQ(f.dir.names().size(), 1u) << "no working copy left";
      continue;
    }
    ASSERT_TRUE(form.open());
    EXPECT_EQ(form.titles(), (std::vector<std::string>{"FACULTY", "STAFF"}));
    const std::string converted = velm::testing::readBytes(form.workingCopy());
    // The converted working copy begins with the "13~" header and a newline.
    EXPECT_EQ(converted.substr(0, 4), "13~\n");
    // Converted STAFF keeps month 6 in its expiration date and a minimum length of 6.
    form.editEntry(form.findTitle("STAFF"), f.pages(nullptr, 0));
    EXPECT_EQ(f.state.gchange.acctExpiryDate[0], 6);
    EXPECT_EQ(f.state.gchange.minPwLength, 6);
    // Even without an edit the converted file must be saved to be used.
    f.boxes.answers = {MbAnswer::No};
    EXPECT_EQ(form.close(), 0);
    EXPECT_EQ(f.boxes.lastText(),
              "You must save converted templates to file before they can be used.  Save changes?");
    EXPECT_EQ(f.state.tdata.fTemplLoaded, 0) << "declined: no templates loaded";
    EXPECT_EQ(velm::testing::readBytes("OLD.TMP"), old);
  }
}

TEST(TemplateList, IsDupTemplAndHilite) {
  ListFixture f;
  makeFile("T.TMP", {"STAFF2", "STAFF"});
  TemplIndex index{};
  int16_t count = 0;
  SortedTitleList list;
  // loadTempl fills the sorted list, the count and the index used by the calls below.
  loadTempl(f.boxes, list, "T.TMP", &count, index);
  // isDupTempl compares whole titles exactly as given: "STAFF" returns 1, while "STAF" and "staff"
  // return 0.
  EXPECT_EQ(isDupTempl(&f.boxes, "STAFF", "T.TMP", index, count), 1);
  EXPECT_EQ(isDupTempl(&f.boxes, "STAF", "T.TMP", index, count), 0);
  EXPECT_EQ(isDupTempl(&f.boxes, "staff", "T.TMP", index, count), 0);
  // hiliteTempl returns the list position of the record at a file position: index[1] gives 0 and
  // index[0] gives 1, since STAFF is listed before STAFF2.
  EXPECT_EQ(hiliteTempl(&f.boxes, list, "T.TMP", index[1].filePos), 0);
  EXPECT_EQ(hiliteTempl(&f.boxes, list, "T.TMP", index[0].filePos), 1);
  EXPECT_TRUE(f.boxes.shown.empty());
  // For a missing file both calls return -1 and show a message naming the file and the operation.
  EXPECT_EQ(isDupTempl(&f.boxes, "STAFF", "GONE.TMP", index, count), -1);
  EXPECT_EQ(f.boxes.lastText(), "Error opening file GONE.TMP while duplicating template");
  EXPECT_EQ(hiliteTempl(&f.boxes, list, "GONE.TMP", 4), -1);
  EXPECT_EQ(f.boxes.lastText(), "Error opening file GONE.TMP while hiliting template");
}

TEST(TemplateList, SelectTemplateKeepsTheTitle) {
  ListFixture f;
  SelectTemplateForm notLoaded(f.state);
  // The form will not open until templates are loaded, and says so with a Stop box.
  EXPECT_FALSE(notLoaded.open());
  EXPECT_EQ(f.boxes.lastText(), "You must load or create templates first.");
  EXPECT_EQ(f.boxes.shown.back().icon, MbIcon::Stop);

  makeFile("T.TMP", {"STAFF", "FACULTY"});
  // The file name and the loaded flag are set directly, without a list form.
  std::strcpy(f.state.tdata.TemplFilename, "T.TMP");
  f.state.tdata.fTemplLoaded = 1;
  std::strcpy(f.state.gchange.title, "EDITED");
  f.state.gchange.fmaxConnect = 2;
  SelectTemplateForm form(f.state);
  ASSERT_TRUE(form.open());
  EXPECT_EQ(form.titles(), (std::vector<std::string>{"FACULTY", "STAFF"}));
  // take(1) loads STAFF, the first record: its length 1 and fmaxConnect 0 replace the values set
  // above, but the title stays "EDITED".
  ASSERT_TRUE(form.take(1));  // STAFF, the first record
  EXPECT_EQ(f.state.gchange.minPwLength, 1);
  EXPECT_EQ(f.state.gchange.fmaxConnect, 0);
  EXPECT_STREQ(f.state.gchange.title, "EDITED");
  // cancel gives back gchange as it was before the form opened: fmaxConnect 2 and length 0.
  form.cancel();
  EXPECT_EQ(f.state.gchange.fmaxConnect, 2) << "Cancel gives back the record";
  EXPECT_EQ(f.state.gchange.minPwLength, 0);
}

}  // namespace
}  // namespace velm::forms
