// The restriction pages without windows: the summary page (DLG_IDDTEMPL, and
// DLG_IDDTEMPL_2 for template editing) and the account, password and connection pages
// (DLG_IDDACT, DLG_IDDPWD, DLG_IDDCONN). They edit the one change record `gchange` for
// four uses: template editing (menu 1050, 1100, 1150), the changes of a modify run over a
// selection (4049..4201), one account changed (4250) and one account shown (5250).
//
// A detail page reads and writes its controls through PageControls (the dialog's items
// on Windows, a map in the tests), checks every entry as it is typed, keeps what was typed
// in its scratch record (MODIFYVALS) so that switching a choice back puts it back, and
// writes the record's fields and their "f" flags only on OK.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "state.h"
#include "templrec.h"
#include "ui.h"

namespace velm::forms {

// The menu commands the pages tell apart.
constexpr int16_t kMenuLoadTemplates = 1050;
constexpr int16_t kMenuNewTemplates = 1100;
constexpr int16_t kMenuEditTemplates = 1150;
constexpr int16_t kMenuModifyIndividual = 4250;
constexpr int16_t kMenuListIndividual = 5250;

// The scratch record of a detail page (each page has its own, cleared when it opens).
struct MODIFYVALS {
  int16_t lacctexp[3];      // account expiration month, day, year last typed
  int16_t lpwdexp[3];       // password expiration month, day, year last typed
  int16_t lgraceallowed;    // grace logins allowed last typed
  int16_t lgraceremain;     // grace logins remaining last typed
  int16_t lmaxconn;         // connections last typed
  int16_t lminpass;         // minimum password length last typed
  int16_t ldays;            // days between password changes last typed
  int16_t facctexp[3];      // 1 while "No Expiration" switches the account date off
  int16_t fpwdexp[3];       // 1 while the password date is switched off
  int16_t fgraceallowed;    // 1 while grace logins are unlimited
  int16_t fgraceremain;
  int16_t fmaxconn;         // 1 while connections are unlimited
  int16_t facctlow;         // 1 while the low limit is unlimited credit
  int32_t lacctbal;         // balance last typed
  int32_t lacctlow;         // low limit last typed
  int32_t laddtobal;        // amount to add last typed
};

void initModifyVals(MODIFYVALS* pVals);

// The controls of an open page.
class PageControls {
 public:
  virtual ~PageControls() = default;
  virtual std::string text(int id) const = 0;
  virtual void setText(int id, const std::string& text) = 0;
  virtual bool checked(int id) const = 0;
  virtual void setChecked(int id, bool on) = 0;
  virtual void enable(int id, bool on) = 0;
};

// The date `numDays` days after `today`: month 1-12, day of month, calendar year - 1900.
struct PageDate {
  int month, day, year;
};
PageDate dateAfter(const std::tm& today, int numDays);
// Today, local time.
std::tm localToday();

// displayDate: the date `numDays` after `today` into three fields; nothing for a negative
// number of days.
void displayDate(PageControls& controls, int box_mon, int box_day, int box_year, int numDays,
                 const std::tm& today);

// What the detail pages share: the controls, the message boxes, the command in progress,
// today's date, and the guard that keeps the page's own changes of a field from being
// checked as if the user typed them.
// The three fields of a date on a page (account or password expiration).
struct DateFields {
  int month, day, year;
  int index(int id) const { return id == month ? 0 : id == day ? 1 : id == year ? 2 : -1; }
};

class DetailPage {
 public:
  DetailPage(PageControls& controls, MessageBoxes* boxes, int16_t menuItem)
      : c_(controls), boxes_(boxes), menuItem_(menuItem) {}
  virtual ~DetailPage() = default;
  MODIFYVALS vals{};
  std::tm today = localToday();

