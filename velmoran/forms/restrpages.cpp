/*
 * Holds the logic of the account-restriction pages without their windows. Each page's open() fills
 * its controls from a CHANGES record and remembers the shown values in vals; onEdit() and
 * onClick() check typing and switch controls while the user works; ok() writes the page into the
 * record or refuses with a message. DetailPage supplies the shared text, number, range and date
 * helpers, with a filling flag that keeps text set by the code from being checked as typing. The
 * summary functions build the summary page's caption, the controls to switch off and its texts,
 * and summaryOk() saves one account's changes through WINmassMode.
 */
#include "restrpages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "errmsg.h"
#include "msgbox.h"
#include "resource.h"
#include "strings_ids.h"
#include "tempint.h"
#include "texts.h"

namespace velm::forms {
namespace {

// Bound for the money fields: a balance, low limit or amount to add must lie between -99999999 and
// 99999999 inclusive.
constexpr int32_t kMoneyLimit = 99999999;
// Written as the low limit, with flag 2, when the unlimited-credit box is ticked.
constexpr int32_t kUnlimitedCredit = INT32_MIN;
// Written into both grace-login counts, with flags 2, when unlimited grace logins are ticked.
constexpr uint8_t kUnlimitedGrace = 255;
// Upper bound of the maximum-connections range when the server reports 0 connections and the
// unknown text is shown instead.
constexpr uint16_t kUnknownConnections = 250;
// The year of a date field counts from 1900, as the record keeps it and as the days
// before expiration fill it in: 99 is 1999, 126 is 2026. A two-digit limit would leave
// no year after 1999 to type, and would clear the year the days field has just filled.
constexpr int32_t kYearHigh = 255;

// Each page's month, day and year field ids in that order; the date helpers index the remembered
// parts the same way (0 month, 1 day, 2 year).
constexpr DateFields kAccountDate{IDC_ACT_MONTH, IDC_ACT_DAY, IDC_ACT_YEAR};
constexpr DateFields kPasswordDate{IDC_PWD_MONTH, IDC_PWD_DAY, IDC_PWD_YEAR};

// Accepts an empty text and any mix of digits and minus signs, so "1-2" passes here and textToLong
// then reads it as 1.
bool numberChars(const std::string& text) {
  for (char ch : text)
    if ((ch < '0' || ch > '9') && ch != '-') return false;
  return true;
}

// The standard text-to-long conversion, kept to 32 bits: digits beyond the range saturate
// so that a long run of digits reads as out of range, never as a wrapped small value.
int32_t textToLong(const std::string& text) {
  errno = 0;
  // strtoll skips leading blanks and stops at the first non-digit, so an empty field reads as 0
  // and "12a" as 12.
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Formats the stored parts as month-day-year, e.g. {3, 7, 126} gives "3-7-126"; the year stays
// counted from 1900.
std::string dateText(const uint8_t date[3]) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d-%d-%d", date[0], date[1], date[2]);
  return buf;
}

// A date counts as set only when all three parts are nonzero.
bool dateSet(const uint8_t date[3]) { return date[0] != 0 && date[1] != 0 && date[2] != 0; }

// The account page's date controls ("No Expiration" switches them off).
constexpr int kAcctDateControls[] = {IDC_ACT_DAYSLBL, IDC_ACT_DAYS,     IDC_ACT_DATELBL,
                                     IDC_ACT_MONTHLBL, IDC_ACT_DAYLBL,  IDC_ACT_YEARLBL,
                                     IDC_ACT_MONTH,    IDC_ACT_DAY,     IDC_ACT_YEAR};
// The password page's date controls; unlike the account list, the days field and its label are
// switched separately by the callers.
constexpr int kPwdDateControls[] = {IDC_PWD_DATELBL, IDC_PWD_MONTHLBL, IDC_PWD_DAYLBL,
                                    IDC_PWD_YEARLBL, IDC_PWD_MONTH,    IDC_PWD_DAY,
                                    IDC_PWD_YEAR};

}  // namespace

// All zero means nothing remembered and every "typing forbidden" flag clear; each page's open()
// starts from this.
void initModifyVals(MODIFYVALS* pVals) { std::memset(pVals, 0, sizeof *pVals); }

// The local calendar day that the "days from today" fields count from; the reentrant local-time
// call is picked per platform.
std::tm localToday() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
#ifdef _WIN32
  localtime_s(&t, &now);
#else
  localtime_r(&now, &t);
#endif
  return t;
}

PageDate dateAfter(const std::tm& today, int numDays) {
  std::tm t{};
  t.tm_year = today.tm_year;
  t.tm_mon = today.tm_mon;
  // mktime normalizes an overflowing day into the following months: from March 30 with 5 days,
  // tm_mday 35 becomes April 4.
  t.tm_mday = today.tm_mday + numDays;
  t.tm_hour = 12;  // noon: a change of the clock's season never moves the day
  // -1 lets mktime work out daylight saving for the new date instead of reusing a flag.
  t.tm_isdst = -1;
  std::mktime(&t);
  // The year comes back counted from 1900 (2026 gives 126), the form the year fields and kYearHigh
  // use.
  return {t.tm_mon + 1, t.tm_mday, t.tm_year};
}

void displayDate(PageControls& controls, int box_mon, int box_day, int box_year, int numDays,
                 const std::tm& today) {
  // A negative day count leaves the three boxes as they are.
  if (numDays < 0) return;
  const PageDate d = dateAfter(today, numDays);
  controls.setText(box_mon, std::to_string(d.month));
  controls.setText(box_day, std::to_string(d.day));
  controls.setText(box_year, std::to_string(d.year));
}

