// The restriction pages' rules: what each detail page shows for a record, how it checks
// every entry as it is typed, what its OK writes (every flag, every range limit, the
// date fields, the unlimited boxes), and the summary's captions and texts.
#include "restrpages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "recording_boxes.h"
#include "resource.h"

namespace velm::forms {
namespace {

using velm::testing::RecordingMessageBoxes;

// A page's controls in memory. Every change of a text is announced as the dialog's edit
// control announces it (EN_CHANGE), the page's own changes included.
class MemoryControls : public PageControls {
 public:
  // Harness points this at page.onEdit, so every text change reaches the page as an edit
  // notification.
  std::function<void(int)> changed;
  // Texts by control id; a control never set reads as an empty string.
  std::map<int, std::string> texts;
  // ticked holds checked boxes and radio buttons, off holds disabled controls, so every control
  // starts enabled and unchecked.
  std::set<int> ticked, off;

  std::string text(int id) const override {
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
  }
  // The text is stored before the page is notified, so a handler reading the control sees it; when
  // the page clears a field from onEdit, onEdit runs again with the empty text.
  void setText(int id, const std::string& t) override {
    texts[id] = t;
    if (changed) changed(id);
  }
  bool checked(int id) const override { return ticked.count(id) != 0; }
  // Changing a check state sends no notification; Harness::click calls onClick itself.
  void setChecked(int id, bool on) override {
    if (on) ticked.insert(id); else ticked.erase(id);
  }
  void enable(int id, bool on) override {
    if (on) off.erase(id); else off.insert(id);
  }
  // Test-only query, outside PageControls, answering from the off set.
  bool enabled(int id) const { return off.count(id) == 0; }
};

// Joins a page of the given type to in-memory controls and recording message boxes, with a fixed
// today so date arithmetic gives the same results on every run.
template <class Page>
struct Harness {
  // page is declared after boxes and controls, so both are built before the page constructor takes
  // them; menu item 4050 is the one the summary test captions "Modify Users - ALL USERS".
  explicit Harness(int16_t menuItem = 4050) : page(controls, &boxes, menuItem) {
    // The lambda captures this, so a Harness is used only where it was built and never copied or
    // moved.
    controls.changed = [this](int id) { page.onEdit(id); };
    // std::tm counts years from 1900 and months from 0, so 126 and 2 mean 2026 and March; the rest
    // of the struct is zeroed first.
    page.today = std::tm{};
    page.today.tm_year = 126;  // 1 March 2026
    page.today.tm_mon = 2;
    page.today.tm_mday = 1;
  }
  // One setText per call, so the page checks the whole string in a single onEdit rather than
  // character by character.
  void type(int id, const std::string& t) { controls.setText(id, t); }
  // The box is toggled before onClick, so the page's handler already reads the new state.
  void click(int id) {
    controls.setChecked(id, !controls.checked(id));
    page.onClick(id);
  }
  // Leaves exactly one button of the group checked and sends no click, so the page learns the
  // choice only when it reads the controls, as in ok.
  void radio(int id, std::initializer_list<int> group) {
    for (int g : group) controls.setChecked(g, g == id);
  }
  RecordingMessageBoxes boxes;
  MemoryControls controls;
  Page page;
};

CHANGES cleared() {
  CHANGES c;
  initCHANGES(&c);
  return c;
}

// dateAfter counts days on from today: 20 December 2026 plus 11 is 31 December, plus 30 rolls to
// 19 January of year 127, and plus 365 lands on the same date a year on.
TEST(RestrictionPages, DisplayDate) {
  std::tm today{};
  today.tm_year = 126;
  today.tm_mon = 11;
  today.tm_mday = 20;
  struct Case {
    int days;
    PageDate expected;
  } cases[] = {{0, {12, 20, 126}}, {30, {1, 19, 127}}, {365, {12, 20, 127}}, {11, {12, 31, 126}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    const PageDate d = dateAfter(today, c.days);
    EXPECT_EQ(d.month, c.expected.month);
    EXPECT_EQ(d.day, c.expected.day);
    EXPECT_EQ(d.year, c.expected.year);
  }
  MemoryControls controls;
  // A negative day count writes nothing; otherwise month, day and year go to the three given ids
  // as plain numbers.
  displayDate(controls, 1, 2, 3, -1, today);
  EXPECT_TRUE(controls.texts.empty());
  displayDate(controls, 1, 2, 3, 30, today);
  EXPECT_EQ(controls.text(1) + "/" + controls.text(2) + "/" + controls.text(3), "1/19/127");
}

// Typing into the account page: what stays in the field, and the message shown.
TEST(RestrictionPages, AccountEntryChecks) {
  // Year takes 1 to 255, so both 99 and 126 pass; the money fields take minus to plus 99999999;
  // days take 1 to 365, and empty text passes without a message.
  struct Case {
    int field;
    const char* typed;
    const char* kept;
    const char* message;  // "" none
  } cases[] = {
      {IDC_ACT_MONTH, "12", "12", ""},
      {IDC_ACT_MONTH, "13", "", "Value must be between 1 and 12 inclusive."},
      {IDC_ACT_MONTH, "0", "", "Value must be between 1 and 12 inclusive."},
      {IDC_ACT_MONTH, "1a", "", "You can only enter numbers."},
      {IDC_ACT_DAY, "31", "31", ""},
      {IDC_ACT_DAY, "32", "", "Value must be between 1 and 31 inclusive."},
      {IDC_ACT_YEAR, "99", "99", ""},
      {IDC_ACT_YEAR, "126", "126", ""},
      {IDC_ACT_YEAR, "256", "", "Value must be between 1 and 255 inclusive."},
      {IDC_ACT_BALANCE, "99999999", "99999999", ""},
      {IDC_ACT_BALANCE, "100000000", "", "Value must be between -99999999 and 99999999 inclusive."},
      {IDC_ACT_BALANCE, "-99999999", "-99999999", ""},
      {IDC_ACT_LOWLIMIT, "-100000000", "", "Value must be between -99999999 and 99999999 inclusive."},
      {IDC_ACT_ADDBALANCE, "40000", "40000", ""},
      {IDC_ACT_ADDBALANCE, "99999999999999", "", "Value must be between -99999999 and 99999999 inclusive."},
      {IDC_ACT_ADDBALANCE, "4 0", "", "You can only enter numbers."},
      {IDC_ACT_DAYS, "366", "", "Value must be between 1 and 365 inclusive."},
      {IDC_ACT_DAYS, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
    // A fresh harness per row, so one row's message or cleared field cannot reach the next.
    Harness<AccountPage> h;
    h.page.open(cleared());
    h.type(c.field, c.typed);
    EXPECT_EQ(h.controls.text(c.field), c.kept);
    EXPECT_EQ(h.boxes.lastText(), c.message);
    // Entry errors carry the caption "Error"; rows with no message expect lastText to be empty.
    if (*c.message != '\0') {
      EXPECT_EQ(h.boxes.shown.back().caption, "Error");
    }
  }
}

TEST(RestrictionPages, AccountDaysAndSwitches) {
  Harness<AccountPage> h;
  h.page.open(cleared());
  // Days fill the date from page.today: 1 March 2026 plus 30 is 31 March, year 126, with no
  // message box.
  h.type(IDC_ACT_DAYS, "30");  // 1 March 2026 + 30 days
  EXPECT_EQ(h.controls.text(IDC_ACT_MONTH), "3");
  EXPECT_EQ(h.controls.text(IDC_ACT_DAY), "31");
  EXPECT_EQ(h.controls.text(IDC_ACT_YEAR), "126");
  EXPECT_TRUE(h.boxes.shown.empty());
  // An invalid number of days clears the date and forgets it.
  h.type(IDC_ACT_DAYS, "400");
  EXPECT_EQ(h.controls.text(IDC_ACT_MONTH) + h.controls.text(IDC_ACT_DAY), "");
  // The page's remembered expiry in vals.lacctexp is zeroed as well as the fields.
  EXPECT_EQ(h.page.vals.lacctexp[0], 0);

  // "No Expiration" empties the date and switches it off; unticking puts back the date
  // last typed.
  h.type(IDC_ACT_MONTH, "6");
  h.type(IDC_ACT_DAY, "15");
  h.type(IDC_ACT_YEAR, "97");
  // Ticking empties and disables the three date fields, the days field and its label, while the
  // typed 6/15/97 is kept aside.
  h.click(IDC_ACT_NOEXPIRY);
  EXPECT_EQ(h.controls.text(IDC_ACT_MONTH), "");
  for (int id : {IDC_ACT_MONTH, IDC_ACT_DAY, IDC_ACT_YEAR, IDC_ACT_DAYS, IDC_ACT_DAYSLBL})
    EXPECT_FALSE(h.controls.enabled(id)) << id;
  h.boxes.shown.clear();
  // Typing into the disabled field still arrives through onEdit here; the page clears it and shows
  // an Exclamation box.
  h.type(IDC_ACT_MONTH, "3");
  EXPECT_EQ(h.controls.text(IDC_ACT_MONTH), "");
  EXPECT_EQ(h.boxes.lastText(), "You cannot enter dates if there is no Account Expiration.");
  EXPECT_EQ(h.boxes.shown.back().icon, MbIcon::Exclamation);
  // Unticking restores the date last accepted, not the refused "3".
  h.click(IDC_ACT_NOEXPIRY);
  EXPECT_TRUE(h.controls.enabled(IDC_ACT_MONTH));
  EXPECT_EQ(h.controls.text(IDC_ACT_MONTH) + "-" + h.controls.text(IDC_ACT_DAY) + "-" +
                h.controls.text(IDC_ACT_YEAR),
            "6-15-97");

  // "Credit Unlimited" the same for the low limit.
  h.type(IDC_ACT_LOWLIMIT, "-500");
  // Credit Unlimited clears and disables the low limit and its label, and refuses typing there
  // with its own message.
  h.click(IDC_ACT_UNLIMITED);
  EXPECT_EQ(h.controls.text(IDC_ACT_LOWLIMIT), "");
  EXPECT_FALSE(h.controls.enabled(IDC_ACT_LOWLIMIT));
  EXPECT_FALSE(h.controls.enabled(IDC_ACT_LOWLIMITLBL));
  h.type(IDC_ACT_LOWLIMIT, "7");
  EXPECT_EQ(h.boxes.lastText(), "You cannot enter an Account Low Limit if it is unlimited.");
  // Unticking brings back the -500 typed before.
  h.click(IDC_ACT_UNLIMITED);
  EXPECT_EQ(h.controls.text(IDC_ACT_LOWLIMIT), "-500");
}

// The account page's OK: the inputs, the record it gives (or the message that keeps it).
TEST(RestrictionPages, AccountOk) {
  // Flags read 0 for leave as is, 1 for a value written and 2 for the unlimited or no-expiry
  // choice, as the rows show; a zero balance typed still counts as a value. The status radio
  // writes facctDisabled 1 with acctDisabled 1 for Disabled and 0 for Enabled, and leaves it 0 for
  // Remain Same.
  struct Case {
    const char* name;
    int16_t menuItem;
    std::map<int, std::string> typed;
    std::set<int> ticked;  // the status radio button among them
    const char* message;   // "" when OK goes through
    int16_t facctExpiryDate;
    uint8_t date[3];
    int16_t facctDisabled;
    uint8_t acctDisabled;
    int16_t facctBalance, facctLowLimit, facctAddBalance;
    int32_t balance, low, add;
  } cases[] = {
      {"nothing", 4050, {}, {IDC_ACT_REMAIN}, "", 0, {0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 0},
      {"date and money", 1050,
       {{IDC_ACT_MONTH, "6"}, {IDC_ACT_DAY, "15"}, {IDC_ACT_YEAR, "97"}, {IDC_ACT_BALANCE, "10"},
        {IDC_ACT_LOWLIMIT, "-99999999"}, {IDC_ACT_ADDBALANCE, "40000"}},
       {IDC_ACT_DISABLED}, "", 1, {6, 15, 97}, 1, 1, 1, 1, 1, 10, -99999999, 40000},
      {"no expiration, unlimited credit, enabled", 4050, {},
       {IDC_ACT_NOEXPIRY, IDC_ACT_UNLIMITED, IDC_ACT_ENABLED}, "", 2, {0, 0, 0}, 1, 0, 0, 2, 0,
       0, INT32_MIN, 0},
      {"zero balance is a balance", 4050, {{IDC_ACT_BALANCE, "0"}}, {IDC_ACT_REMAIN}, "", 0,
       {0, 0, 0}, 0, 0, 1, 0, 0, 0, 0, 0},
      {"date without year", 4050, {{IDC_ACT_MONTH, "6"}, {IDC_ACT_DAY, "15"}}, {IDC_ACT_REMAIN},
       "You must have a Month, Day and Year on your Account Expiration Dates.", 0, {0, 0, 0}, 0,
       0, 0, 0, 0, 0, 0, 0},
      {"one user needs a date", 4250, {}, {IDC_ACT_REMAIN},
       "You must have a Month, Day and Year on your Account Expiration Dates.", 0, {0, 0, 0}, 0,
       0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With menu item 4250, OK insists on a full expiry date even when nothing was typed, while
    // 4050 accepts none and leaves the flag 0.
    Harness<AccountPage> h(c.menuItem);
    CHANGES g = cleared();
    h.page.open(g);
    // The status buttons are a radio group, set with radio; the other ids are check boxes, clicked
    // so the page runs its switch handling.
    for (int id : c.ticked) {
      if (id == IDC_ACT_ENABLED || id == IDC_ACT_DISABLED || id == IDC_ACT_REMAIN)
        h.radio(id, {IDC_ACT_ENABLED, IDC_ACT_DISABLED, IDC_ACT_REMAIN});
      else
        h.click(id);
    }
    // std::map orders the typed fields by id, so they are typed in id order, not in the order the
    // row lists them.
    for (const auto& [id, text] : c.typed) h.type(id, text);
    // The copy is taken after opening and typing, so the comparison covers only what ok itself may
    // write.
    const CHANGES before = g;
    const bool ok = h.page.ok(g);
    EXPECT_EQ(h.boxes.lastText(), c.message);
    if (*c.message != '\0') {
      EXPECT_FALSE(ok);
      EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0) << "OK refused must leave the record";
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(g.facctExpiryDate, c.facctExpiryDate);
    EXPECT_EQ(g.acctExpiryDate[0], c.date[0]);
    EXPECT_EQ(g.acctExpiryDate[1], c.date[1]);
    EXPECT_EQ(g.acctExpiryDate[2], c.date[2]);
    EXPECT_EQ(g.facctDisabled, c.facctDisabled);
    EXPECT_EQ(g.acctDisabled, c.acctDisabled);
    EXPECT_EQ(g.facctBalance, c.facctBalance);
    EXPECT_EQ(g.facctLowLimit, c.facctLowLimit);
    EXPECT_EQ(g.facctAddBalance, c.facctAddBalance);
    EXPECT_EQ(g.acctBalance, c.balance);
    EXPECT_EQ(g.acctLowLimit, c.low);
    EXPECT_EQ(g.acctAddBalance, c.add);
  }
}

TEST(RestrictionPages, AccountOpensWithTheRecord) {
  Harness<AccountPage> h;
  CHANGES g = cleared();
  g.facctExpiryDate = 1;
  g.acctExpiryDate[0] = 12; g.acctExpiryDate[1] = 31; g.acctExpiryDate[2] = 99;
  g.facctDisabled = 1; g.acctDisabled = 1;
  g.facctLowLimit = 2; g.acctLowLimit = INT32_MIN;
  g.facctBalance = 1; g.acctBalance = -5;
  // open fills the controls from the record: the stored date, the Disabled radio, and for
  // low-limit flag 2 the Unlimited box ticked with its field disabled, all without a message box.
  h.page.open(g);
  EXPECT_EQ(h.controls.text(IDC_ACT_MONTH) + "/" + h.controls.text(IDC_ACT_DAY) + "/" +
                h.controls.text(IDC_ACT_YEAR), "12/31/99");
  EXPECT_TRUE(h.controls.checked(IDC_ACT_DISABLED));
  EXPECT_FALSE(h.controls.checked(IDC_ACT_REMAIN));
  EXPECT_TRUE(h.controls.checked(IDC_ACT_UNLIMITED));
  EXPECT_FALSE(h.controls.enabled(IDC_ACT_LOWLIMIT));
  EXPECT_EQ(h.controls.text(IDC_ACT_BALANCE), "-5");
  EXPECT_TRUE(h.boxes.shown.empty());
  // OK unchanged gives the record back as it was.
  CHANGES out = g;
  // OK on the untouched page writes back exactly the flags and values it opened with.
  ASSERT_TRUE(h.page.ok(out));
  EXPECT_EQ(std::memcmp(&out, &g, sizeof g), 0);
  // "Remain Same" with a disabled account leaves the status alone.
  h.radio(IDC_ACT_REMAIN, {IDC_ACT_ENABLED, IDC_ACT_DISABLED, IDC_ACT_REMAIN});
  ASSERT_TRUE(h.page.ok(out));
  EXPECT_EQ(out.facctDisabled, 0);
}

TEST(RestrictionPages, PasswordEntryChecksAndSwitches) {
  Harness<PasswordPage> h;
  // Until a password is required, its dependent fields and the change control are all disabled.
  h.page.open(cleared());
  // Not required: everything else off.
  for (int id : {IDC_PWD_MINLEN, IDC_PWD_PERIODIC, IDC_PWD_UNIQUE, IDC_PWD_DAYS, IDC_PWD_MONTH})
    EXPECT_FALSE(h.controls.enabled(id)) << id;
  EXPECT_FALSE(h.controls.enabled(IDC_PWD_CHANGE));
  // Requiring a password enables length, periodic and unique, but days and date wait for Periodic.
  h.click(IDC_PWD_REQUIRED);
  for (int id : {IDC_PWD_MINLEN, IDC_PWD_PERIODIC, IDC_PWD_UNIQUE})
    EXPECT_TRUE(h.controls.enabled(id)) << id;
  EXPECT_FALSE(h.controls.enabled(IDC_PWD_DAYS));
  EXPECT_FALSE(h.controls.enabled(IDC_PWD_MONTH));
  struct Case {
    int field;
    const char* typed;
    const char* kept;
    const char* message;
  } cases[] = {
      {IDC_PWD_MINLEN, "20", "20", ""},
      {IDC_PWD_MINLEN, "21", "", "Value must be between 1 and 20 inclusive."},
      {IDC_PWD_MINLEN, "x", "", "You can only enter numbers."},
      {IDC_PWD_MONTH, "5", "", "You cannot enter dates if there is no Password Expiration."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    h.boxes.shown.clear();
    h.type(c.field, c.typed);
    EXPECT_EQ(h.controls.text(c.field), c.kept);
    EXPECT_EQ(h.boxes.lastText(), c.message);
  }
  // Periodic enables days and date; days then fill the date from today, so 1 March 2026 plus 40
  // gives 10 April.
  h.click(IDC_PWD_PERIODIC);
  EXPECT_TRUE(h.controls.enabled(IDC_PWD_DAYS));
  EXPECT_TRUE(h.controls.enabled(IDC_PWD_MONTH));
  h.type(IDC_PWD_DAYS, "40");  // 1 March 2026 + 40
  EXPECT_EQ(h.controls.text(IDC_PWD_MONTH) + "/" + h.controls.text(IDC_PWD_DAY) + "/" +
                h.controls.text(IDC_PWD_YEAR), "4/10/126");
  h.boxes.shown.clear();
  // 366 is out of range, so the date filled before is cleared along with the refused days.
  h.type(IDC_PWD_DAYS, "366");
  EXPECT_EQ(h.controls.text(IDC_PWD_MONTH), "");
  EXPECT_EQ(h.boxes.lastText(), "Value must be between 1 and 365 inclusive.");
  h.type(IDC_PWD_MONTH, "13");
  EXPECT_EQ(h.controls.text(IDC_PWD_MONTH), "");
  h.type(IDC_PWD_MONTH, "7");
  h.type(IDC_PWD_DAY, "4");
  h.type(IDC_PWD_YEAR, "98");
  // Periodic off puts the typed 7/4/98 aside and empties and disables the fields; on again brings
  // it back.
  h.click(IDC_PWD_PERIODIC);  // off: dates and days emptied and off
  EXPECT_EQ(h.controls.text(IDC_PWD_MONTH), "");
  EXPECT_FALSE(h.controls.enabled(IDC_PWD_YEAR));
  h.click(IDC_PWD_PERIODIC);  // on: the date last typed comes back
  EXPECT_EQ(h.controls.text(IDC_PWD_MONTH) + "/" + h.controls.text(IDC_PWD_DAY) + "/" +
                h.controls.text(IDC_PWD_YEAR), "7/4/98");
  // Required off disables every dependent field, date and length included.
  h.click(IDC_PWD_REQUIRED);  // off: all off
  EXPECT_FALSE(h.controls.enabled(IDC_PWD_MONTH));
  EXPECT_FALSE(h.controls.enabled(IDC_PWD_MINLEN));

  // kMenuModifyIndividual is the menu item for which the change control starts enabled.
  Harness<PasswordPage> one(kMenuModifyIndividual);
  one.page.open(cleared());
  EXPECT_TRUE(one.controls.enabled(IDC_PWD_CHANGE));
}

// Expected values default to zero so refused rows give only the message. Not required still writes
// fpwDays 1 with 0 days and fpwExpiryDate 2; days with Periodic write the date 30 days on with
// flag 1, while Periodic without days writes fpwDays 2. In the fifth row Required is ticked and
// unticked before 8 is typed, so no length is written and no message shows. Menu item 4250 demands
// a length, a full date and days.
TEST(RestrictionPages, PasswordOk) {
  struct Case {
    const char* name;
    int16_t menuItem;
    std::vector<int> clicks;
    std::map<int, std::string> typed;
    const char* message;
    int16_t freqPw = 0, fminPwLength = 0, minPwLength = 0, freqPwChg = 0, fpwDays = 0, pwDays = 0,
            fpwExpiryDate = 0;
    uint8_t date[3] = {0, 0, 0};
    int16_t funiqPw = 0;
  } cases[] = {
      {"not required", 4050, {}, {}, "", 0, 0, 0, 0, 1, 0, 2, {0, 0, 0}, 0},
      {"required, length, unique", 1050, {IDC_PWD_REQUIRED, IDC_PWD_UNIQUE},
       {{IDC_PWD_MINLEN, "8"}}, "", 1, 1, 8, 0, 1, 0, 2, {0, 0, 0}, 1},
      {"periodic with days and date", 1050, {IDC_PWD_REQUIRED, IDC_PWD_PERIODIC},
       {{IDC_PWD_MINLEN, "5"}, {IDC_PWD_DAYS, "30"}}, "", 1, 1, 5, 1, 1, 30, 1, {3, 31, 126}, 0},
      {"periodic without days", 4050, {IDC_PWD_REQUIRED, IDC_PWD_PERIODIC}, {}, "", 1, 0, 0, 1, 2,
       0, 0, {0, 0, 0}, 0},
      {"length typed then not required", 4050, {IDC_PWD_REQUIRED, IDC_PWD_REQUIRED},
       {{IDC_PWD_MINLEN, "8"}}, "", 0, 0, 0, 0, 1, 0, 2, {0, 0, 0}, 0},
      {"half a date", 4050, {IDC_PWD_REQUIRED, IDC_PWD_PERIODIC},
       {{IDC_PWD_MONTH, "2"}, {IDC_PWD_DAY, "3"}},
       "You must have a Month, Day and Year on your Password Expiration Dates."},
      {"one user: length", 4250, {IDC_PWD_REQUIRED}, {}, "You must enter a minimum password length."},
      {"one user: date", 4250, {IDC_PWD_REQUIRED, IDC_PWD_PERIODIC}, {{IDC_PWD_MINLEN, "4"}},
       "You must have a Month, Day and Year on your Password Expiration Dates."},
      {"one user: days", 4250, {IDC_PWD_REQUIRED, IDC_PWD_PERIODIC},
       {{IDC_PWD_MINLEN, "4"}, {IDC_PWD_MONTH, "1"}, {IDC_PWD_DAY, "1"}, {IDC_PWD_YEAR, "99"}},
       "You must enter the Days Between Password Changes if you are Forcing Periodic Password "
       "Changes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness<PasswordPage> h(c.menuItem);
    CHANGES g = cleared();
    h.page.open(g);
    for (int id : c.clicks) h.click(id);
    for (const auto& [id, text] : c.typed) h.type(id, text);
    const CHANGES before = g;
    const bool ok = h.page.ok(g);
    EXPECT_EQ(h.boxes.lastText(), c.message);
    if (*c.message != '\0') {
      EXPECT_FALSE(ok);
      EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0);
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(g.freqPw, c.freqPw);
    EXPECT_EQ(g.fminPwLength, c.fminPwLength);
    EXPECT_EQ(g.minPwLength, c.minPwLength);
    EXPECT_EQ(g.freqPwChg, c.freqPwChg);
    EXPECT_EQ(g.fpwDays, c.fpwDays);
    EXPECT_EQ(g.pwDays, c.pwDays);
    EXPECT_EQ(g.fpwExpiryDate, c.fpwExpiryDate);
    EXPECT_EQ(g.pwExpiryDate[0], c.date[0]);
    EXPECT_EQ(g.pwExpiryDate[1], c.date[1]);
    EXPECT_EQ(g.pwExpiryDate[2], c.date[2]);
    EXPECT_EQ(g.funiqPw, c.funiqPw);
  }
}

// open takes the server's connection count, 100 here, as the top of the maximum-connections range.
// Remaining grace logins are refused until Allowed has a value and may not exceed it.
TEST(RestrictionPages, ConnectionEntryChecks) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> typed;  // in order
    int field;
    const char* kept;
    const char* message;
  } cases[] = {
      {"allowed in range", {{IDC_CONN_GRALLOWED, "200"}}, IDC_CONN_GRALLOWED, "200", ""},
      {"allowed too many", {{IDC_CONN_GRALLOWED, "201"}}, IDC_CONN_GRALLOWED, "",
       "Value must be between 1 and 200 inclusive."},
      {"remaining first", {{IDC_CONN_GRREMAIN, "3"}}, IDC_CONN_GRREMAIN, "",
       "You must set range for Grace Logins Allowed first."},
      {"remaining within allowed", {{IDC_CONN_GRALLOWED, "6"}, {IDC_CONN_GRREMAIN, "6"}},
       IDC_CONN_GRREMAIN, "6", ""},
      {"remaining beyond allowed", {{IDC_CONN_GRALLOWED, "6"}, {IDC_CONN_GRREMAIN, "7"}},
       IDC_CONN_GRREMAIN, "", "Value must be between 1 and Grace Logins Allowed inclusive."},
      {"connections of the server", {{IDC_CONN_MAXCONN, "100"}}, IDC_CONN_MAXCONN, "100", ""},
      {"connections beyond", {{IDC_CONN_MAXCONN, "101"}}, IDC_CONN_MAXCONN, "",
       "Value must be between 1 and 100 inclusive."},
      {"letters", {{IDC_CONN_MAXCONN, "x"}}, IDC_CONN_MAXCONN, "", "You can only enter numbers."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness<ConnectionPage> h;
    h.page.open(cleared(), 100);
    for (const auto& [id, text] : c.typed) h.type(id, text);
    EXPECT_EQ(h.controls.text(c.field), c.kept);
    EXPECT_EQ(h.boxes.lastText(), c.message);
  }
  Harness<ConnectionPage> unknown;
  // Given 0, the server count shows as "Unknown" and connectionLimit falls back to 250.
  unknown.page.open(cleared(), 0);
  EXPECT_EQ(unknown.controls.text(IDC_CONN_SERVERCONNS), "Unknown");
  EXPECT_EQ(unknown.page.connectionLimit(), 250);

  // Unlimited switches: the fields emptied and off, typed text refused, values put back.
  Harness<ConnectionPage> h;
  h.page.open(cleared(), 100);
  h.type(IDC_CONN_GRALLOWED, "5");
  h.type(IDC_CONN_GRREMAIN, "2");
  h.type(IDC_CONN_MAXCONN, "3");
  // With both unlimited boxes ticked, the three fields are empty and disabled, each refuses typing
  // with its own message, and unticking restores 5, 2 and 3.
  h.click(IDC_CONN_GRUNLIMITED);
  h.click(IDC_CONN_UNLIMITED);
  for (int id : {IDC_CONN_GRALLOWED, IDC_CONN_GRREMAIN, IDC_CONN_MAXCONN}) {
    EXPECT_EQ(h.controls.text(id), "");
    EXPECT_FALSE(h.controls.enabled(id));
  }
  h.type(IDC_CONN_GRALLOWED, "1");
  EXPECT_EQ(h.boxes.lastText(), "You cannot enter Grace Logins Allowed if they are unlimited.");
  h.type(IDC_CONN_GRREMAIN, "1");
  EXPECT_EQ(h.boxes.lastText(), "You cannot enter Grace Logins Remaining if they are unlimited.");
  h.type(IDC_CONN_MAXCONN, "1");
  EXPECT_EQ(h.boxes.lastText(), "You cannot enter Maximum Connections if they are unlimited.");
  h.click(IDC_CONN_GRUNLIMITED);
  h.click(IDC_CONN_UNLIMITED);
  EXPECT_EQ(h.controls.text(IDC_CONN_GRALLOWED) + "/" + h.controls.text(IDC_CONN_GRREMAIN) + "/" +
                h.controls.text(IDC_CONN_MAXCONN), "5/2/3");

  // A value the record brings counts as typed for the remaining logins.
  Harness<ConnectionPage> shown;
  CHANGES g = cleared();
  g.fgrLogAllowed = 1;
  g.grLogAllowed = 4;
  shown.page.open(g, 100);
  // Allowed came from the record, not from typing, yet remaining 4 is checked against it and
  // accepted.
  shown.type(IDC_CONN_GRREMAIN, "4");
  EXPECT_EQ(shown.controls.text(IDC_CONN_GRREMAIN), "4");
  EXPECT_TRUE(shown.boxes.shown.empty());
}

// Unlimited grace logins write flag 2 with 255 for both counts; unlimited connections write flag 2
// with 0. With menu item 4250 each limited field must be filled, and refusals come in an
// Information box.
TEST(RestrictionPages, ConnectionOk) {
  struct Case {
    const char* name;
    int16_t menuItem;
    std::vector<int> clicks;
    std::vector<std::pair<int, std::string>> typed;
    const char* message;
    int16_t fgrLogAllowed = 0, fgrLogRemain = 0, fmaxConnect = 0;
    uint8_t grLogAllowed = 0, grLogRemain = 0, maxConnect = 0;
  } cases[] = {
      {"nothing", 4050, {}, {}, "", 0, 0, 0, 0, 0, 0},
      {"values", 1050, {}, {{IDC_CONN_GRALLOWED, "6"}, {IDC_CONN_GRREMAIN, "2"}, {IDC_CONN_MAXCONN, "3"}},
       "", 1, 1, 1, 6, 2, 3},
      {"unlimited", 1050, {IDC_CONN_GRUNLIMITED, IDC_CONN_UNLIMITED}, {}, "", 2, 2, 2, 255, 255, 0},
      {"one user: allowed", 4250, {IDC_CONN_UNLIMITED}, {},
       "You must enter the number of grace logins allowed."},
      {"one user: remaining", 4250, {IDC_CONN_UNLIMITED}, {{IDC_CONN_GRALLOWED, "6"}},
       "You must enter the number of grace logins remaining."},
      {"one user: connections", 4250, {IDC_CONN_GRUNLIMITED}, {},
       "You must enter the number of connections if you are limiting them."},
      {"one user: all set", 4250, {IDC_CONN_GRUNLIMITED}, {{IDC_CONN_MAXCONN, "1"}}, "", 2, 2, 1,
       255, 255, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness<ConnectionPage> h(c.menuItem);
    CHANGES g = cleared();
    h.page.open(g, 100);
    for (int id : c.clicks) h.click(id);
    for (const auto& [id, text] : c.typed) h.type(id, text);
    const CHANGES before = g;
    const bool ok = h.page.ok(g);
    EXPECT_EQ(h.boxes.lastText(), c.message);
    if (*c.message != '\0') {
      EXPECT_FALSE(ok);
      EXPECT_EQ(h.boxes.shown.back().icon, MbIcon::Information);
      EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0);
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(g.fgrLogAllowed, c.fgrLogAllowed);
    EXPECT_EQ(g.fgrLogRemain, c.fgrLogRemain);
    EXPECT_EQ(g.fmaxConnect, c.fmaxConnect);
    EXPECT_EQ(g.grLogAllowed, c.grLogAllowed);
    EXPECT_EQ(g.grLogRemain, c.grLogRemain);
    EXPECT_EQ(g.maxConnect, c.maxConnect);
  }
}

// Items 1050, 1150, 4250 and 5250 caption the named record: gchange.title or the current user
// name. The Modify Users items describe the selection from FileDir2, ggroup or gdates, and for
// them fmaxConnect drops to 0 while the named items keep it.
TEST(RestrictionPages, SummaryCaptionsAndControls) {
  struct Case {
    int16_t menuItem;
    const char* caption;
    bool clears;
  } cases[] = {
      {1050, "Account Restrictions for STAFF", false},
      {1150, "Account Restrictions for STAFF", false},
      {4049, "Modify Users - FROM FILE: C:\\LISTS\\A.TXT", true},
      {4050, "Modify Users - ALL USERS", true},
      {4100, "Modify Users - STAFFGRP", true},
      {4150, "Modify Users - EXPIRATION OLDER THAN: 12/31/99", true},
      {4200, "Modify Users - LOGIN OLDER THAN: 12/31/99", true},
      {4201, "Modify Users - DISABLED ACCOUNTS", true},
      {4250, "Account Restrictions for JSMITH", false},
      {5250, "Account Restrictions for JSMITH", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menuItem);
    VelmoranState state;
    state.menuItem = c.menuItem;
    std::strcpy(state.gchange.title, "STAFF");
    state.gchange.fmaxConnect = 1;
    std::strcpy(state.current_data.username, "JSMITH");
    state.ggroup = "STAFFGRP";
    state.gdates = {12, 31, 99};
    state.FileDir2 = "C:\\LISTS\\A.TXT";
    EXPECT_EQ(openSummary(state), c.caption);
    EXPECT_EQ(state.gchange.fmaxConnect, c.clears ? 0 : 1);
  }
  // summaryControlsOff lists controls to disable: none for 4050, the three output controls for
  // 4250, nine for 5250.
  EXPECT_TRUE(summaryControlsOff(4050).empty());
  EXPECT_EQ(summaryControlsOff(4250), (std::vector<int>{IDC_SUM_FILE, IDC_SUM_SCREEN, IDC_SUM_OUTPUT}));
  EXPECT_EQ(summaryControlsOff(5250).size(), 9u);
  // templateSummary holds for 1100, not 4250; pagesHelpContext gives 301, 601 and 702 for 1000,
  // 4000 and 5000.
  EXPECT_TRUE(templateSummary(1100));
  EXPECT_FALSE(templateSummary(4250));
  EXPECT_EQ(pagesHelpContext(1000), 301);
  EXPECT_EQ(pagesHelpContext(4000), 601);
  EXPECT_EQ(pagesHelpContext(5000), 702);
}

TEST(RestrictionPages, SummaryTexts) {
  // "(missing)" makes a control absent from v.texts fail the comparison instead of matching an
  // expected blank.
  auto textOf = [](const SummaryView& v, int id) {
    for (const auto& [control, text] : v.texts)
      if (control == id) return text;
    return std::string("(missing)");
  };
  const SummaryView empty = summaryView(cleared());
  // A cleared record shows a single space in every text control and lists no volumes.
  for (const auto& [control, text] : empty.texts) EXPECT_EQ(text, " ") << control;
  EXPECT_TRUE(empty.volumes.empty());

  CHANGES g = cleared();
  g.facctExpiryDate = 1;
  g.acctExpiryDate[0] = 6; g.acctExpiryDate[1] = 15; g.acctExpiryDate[2] = 97;
  g.facctLowLimit = 2;
  g.facctAddBalance = 1; g.acctAddBalance = 40000;
  g.facctDisabled = 1; g.acctDisabled = 0;
  g.freqPw = 1; g.fminPwLength = 1; g.minPwLength = 8; g.freqPwChg = 1; g.fpwDays = 1;
  g.pwDays = 30; g.fpwExpiryDate = 2; g.funiqPw = 0;
  g.fmaxConnect = 1; g.maxConnect = 3; g.fgrLogAllowed = 2; g.fgrLogRemain = 2;
  g.numVolumes = 2;
  std::strcpy(g.volName[0], "SYS"); g.volLimit[0] = 2048;
  // VOL1 carries kNoVolumeLimit with volFlags 1 and is shown as "Unlimited "; SYS shows its limit
  // followed by " k".
  std::strcpy(g.volName[1], "VOL1"); g.volLimit[1] = kNoVolumeLimit; g.volFlags[1] = 1;
  g.numGroups = 1;
  std::strcpy(g.group[0], "STAFFGRP");
  std::strcpy(g.dirHome, "SYS:USERS");
  // Expiry flag 1 shows the date with dashes, low-limit flag 2 shows "Unlimited Credit", balance
  // flag 0 stays blank, facctDisabled 1 with acctDisabled 0 shows "Enabled   ", and grace flags 2
  // show "Unlimited ".
  const SummaryView v = summaryView(g);
  struct Case {
    int id;
    const char* text;
  } cases[] = {{IDC_SUM_ACCTEXPIRY, "6-15-97"}, {IDC_SUM_BALANCE, " "},
               {IDC_SUM_LOWLIMIT, "Unlimited Credit"}, {IDC_SUM_ADDBALANCE, "40000"},
               {IDC_SUM_STATUS, "Enabled   "},  {IDC_SUM_REQPW, "Yes"},
               {IDC_SUM_PWEXPIRY, "None"},      {IDC_SUM_MINPWLEN, "8"},
               {IDC_SUM_PWPERIODIC, "Yes"},     {IDC_SUM_PWDAYS, "30"},
               {IDC_SUM_UNIQPW, "No"},          {IDC_SUM_MAXCONN, "3"},
               {IDC_SUM_GRALLOWED, "Unlimited "}, {IDC_SUM_GRREMAIN, "Unlimited "},
               {IDC_SUM_HOME, "SYS:USERS"},     {IDC_SUM_LOGIN, " "}};
  for (const Case& c : cases) EXPECT_EQ(textOf(v, c.id), c.text) << c.id;
  EXPECT_EQ(v.volumes, (std::vector<std::string>{"SYS - 2048 k", "VOL1 - Unlimited "}));
  EXPECT_EQ(v.groups, (std::vector<std::string>{"STAFFGRP"}));

  // Not required: "No" and the other password lines blank.
  g.freqPw = 0;
  const SummaryView off = summaryView(g);
  EXPECT_EQ(textOf(off, IDC_SUM_REQPW), "No");
  for (int id : {IDC_SUM_PWEXPIRY, IDC_SUM_MINPWLEN, IDC_SUM_PWPERIODIC, IDC_SUM_PWDAYS, IDC_SUM_UNIQPW})
    EXPECT_EQ(textOf(off, id), " ") << id;
}

TEST(RestrictionPages, SummaryOkOutputChoice) {
  VelmoranState state;
  state.menuItem = 4050;
  state.gchange.ffullname = 1;
  // With false, summaryOk sets goutput to 1 and clears gchange.ffullname; with true, goutput
  // becomes 0. Both calls return 0 with a null third argument and leave overwriteGroups at 0.
  EXPECT_EQ(summaryOk(state, false, nullptr), 0);
  EXPECT_EQ(state.goutput, 1);
  EXPECT_EQ(state.gchange.ffullname, 0);
  EXPECT_EQ(summaryOk(state, true, nullptr), 0);
  EXPECT_EQ(state.goutput, 0);
  EXPECT_EQ(state.gchange.overwriteGroups, 0);
}

}  // namespace
}  // namespace velm::forms