 protected:
  bool individual() const { return menuItem_ == kMenuModifyIndividual; }
  void set(int id, const std::string& text);
  void clear(int id) { set(id, std::string()); }
  void setNumber(int id, long value) { set(id, std::to_string(value)); }
  void enableAll(std::initializer_list<int> ids, bool on);
  // The number a field holds (the standard text-to-long conversion, kept to 32 bits).
  int32_t number(int id) const;
  // The general entry check: a field that holds anything but digits and "-" is cleared
  // with "You can only enter numbers.". True when the field may be checked further (it
  // holds digits, perhaps with "-"); false when it was cleared or is empty.
  bool numeric(int id);
  // A range check: out of range clears the field with "Value must be between lo and hi
  // inclusive.". True when the value lies in the range.
  bool inRange(int id, int32_t lo, int32_t hi);
  void show(int textId, MbIcon icon);
  bool filling() const { return filling_; }

  // A date field's check while typing: with the dates switched off (`off`) any text is
  // cleared with `offText`; otherwise the range of its part (month 1-12, day 1-31, year
  // from 1900). `typed` keeps each part last typed (0 when none). False when `id` is not
  // one of the date's fields.
  bool checkDateField(const DateFields& f, int id, int16_t (&typed)[3], bool off, int offText);
  // The date `days` days after today into the fields and `typed`; with `valid` false the
  // fields and `typed` are emptied.
  void showDaysAhead(const DateFields& f, int16_t (&typed)[3], bool valid, int32_t days);
  // The date the fields hold and how many of its parts are set (0..3).
  int dateParts(const DateFields& f, uint8_t (&date)[3]) const;
  PageControls& c_;
  MessageBoxes* boxes_;
  int16_t menuItem_;

 private:
  bool filling_ = false;
};

// DLG_IDDACT.
class AccountPage : public DetailPage {
 public:
  using DetailPage::DetailPage;
  void open(const CHANGES& g);
  void onEdit(int id);   // a field's text changed
  void onClick(int id);  // a check box was clicked
  // OK: true when `g` received the page's values (the page ends with 1); false keeps
  // the page open after a message, `g` untouched.
  bool ok(CHANGES& g);

 private:
  void switchDate(bool on);
};

// DLG_IDDPWD.
class PasswordPage : public DetailPage {
 public:
  using DetailPage::DetailPage;
  void open(const CHANGES& g);
  void onEdit(int id);
  void onClick(int id);
  bool ok(CHANGES& g);

 private:
  void switchPeriodic(bool on, bool putBack);
  void switchRequired(bool on);
};

// DLG_IDDCONN. `serverConnections` is what the server supports (0: unknown).
class ConnectionPage : public DetailPage {
 public:
  using DetailPage::DetailPage;
  void open(const CHANGES& g, uint16_t serverConnections);
  void onEdit(int id);
  void onClick(int id);
  bool ok(CHANGES& g);
  int32_t connectionLimit() const { return connections_; }

 private:
  int32_t connections_ = 250;
};

// ---- The summary page.

// The summary of template editing (DLG_IDDTEMPL_2, with the paths) is used for the
// template commands; DLG_IDDTEMPL for the others.
bool templateSummary(int16_t menuItem);

// Opening the summary: the caption by `menuItem` (a modify command also clears
// `gchange`: its run starts with no changes).
std::string openSummary(VelmoranState& state);

// The controls the summary switches off for `menuItem`: the output choice for 4250 and
// 5250, and for 5250 every button that opens a page (that page only shows).
std::vector<int> summaryControlsOff(int16_t menuItem);

// What every section of the summary shows (a value not set shows a single blank).
struct SummaryView {
  std::vector<std::pair<int, std::string>> texts;  // control, text
  std::vector<std::string> volumes;
  std::vector<std::string> groups;
};
SummaryView summaryView(const CHANGES& g);

// The help context of the pages: 301 templates, 601 modify, 702 list.
int pagesHelpContext(int16_t menuNumber);

// The summary's OK: the output choice into `goutput` (`screen` 1 selected), `ffullname`
// 0; for Modify -> Individual User the account's own lists replace its lists and "c6"
// with the username is dispatched; when that fails, "Error saving user information. Do
// you want to view the errorlog?" and Yes runs `showErrorLog`. Returns the dispatcher's
// result (0 when nothing was dispatched).
int32_t summaryOk(VelmoranState& state, bool screen, const std::function<void()>& showErrorLog);

}  // namespace velm::forms