// ---- DetailPage

void DetailPage::set(int id, const std::string& text) {
  // Text set by the code raises the same edit notification as typing; the flag lets the edit
  // handlers skip it, and restoring the old value keeps an enclosing fill marked.
  const bool was = filling_;
  filling_ = true;
  c_.setText(id, text);
  filling_ = was;
}

void DetailPage::enableAll(std::initializer_list<int> ids, bool on) {
  for (int id : ids) c_.enable(id, on);
}

int32_t DetailPage::number(int id) const { return textToLong(c_.text(id)); }

// False both for bad characters, where the field is cleared and a notice shown, and for an empty
// field; callers then zero the remembered value.
bool DetailPage::numeric(int id) {
  const std::string text = c_.text(id);
  if (!numberChars(text)) {
    clear(id);
    show(IDS_YOU_CAN_ONLY_ENTER_NUMBERS, MbIcon::Information);
    return false;
  }
  return !text.empty();
}

// An out-of-range value clears the field; e.g. 13 in a month field fails the 1 to 12 range.
bool DetailPage::inRange(int id, int32_t lo, int32_t hi) {
  const int32_t v = number(id);
  if (v >= lo && v <= hi) return true;
  clear(id);
  // The range message with both bounds needs a message-box target; the field is cleared either
  // way.
  if (boxes_ != nullptr) errorHandler(*boxes_, IDS_RANGE_BETWEEN, lo, hi);
  return false;
}

void DetailPage::show(int textId, MbIcon icon) { messageBox(boxes_, textId, IDS_ERROR, icon); }

// ---- The account page

void AccountPage::switchDate(bool on) {
  for (int id : kAcctDateControls) c_.enable(id, on);
}

void AccountPage::open(const CHANGES& g) {
  initModifyVals(&vals);
  // Flag 2 means no expiration: the box is ticked, the date controls are off, and facctexp set to
  // 1 marks date typing as forbidden.
  if (g.facctExpiryDate == 2) {
    c_.setChecked(IDC_ACT_NOEXPIRY, true);
    switchDate(false);
    vals.facctexp[0] = vals.facctexp[1] = vals.facctexp[2] = 1;
  } else if (g.facctExpiryDate == 1 && dateSet(g.acctExpiryDate)) {
    const int ids[3] = {IDC_ACT_MONTH, IDC_ACT_DAY, IDC_ACT_YEAR};
    for (int k = 0; k < 3; ++k) {
      setNumber(ids[k], g.acctExpiryDate[k]);
      vals.lacctexp[k] = g.acctExpiryDate[k];
    }
  }
  // (Any other expiration shows empty fields: OK then gives "leave".)
  const int status = g.facctDisabled == 0 ? IDC_ACT_REMAIN
                     : g.acctDisabled == 1 ? IDC_ACT_DISABLED
                                           : IDC_ACT_ENABLED;
  // Exactly one status button ends up checked: flag 0 keeps the account's status as it is,
  // otherwise the stored disabled value picks Disabled or Enabled.
  for (int id : {IDC_ACT_ENABLED, IDC_ACT_DISABLED, IDC_ACT_REMAIN})
    c_.setChecked(id, id == status);
  if (g.facctBalance == 1) {
    setNumber(IDC_ACT_BALANCE, g.acctBalance);
    vals.lacctbal = g.acctBalance;
  }
  // Flag 2 means unlimited credit: the low-limit field and label are switched off and facctlow
  // marks typing there as forbidden.
  if (g.facctLowLimit == 2) {
    c_.setChecked(IDC_ACT_UNLIMITED, true);
    enableAll({IDC_ACT_LOWLIMITLBL, IDC_ACT_LOWLIMIT}, false);
    vals.facctlow = 1;
  } else if (g.facctLowLimit == 1) {
    setNumber(IDC_ACT_LOWLIMIT, g.acctLowLimit);
    vals.lacctlow = g.acctLowLimit;
  }
  if (g.facctAddBalance == 1) {
    setNumber(IDC_ACT_ADDBALANCE, g.acctAddBalance);
    vals.laddtobal = g.acctAddBalance;
  }
}

// Returns false only when id is not one of f's three date fields, so the caller goes on with its
// own cases; a date field is handled here and gives true.
bool DetailPage::checkDateField(const DateFields& f, int id, int16_t (&typed)[3], bool off,
                                int offText) {
  const int part = f.index(id);
  if (part < 0) return false;
  // While dates are switched off, any text that lands in the field is removed and offText explains
  // why.
  if (off && !c_.text(id).empty()) {
    clear(id);
    show(offText, MbIcon::Exclamation);
    return true;
  }
  if (!numeric(id)) {
    typed[part] = 0;
    return true;
  }
  // Month 1 to 12, day 1 to 31, year 1 to 255 counted from 1900; a value outside its range is
  // cleared and remembered as 0.
  static constexpr int32_t kHigh[3] = {12, 31, kYearHigh};
  typed[part] = inRange(id, 1, kHigh[part]) ? static_cast<int16_t>(number(id)) : 0;
  return true;
}

