/*
 * Translates between the text values the settings record keeps for the add dialogs and the numeric
 * codes their controls use, then checks and stores what OK accepts. openAddDialog turns the
 * settings into AddOptions. Both accept functions call storeOptions before any check, so the
 * globals on VelmoranState and the settings strings are rewritten from the same codes even when OK
 * is refused. acceptIndividualDialog fills current_user and current_data, which writeAddFile later
 * turns into the one-line list.
 */
#include "adddlg.h"

#include <cstring>
#include <fstream>

#include "errmsg.h"
#include "strings_ids.h"
#include "texts.h"
#include "username.h"

namespace velm::forms {
namespace {

// Copies at most N - 1 characters and always ends the field with a zero, so longer text is cut
// without notice: a char[8] field given "ABCDEFGHIJ" keeps "ABCDEFG".
template <std::size_t N>
void copyField(char (&dest)[N], const std::string& text) {
  std::strncpy(dest, text.c_str(), N - 1);
  dest[N - 1] = '\0';
}

// An exact, case-sensitive match: a settings value typed in other case does not match and falls to
// a group's last branch.
bool is(const char* value, const char* text) { return std::strcmp(value, text) == 0; }

// A field of the one-line list: a TAB or line break would move the columns behind it.
std::string oneField(const char* text) {
  // Works on a copy, and each TAB, CR or LF becomes exactly one blank, so the field keeps its
  // length.
  std::string field = text;
  for (char& c : field)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return field;
}

}  // namespace

// Each group picks its code from an exact match of a named value; empty or unknown text gets the
// group's fallback code.
AddOptions optionsFromSettings(const INISTRUCTURE& ini) {
  AddOptions o;
  o.gaccounts = is(ini.verify_accounts, kIniUsernameSupplied) ? 1 : 0;
  if (is(ini.generate_passwords, kIniPasswordSupplied))
    o.gpassword = 2;
  else if (is(ini.generate_passwords, kIniSameAsUsername))
    o.gpassword = 1;
  else
    o.gpassword = 0;
  // Unlike the other groups, only an exact "DONT MODIFY" gives 0, so an unknown value selects
  // applying the template.
  o.gexists = is(ini.account_exists, kIniDontModify) ? 0 : 1;
  o.grun = 1;  // every adding dialog opens on a mock run
  if (is(ini.delimiters, kIniSpaces))
    o.gdelimiters = 2;
  else if (is(ini.delimiters, kIniCommas))
    o.gdelimiters = 1;
  else
    o.gdelimiters = 0;
  // Copied unchecked; the range 1..20 is enforced only when the list dialog's OK stores a new
  // number.
  o.numberSpaces = ini.number_spaces;
  // Compared with the loaded upper-case "yes" text rather than a literal, so the match follows the
  // text resource.
  o.append = is(ini.append, loadText(IDS_YES_UPPER).c_str());
  return o;
}

AddOptions openAddDialog(VelmoranState& state) {
  // Side effect on opening: the algorithm in the settings record becomes the current one before
  // the options are read.
  state.userAlgorithm = state.iniStruct.username_algorithm;
  return optionsFromSettings(state.iniStruct);
}

// Each global and its settings string come from the same code, so after this call the two agree; a
// code outside the named values writes the fallback string (gpassword 5 stores "PASSWORD
// ALGORITHM").
void storeOptions(VelmoranState& state, const AddOptions& o, bool listDialog) {
  INISTRUCTURE& ini = state.iniStruct;
  state.gaccounts = o.gaccounts;
  copyField(ini.verify_accounts, o.gaccounts == 1 ? kIniUsernameSupplied : kIniFullnameAlgorithm);
  state.gpassword = o.gpassword;
  copyField(ini.generate_passwords, o.gpassword == 1   ? kIniSameAsUsername
                                    : o.gpassword == 2 ? kIniPasswordSupplied
                                                       : kIniPasswordAlgorithm);
  state.gexists = o.gexists;
  copyField(ini.account_exists, o.gexists == 1 ? kIniApplyTemplate : kIniDontModify);
  state.grun = o.grun;
  // The run choice is written to the settings, though optionsFromSettings ignores it and always
  // opens on a mock run.
  copyField(ini.run, o.grun == 1 ? kIniMock : kIniReal);
  copyField(ini.append, loadText(o.append ? IDS_YES_UPPER : IDS_NO_UPPER));
  // The number of spaces is not stored here; acceptListDialog stores it only after checking it.
  if (listDialog) {
    state.gdelimiters = o.gdelimiters;
    copyField(ini.delimiters, o.gdelimiters == 2   ? kIniSpaces
                              : o.gdelimiters == 1 ? kIniCommas
                                                   : kIniTabs);
  }
}

std::string sampleUsername(const std::string& code) {
  UsernameSamples samples;
  // When the code does not load, the result is the "Not Valid" text instead of a username.
  return samples.load(code) ? samples.threePart() : loadText(IDS_NOT_VALID);
}

// Accepts digits only, so a sign or blank gives NotNumber. Once n passes 100000 it stops growing,
// which keeps it from overflowing: "99999999" stops at 999999 and is OutOfRange. `value` is
// written only on Ok.
NumberEntry checkNumberEntry(const std::string& text, int lo, int hi, int& value) {
  if (text.empty()) return NumberEntry::Empty;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return NumberEntry::NotNumber;
    if (n <= 100000) n = n * 10 + (c - '0');  // beyond any range the dialogs take
  }
  // Leading zeros count as digits: "00" gives 0, out of range for 1..20.
  if (n < lo || n > hi) return NumberEntry::OutOfRange;
  value = static_cast<int>(n);
  return NumberEntry::Ok;
}

