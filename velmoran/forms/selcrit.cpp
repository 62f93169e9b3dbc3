/*
 * Turns what the selection dialogs' controls hold into answers kept in VelmoranState (ggroup,
 * gdates, the flags of gchange, goutput, grun, current_data.username) or into a Notice for the
 * window to show. The account functions go through the client library on the connection gconn;
 * when a call fails, its text goes to the error log through runProcessError, the code's
 * explanation through errorCodes, and the returned notice asks whether to view the log.
 * changePassword acts on current_data.username, which chooseUser sets when it finds an account.
 */
#include "selcrit.h"

#include <cstdio>

#include "bindfunc.h"
#include "bvcalls.h"
#include "errmsg.h"
#include "errmsg_run.h"
#include "resource.h"
#include "tempint.h"
#include "texts.h"
#include "wadapted.h"

namespace velm::forms {
namespace {

// The id each scan of searchUsers begins with; it is passed by address to every BVSCANOBJECT call
// of that scan.
constexpr uint32_t kScanFromStart = 0xFFFFFFFFu;
// The flags given to the PASSWORD property that changePassword creates for an account that has
// none.
constexpr uint8_t kPasswordFlags = 0;

// Keeps at most `limit` characters: with a limit of 47, a 50-character group name keeps its first
// 47, and a shorter text comes back whole.
std::string cut(const std::string& text, std::size_t limit) {
  return text.size() > limit ? text.substr(0, limit) : text;
}

struct DateRange {
  int32_t low, high;
};
// The inclusive range of each date part; every field that is not Month or Day is checked as a
// year.
DateRange rangeOf(DateField field) {
  switch (field) {
    case DateField::Month: return {1, 12};
    case DateField::Day: return {1, 31};
    default: return {1, kDateYearMax};
  }
}

// The date as typed, month/day/year, with the year counted from 1900: gdates {3, 15, 124} gives
// "3/15/124".
std::string dateText(const VelmoranState& state) {
  return std::to_string(state.gdates[0]) + "/" + std::to_string(state.gdates[1]) + "/" +
         std::to_string(state.gdates[2]);
}

}  // namespace

// ---- DLG_CR_GROUP

Notice acceptGroup(VelmoranState& state, const std::string& text) {
  // The cut comes before the empty check, and a refused entry leaves ggroup as it was.
  const std::string name = cut(text, kGroupFieldLimit);
  if (name.empty()) return {loadText(IDS_YOU_MUST_SPECIFY_GROUP_NAME), MbIcon::Stop};
  state.ggroup = name;
  return {};
}

// Delete and modify have their own contexts; every other command, the list commands included, gets
// 704.
int groupHelpContext(int16_t menuItem) {
  switch (menuItem) {
    case IDM_DEL_GROUP: return 502;
    case IDM_MOD_GROUP: return 604;
    default: return 704;
  }
}

// ---- the date dialogs

std::array<std::string, 3> todayFields(const std::tm& today) {
  // tm_mon counts from 0, so one is added; tm_year already counts from 1900, which is the form the
  // year field takes (2024 shows as "124").
  return {std::to_string(today.tm_mon + 1), std::to_string(today.tm_mday),
          std::to_string(today.tm_year)};
}

DateFieldCheck checkDateField(DateDialog dialog, DateField field, const std::string& text) {
  // The expiration dialog makes no digit check: "7x" is taken as 7 there.
  if (dialog != DateDialog::Expiration && !onlyDigitsAndMinus(text))
    return {true, {loadText(IDS_YOU_CAN_ONLY_ENTER_NUMBERS), MbIcon::Information}};
  // An empty field is not a fault while typing; dateOkEnabled keeps OK off until all three hold
  // something.
  if (text.empty()) return {};
  const DateRange r = rangeOf(field);
  const int32_t n = fieldNumber(text);
  // "13" typed as a month is out of 1..12, so the field is cleared and the range text for 1 and 12
  // is shown.
  if (n < r.low || n > r.high) return {true, {rangeText(r.low, r.high), MbIcon::Information}};
  return {};
}

// Only emptiness is checked here: a field holding "0" turns OK on, and acceptDate refuses it.
bool dateOkEnabled(const std::array<std::string, 3>& fields) {
  for (const std::string& f : fields)
    if (f.empty()) return false;
  return true;
}

Notice acceptDate(VelmoranState& state, const std::array<std::string, 3>& fields) {
  // gdates is written before the zero check, so a refused entry still leaves its three numbers
  // there.
  for (std::size_t k = 0; k < 3; ++k) state.gdates[k] = static_cast<int16_t>(fieldNumber(fields[k]));
  for (int16_t v : state.gdates)
    if (v == 0) return {loadText(IDS_YOU_MUST_ENTER_MONTH_DAY), MbIcon::Stop};
  return {};
}

int dateHelpContext(DateDialog dialog, int16_t menuItem) {
  switch (dialog) {
    case DateDialog::Expiration: return menuItem == IDM_MOD_EXPIRATION ? 605 : 705;
    case DateDialog::Login: return menuItem == IDM_MOD_LOGIN ? 606 : 705;
    default: return 504;
  }
}

// ---- DLG_GC_RESTR

const std::array<int, 14>& restrictionBoxes() {
  // Position k of this list is the box that ticked[k] reports in acceptRestrictionChoice, so both
  // must keep the same order.
  static const std::array<int, 14> boxes = {
      IDC_GCRESTR_FULLNAME, IDC_GCRESTR_ACCTEXPIRY, IDC_GCRESTR_DISABLED, IDC_GCRESTR_BALANCE,
      IDC_GCRESTR_REQPW,    IDC_GCRESTR_PWEXPIRY,   IDC_GCRESTR_MINPWLEN, IDC_GCRESTR_PWDAYS,
      IDC_GCRESTR_UNIQPW,   IDC_GCRESTR_MAXCONN,    IDC_GCRESTR_GRALLOWED, IDC_GCRESTR_GRREMAIN,
      IDC_GCRESTR_VOLUMES,  IDC_GCRESTR_GROUPS};
  return boxes;
}

// Clearing gchange first means no flag of an earlier command reaches this list.
void openRestrictionChoice(VelmoranState& state) { initCHANGES(&state.gchange); }

std::string restrictionChoiceCaption(const VelmoranState& state) {
  std::string caption = loadText(IDS_LIST_USERS_TITLE);
  switch (state.menuItem) {
    // The caption names the selection the list runs over: for the group command with ggroup
    // "STAFF" it is the title followed by "STAFF".
    case IDM_LIST_LIST: return caption + loadText(IDS_FROM_FILE) + state.FileName;
    case IDM_LIST_ALL: return caption + loadText(IDS_ALL_USERS);
    case IDM_LIST_GROUP: return caption + state.ggroup;
    case IDM_LIST_EXPIRATION: return caption + loadText(IDS_EXPIRATION_OLDER_THAN) + dateText(state);
    case IDM_LIST_LOGIN: return caption + loadText(IDS_LOGIN_OLDER_THAN) + dateText(state);
    case IDM_LIST_DISABLED: return caption + loadText(IDS_DISABLED_ACCOUNTS);
    default: return caption;
  }
}

void acceptRestrictionChoice(VelmoranState& state, const std::array<bool, 14>& ticked,
                             bool toFile) {
  CHANGES& c = state.gchange;
  // Finds the box's position in restrictionBoxes and returns its tick; an id not in the list
  // counts as unticked.
  auto on = [&](int box) {
    for (std::size_t k = 0; k < ticked.size(); ++k)
      if (restrictionBoxes()[k] == box) return ticked[k];
    return false;
  };
  // Ticked / not: most flags 1 / 0; the three tri-state password flags 1 / 2 (leave).
  auto flag = [&](int box, int16_t off) { return static_cast<int16_t>(on(box) ? 1 : off); };
  c.ffullname = flag(IDC_GCRESTR_FULLNAME, 0);
  c.facctExpiryDate = flag(IDC_GCRESTR_ACCTEXPIRY, 0);
  c.facctDisabled = flag(IDC_GCRESTR_DISABLED, 0);
  // One box stands for the balance and the low limit together; adding to the balance is never part
  // of a list, so its flag is always 0.
  c.facctBalance = c.facctLowLimit = flag(IDC_GCRESTR_BALANCE, 0);
  c.facctAddBalance = 0;
  // An unticked tri-state flag becomes 2, the value that leaves the setting alone, not 0.
  c.freqPw = flag(IDC_GCRESTR_REQPW, 2);
  c.fpwExpiryDate = flag(IDC_GCRESTR_PWEXPIRY, 0);
  c.fminPwLength = flag(IDC_GCRESTR_MINPWLEN, 0);
  c.fpwDays = flag(IDC_GCRESTR_PWDAYS, 2);
  c.funiqPw = flag(IDC_GCRESTR_UNIQPW, 2);
  c.fmaxConnect = flag(IDC_GCRESTR_MAXCONN, 0);
  c.fgrLogAllowed = flag(IDC_GCRESTR_GRALLOWED, 0);
  c.fgrLogRemain = flag(IDC_GCRESTR_GRREMAIN, 0);
  c.fvolumes = flag(IDC_GCRESTR_VOLUMES, 0);
  c.fgroups = flag(IDC_GCRESTR_GROUPS, 0);
  state.goutput = toFile ? 1 : 0;
}

// ---- DLG_GC_SURE

void acceptSure(VelmoranState& state, bool deleteSelected) { state.grun = deleteSelected ? 0 : 1; }

// ---- DLG_SELUSER

std::string selectUserButtonText(const std::string& field, int16_t menuItem) {
  // Any wildcard makes button 1 search for matching accounts instead of acting on a single one.
  if (hasWildcard(field)) return loadText(IDS_SEARCH);
  return loadText(menuItem == IDM_DEL_INDIVIDUAL ? IDS_DELETE : IDS_EDIT);
}

int selectUserHelpContext(int16_t menuItem) {
  switch (menuItem) {
    case IDM_DEL_INDIVIDUAL: return 501;
    case IDM_MOD_INDIVIDUAL: return 602;
    default: return 702;
  }
}

// Used for names and for both password entries, so letter case typed never matters.
std::string selectUserName(const std::string& field) {
  std::string name = cut(field, kNameFieldLimit);
  lowToUp(name);
  return name;
}

Notice searchUsers(VelmoranState& state, const std::string& pattern,
                   const std::function<void(const std::string&)>& found,
                   const std::function<void()>& keepGoing) {
  // Set to 1 before scanning so that a Stop left over from an earlier search does not end this one
  // after its first name.
  state.contflag = 1;
  uint32_t id = kScanFromStart;
  for (;;) {
    // Zeroed on each round so a shorter name never keeps the tail of the previous one.
    char name[kServerNameSize] = {};
    const uint16_t rc = BVSCANOBJECT(state.gconn, pattern.c_str(), kObjectTypeUser, &id, name,
                                     nullptr, nullptr, nullptr, nullptr);
    // No further match ends the search normally, with an empty notice.
    if (rc == kNoSuchObject) return {};
    if (rc != 0) {
      const std::string text = loadText(IDS_ERROR_SCANNING_FOR_USERS);
      runProcessError(state, text);
      errorCodes(state, rc);
      return {text, MbIcon::Information};
    }
    // Each name is passed on before keepGoing runs, and contflag is read only afterwards, because
    // keepGoing is where Stop can clear it.
    found(name);
    keepGoing();
    if (state.contflag == 0) return {};
  }
}

SelectUserResult chooseUser(VelmoranState& state, const std::string& name, bool doubleClick) {
  const MbIcon icon = doubleClick ? MbIcon::Question : MbIcon::Information;
  uint32_t id = 0;
  const uint16_t rc = BVGETOBJECTID(state.gconn, name.c_str(), kObjectTypeUser, &id);
  // An unknown name is refused with a message and nothing is logged.
  if (rc == kNoSuchObject)
    return {SelectUserStep::Refused, {loadText(IDS_NO_SUCH_USER_OBJECT), MbIcon::Information}};
  const std::string failed = loadText(IDS_ERROR_ACCESSING_USER);
  if (rc != 0) {
    runProcessError(state, failed);
    errorCodes(state, rc);
    return {SelectUserStep::Failed, errorLogQuestion(failed, icon)};
  }
  // The name is copied into the fixed buffer, cut to its size and always terminated.
  std::snprintf(state.current_data.username, sizeof state.current_data.username, "%s",
                name.c_str());
  initCHANGES(&state.gchange);
  if (state.menuItem == IDM_DEL_INDIVIDUAL) {
    // SUPERVISOR is refused before any question is asked.
    if (isSupervisorName(name))
      return {SelectUserStep::Refused, {loadText(IDS_CANNOT_DELETE_SUPERVISOR_USER), MbIcon::Information}};
    const std::string question = loadText(IDS_ARE_YOU_SURE_YOU_WANT) + name + "?\n" +
                                 loadText(IDS_USER_TRUSTEE_DIRECTORIES_WILL_BE) +
                                 trusteefile(name) + "\n" +
                                 loadText(IDS_DELETE_THEM_WITH_DELETE_DIRECTORIES);
    return {SelectUserStep::ConfirmDelete,
            {question, MbIcon::Question, IDS_DELETE_SELECTED_USER, MbButtons::YesNo}};
  }
  // A name the command string would split ("g6 J DOE" reads J) is not read at all: the
  // pages would show, and their OK write, another account.
  if (!buildUserCommand("g6", name)) {
    // This failure has no library code, so only the text goes to the error log.
    runProcessError(state, failed);
    return {SelectUserStep::Failed, errorLogQuestion(failed, icon)};
  }
  // A nonzero result from reading the account ends the choice with the error-log question.
  if (FillGChangeWithUserInfo(state, name) != 0)
    return {SelectUserStep::Failed, errorLogQuestion(failed, icon)};
  return {SelectUserStep::ShowRestrictions, {}};
}

// An empty result means buildUserCommand would not carry the name, and nothing may be run.
std::optional<std::string> deleteUserCommand(const std::string& name) {
  return buildUserCommand("d6", name);
}

Notice deleteUserOutcome(int32_t result) {
  if (result == 0)
    return {loadText(IDS_USER_DELETED_SUCCESSFULLY), MbIcon::Information, IDS_DELETE_SELECTED_USER};
  return errorLogQuestion(loadText(IDS_ERROR_DELETING_USER));
}

// ---- DLG_CHANGEPWD

PasswordChangeResult changePassword(VelmoranState& state, const std::string& typed,
                                    const std::string& retyped) {
  // Both entries pass through the same cut and upper-casing before comparing, so "secret" and
  // "SECRET" agree.
  const std::string first = selectUserName(typed);
  const std::string second = selectUserName(retyped);
  if (first != second)
    return {PasswordChange::Mismatch,
            {loadText(IDS_PASSWORDS_ARE_NOT_SAME_PLEASE), MbIcon::Information}};
  const std::string user = state.current_data.username;
  // The old password is passed as empty.
  uint16_t rc = BVCHANGEOBJECTPASSWORD(state.gconn, user.c_str(), kObjectTypeUser, "", first.c_str());
  // Only a missing property leads to creating it and one retry; any other code goes straight to
  // the failure below.
  if (rc == kNoSuchProperty) {
    // An account made without a password has no PASSWORD property yet.
    const uint16_t made = BVCREATEPROPERTY(state.gconn, user.c_str(), kObjectTypeUser, kPassword,
                                           kPasswordFlags, kSecurityServer);
    // When creating fails, rc keeps the missing-property code, so the failure branch below also
    // logs and returns Failed.
    if (made != 0) {
      runProcessError(state, user + loadText(IDS_ERROR_CREATING_PASSWORD_PROPERTY));
      errorCodes(state, made);
    } else {
      rc = BVCHANGEOBJECTPASSWORD(state.gconn, user.c_str(), kObjectTypeUser, "", first.c_str());
    }
  }
  if (rc != 0) {
    const std::string text = loadText(IDS_ERROR_OCCURRED_PASSWORD_WAS_NOT);
    runProcessError(state, text);
    errorCodes(state, rc);
    return {PasswordChange::Failed, errorLogQuestion(text)};
  }
  return {PasswordChange::Changed,
          {loadText(IDS_PASSWORDS_WAS_SUCCESSFULLY_CHANGED), MbIcon::Information, IDS_PASSWORD_CHANGED}};
}

}  // namespace velm::forms
