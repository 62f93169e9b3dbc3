// The selection criteria dialogs without their windows: which group (DLG_CR_GROUP), which
// date (DLG_CR_EXPIR, DLG_CR_LOGIN, DLG_CR_TODAY), which restrictions a list shows
// (DLG_GC_RESTR), a real or a mock delete (DLG_GC_SURE), one account by name or pattern
// (DLG_SELUSER) and a new password for it (DLG_CHANGEPWD). Each leaves its answer in the
// shared state; the Win32 procedures only move texts between controls and these
// functions.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "fileio.h"
#include "notice.h"
#include "state.h"

namespace velm::forms {

constexpr std::size_t kGroupFieldLimit = 47;  // characters of a group name kept
constexpr std::size_t kNameFieldLimit = 79;   // characters kept of a name or password typed

// ---- DLG_CR_GROUP

// OK: the combo text (cut to 47 characters) into `ggroup`; an empty one is refused with
// text 1304 (nothing is stored then).
Notice acceptGroup(VelmoranState& state, const std::string& text);
int groupHelpContext(int16_t menuItem);

// ---- DLG_CR_EXPIR, DLG_CR_LOGIN, DLG_CR_TODAY

enum class DateDialog { Expiration, Login, Today };
enum class DateField { Month, Day, Year };

// Years count from 1900, as the date words of the run commands and the accounts' dates
// carry them (a byte); up to 99 would leave no year after 1999 to type, and today's
// year, which the dialog opens with, would be refused by its own check.
constexpr int kDateYearMax = 255;

// What opening shows: today's month, day and year minus 1900.
std::array<std::string, 3> todayFields(const std::tm& today);

// The check of a field after each of its notifications. `cleared`: the field is emptied;
// `notice`: the box to show.
struct DateFieldCheck {
  bool cleared = false;
  Notice notice;
};
DateFieldCheck checkDateField(DateDialog dialog, DateField field, const std::string& text);
// OK is offered while none of the three fields is empty.
bool dateOkEnabled(const std::array<std::string, 3>& fields);
// OK: the three numbers into `gdates`; a 0 among them is refused with text 1400.
Notice acceptDate(VelmoranState& state, const std::array<std::string, 3>& fields);
int dateHelpContext(DateDialog dialog, int16_t menuItem);

// ---- DLG_GC_RESTR

// The fourteen restriction boxes, by control id, in the dialog's order.
const std::array<int, 14>& restrictionBoxes();
// Opening: `gchange` cleared; the caption "List Users - " and the selection.
void openRestrictionChoice(VelmoranState& state);
std::string restrictionChoiceCaption(const VelmoranState& state);
// OK: the flags of `gchange` from the boxes ticked (control ids), `goutput` 1 for File.
void acceptRestrictionChoice(VelmoranState& state, const std::array<bool, 14>& ticked,
                             bool toFile);
constexpr int kRestrictionChoiceHelp = 701;

// ---- DLG_GC_SURE

// OK: `grun` 0 for "Delete Selected Users", else 1 (a mock run).
void acceptSure(VelmoranState& state, bool deleteSelected);
constexpr int kSureHelp = 507;

// ---- DLG_SELUSER

// The text of button 1 for the field's text: "Search" for a pattern, else "Edit", or
// "Delete" for Delete > Individual User.
std::string selectUserButtonText(const std::string& field, int16_t menuItem);
int selectUserHelpContext(int16_t menuItem);

// The field as button 1 takes it: its first 79 characters, upper-cased.
std::string selectUserName(const std::string& field);

// The search for the users matching `pattern`: `found` gets each name; `keepGoing` is
// asked after each (the window handles its waiting messages there, so Stop can clear
// `contflag`). The scan ends at the last user (the notice is empty), when `contflag`
// drops to 0, or at a failure: text 1909 then goes to the error log and into the notice.
Notice searchUsers(VelmoranState& state, const std::string& pattern,
                   const std::function<void(const std::string&)>& found,
                   const std::function<void()>& keepGoing);

// Button 1 on one name (no wildcard), up to what the window does next.
enum class SelectUserStep {
  Refused,          // `notice` says why (no such user, SUPERVISOR for a delete)
  Failed,           // the error log holds why; `notice` asks whether to view it
  ShowRestrictions, // 4250, 5250: `gchange` holds the account's restrictions
  ConfirmDelete,    // 3300: `notice` asks whether to delete the account
};
struct SelectUserResult {
  SelectUserStep step;
  Notice notice;
};
// Looks the name up; for a found account `current_data.username` is the name and
// `gchange` is cleared, then (4250, 5250) read from the account through "g6". `doubleClick`
// chooses the question icon of the error-log box (information after button 1).
SelectUserResult chooseUser(VelmoranState& state, const std::string& name, bool doubleClick);

// Delete > Individual User after Yes: the command string "d6 NAME" (its run saves the
// account's trustee directories to NAME.RPT, then deletes the account), or nothing when
// the name cannot travel in a command string.
std::optional<std::string> deleteUserCommand(const std::string& name);
// What the run's result gives: text 211 (caption 210), or text 212 with the error-log
// question.
Notice deleteUserOutcome(int32_t result);

// ---- DLG_CHANGEPWD

enum class PasswordChange { Mismatch, Failed, Changed };
struct PasswordChangeResult {
  PasswordChange outcome;
  Notice notice;
};
// OK: both entries (79 characters, upper-cased) must agree; the password of
// `current_data.username` is set (an account without PASSWORD property gets one first).
// A failure goes to the error log, with the question whether to view it.
PasswordChangeResult changePassword(VelmoranState& state, const std::string& typed,
                                    const std::string& retyped);
constexpr int kChangePasswordHelp = 602;

}  // namespace velm::forms