void DetailPage::showDaysAhead(const DateFields& f, int16_t (&typed)[3], bool valid,
                               int32_t days) {
  // An invalid day count clears the whole date along with its remembered parts.
  if (!valid) {
    for (int id : {f.month, f.day, f.year}) clear(id);
    typed[0] = typed[1] = typed[2] = 0;
    return;
  }
  // E.g. 30 days from January 15 fills 2 and 14 and the year; the filled parts become the
  // remembered date, as if typed.
  const PageDate d = dateAfter(today, days);
  setNumber(f.month, d.month);
  setNumber(f.day, d.day);
  setNumber(f.year, d.year);
  typed[0] = static_cast<int16_t>(d.month);
  typed[1] = static_cast<int16_t>(d.day);
  typed[2] = static_cast<int16_t>(d.year);
}

// Narrows each field into one byte of date and counts the nonzero parts, which lets ok() tell a
// full date from a partial or empty one.
int DetailPage::dateParts(const DateFields& f, uint8_t (&date)[3]) const {
  const int32_t parts[3] = {number(f.month), number(f.day), number(f.year)};
  for (int i = 0; i < 3; ++i) date[i] = static_cast<uint8_t>(parts[i]);
  return (parts[0] != 0) + (parts[1] != 0) + (parts[2] != 0);
}

void AccountPage::onEdit(int id) {
  // Text put in by set() during a fill is not checked as typing.
  if (filling()) return;
  // Date fields are handled entirely by checkDateField, so the switch sees only the other fields.
  if (checkDateField(kAccountDate, id, vals.lacctexp, vals.facctexp[0] != 0,
                     IDS_YOU_CANNOT_ENTER_DATES_IF))
    return;
  switch (id) {
    case IDC_ACT_DAYS:
      // Accepts 1 to 365 days and fills the expiration date that many days after today, or clears
      // it when out of range.
      if (!numeric(IDC_ACT_DAYS)) return;
      showDaysAhead(kAccountDate, vals.lacctexp, inRange(IDC_ACT_DAYS, 1, 365),
                    number(IDC_ACT_DAYS));
      return;
    case IDC_ACT_BALANCE:
    case IDC_ACT_LOWLIMIT:
    case IDC_ACT_ADDBALANCE: {
      // The vals slot of whichever money field changed, so one check serves all three.
      int32_t& remembered = id == IDC_ACT_BALANCE    ? vals.lacctbal
                            : id == IDC_ACT_LOWLIMIT ? vals.lacctlow
                                                     : vals.laddtobal;
      // Typing into the low limit while unlimited credit is ticked is undone at once.
      if (id == IDC_ACT_LOWLIMIT && vals.facctlow != 0 && !c_.text(id).empty()) {
        clear(id);
        show(IDS_YOU_CANNOT_ENTER_ACCOUNT_LOW, MbIcon::Information);
        return;
      }
      if (!numeric(id)) {
        remembered = 0;
        return;
      }
      // Kept only within plus or minus 99999999; outside, the field is cleared and 0 remembered.
      remembered = inRange(id, -kMoneyLimit, kMoneyLimit) ? number(id) : 0;
      return;
    }
    default: return;
  }
}

void AccountPage::onClick(int id) {
  if (id == IDC_ACT_NOEXPIRY) {
    // Ticking forbids date typing and clears the date and days fields but keeps lacctexp, so
    // unticking restores the typed parts.
    const bool none = c_.checked(IDC_ACT_NOEXPIRY);
    const int16_t f = none ? 1 : 0;
    vals.facctexp[0] = vals.facctexp[1] = vals.facctexp[2] = f;
    if (none) {
      for (int f2 : {IDC_ACT_MONTH, IDC_ACT_DAY, IDC_ACT_YEAR, IDC_ACT_DAYS}) clear(f2);
      switchDate(false);
    } else {
      switchDate(true);
      const int ids[3] = {IDC_ACT_MONTH, IDC_ACT_DAY, IDC_ACT_YEAR};
      for (int k = 0; k < 3; ++k)
        if (vals.lacctexp[k] != 0) setNumber(ids[k], vals.lacctexp[k]);
    }
  } else if (id == IDC_ACT_UNLIMITED) {
    const bool unlimited = c_.checked(IDC_ACT_UNLIMITED);
    vals.facctlow = unlimited ? 1 : 0;
    if (unlimited) clear(IDC_ACT_LOWLIMIT);
    enableAll({IDC_ACT_LOWLIMITLBL, IDC_ACT_LOWLIMIT}, !unlimited);
    // Restores the low limit remembered before unlimited was ticked; a remembered 0 is not put
    // back.
    if (!unlimited && vals.lacctlow != 0) setNumber(IDC_ACT_LOWLIMIT, vals.lacctlow);
  }
}

