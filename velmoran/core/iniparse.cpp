/*
 * Maps the settings structure to and from a profile file through one key table. Each entry names a
 * section and key, points at a text or a number member of INISTRUCTURE, and carries its default.
 * initINIStructure fills in the defaults, readINIStructure takes each key from the file or its
 * default, and saveINIStructure writes every key back in table order. loadSettings makes the
 * settings directory, builds the file name, and either reads an existing file or creates one from
 * the defaults.
 */
#include "iniparse.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "profile.h"
#include "rawfile.h"
#include "strings_ids.h"
#include "texts.h"

namespace velm {
namespace {

const char kAdding[] = "ADDING";
const char kSize[] = "SIZE";

// One key of the file. The table is in the order the keys are written.
struct IniKey {
  const char* section;
  const char* key;
  // Only one of text and number is set in an entry; the loops test text first and otherwise use
  // number, so an entry without text must have number.
  char (INISTRUCTURE::*text)[kIniTextSize];  // a text field, or
  int16_t INISTRUCTURE::*number;             // a number field
  const char* defaultText;
  int defaultTextId;  // the default is this string-table text when not 0
  int16_t defaultNumber;
};

const IniKey kKeys[] = {
    {kAdding, "NUMBER SPACES", nullptr, &INISTRUCTURE::number_spaces, nullptr, 0, 2},
    {kAdding, "DELIMITERS", &INISTRUCTURE::delimiters, nullptr, "TABS", 0, 0},
    {kAdding, "RUN", &INISTRUCTURE::run, nullptr, "MOCK", 0, 0},
    {kAdding, "ACCOUNT EXISTS", &INISTRUCTURE::account_exists, nullptr, "DONT MODIFY", 0, 0},
    {kAdding, "GENERATE_PASSWORDS", &INISTRUCTURE::generate_passwords, nullptr,
     "PASSWORD ALGORITHM", 0, 0},
    {kAdding, "USERNAME ALGORITHM", &INISTRUCTURE::username_algorithm, nullptr, "1203712", 0, 0},
    {kAdding, "VERIFY ACCOUNTS", &INISTRUCTURE::verify_accounts, nullptr, "FULLNAME ALGORITHM", 0,
     0},
    {kAdding, "APPEND", &INISTRUCTURE::append, nullptr, nullptr, IDS_YES_UPPER /* "YES" */, 0},
    {kSize, "HEIGHT", nullptr, &INISTRUCTURE::height, nullptr, 0, 450},
    {kSize, "WIDTH", nullptr, &INISTRUCTURE::width, nullptr, 0, 625},
    {kSize, "TOP", nullptr, &INISTRUCTURE::top, nullptr, 0, 0},
    {kSize, "LEFT", nullptr, &INISTRUCTURE::left, nullptr, 0, 0},
};

// A nonzero defaultTextId takes precedence. Only APPEND uses one, so every other text entry needs
// a non-null defaultText.
std::string defaultText(const IniKey& k) {
  return k.defaultTextId != 0 ? loadText(k.defaultTextId) : std::string(k.defaultText);
}

// Zero-fills the field and copies at most kIniTextSize - 1 bytes, so the stored text always ends
// in a zero byte; longer text is cut.
void setText(char (&field)[kIniTextSize], const std::string& text) {
  std::memset(field, 0, kIniTextSize);
  std::memcpy(field, text.data(), std::min(text.size(), kIniTextSize - 1));
}

// strnlen stops at kIniTextSize, so a field without a zero byte is still read within bounds.
std::string getText(const char (&field)[kIniTextSize]) {
  return std::string(field, strnlen(field, kIniTextSize));
}

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

void initINIStructure(INISTRUCTURE* piniStruct) {
  // Zeroing first leaves any member outside the table at zero.
  std::memset(piniStruct, 0, sizeof *piniStruct);
  for (const IniKey& k : kKeys) {
    if (k.text)
      setText(piniStruct->*k.text, defaultText(k));
    else
      piniStruct->*k.number = k.defaultNumber;
  }
}

bool createINIFile(INISTRUCTURE& iniStruct, const std::string& filename) {
  initINIStructure(&iniStruct);
  return saveINIStructure(iniStruct, filename);
}

void readINIStructure(INISTRUCTURE& iniStruct, const std::string& filename) {
  ProfileFile file;
  file.load(filename);  // an unreadable file reads as empty: every key takes its default
  for (const IniKey& k : kKeys) {
    if (k.text)
      setText(iniStruct.*k.text, file.getString(k.section, k.key, defaultText(k), kIniTextSize));
    else
      iniStruct.*k.number = static_cast<int16_t>(file.getInt(k.section, k.key, k.defaultNumber));
  }
}

bool saveINIStructure(const INISTRUCTURE& iniStruct, const std::string& filename) {
  ProfileFile file;
  // A failing load, or any failing setString, returns false before the file is saved.
  if (!file.load(filename)) return false;
  for (const IniKey& k : kKeys) {
    // Numbers are written in decimal.
    std::string value = k.text ? getText(iniStruct.*k.text) : std::to_string(iniStruct.*k.number);
    if (!file.setString(k.section, k.key, value)) return false;
  }
  return file.save(filename);
}

std::string makeIniFileName(const std::string& windowsDir) {
  std::string name = windowsDir;
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  // A separator is added only when the directory has no trailing one; an empty directory gives
  // "/VELMORAN.INI" on non-Windows systems.
  if (name.empty() || (name.back() != '\\' && name.back() != '/')) name += separator;
  return name + "VELMORAN.INI";
}

// On Windows the order is windir, then SystemRoot, then C:\WINDOWS; elsewhere it is
// VELMORAN_WINDIR, then XDG_CONFIG_HOME/velmoran, then HOME (or ".") with /.config/velmoran.
std::string defaultWindowsDirectory() {
#ifdef _WIN32
  std::string dir = environment("windir");
  if (dir.empty()) dir = environment("SystemRoot");
  return dir.empty() ? std::string("C:\\WINDOWS") : dir;
#else
  std::string dir = environment("VELMORAN_WINDIR");
  if (!dir.empty()) return dir;
  dir = environment("XDG_CONFIG_HOME");
  if (!dir.empty()) return dir + "/velmoran";
  dir = environment("HOME");
  return (dir.empty() ? std::string(".") : dir) + "/.config/velmoran";
#endif
}

SettingsLoad loadSettings(INISTRUCTURE& iniStruct, std::string& iniFileName,
                          const std::string& windowsDir) {
  std::error_code ec;
  // Failure is ignored here and surfaces only if the file then cannot be created.
  std::filesystem::create_directories(std::filesystem::path(windowsDir), ec);
  iniFileName = makeIniFileName(windowsDir);
  // Read is returned even when the file loads as empty, because every key then took its default.
  if (fileExists(iniFileName)) {
    readINIStructure(iniStruct, iniFileName);
    return SettingsLoad::Read;
  }
  return createINIFile(iniStruct, iniFileName) ? SettingsLoad::Created : SettingsLoad::NotCreated;
}

}  // namespace velm
