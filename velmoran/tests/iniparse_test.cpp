/*
 * Checks the settings record against its INI file: the defaults, reading each key or falling back
 * to its default, creating the default file, saving keys into an existing file, and finding where
 * the file lives. Records are compared byte for byte with same. The record under test is first
 * filled with 0x33 bytes, so any field left unset shows up as a mismatch. The file made from the
 * defaults must equal kDefaultFile exactly, including CRLF ends and key order.
 */
#include "iniparse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "files.h"
#include "recording_boxes.h"
#include "scratch_dir.h"

namespace velm {
namespace {

using testing::readBytes;
using testing::ScratchDir;
using testing::writeBytes;

// The ADDING section comes before SIZE, and within each section the keys stand in this order.
const char kDefaultFile[] =
    "[ADDING]\r\n"
    "NUMBER SPACES=2\r\n"
    "DELIMITERS=TABS\r\n"
    "RUN=MOCK\r\n"
    "ACCOUNT EXISTS=DONT MODIFY\r\n"
    "GENERATE_PASSWORDS=PASSWORD ALGORITHM\r\n"
    "USERNAME ALGORITHM=1203712\r\n"
    "VERIFY ACCOUNTS=FULLNAME ALGORITHM\r\n"
    "APPEND=YES\r\n"
    "\r\n"
    "[SIZE]\r\n"
    "HEIGHT=450\r\n"
    "WIDTH=625\r\n"
    "TOP=0\r\n"
    "LEFT=0\r\n";

INISTRUCTURE defaults() {
  INISTRUCTURE s;
  initINIStructure(&s);
  return s;
}

// Zeroing the whole field first leaves no stray bytes behind the terminator for the byte-wise
// compare to trip on; the text must fit in kIniTextSize - 1 characters.
void put(char (&field)[kIniTextSize], const char* text) {
  std::memset(field, 0, kIniTextSize);
  std::strcpy(field, text);
}

// Compares every byte, including padding and the bytes past each string's end.
bool same(const INISTRUCTURE& a, const INISTRUCTURE& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Settings, DefaultsAreTheKnownValues) {
  INISTRUCTURE s = defaults();
  EXPECT_STREQ(s.verify_accounts, "FULLNAME ALGORITHM");
  EXPECT_STREQ(s.username_algorithm, "1203712");
  EXPECT_STREQ(s.generate_passwords, "PASSWORD ALGORITHM");
  EXPECT_STREQ(s.account_exists, "DONT MODIFY");
  EXPECT_STREQ(s.run, "MOCK");
  EXPECT_STREQ(s.delimiters, "TABS");
  EXPECT_STREQ(s.append, "YES");
  EXPECT_EQ(s.number_spaces, 2);
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.top, 0);
  EXPECT_EQ(s.width, 625);
  EXPECT_EQ(s.height, 450);
}

// One table: the file as found (or none) and what the record holds after reading it.
TEST(Settings, ReadingTakesEachKeyOrItsDefault) {
  // Each case edits a defaults record into what the read must yield; a case that leaves it
  // untouched expects the defaults. For the 30-character value, only the first 23 characters are
  // kept.
  struct Case {
    const char* what;
    const char* file;  // nullptr: no file
    std::function<void(INISTRUCTURE&)> expect;
  } cases[] = {
      {"no file", nullptr, [](INISTRUCTURE&) {}},
      {"the file written from the defaults", kDefaultFile, [](INISTRUCTURE&) {}},
      {"only [SIZE] with WIDTH=800", "[SIZE]\r\nWIDTH=800\r\n",
       [](INISTRUCTURE& s) { s.width = 800; }},
      {"a value of 30 characters", "[ADDING]\r\nVERIFY ACCOUNTS=ABCDEFGHIJKLMNOPQRSTUVWXYZ1234\r\n",
       [](INISTRUCTURE& s) { put(s.verify_accounts, "ABCDEFGHIJKLMNOPQRSTUVW"); }},
      {"names in another case, values kept as written", "[adding]\nrun = real\nAppend=NO\n",
       [](INISTRUCTURE& s) {
         // Section and key names match in any case, but values keep their own case and lose the
         // blanks around the equals sign.
         put(s.run, "real");
         put(s.append, "NO");
       }},
      {"numbers as the integer reader reads them",
       "[SIZE]\r\nLEFT=-4\r\nTOP=70000\r\nHEIGHT=abc\r\nWIDTH=\r\n[ADDING]\r\nNUMBER SPACES=3 "
       "blanks\r\n",
       [](INISTRUCTURE& s) {
         s.left = -4;
         s.top = 4464;  // kept in 16 bits
         // 70000 is 4464 above 65536, so 16 bits keep 4464. "abc" reads as 0 and "3 blanks" as its
         // leading 3, while the empty WIDTH leaves the default 625.
         s.height = 0;
         s.number_spaces = 3;
       }},
      {"an empty text is a value", "[ADDING]\r\nDELIMITERS=\r\n",
       [](INISTRUCTURE& s) { put(s.delimiters, ""); }},
      {"keys in the wrong section are not seen", "[SIZE]\r\nRUN=REAL\r\n[ADDING]\r\nWIDTH=1\r\n",
       [](INISTRUCTURE&) {}},
      {"comments and other keys are passed over",
       "; written by hand\r\n[ADDING]\r\n;RUN=REAL\r\nOTHER=1\r\nUSERNAME ALGORITHM=2213712\r\n",
       [](INISTRUCTURE& s) { put(s.username_algorithm, "2213712"); }},
  };
  ScratchDir dir;
  const std::string ini = dir.file("VELMORAN.INI");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed before each case so that a file from the case before cannot leak into a "no file"
    // case.
    std::remove(ini.c_str());
    if (c.file) writeBytes(ini, c.file);
    INISTRUCTURE got;
    std::memset(&got, 0x33, sizeof got);
    readINIStructure(got, ini);
    INISTRUCTURE want = defaults();
    c.expect(want);
    EXPECT_TRUE(same(got, want)) << got.verify_accounts << "|" << got.run << "|" << got.left << ","
                                 << got.top << "," << got.width << "," << got.height;
  }
}