bool AccountPage::ok(CHANGES& g) {
  // Works on a copy and assigns g only at the end, so a refusal leaves the record unchanged.
  CHANGES r = g;
  if (c_.checked(IDC_ACT_REMAIN)) {
    r.facctDisabled = 0;
  } else {
    r.facctDisabled = 1;
    r.acctDisabled = c_.checked(IDC_ACT_DISABLED) ? 1 : 0;
  }
  if (c_.checked(IDC_ACT_NOEXPIRY)) {
    r.acctExpiryDate[0] = r.acctExpiryDate[1] = r.acctExpiryDate[2] = 0;
    r.facctExpiryDate = 2;
  } else {
    uint8_t date[3];
    const int set = dateParts(kAccountDate, date);
    // All three parts give flag 1; only some parts is refused with a warning; none is refused when
    // individual() holds, otherwise it gives flag 0 with a zero date.
    if (set == 3) {
      r.facctExpiryDate = 1;
      std::copy(std::begin(date), std::end(date), r.acctExpiryDate);
    } else if (set > 0) {
      show(IDS_YOU_MUST_HAVE_MONTH_DAY, MbIcon::Exclamation);
      return false;
    } else if (individual()) {
      show(IDS_YOU_MUST_HAVE_MONTH_DAY, MbIcon::Information);
      return false;
    } else {
      r.facctExpiryDate = 0;
      r.acctExpiryDate[0] = r.acctExpiryDate[1] = r.acctExpiryDate[2] = 0;
    }
  }
  // Each amount's flag is 1 only when its field holds text; an empty field reads as 0 with flag 0.
  r.acctBalance = number(IDC_ACT_BALANCE);
  r.facctBalance = c_.text(IDC_ACT_BALANCE).empty() ? 0 : 1;
  if (c_.checked(IDC_ACT_UNLIMITED)) {
    // Unlimited credit writes kUnlimitedCredit with flag 2, whatever the switched-off field still
    // holds.
    r.acctLowLimit = kUnlimitedCredit;
    r.facctLowLimit = 2;
  } else {
    r.acctLowLimit = number(IDC_ACT_LOWLIMIT);
    r.facctLowLimit = c_.text(IDC_ACT_LOWLIMIT).empty() ? 0 : 1;
  }
  r.acctAddBalance = number(IDC_ACT_ADDBALANCE);
  r.facctAddBalance = c_.text(IDC_ACT_ADDBALANCE).empty() ? 0 : 1;
  g = r;
  return true;
}

// ---- The password page

void PasswordPage::switchPeriodic(bool on, bool putBack) {
  // fpwdexp set to 1 forbids date typing, so turning the periodic change on clears it and turning
  // it off sets it.
  for (int id : kPwdDateControls) c_.enable(id, on);
  enableAll({IDC_PWD_DAYSLBL, IDC_PWD_DAYS}, on);
  vals.fpwdexp[0] = vals.fpwdexp[1] = vals.fpwdexp[2] = on ? 0 : 1;
  // With putBack, turning on restores the nonzero remembered date parts and turning off clears the
  // date and days fields while lpwdexp keeps its values.
  if (!putBack) return;
  if (on) {
    const int ids[3] = {IDC_PWD_MONTH, IDC_PWD_DAY, IDC_PWD_YEAR};
    for (int k = 0; k < 3; ++k)
      if (vals.lpwdexp[k] != 0) setNumber(ids[k], vals.lpwdexp[k]);
  } else {
    for (int id : {IDC_PWD_MONTH, IDC_PWD_DAY, IDC_PWD_YEAR, IDC_PWD_DAYS}) clear(id);
  }
}

// The minimum length, periodic and unique options follow "required"; the date and days controls
// are on only while required and periodic are both ticked.
void PasswordPage::switchRequired(bool on) {
  enableAll({IDC_PWD_MINLENLBL, IDC_PWD_MINLEN, IDC_PWD_PERIODIC, IDC_PWD_UNIQUE}, on);
  const bool periodic = on && c_.checked(IDC_PWD_PERIODIC);
  for (int id : kPwdDateControls) c_.enable(id, periodic);
  enableAll({IDC_PWD_DAYSLBL, IDC_PWD_DAYS}, periodic);
}

void PasswordPage::open(const CHANGES& g) {
  // The change-password control is usable only when individual() holds.
  c_.enable(IDC_PWD_CHANGE, individual());
  initModifyVals(&vals);
  const bool periodic = g.freqPwChg == 1;
  c_.setChecked(IDC_PWD_PERIODIC, periodic);
  // Days are shown only with the periodic change on and its days flag 1.
  if (periodic && g.fpwDays == 1) {
    setNumber(IDC_PWD_DAYS, g.pwDays);
    vals.ldays = g.pwDays;
  }
  // The expiration date goes with the periodic change: its controls are on only while
  // "Require Periodic Change" is ticked, as ticking and unticking it switch them.
  if (periodic && g.fpwExpiryDate == 1 && dateSet(g.pwExpiryDate)) {
    const int ids[3] = {IDC_PWD_MONTH, IDC_PWD_DAY, IDC_PWD_YEAR};
    for (int k = 0; k < 3; ++k) {
      setNumber(ids[k], g.pwExpiryDate[k]);
      vals.lpwdexp[k] = g.pwExpiryDate[k];
    }
  }
  // The minimum length is shown whenever freqPw is nonzero, though switchRequired leaves its field
  // off unless freqPw is 1.
  if (g.freqPw != 0 && g.fminPwLength == 1) {
    setNumber(IDC_PWD_MINLEN, g.minPwLength);
    vals.lminpass = g.minPwLength;
  }
  c_.setChecked(IDC_PWD_UNIQUE, g.funiqPw == 1);
  const bool required = g.freqPw == 1;
  c_.setChecked(IDC_PWD_REQUIRED, required);
  switchRequired(required);
  // Date typing is allowed only when both required and periodic hold; switchRequired only switches
  // controls, so the flag is set here.
  vals.fpwdexp[0] = vals.fpwdexp[1] = vals.fpwdexp[2] = required && periodic ? 0 : 1;
}

