// The selection criteria dialogs' logic without windows: the group, the date checks, the
// restrictions a list shows, the delete confirmation, the user dialog's button.
#include "selcrit.h"

#include <gtest/gtest.h>

#include "resource.h"

namespace velm::forms {
namespace {

// acceptGroup returns an empty Notice when it takes the name and stores it in ggroup cut to 47
// characters, so a 50-character name is shortened, not refused. An empty name gives a Stop notice
// and leaves ggroup as it was, which is why the 47 G's are still expected after it.
TEST(GroupDialog, TakesUpTo47CharactersAndRefusesNothing) {
  VelmoranState state;
  EXPECT_TRUE(acceptGroup(state, "STAFF").empty());
  EXPECT_EQ(state.ggroup, "STAFF");
  EXPECT_TRUE(acceptGroup(state, std::string(50, 'G')).empty());
  EXPECT_EQ(state.ggroup, std::string(47, 'G'));
  const Notice n = acceptGroup(state, "");
  EXPECT_EQ(n.text, "You must specify a group name.");
  EXPECT_EQ(n.icon, MbIcon::Stop);
  EXPECT_EQ(state.ggroup, std::string(47, 'G'));
  // The help context depends on the command: delete gives 502, modify 604 and list 704.
  EXPECT_EQ(groupHelpContext(IDM_DEL_GROUP), 502);
  EXPECT_EQ(groupHelpContext(IDM_MOD_GROUP), 604);
  EXPECT_EQ(groupHelpContext(IDM_LIST_GROUP), 704);
}

// Each row names a dialog, a field and the typed text, then whether checkDateField clears the
// field and the notice it returns. "1a" is refused as non-numeric by the login and today dialogs
// but read as 1 by the expiration dialog, which refuses "x" only by range.
TEST(DateDialogs, FieldChecks) {
  struct Case {
    DateDialog dialog;
    DateField field;
    const char* text;
    bool cleared;
    const char* notice;
  };
  const std::string numbers = "You can only enter numbers.";
  const Case cases[] = {
      {DateDialog::Login, DateField::Month, "1a", true, "You can only enter numbers."},
      {DateDialog::Today, DateField::Day, "1a", true, "You can only enter numbers."},
      {DateDialog::Expiration, DateField::Month, "1a", false, ""},  // taken as 1
      {DateDialog::Expiration, DateField::Month, "x", true, "Value must be between 1 and 12 inclusive."},
      {DateDialog::Login, DateField::Month, "13", true, "Value must be between 1 and 12 inclusive."},
      {DateDialog::Login, DateField::Month, "12", false, ""},
      {DateDialog::Login, DateField::Day, "32", true, "Value must be between 1 and 31 inclusive."},
      {DateDialog::Today, DateField::Day, "31", false, ""},
      {DateDialog::Today, DateField::Year, "0", true, "Value must be between 1 and 255 inclusive."},
      {DateDialog::Today, DateField::Year, "256", true, "Value must be between 1 and 255 inclusive."},
      {DateDialog::Expiration, DateField::Year, "-5", true, "Value must be between 1 and 255 inclusive."},
      {DateDialog::Login, DateField::Year, "", false, ""},
  };
  // SCOPED_TRACE adds the typed text to any failure, since several rows share the same dialog and
  // field.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The ranges shown are month 1 to 12, day 1 to 31 and year 1 to 255. "0", "256" and "-5" all
    // fall outside the year range, while an empty year is neither cleared nor reported.
    const DateFieldCheck r = checkDateField(c.dialog, c.field, c.text);
    EXPECT_EQ(r.cleared, c.cleared);
    EXPECT_EQ(r.notice.text, c.notice);
    // Every notice these checks give carries the Information icon; an empty notice has no icon to
    // compare.
    if (!r.notice.empty()) {
      EXPECT_EQ(r.notice.icon, MbIcon::Information);
    }
  }
}

// todayFields writes tm_mon + 1 as the month and tm_year unchanged, so tm_mon 11, day 13 and
// tm_year 126 give "12", "13", "126". OK is enabled when all three fields hold text and disabled
// when the day is empty.
TEST(DateDialogs, OpeningOkAndHelp) {
  std::tm today{};
  today.tm_mon = 11;
  today.tm_mday = 13;
  today.tm_year = 126;
  EXPECT_EQ(todayFields(today), (std::array<std::string, 3>{"12", "13", "126"}));
  EXPECT_TRUE(dateOkEnabled({"1", "2", "3"}));
  EXPECT_FALSE(dateOkEnabled({"1", "", "3"}));

  VelmoranState state;
  // acceptDate turns the month, day and year texts into numbers in gdates, in that order.
  EXPECT_TRUE(acceptDate(state, {"12", "31", "95"}).empty());
  EXPECT_EQ(state.gdates, (std::array<int16_t, 3>{12, 31, 95}));
  // "7x" is read as 7, the same leading-digits reading the expiration field check gives "1a".
  EXPECT_TRUE(acceptDate(state, {"7x", "1", "95"}).empty());  // the expiration dialog's "7x"
  EXPECT_EQ(state.gdates[0], 7);
  // A zero day counts as missing, so the Stop notice asks for all three parts.
  const Notice n = acceptDate(state, {"6", "0", "95"});
  EXPECT_EQ(n.text, "You must enter a Month, Day and Year.");
  EXPECT_EQ(n.icon, MbIcon::Stop);

  // Both list commands share context 705, while modify gives 605 for expiration and 606 for login;
  // the today dialog under the delete-expired command gives 504.
  EXPECT_EQ(dateHelpContext(DateDialog::Expiration, IDM_MOD_EXPIRATION), 605);
  EXPECT_EQ(dateHelpContext(DateDialog::Expiration, IDM_LIST_EXPIRATION), 705);
  EXPECT_EQ(dateHelpContext(DateDialog::Login, IDM_MOD_LOGIN), 606);
  EXPECT_EQ(dateHelpContext(DateDialog::Login, IDM_LIST_LOGIN), 705);
  EXPECT_EQ(dateHelpContext(DateDialog::Today, IDM_DEL_EXPIRED), 504);
}

// Each caption is "List Users - " followed by text chosen by menuItem: the file name, the group, a
// fixed phrase, or the stored date written month/day/year, so gdates {6, 15, 94} reads 6/15/94.
TEST(RestrictionChoice, CaptionByCommand) {
  VelmoranState state;
  state.FileName = "C:\\LISTS\\NAMES.TXT";
  state.ggroup = "STAFF";
  state.gdates = {6, 15, 94};
  struct Case {
    int16_t menuItem;
    const char* caption;
  };
  const Case cases[] = {
      {IDM_LIST_LIST, "List Users - FROM FILE: C:\\LISTS\\NAMES.TXT"},
      {IDM_LIST_ALL, "List Users - ALL USERS"},
      {IDM_LIST_GROUP, "List Users - STAFF"},
      {IDM_LIST_EXPIRATION, "List Users - EXPIRATION OLDER THAN: 6/15/94"},
      {IDM_LIST_LOGIN, "List Users - LOGIN OLDER THAN: 6/15/94"},
      {IDM_LIST_DISABLED, "List Users - DISABLED ACCOUNTS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menuItem);
    // Only menuItem changes from row to row; the file name, group and dates set above are shared.
    state.menuItem = c.menuItem;
    EXPECT_EQ(restrictionChoiceCaption(state), c.caption);
  }
}

// Opening the dialog clears the flags set before it, as fdirHome shows. Fourteen checked boxes set
// fifteen flags to 1, because one box covers both balance and low limit; freqPwChg becomes 2,
// facctAddBalance stays 0 and goutput becomes 1 after the call with true.
TEST(RestrictionChoice, SelectAllAndClearAll) {
  VelmoranState state;
  state.gchange.fdirHome = 1;
  state.gchange.facctAddBalance = 1;
  openRestrictionChoice(state);
  EXPECT_EQ(state.gchange.fdirHome, 0);  // cleared on opening
  std::array<bool, 14> all;
  all.fill(true);
  acceptRestrictionChoice(state, all, true);
  const CHANGES& c = state.gchange;
  for (int16_t f : {c.ffullname, c.facctExpiryDate, c.facctDisabled, c.facctBalance, c.facctLowLimit,
                    c.freqPw, c.fpwExpiryDate, c.fminPwLength, c.fpwDays, c.funiqPw, c.fmaxConnect,
                    c.fgrLogAllowed, c.fgrLogRemain, c.fvolumes, c.fgroups})
    EXPECT_EQ(f, 1);
  EXPECT_EQ(c.facctAddBalance, 0);
  EXPECT_EQ(c.freqPwChg, 2);
  EXPECT_EQ(state.goutput, 1);

  // With no box checked, freqPw, fpwDays and funiqPw become 2 rather than 0, the twelve other
  // flags listed become 0, and goutput is 0 after the call with false.
  std::array<bool, 14> none{};
  acceptRestrictionChoice(state, none, false);
  EXPECT_EQ(c.freqPw, 2);
  EXPECT_EQ(c.fpwDays, 2);
  EXPECT_EQ(c.funiqPw, 2);
  for (int16_t f : {c.ffullname, c.facctExpiryDate, c.facctDisabled, c.facctBalance, c.facctLowLimit,
                    c.fpwExpiryDate, c.fminPwLength, c.fmaxConnect, c.fgrLogAllowed, c.fgrLogRemain,
                    c.fvolumes, c.fgroups})
    EXPECT_EQ(f, 0);
  EXPECT_EQ(state.goutput, 0);

  // One box alone sets its own flag only.
  std::array<bool, 14> one{};
  // Index 3 is the fourth box; checking it alone sets facctBalance and facctLowLimit together and
  // leaves the rest at 0.
  one[3] = true;  // "Account Balance-Low Limit"
  acceptRestrictionChoice(state, one, false);
  EXPECT_EQ(c.facctBalance, 1);
  EXPECT_EQ(c.facctLowLimit, 1);
  EXPECT_EQ(c.ffullname, 0);
}

// acceptSure sets grun to 0 when given true and to 1 when given false.
TEST(SureAndSelectUser, ChoicesTextsAndHelp) {
  VelmoranState state;
  acceptSure(state, true);
  EXPECT_EQ(state.grun, 0);
  acceptSure(state, false);
  EXPECT_EQ(state.grun, 1);

  // The button reads Search when the name holds a * or ? wildcard, whatever the command. Otherwise
  // it reads Delete under the delete command, even for an empty name, and Edit under the modify
  // and list commands.
  struct Case {
    const char* field;
    int16_t menuItem;
    const char* button;
  };
  const Case cases[] = {
      {"J*", IDM_MOD_INDIVIDUAL, "Search"}, {"J?E", IDM_DEL_INDIVIDUAL, "Search"},
      {"JDOE", IDM_MOD_INDIVIDUAL, "Edit"}, {"JDOE", IDM_LIST_INDIVIDUAL, "Edit"},
      {"JDOE", IDM_DEL_INDIVIDUAL, "Delete"}, {"", IDM_DEL_INDIVIDUAL, "Delete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(selectUserButtonText(c.field, c.menuItem), c.button);
  }
  // selectUserName upper-cases the name and keeps at most 79 characters, so 90 'a's become 79
  // 'A's.
  EXPECT_EQ(selectUserName("supervisor"), "SUPERVISOR");
  EXPECT_EQ(selectUserName(std::string(90, 'a')), std::string(79, 'A'));
  // As with the group dialog, each command has its own context: delete 501, modify 602, list 702.
  EXPECT_EQ(selectUserHelpContext(IDM_DEL_INDIVIDUAL), 501);
  EXPECT_EQ(selectUserHelpContext(IDM_MOD_INDIVIDUAL), 602);
  EXPECT_EQ(selectUserHelpContext(IDM_LIST_INDIVIDUAL), 702);

  // deleteUserCommand puts "d6 " before the name and gives no command for a name that holds a
  // blank.
  EXPECT_EQ(deleteUserCommand("CLERK12"), std::optional<std::string>("d6 CLERK12"));
  EXPECT_FALSE(deleteUserCommand("TWO WORDS"));
  EXPECT_EQ(deleteUserOutcome(0).text, "User deleted successfully.");
  EXPECT_EQ(deleteUserOutcome(0).caption, IDS_DELETE_SELECTED_USER);
  // Result 0 reports success under the IDS_DELETE_SELECTED_USER caption, while a nonzero result
  // such as 0x89FC asks a Yes/No question offering the error log.
  const Notice failed = deleteUserOutcome(0x89FC);
  EXPECT_EQ(failed.text, "Error deleting user. Do you want to view the errorlog?");
  EXPECT_EQ(failed.buttons, MbButtons::YesNo);
}

}  // namespace
}  // namespace velm::forms
