// The restriction-entry dialogs' logic without windows: groups, volume limits, the login
// script and batch file paths and their editing.
#include "editfile.h"
#include "entry.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "files.h"
#include "scratch_dir.h"

namespace velm::forms {
namespace {

// Builds a cleared record whose group slots hold the given names in order from slot 0, with
// numGroups set to how many were written.
CHANGES withGroups(std::initializer_list<const char*> names) {
  CHANGES c = clearedChanges();
  int k = 0;
  // snprintf with "%s" copies each name cut to kNameSize bytes including its terminating null; k
  // counts the slots filled.
  for (const char* n : names) std::snprintf(c.group[k++], kNameSize, "%s", n);
  c.numGroups = static_cast<int16_t>(k);
  return c;
}

using Names = std::vector<std::string>;

// Group matching is by whole name and ignores case: "everyone" stays because the server lists
// EVERYONE, and it keeps the case it had in the record. STAFFGRP, the one server group not already
// chosen, is the only available one.
TEST(GroupsDialog, OpeningKeepsTheGroupsTheServerHasAndDropsTheOthers) {
  // "STAFF" is gone from the server; "STAFFGRP" beginning with it does not keep it.
  GroupsForm form;
  form.open(withGroups({"STUDENTS", "STAFF", "everyone"}), {"EVERYONE", "STAFFGRP", "STUDENTS"});
  EXPECT_EQ(form.chosen(), (Names{"STUDENTS", "everyone"}));
  EXPECT_EQ(form.available(), Names{"STAFFGRP"});
  CHANGES c = withGroups({"STUDENTS", "STAFF", "everyone"});
  // apply writes the surviving groups packed from slot 0 and empties the slot after them; fgroups
  // becomes 1, and passing false leaves overwriteGroups at 0 (the true call in the next test sets
  // it to 1).
  form.apply(c, false);
  EXPECT_EQ(c.numGroups, 2);
  EXPECT_STREQ(c.group[1], "everyone");
  EXPECT_STREQ(c.group[2], "");
  EXPECT_EQ(c.fgroups, 1);
  EXPECT_EQ(c.overwriteGroups, 0);
}

// Eleven server groups G0..G10 let the test fill the ten-group limit and still have one left to
// try.
TEST(GroupsDialog, InsertRefusesAnEleventhAndAGroupAlreadyIn) {
  Names server;
  for (int k = 0; k < 11; ++k) server.push_back("G" + std::to_string(k));
  GroupsForm form;
  form.open(clearedChanges(), server);
  // Lower-case names are accepted against upper-case server names; an empty Notice means the
  // insert went through.
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(form.insert("g" + std::to_string(k)).empty()) << k;
  EXPECT_EQ(form.chosen().front(), "G0");  // upper-cased
  // The eleventh insert comes back as an Information notice and changes neither list.
  const Notice full = form.insert("G10");
  EXPECT_EQ(full.text, "Maximum of 10 Groups Belonged To");
  EXPECT_EQ(full.icon, MbIcon::Information);
  EXPECT_EQ(form.chosen().size(), 10u);
  EXPECT_EQ(form.available(), Names{"G10"});

  GroupsForm two;
  two.open(withGroups({"STAFFGRP"}), {"STAFF", "STAFFGRP"});
  // The duplicate check compares whole names without case: STAFF is new beside STAFFGRP, but
  // "staff" after it is refused, and the notice quotes the name as typed.
  EXPECT_TRUE(two.insert("STAFF").empty());  // a name that only begins another's is no duplicate
  EXPECT_EQ(two.insert("staff").text, "staff Already in 'Groups Belong To'");
}

TEST(GroupsDialog, RemovingTheFirstOfTwoLeavesOneAndAnEmptySecondPlace) {
  GroupsForm form;
  form.open(withGroups({"STAFF", "STUDENTS"}), {"EVERYONE", "STAFF", "STUDENTS"});
  // remove matches without case; STAFF goes back to the available list after EVERYONE.
  form.remove("staff");
  EXPECT_EQ(form.chosen(), Names{"STUDENTS"});
  EXPECT_EQ(form.available(), (Names{"EVERYONE", "STAFF"}));
  form.addAvailable("NEWGRP");
  EXPECT_EQ(form.available().back(), "NEWGRP");
  CHANGES c = withGroups({"STAFF", "STUDENTS"});
  // With true, overwriteGroups is set to 1, and the freed second slot is emptied.
  form.apply(c, true);
  EXPECT_EQ(c.numGroups, 1);
  EXPECT_STREQ(c.group[0], "STUDENTS");
  EXPECT_STREQ(c.group[1], "");
  EXPECT_EQ(c.overwriteGroups, 1);
}

// The record holds VOL1 at 2048 and GONE, which the server no longer lists. open keys limits by
// server volume: SYS, absent from the record, starts at kNoLimit and unchanged, VOL1 takes 2048
// and counts as changed, and GONE is dropped.
TEST(VolumesDialog, LimitsTakenOverAndWrittenInVolumeOrder) {
  CHANGES c = clearedChanges();
  std::snprintf(c.volName[0], kNameSize, "VOL1");
  c.volLimit[0] = 2048;
  std::snprintf(c.volName[1], kNameSize, "GONE");
  c.volLimit[1] = 10;
  c.numVolumes = 2;
  VolumesForm form;
  form.open(c, {"SYS", "VOL1"});
  EXPECT_EQ(form.limit(0), kNoLimit);
  EXPECT_FALSE(form.changed(0));
  EXPECT_EQ(form.limit(1), 2048u);
  EXPECT_TRUE(form.changed(1));

  form.setLimit(0, kNoLimit);  // SYS: the box unticked
  // apply writes volumes in the server's order, not the record's: SYS as 0x40000000 with flag 1,
  // VOL1 as 2048 with flag 0. The slot after them is reset to an empty name, 0x40000000 and flag
  // 1.
  form.apply(c, false);
  EXPECT_EQ(c.numVolumes, 2);
  EXPECT_EQ(c.fvolumes, 1);
  EXPECT_STREQ(c.volName[0], "SYS");
  EXPECT_EQ(c.volLimit[0], 0x40000000u);
  EXPECT_EQ(c.volFlags[0], 1);
  EXPECT_STREQ(c.volName[1], "VOL1");
  EXPECT_EQ(c.volLimit[1], 2048u);
  EXPECT_EQ(c.volFlags[1], 0);
  EXPECT_STREQ(c.volName[2], "");
  EXPECT_EQ(c.volLimit[2], 0x40000000u);
  EXPECT_EQ(c.volFlags[2], 1);

  // With no volume changed, apply writes none, so numVolumes and fvolumes drop to 0 although c
  // held two; true still sets overwriteVolumes.
  VolumesForm none;
  none.open(clearedChanges(), {"SYS"});
  none.apply(c, true);
  EXPECT_EQ(c.numVolumes, 0);
  EXPECT_EQ(c.fvolumes, 0);
  EXPECT_EQ(c.overwriteVolumes, 1);
}

// The field accepts 0 to 1073741823 and empty text. Anything larger, or a lone minus sign, clears
// the field with the range notice; any other non-digit gives the numbers-only notice.
TEST(VolumeLimitDialog, FieldChecksAndOk) {
  struct Case {
    const char* text;
    bool cleared;
    const char* notice;
  };
  const Case cases[] = {
      {"1073741823", false, ""},
      {"1073741824", true, "Value must be between 0 and 1073741823 inclusive."},
      {"99999999999", true, "Value must be between 0 and 1073741823 inclusive."},
      {"-", true, "Value must be between 0 and 1073741823 inclusive."},
      {"12k", true, "You can only enter numbers."},
      {"0", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const LimitFieldCheck r = checkLimitField(c.text);
    EXPECT_EQ(r.cleared, c.cleared);
    EXPECT_EQ(r.notice.text, c.notice);
  }
  EXPECT_EQ(volumeLimitCaption("SYS"), "Volume Restrictions - SYS");
  Notice n;
  // Ticked, acceptLimit parses the text; unticked, it ignores the text and gives 0x40000000, one
  // above the largest value the field accepts. Ticked with empty text it gives nullopt and an
  // Exclamation notice.
  EXPECT_EQ(acceptLimit(true, "500", n), std::optional<uint32_t>(500));
  EXPECT_EQ(acceptLimit(false, "500", n), std::optional<uint32_t>(0x40000000u));
  EXPECT_FALSE(acceptLimit(true, "", n));
  EXPECT_EQ(n.text, "You must enter an amount of Volume Space to Limit.");
  EXPECT_EQ(n.icon, MbIcon::Exclamation);
}

TEST(PathDialogs, OkChecksTheFileAndEditMakesIt) {
  // ScratchDir gives the test its own working directory, so the relative file names below resolve
  // inside it.
  testing::ScratchDir dir;
  testing::writeBytes("LOGIN.SCR", "MAP F:=SYS:\r\n");
  VelmoranState state;
  Notice n;
  // acceptPath upper-cases the typed name, finds the file, and stores it in dirLogin with
  // fdirLogin set to 1.
  EXPECT_TRUE(acceptPath(state, PathDialog::LoginScript, "login.scr", n));
  EXPECT_STREQ(state.gchange.dirLogin, "LOGIN.SCR");
  EXPECT_EQ(state.gchange.fdirLogin, 1);
  EXPECT_EQ(recordedPath(state, PathDialog::LoginScript), "LOGIN.SCR");

  // A missing file is refused with the upper-cased name in the notice, and its flag stays 0.
  EXPECT_FALSE(acceptPath(state, PathDialog::BatchFile, "nosuch.bat", n));
  EXPECT_EQ(n.text, "NOSUCH.BAT file does not exist.");
  EXPECT_EQ(n.icon, MbIcon::Exclamation);
  EXPECT_EQ(state.gchange.fdirBatch, 0);

  // Empty text is accepted with no file check and clears both the path and its flag.
  EXPECT_TRUE(acceptPath(state, PathDialog::LoginScript, "", n));
  EXPECT_STREQ(state.gchange.dirLogin, "");
  EXPECT_EQ(state.gchange.fdirLogin, 0);

  const EditResult existing = prepareEdit("LOGIN.SCR");
  EXPECT_EQ(existing.step, EditStep::Start);
  EXPECT_EQ(editorCommandLine(existing.file), "NOTEPAD.EXE \"LOGIN.SCR\"");

  // A name with no dot gets "." appended before the check; a missing file yields AskCreate with a
  // Yes/No notice.
  const EditResult missing = prepareEdit("NEWSCRPT");  // "." appended
  EXPECT_EQ(missing.step, EditStep::AskCreate);
  EXPECT_EQ(missing.file, "NEWSCRPT.");
  EXPECT_EQ(missing.notice.text, "NEWSCRPT. file does not exist.  Create?");
  EXPECT_EQ(missing.notice.caption, IDS_CREATE);
  EXPECT_EQ(missing.notice.buttons, MbButtons::YesNo);
  // createForEdit makes the empty file, after which prepareEdit finds it; in a directory that does
  // not exist it gives the error notice instead.
  EXPECT_EQ(createForEdit(missing.file).step, EditStep::Start);
  EXPECT_TRUE(std::filesystem::exists("NEWSCRPT."));
  EXPECT_EQ(prepareEdit("NEWSCRPT").step, EditStep::Start);
  EXPECT_EQ(createForEdit("NOSUCHDIR/X.TXT").notice.text, "Error creating file.");
}

TEST(PathDialogs, BrowseInputsAndHelp) {
  VelmoranState state;
  MainWindowState main(state);
  // preparePathBrowse fills main.io with the title, default extension and help number;
  // prepareHomeBrowse also seeds state.FileName with the home path it is given.
  preparePathBrowse(main, PathDialog::BatchFile);
  EXPECT_EQ(main.io.newtitle, "Identify batch file");
  EXPECT_EQ(main.io.DefExt, ".bat");
  EXPECT_EQ(main.io.helpNumber, 301);
  preparePathBrowse(main, PathDialog::LoginScript);
  EXPECT_EQ(main.io.newtitle, "Identify login script");
  EXPECT_EQ(main.io.DefExt, ".");
  prepareHomeBrowse(main, "SYS:USERS");
  EXPECT_EQ(main.io.newtitle, "Enter path to home directory");
  EXPECT_EQ(state.FileName, "SYS:USERS");
  EXPECT_EQ(entryHelpContext(1000), 301);
  EXPECT_EQ(entryHelpContext(4000), 601);
}

}  // namespace
}  // namespace velm::forms