void PasswordPage::onEdit(int id) {
  if (filling()) return;
  // Date fields go to checkDateField; only the minimum length and the days remain.
  if (checkDateField(kPasswordDate, id, vals.lpwdexp, vals.fpwdexp[0] != 0,
                     IDS_YOU_CANNOT_ENTER_DATES_IF_1405))
    return;
  if (id == IDC_PWD_MINLEN) {
    if (!numeric(id)) {
      vals.lminpass = 0;
      return;
    }
    // Minimum length 1 to 20; outside, the field is cleared and 0 remembered.
    vals.lminpass = inRange(id, 1, 20) ? static_cast<int16_t>(number(id)) : 0;
  } else if (id == IDC_PWD_DAYS) {
    if (!numeric(id)) {
      vals.ldays = 0;
      return;
    }
    // The days between changes, 1 to 365, also fill the expiration date that many days ahead, or
    // clear it when invalid.
    const bool valid = inRange(id, 1, 365);
    vals.ldays = valid ? static_cast<int16_t>(number(id)) : 0;
    showDaysAhead(kPasswordDate, vals.lpwdexp, valid, vals.ldays);
  }
}

void PasswordPage::onClick(int id) {
  if (id == IDC_PWD_REQUIRED) {
    switchRequired(c_.checked(IDC_PWD_REQUIRED));
    // The same rule as open(): dates may be typed only when both boxes are ticked.
    const bool dates = c_.checked(IDC_PWD_REQUIRED) && c_.checked(IDC_PWD_PERIODIC);
    vals.fpwdexp[0] = vals.fpwdexp[1] = vals.fpwdexp[2] = dates ? 0 : 1;
  } else if (id == IDC_PWD_PERIODIC) {
    // Toggling periodic puts back or clears the date fields as well as switching them.
    switchPeriodic(c_.checked(IDC_PWD_PERIODIC), true);
  }
}

bool PasswordPage::ok(CHANGES& g) {
  CHANGES r = g;
  const bool required = c_.checked(IDC_PWD_REQUIRED);
  const bool periodic = c_.checked(IDC_PWD_PERIODIC);
  r.freqPw = required ? 1 : 0;
  // Periodic on: a full date gives flag 1, a partial date is refused with a warning, and no date
  // is refused when one account requires a password, else flag 0. Periodic off gives flag 2 with a
  // zero date.
  if (periodic) {
    uint8_t date[3];
    const int set = dateParts(kPasswordDate, date);
    if (set == 3) {
      r.fpwExpiryDate = 1;
      std::copy(std::begin(date), std::end(date), r.pwExpiryDate);
    } else if (set > 0 || (individual() && required)) {
      show(IDS_YOU_MUST_HAVE_MONTH_DAY_1402, set > 0 ? MbIcon::Exclamation : MbIcon::Information);
      return false;
    } else {
      r.fpwExpiryDate = 0;
      r.pwExpiryDate[0] = r.pwExpiryDate[1] = r.pwExpiryDate[2] = 0;
    }
  } else {
    r.pwExpiryDate[0] = r.pwExpiryDate[1] = r.pwExpiryDate[2] = 0;
    r.fpwExpiryDate = 2;
  }
  // No password required: no minimum length either, whatever the switched-off field
  // still holds.
  r.minPwLength = required ? static_cast<uint8_t>(number(IDC_PWD_MINLEN) & 0xFF) : 0;
  // A nonzero minimum gives flag 1; zero is refused when individual() holds and a password is
  // required, otherwise flag 0.
  if (r.minPwLength != 0) {
    r.fminPwLength = 1;
  } else if (individual() && required) {
    show(IDS_YOU_MUST_ENTER_MINIMUM_PASSWORD, MbIcon::Information);
    return false;
  } else {
    r.fminPwLength = 0;
  }
  // Periodic on: nonzero days give flag 1, zero gives flag 2 unless refused for one account;
  // periodic off stores 0 days with flag 1 and freqPwChg 0.
  if (periodic) {
    r.freqPwChg = 1;
    r.pwDays = static_cast<int16_t>(number(IDC_PWD_DAYS));
    if (r.pwDays != 0) {
      r.fpwDays = 1;
    } else if (individual() && required) {
      show(IDS_YOU_MUST_ENTER_DAYS_BETWEEN, MbIcon::Information);
      return false;
    } else {
      r.fpwDays = 2;
    }
  } else {
    r.freqPwChg = 0;
    r.pwDays = 0;
    r.fpwDays = 1;
  }
  // Unique passwords follow the checkbox alone, required or not.
  r.funiqPw = c_.checked(IDC_PWD_UNIQUE) ? 1 : 0;
  g = r;
  return true;
}

// ---- The connection page

void ConnectionPage::open(const CHANGES& g, uint16_t serverConnections) {
  initModifyVals(&vals);
  // A server reporting 0 connections shows the unknown text, and the maximum-connections range
  // then stops at 250.
  if (serverConnections == 0) {
    set(IDC_CONN_SERVERCONNS, loadText(IDS_UNKNOWN));
    connections_ = kUnknownConnections;
  } else {
    setNumber(IDC_CONN_SERVERCONNS, serverConnections);
    connections_ = serverConnections;
  }
  // Either grace flag 2 makes both unlimited: the box is ticked, all four grace controls are off,
  // and both grace flags forbid typing.
  if (g.fgrLogAllowed == 2 || g.fgrLogRemain == 2) {
    c_.setChecked(IDC_CONN_GRUNLIMITED, true);
    enableAll({IDC_CONN_GRALLOWLBL, IDC_CONN_GRALLOWED, IDC_CONN_GRREMAINLBL, IDC_CONN_GRREMAIN},
              false);
    vals.fgraceallowed = vals.fgraceremain = 1;
  } else {
    // A value shown from the record counts as typed: the remaining logins are checked
    // against it as against one typed on the page.
    if (g.fgrLogAllowed == 1) {
      setNumber(IDC_CONN_GRALLOWED, g.grLogAllowed);
      vals.lgraceallowed = g.grLogAllowed;
    }
    if (g.fgrLogRemain == 1) {
      setNumber(IDC_CONN_GRREMAIN, g.grLogRemain);
      vals.lgraceremain = g.grLogRemain;
    }
  }
  if (g.fmaxConnect == 2) {
    c_.setChecked(IDC_CONN_UNLIMITED, true);
    enableAll({IDC_CONN_MAXCONNLBL, IDC_CONN_MAXCONN}, false);
    vals.fmaxconn = 1;
  } else if (g.fmaxConnect == 1) {
    setNumber(IDC_CONN_MAXCONN, g.maxConnect);
    vals.lmaxconn = g.maxConnect;
  }
}