std::string numberEntryMessage(NumberEntry entry, int lo, int hi) {
  switch (entry) {
    case NumberEntry::NotNumber: return loadText(IDS_YOU_CAN_ONLY_ENTER_NUMBERS);
    case NumberEntry::OutOfRange: return errorHandlerText(kErrValueRange, lo, hi);
    // Empty and Ok both end here and give no text.
    default: return std::string();
  }
}

// Order matters: the options are stored first, then the spaces, then the file. A valid number of
// spaces stays stored even when the file check then refuses OK.
ListAccept acceptListDialog(VelmoranState& state, const AddOptions& options,
                            const std::string& spacesText, const std::string& fileText) {
  storeOptions(state, options, true);
  if (options.gdelimiters == 2) {
    int spaces = 0;
    // Any result but Ok, Empty included, gives the same "specify the number of spaces" text.
    if (checkNumberEntry(spacesText, kMinSpaces, kMaxSpaces, spaces) != NumberEntry::Ok)
      return {false, loadText(IDS_YOU_MUST_SPECIFY_NUMBER_SPACES)};
    state.iniStruct.number_spaces = static_cast<int16_t>(spaces);
  }
  if (fileText.empty()) return {false, loadText(IDS_YOU_MUST_ENTER_FILE_NAME)};
  std::string name = fileText;
  lowToUp(name);
  const FileOpen r = openReadable(name);
  if (r != FileOpen::Ok) return {false, fileOpenMessage(r, name, name)};
  // The upper-cased name is kept only once it opened for reading.
  state.FileDir1 = name;
  return {true, std::string()};
}

// The first failing check wins, so an entry missing both last name and template reports only the
// last name. First and middle names may be empty.
int checkIndividual(const IndividualEntry& e, const AddOptions& o) {
  if (e.last.empty()) return IDS_YOU_MUST_SPECIFY_AT_LEAST;
  if (e.templ.empty()) return IDS_YOU_MUST_SPECIFY_TEMPLATE_USE;
  if (o.gaccounts == 1 && e.username.empty()) return IDS_YOU_MUST_SPECIFY_USER_NAME;
  if (o.gpassword == 2 && e.password.empty()) return IDS_YOU_MUST_SPECIFY_PASSWORD;
  return 0;
}

int acceptIndividualDialog(VelmoranState& state, const AddOptions& options,
                           const IndividualEntry& entry) {
  storeOptions(state, options, false);
  // A refused entry leaves current_user and current_data as they were.
  if (const int refusal = checkIndividual(entry, options); refusal != 0) return refusal;
  // Both records are reset first so no field of an earlier person survives where the new entry is
  // empty.
  state.current_user = USERINFO{};
  state.current_data = USERDATA{};
  copyField(state.current_user.last_name, entry.last);
  copyField(state.current_user.first_name, entry.first);
  copyField(state.current_user.middle_name, entry.middle);
  copyField(state.current_user.department, entry.templ);
  // Cut to 47 characters, then again by copyField to what the record's field holds, if that is
  // smaller.
  copyField(state.current_data.username, entry.username.substr(0, kIndividualUsernameLimit));
  copyField(state.current_data.password, entry.password);
  return 0;
}

bool writeAddFile(const std::string& filename, const USERINFO& user, const USERDATA& data,
                  int16_t gaccounts, int16_t gpassword) {
  // Empty fields still get their TAB, keeping the columns: last "Smith", first "Ann", no middle
  // name, template "Sales" and neither option gives "Smith\tAnn\t\tSales\n".
  std::string line = oneField(user.last_name) + '\t' + oneField(user.first_name) + '\t' +
                     oneField(user.middle_name) + '\t' + oneField(user.department);
  if (gaccounts == 1) line += '\t' + oneField(data.username);
  if (gpassword == 2) line += '\t' + oneField(data.password);
  line += '\n';
  // Text mode, as every list file of the program: CR LF on Windows.
  std::ofstream out(filename, std::ios::out | std::ios::trunc);
  out << line;
  // Flushed before the stream's state is read, so a failed write of the buffered line shows in the
  // result.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace velm::forms
