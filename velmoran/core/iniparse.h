// The settings file "VELMORAN.INI": the remembered adding options and the main window's
// place, read once at start-up into `iniStruct`, changed in memory by the dialogs, and
// written back whole when the main window closes. It lives in the Windows directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velm {

constexpr std::size_t kIniTextSize = 24;  // a text field holds at most 23 characters

struct INISTRUCTURE {
  char verify_accounts[kIniTextSize];     // "USERNAME SUPPLIED" or "FULLNAME ALGORITHM"
  char username_algorithm[kIniTextSize];  // seven digits
  char generate_passwords[kIniTextSize];  // "SAME AS USERNAME", "PASSWORD ALGORITHM", "PASSWORD
                                          // SUPPLIED"
  char account_exists[kIniTextSize];      // "APPLY TEMPLATE" or "DONT MODIFY"
  char run[kIniTextSize];                 // "MOCK" or "REAL"
  char delimiters[kIniTextSize];          // "TABS", "COMMAS" or "SPACES"
  char append[kIniTextSize];              // "YES" or "NO": also add created accounts to MASTER.RPT
  int16_t number_spaces;                  // blanks between fields when delimiters is "SPACES"
  int16_t left;                           // the main window's outer rectangle, screen pixels
  int16_t top;
  int16_t width;
  int16_t height;
};

// Sets every field to its default.
void initINIStructure(INISTRUCTURE* piniStruct);

// Sets `iniStruct` to the defaults and writes it to `filename`. False when the file could
// not be written (the record holds the defaults all the same).
bool createINIFile(INISTRUCTURE& iniStruct, const std::string& filename);

// Fills `iniStruct` from the file: a missing key (or file) takes its default, a longer text
// is cut to 23 characters, numbers are read as the profile's integer reader reads them.
void readINIStructure(INISTRUCTURE& iniStruct, const std::string& filename);

// Writes every field: "NUMBER SPACES", "DELIMITERS", "RUN", "ACCOUNT EXISTS",
// "GENERATE_PASSWORDS", "USERNAME ALGORITHM", "VERIFY ACCOUNTS", "APPEND" in section
// "ADDING", then "HEIGHT", "WIDTH", "TOP", "LEFT" in "SIZE"; numbers in signed decimal.
// Every other line of an existing file stays. False when the file could not be written
// (the old file is then unchanged).
bool saveINIStructure(const INISTRUCTURE& iniStruct, const std::string& filename);

// The settings file's path: the Windows directory, a separator when it does not end in
// one, and "VELMORAN.INI".
std::string makeIniFileName(const std::string& windowsDir);

// The Windows directory as this build knows it. Natively: $VELMORAN_WINDIR, else
// $XDG_CONFIG_HOME/velmoran, else ~/.config/velmoran. On Windows: the directory the
// system names in %windir% (the Windows program passes GetWindowsDirectory's answer to
// loadSettings instead).
std::string defaultWindowsDirectory();

enum class SettingsLoad { Read, Created, NotCreated };

// The start-up step: builds `iniFileName` in `windowsDir` (creating that directory when it
// is missing), reads the file into `iniStruct` when it exists, else creates it from the
// defaults. NotCreated: the file could not be written; `iniStruct` holds the defaults.
SettingsLoad loadSettings(INISTRUCTURE& iniStruct, std::string& iniFileName,
                          const std::string& windowsDir = defaultWindowsDirectory());

}  // namespace velm