void ConnectionPage::onEdit(int id) {
  if (filling()) return;
  // Whether the changed field now holds text; a field just emptied doesn't trip the "cannot enter"
  // checks.
  const bool typed = !c_.text(id).empty();
  switch (id) {
    case IDC_CONN_GRALLOWED:
      if (vals.fgraceallowed != 0 && typed) {
        clear(id);
        show(IDS_YOU_CANNOT_ENTER_GRACE_LOGINS, MbIcon::Exclamation);
        return;
      }
      if (!numeric(id)) {
        vals.lgraceallowed = 0;
        return;
      }
      // Grace logins allowed: 1 to 200; outside, the field is cleared and 0 remembered.
      vals.lgraceallowed = inRange(id, 1, 200) ? static_cast<int16_t>(number(id)) : 0;
      return;
    case IDC_CONN_GRREMAIN:
      if (vals.fgraceremain != 0 && typed) {
        clear(id);
        show(IDS_YOU_CANNOT_ENTER_GRACE_LOGINS_1407, MbIcon::Exclamation);
        return;
      }
      if (!numeric(id)) {
        vals.lgraceremain = 0;
        return;
      }
      // Remaining logins need a remembered allowed count; with none, the typed value is cleared.
      if (vals.lgraceallowed == 0) {
        clear(id);
        vals.lgraceremain = 0;
        show(IDS_YOU_MUST_SET_RANGE_FOR, MbIcon::Information);
        return;
      }
      // Remaining logins must lie between 1 and the allowed count: with 5 allowed, typing 6 clears
      // the field.
      if (number(id) < 1 || number(id) > vals.lgraceallowed) {
        clear(id);
        vals.lgraceremain = 0;
        show(IDS_VALUE_MUST_BE_BETWEEN_1, MbIcon::Information);
        return;
      }
      vals.lgraceremain = static_cast<int16_t>(number(id));
      return;
    case IDC_CONN_MAXCONN:
      if (vals.fmaxconn != 0 && typed) {
        clear(id);
        show(IDS_YOU_CANNOT_ENTER_MAXIMUM_CONNECTIONS, MbIcon::Information);
        return;
      }
      if (!numeric(id)) {
        vals.lmaxconn = 0;
        return;
      }
      // From 1 up to the server's connection count, or 250 when that is unknown.
      vals.lmaxconn = inRange(id, 1, connections_) ? static_cast<int16_t>(number(id)) : 0;
      return;
    default: return;
  }
}

void ConnectionPage::onClick(int id) {
  if (id == IDC_CONN_GRUNLIMITED) {
    const bool unlimited = c_.checked(id);
    // Ticking clears both fields but keeps lgraceallowed and lgraceremain; unticking puts back
    // whichever are nonzero.
    vals.fgraceallowed = vals.fgraceremain = unlimited ? 1 : 0;
    if (unlimited) {
      clear(IDC_CONN_GRALLOWED);
      clear(IDC_CONN_GRREMAIN);
    }
    enableAll({IDC_CONN_GRALLOWLBL, IDC_CONN_GRALLOWED, IDC_CONN_GRREMAINLBL, IDC_CONN_GRREMAIN},
              !unlimited);
    if (!unlimited) {
      if (vals.lgraceallowed != 0) setNumber(IDC_CONN_GRALLOWED, vals.lgraceallowed);
      if (vals.lgraceremain != 0) setNumber(IDC_CONN_GRREMAIN, vals.lgraceremain);
    }
  } else if (id == IDC_CONN_UNLIMITED) {
    const bool unlimited = c_.checked(id);
    vals.fmaxconn = unlimited ? 1 : 0;
    if (unlimited) clear(IDC_CONN_MAXCONN);
    enableAll({IDC_CONN_MAXCONNLBL, IDC_CONN_MAXCONN}, !unlimited);
    // Restores the remembered maximum unless it is 0.
    if (!unlimited && vals.lmaxconn != 0) setNumber(IDC_CONN_MAXCONN, vals.lmaxconn);
  }
}