TEST(Settings, CreatedFileIsExactlyTheDefaultFile) {
  ScratchDir dir;
  const std::string ini = dir.file("VELMORAN.INI");
  INISTRUCTURE s;
  std::memset(&s, 0x33, sizeof s);
  // Creating the file also fills the record with the defaults, overwriting the 0x33 bytes.
  ASSERT_TRUE(createINIFile(s, ini));
  EXPECT_EQ(readBytes(ini), kDefaultFile);
  EXPECT_TRUE(same(s, defaults()));
  // A file in a missing directory cannot be created: the call returns false, and the record still
  // holds the defaults.
  EXPECT_FALSE(createINIFile(s, dir.file("NO/DIR/VELMORAN.INI")));
  EXPECT_TRUE(same(s, defaults()));
}

TEST(Settings, SavingChangesTheKeysInPlaceAndRoundTrips) {
  ScratchDir dir;
  const std::string ini = dir.file("VELMORAN.INI");
  writeBytes(ini,
             "; kept by hand\r\n[SIZE]\r\nLEFT=5\r\nMAXIMIZED=1\r\n\r\n[adding]\r\nRun=REAL\r\n");
  INISTRUCTURE s = defaults();
  s.left = -8;
  s.top = 32767;
  s.width = -32768;
  put(s.run, "REAL");
  put(s.account_exists, "APPLY TEMPLATE");
  // Keys already present are rewritten where they stand, keeping the spelling of their section and
  // key names. Comments and unknown keys stay, and missing keys go at the end of their section,
  // before its blank line. The 16-bit extremes 32767 and -32768 are written and read back
  // unchanged.
  ASSERT_TRUE(saveINIStructure(s, ini));
  EXPECT_EQ(readBytes(ini),
            "; kept by hand\r\n[SIZE]\r\nLEFT=-8\r\nMAXIMIZED=1\r\nHEIGHT=450\r\nWIDTH=-32768\r\n"
            "TOP=32767\r\n\r\n[adding]\r\nRun=REAL\r\nNUMBER SPACES=2\r\nDELIMITERS=TABS\r\n"
            "ACCOUNT EXISTS=APPLY TEMPLATE\r\nGENERATE_PASSWORDS=PASSWORD ALGORITHM\r\n"
            "USERNAME ALGORITHM=1203712\r\nVERIFY ACCOUNTS=FULLNAME ALGORITHM\r\nAPPEND=YES\r\n");
  INISTRUCTURE back;
  readINIStructure(back, ini);
  EXPECT_TRUE(same(back, s));
  const std::string once = readBytes(ini);
  // Saving what was read must not change a single byte.
  ASSERT_TRUE(saveINIStructure(back, ini));
  EXPECT_EQ(readBytes(ini), once);
}

