// The add dialogs' logic without their windows (DLG_ADDUSER for a user list, DLG_ADDUSERI
// for one person): the options as the settings file remembers them, what OK stores in the
// adding globals and the settings record, the checks and their texts, the list file's
// "Edit..." (the file made when asked, the editor's command line), and the one-line user
// list PASSIT.ADD of the individual dialog.
#pragma once

#include <cstdint>
#include <string>

#include "fileio.h"
#include "iniparse.h"
#include "state.h"

namespace velm::forms {

// The settings values of the add dialogs (section "ADDING" of VELMORAN.INI).
constexpr const char kIniUsernameSupplied[] = "USERNAME SUPPLIED";
constexpr const char kIniFullnameAlgorithm[] = "FULLNAME ALGORITHM";
constexpr const char kIniSameAsUsername[] = "SAME AS USERNAME";
constexpr const char kIniPasswordSupplied[] = "PASSWORD SUPPLIED";
constexpr const char kIniPasswordAlgorithm[] = "PASSWORD ALGORITHM";
constexpr const char kIniDontModify[] = "DONT MODIFY";
constexpr const char kIniApplyTemplate[] = "APPLY TEMPLATE";
constexpr const char kIniMock[] = "MOCK";
constexpr const char kIniReal[] = "REAL";
constexpr const char kIniTabs[] = "TABS";
constexpr const char kIniCommas[] = "COMMAS";
constexpr const char kIniSpaces[] = "SPACES";

// The number of spaces between fields may be 1 to 20.
constexpr int kMinSpaces = 1;
constexpr int kMaxSpaces = 20;
// The individual dialog's username field keeps at most this many characters.
constexpr std::size_t kIndividualUsernameLimit = 47;

// The options as the dialogs' controls show them (the values of the adding globals).
struct AddOptions {
  int16_t gaccounts = 0;    // 1 usernames supplied (201), 0 full name (202)
  int16_t gpassword = 0;    // 1 same as username (203), 2 supplied (214), 0 algorithm (204)
  int16_t gexists = 0;      // 0 don't modify (220), 1 apply the template (221)
  int16_t grun = 1;         // 1 mock run (212), 0 add new users (211)
  int16_t gdelimiters = 0;  // 0 TABs (2006), 1 commas (2007), 2 spaces (2008)
  int16_t numberSpaces = 2; // 2010
  bool append = true;       // 105
};

// The options a dialog opens with: each radio group from its settings value (a value
// other than the first choice selects the second; passwords: "PASSWORD SUPPLIED" 2,
// "SAME AS USERNAME" 1, anything else 0), the run always a mock run, append when "APPEND"
// is "YES".
AddOptions optionsFromSettings(const INISTRUCTURE& ini);

// Opening either dialog: the options above, and the settings' algorithm copied into
// `userAlgorithm`.
AddOptions openAddDialog(VelmoranState& state);

// OK stores the options in the adding globals and in the settings record; the list
// dialog (`listDialog`) also stores the delimiters and the number of spaces.
void storeOptions(VelmoranState& state, const AddOptions& options, bool listDialog);

// "Sample User:": the username the algorithm `code` makes for Ferrant Odric Quenneval;
// text 1100 "Not Valid" for a code that is not valid.
std::string sampleUsername(const std::string& code);

// A number typed into a field that takes `lo`..`hi`.
enum class NumberEntry {
  Empty,       // nothing typed
  NotNumber,   // clear the field: text 1000 "You can only enter numbers."
  OutOfRange,  // clear the field: "Value must be between lo and hi inclusive."
  Ok,
};
NumberEntry checkNumberEntry(const std::string& text, int lo, int hi, int& value);
// The text of the box for NotNumber and OutOfRange (empty otherwise).
std::string numberEntryMessage(NumberEntry entry, int lo, int hi);

// ---- The list dialog.

// OK of the list dialog: stores the options (whatever follows), then checks the number
// of spaces (when spaces are chosen; missing: text 1300) and the file name (empty: text
// 1305), which is upper-cased and must open for reading (else its name and " file does
// not exist." or the open error's text). Empty `message`: the name is kept in `FileDir1`
// and the dialog closes with 1. Otherwise the box shows `message` and the dialog stays.
struct ListAccept {
  bool ok = false;
  std::string message;
};
ListAccept acceptListDialog(VelmoranState& state, const AddOptions& options,
                            const std::string& spacesText, const std::string& fileText);


// ---- The individual dialog.

// The person typed in.
struct IndividualEntry {
  std::string last, first, middle, templ, username, password;
};

// OK's refusals, in order: no last name 1301, no template 1306, usernames supplied but
// none given 1302, passwords supplied but none given 1303. 0 when the entry may run.
int checkIndividual(const IndividualEntry& entry, const AddOptions& options);

// OK of the individual dialog: stores the options, then checks the entry; when it may
// run, the person goes to `current_user` and `current_data` (each field cut to what its
// record holds, the username to 47 characters) and the result is 0; else the text id.
int acceptIndividualDialog(VelmoranState& state, const AddOptions& options,
                           const IndividualEntry& entry);

// The one-line user list of an individual adding run: last, first and middle name and
// the template title, TAB-separated; then a TAB and the username when usernames are
// supplied (`gaccounts` 1); then a TAB and the password when passwords are supplied
// (`gpassword` 2); then a line end. A TAB or line break typed into a field would split
// the line differently and becomes a blank. False when the file could not be written.
bool writeAddFile(const std::string& filename, const USERINFO& user, const USERDATA& data,
                  int16_t gaccounts, int16_t gpassword);

}  // namespace velm::forms