bool ConnectionPage::ok(CHANGES& g) {
  CHANGES r = g;
  // Unlimited grace writes 255 with flag 2 for both counts.
  if (c_.checked(IDC_CONN_GRUNLIMITED)) {
    r.grLogAllowed = r.grLogRemain = kUnlimitedGrace;
    r.fgrLogAllowed = r.fgrLogRemain = 2;
  } else {
    // Only the low byte of the field is kept; a count of 0 is refused when individual() holds and
    // otherwise gives flag 0.
    r.grLogAllowed = static_cast<uint8_t>(number(IDC_CONN_GRALLOWED) & 0xFF);
    if (r.grLogAllowed != 0) {
      r.fgrLogAllowed = 1;
    } else if (individual()) {
      show(IDS_YOU_MUST_ENTER_NUMBER_GRACE, MbIcon::Information);
      return false;
    } else {
      r.fgrLogAllowed = 0;
    }
    r.grLogRemain = static_cast<uint8_t>(number(IDC_CONN_GRREMAIN) & 0xFF);
    if (r.grLogRemain != 0) {
      r.fgrLogRemain = 1;
    } else if (individual()) {
      show(IDS_YOU_MUST_ENTER_NUMBER_GRACE_1414, MbIcon::Information);
      return false;
    } else {
      r.fgrLogRemain = 0;
    }
  }
  if (c_.checked(IDC_CONN_UNLIMITED)) {
    // Unlimited connections store 0 with flag 2; a typed maximum gives flag 1, and none follows
    // the same refusal rule as the grace counts.
    r.maxConnect = 0;
    r.fmaxConnect = 2;
  } else {
    r.maxConnect = static_cast<uint8_t>(number(IDC_CONN_MAXCONN) & 0xFF);
    if (r.maxConnect != 0) {
      r.fmaxConnect = 1;
    } else if (individual()) {
      show(IDS_YOU_MUST_ENTER_NUMBER_CONNECTIONS, MbIcon::Information);
      return false;
    } else {
      r.fmaxConnect = 0;
    }
  }
  g = r;
  return true;
}

// ---- The summary page

bool templateSummary(int16_t menuItem) {
  // True for the three template menu items, whose caption names the template rather than a user or
  // a selection.
  return menuItem == kMenuLoadTemplates || menuItem == kMenuNewTemplates ||
         menuItem == kMenuEditTemplates;
}

std::string openSummary(VelmoranState& state) {
  const int16_t item = state.menuItem;
  // Template and single-account captions end with the template title or the user name and leave
  // gchange as it is.
  if (templateSummary(item)) return loadText(IDS_ACCOUNT_RESTRICTIONS_FOR) + state.gchange.title;
  if (item == kMenuModifyIndividual || item == kMenuListIndividual)
    return loadText(IDS_ACCOUNT_RESTRICTIONS_FOR) + state.current_data.username;
  std::string caption = loadText(IDS_MODIFY_USERS_TITLE);
  char date[40];
  // The date for the "older than" captions, the three gdates values joined with slashes in stored
  // order.
  std::snprintf(date, sizeof date, "%d/%d/%d", state.gdates[0], state.gdates[1], state.gdates[2]);
  switch (item) {
    case IDM_MOD_LIST: caption += loadText(IDS_FROM_FILE) + state.FileDir2; break;
    case IDM_MOD_ALL: caption += loadText(IDS_ALL_USERS); break;
    case IDM_MOD_GROUP: caption += state.ggroup; break;
    case IDM_MOD_EXPIRATION: caption += loadText(IDS_EXPIRATION_OLDER_THAN) + date; break;
    case IDM_MOD_LOGIN: caption += loadText(IDS_LOGIN_OLDER_THAN) + date; break;
    case IDM_MOD_DISABLED: caption += loadText(IDS_DISABLED_ACCOUNTS); break;
    // Any other menu item gets the bare title and keeps gchange; only the listed modify runs reset
    // it.
    default: return caption;
  }
  initCHANGES(&state.gchange);  // a modify run starts with no changes
  return caption;
}

std::vector<int> summaryControlsOff(int16_t menuItem) {
  std::vector<int> off;
  // Listing one account switches off every page button and the template choice; both
  // single-account items also switch off the file, screen and output choices.
  if (menuItem == kMenuListIndividual)
    off = {IDC_SUM_ACCOUNTBTN, IDC_SUM_PASSWORDBTN, IDC_SUM_CONNBTN,
           IDC_SUM_VOLUMEBTN,  IDC_SUM_GROUPBTN,    IDC_SUM_USETEMPL};
  if (menuItem == kMenuModifyIndividual || menuItem == kMenuListIndividual)
    for (int id : {IDC_SUM_FILE, IDC_SUM_SCREEN, IDC_SUM_OUTPUT}) off.push_back(id);
  return off;
}