TEST(Settings, StartUpCreatesTheFileOnceAndThenReadsIt) {
  ScratchDir dir;
  const std::string windir = dir.file("windows");  // not there yet
  INISTRUCTURE s;
  std::string iniFileName;
  // The windows directory does not exist yet. Loading creates the default file in it and reports
  // Created, and the next load reports Read.
  EXPECT_EQ(loadSettings(s, iniFileName, windir), SettingsLoad::Created);
  EXPECT_EQ(iniFileName, makeIniFileName(windir));
  EXPECT_EQ(readBytes(iniFileName), kDefaultFile);
  EXPECT_EQ(s.width, 625);

  s.left = 100;
  s.top = 50;
  ASSERT_TRUE(saveINIStructure(s, iniFileName));
  INISTRUCTURE next;
  EXPECT_EQ(loadSettings(next, iniFileName, windir), SettingsLoad::Read);
  EXPECT_EQ(next.left, 100);
  EXPECT_EQ(next.top, 50);
}

TEST(Settings, FileNameIsInTheWindowsDirectory) {
#ifdef _WIN32
  EXPECT_EQ(makeIniFileName("C:\\WINDOWS"), "C:\\WINDOWS\\VELMORAN.INI");
  EXPECT_EQ(makeIniFileName("C:\\"), "C:\\VELMORAN.INI");
  EXPECT_FALSE(defaultWindowsDirectory().empty());
#else
  // A trailing slash on the directory does not double the separator.
  EXPECT_EQ(makeIniFileName("/srv/win"), "/srv/win/VELMORAN.INI");
  EXPECT_EQ(makeIniFileName("/srv/win/"), "/srv/win/VELMORAN.INI");
  // The directory comes from VELMORAN_WINDIR when it is set and not empty, else from
  // XDG_CONFIG_HOME plus "velmoran", else from HOME plus ".config/velmoran".
  struct Env {
    const char* windir;
    const char* xdg;
    const char* home;
    const char* dir;
  } cases[] = {
      {"/w", "/x", "/h", "/w"},
      {"", "/x", "/h", "/x/velmoran"},
      {nullptr, nullptr, "/h", "/h/.config/velmoran"},
  };
  // HOME is saved so that it can be restored after the cases; the other two variables are simply
  // unset.
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Env& e : cases) {
    SCOPED_TRACE(e.dir);
    auto set = [](const char* name, const char* value) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    };
    set("VELMORAN_WINDIR", e.windir);
    set("XDG_CONFIG_HOME", e.xdg);
    set("HOME", e.home);
    EXPECT_EQ(defaultWindowsDirectory(), e.dir);
  }
  unsetenv("VELMORAN_WINDIR");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", savedHome.c_str(), 1);
#endif
}

}  // namespace
}  // namespace velm