// Builds the summary as control-id and text pairs plus volume and group lines; an unset value
// shows a single blank.
SummaryView summaryView(const CHANGES& g) {
  SummaryView v;
  const std::string blank = " ";
  auto put = [&v](int id, std::string text) { v.texts.emplace_back(id, std::move(text)); };
  auto numberOr = [&blank](bool on, long value) { return on ? std::to_string(value) : blank; };

  put(IDC_SUM_ACCTEXPIRY, g.facctExpiryDate == 2   ? loadText(IDS_NONE)
                          : g.facctExpiryDate == 1 ? dateText(g.acctExpiryDate)
                                                   : blank);
  // Flag 2 shows the unlimited-credit text, flag 1 the number, any other flag a blank.
  put(IDC_SUM_BALANCE, g.facctBalance == 2 ? loadText(IDS_UNLIMITED_CREDIT)
                                           : numberOr(g.facctBalance == 1, g.acctBalance));
  put(IDC_SUM_LOWLIMIT, g.facctLowLimit == 2 ? loadText(IDS_UNLIMITED_CREDIT)
                                             : numberOr(g.facctLowLimit == 1, g.acctLowLimit));
  put(IDC_SUM_ADDBALANCE, numberOr(g.facctAddBalance == 1, g.acctAddBalance));
  put(IDC_SUM_STATUS, g.facctDisabled == 0 ? blank
                      : g.acctDisabled == 1 ? loadText(IDS_DISABLED)
                                            : loadText(IDS_ENABLED));

  // Every password line except "required" itself is blank unless freqPw is 1.
  const bool required = g.freqPw == 1;
  put(IDC_SUM_REQPW, g.freqPw == 1 ? loadText(IDS_YES) : g.freqPw == 0 ? loadText(IDS_NO) : blank);
  put(IDC_SUM_PWEXPIRY, !required                ? blank
                        : g.fpwExpiryDate == 2   ? loadText(IDS_NONE)
                        : g.fpwExpiryDate == 1   ? dateText(g.pwExpiryDate)
                                                 : blank);
  put(IDC_SUM_MINPWLEN, numberOr(required && g.fminPwLength == 1, g.minPwLength));
  put(IDC_SUM_PWPERIODIC, !required            ? blank
                          : g.freqPwChg == 1   ? loadText(IDS_YES)
                          : g.freqPwChg == 0   ? loadText(IDS_NO)
                                               : blank);
  // The days show only with the periodic change on and fpwDays other than 2.
  put(IDC_SUM_PWDAYS, numberOr(required && g.freqPwChg == 1 && g.fpwDays != 2, g.pwDays));
  put(IDC_SUM_UNIQPW, !required          ? blank
                      : g.funiqPw == 1   ? loadText(IDS_YES)
                      : g.funiqPw == 0   ? loadText(IDS_NO)
                                         : blank);

  // Flag 2 shows the unlimited text, flag 1 the number, other flags a blank; shared by connections
  // and both grace counts.
  auto limit = [&](int16_t flag, uint8_t value) {
    return flag == 2 ? loadText(IDS_UNLIMITED) : numberOr(flag == 1, value);
  };
  put(IDC_SUM_MAXCONN, limit(g.fmaxConnect, g.maxConnect));
  put(IDC_SUM_GRALLOWED, limit(g.fgrLogAllowed, g.grLogAllowed));
  put(IDC_SUM_GRREMAIN, limit(g.fgrLogRemain, g.grLogRemain));

  // The stored count is clamped into 0 to kMaxVolumes before indexing, and entries with an empty
  // name are skipped.
  const int volumes = g.numVolumes < 0 ? 0 : (g.numVolumes > kMaxVolumes ? kMaxVolumes : g.numVolumes);
  for (int k = 0; k < volumes; ++k) {
    if (g.volName[k][0] == '\0') continue;
    // Flag 1 or a limit at or above kNoVolumeLimit reads as unlimited; otherwise a limit of 5000
    // shows as the name, " - 5000 k".
    const bool none = g.volFlags[k] == 1 || g.volLimit[k] >= kNoVolumeLimit;
    v.volumes.push_back(std::string(g.volName[k]) + " - " +
                        (none ? loadText(IDS_UNLIMITED) : std::to_string(g.volLimit[k]) + " k"));
  }
  const int groups = g.numGroups < 0 ? 0 : (g.numGroups > kMaxGroups ? kMaxGroups : g.numGroups);
  for (int k = 0; k < groups; ++k)
    if (g.group[k][0] != '\0') v.groups.emplace_back(g.group[k]);

  // An empty path shows a blank.
  auto path = [&blank](const char* p) { return p[0] == '\0' ? blank : std::string(p); };
  put(IDC_SUM_HOME, path(g.dirHome));
  put(IDC_SUM_LOGIN, path(g.dirLogin));
  put(IDC_SUM_BATCH, path(g.dirBatch));
  return v;
}

// Any menu number other than 4000 and 5000 falls back to help context 301.
int pagesHelpContext(int16_t menuNumber) {
  switch (menuNumber) {
    case 4000: return 601;
    case 5000: return 702;
    default: return 301;
  }
}

int32_t summaryOk(VelmoranState& state, bool screen, const std::function<void()>& showErrorLog) {
  // goutput 0 means screen, 1 otherwise; the full-name change is cleared on every OK.
  state.goutput = screen ? 0 : 1;
  state.gchange.ffullname = 0;
  // Only modifying a single account saves here; every other item returns 0 without saving.
  if (state.menuItem != kMenuModifyIndividual) return 0;
  // The lists shown are the account's own: they replace its lists.
  state.gchange.overwriteGroups = 1;
  state.gchange.overwriteVolumes = 1;
  // When no command is built, rc stays 1 and counts as a failure.
  const std::optional<std::string> command = buildUserCommand("c6", state.current_data.username);
  const uint32_t errorsBefore = state.errorsReported;
  int32_t rc = 1;
  if (command) rc = WINmassMode(state, *command);
  // A failure is a nonzero rc or any error reported during the run even with rc 0; that case is
  // turned into 1 so the caller sees it.
  if (rc != 0 || state.errorsReported != errorsBefore) {
    const std::string text =
        loadText(IDS_ERROR_SAVING_USER_INFORMATION) + loadText(IDS_DO_YOU_WANT_VIEW_ERRORLOG);
    // The error log opens only on Yes and only when a callback was given.
    if (messageBox(state.messageBoxes, text, IDS_ERROR, MbIcon::Question, MbButtons::YesNo) ==
            MbAnswer::Yes &&
        showErrorLog)
      showErrorLog();
    if (rc == 0) rc = 1;
  }
  return rc;
}

}  // namespace velm::forms
