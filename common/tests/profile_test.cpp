/*
 * Checks an in-memory INI reader and writer and the file calls built on it. ProfileFile parses
 * text once and answers getString, getInt and the name lists. It edits single lines with
 * setString, deleteKey and deleteSection, and text() returns everything else unchanged.
 * readProfileString, readProfileInt and writeProfileString work through a file on disk. A failing
 * or refused write must leave the old file and no other file beside it.
 */
#include "profile.h"

#include <gtest/gtest.h>

#include <string>

#include "rawfile.h"
#include "files.h"
#include "recording_boxes.h"
#include "ordinary_user.h"
#include "scratch_dir.h"

namespace velm {
namespace {

using testing::readBytes;
using testing::ScratchDir;
using testing::writeBytes;

// The sample mixes CRLF and LF line ends and repeats the windows section. It also has a line
// without '=', a lone quote, a number with trailing letters and one beyond 32 bits, and it ends
// with a 0x1A byte.
const char kWin[] =
    "; settings of the tests\r\n"
    "[windows]\r\n"
    "NetWarn = 0 \r\n"
    "Load=  \"quoted value\"  \r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "Half='open\r\n"
    "\r\n"
    "[386Enh]\n"
    "FileSysChange=off\n"
    "  InDOSPolling = no\n"
    "Number=-12abc\n"
    "Big=4294967297\n"
    "Hex=0x10\n"
    "Plus= +7\n"
    "[windows]\r\n"
    "Second=not seen\r\n"
    "\x1a";

TEST(Profile, ReadsLikeTheWindowsProfileFunctions) {
  ProfileFile file(kWin);
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    std::size_t size;
    const char* text;
  } cases[] = {
      {"windows", "NetWarn", "1", 20, "0"},
      {"WINDOWS", "netwarn", "1", 20, "0"},         // names without regard to case
      {"windows", "Load", "", 64, "quoted value"},  // blanks and the quotes go
      {"windows", "Load", "", 7, "quoted"},         // cut to the room minus one
      {"windows", "Load", "", 0, ""},
      {"windows", "Empty", "dflt", 20, ""},          // present but empty
      {"windows", "NoEquals", "dflt", 20, "dflt"},   // a line without "=" is no value
      {"windows", "Half", "", 20, "'open"},          // one quote stays
      {"windows", "Missing", "dflt  ", 20, "dflt"},  // the default loses trailing blanks
      {"windows", "Missing", "default", 4, "def"},
      {"windows", "Second", "none", 20, "none"},  // only the first section counts
      {"386enh", "InDOSPolling", "", 20, "no"},
      {"386Enh", "FileSysChange", "", 20, "off"},
      {"Nowhere", "Key", "x", 20, "x"},
      {"", "Key", "x", 20, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // size is the room of the caller's buffer, so at most size - 1 characters come back; the
    // default is cut the same way, so "default" with room 4 gives "def".
    EXPECT_EQ(file.getString(c.section, c.key, c.def, c.size), c.text);
  }

  struct IntCase {
    const char* section;
    const char* key;
    int32_t def;
    int32_t value;
  } ints[] = {
      {"windows", "NetWarn", 1, 0}, {"windows", "Missing", 50, 50},
      {"windows", "Empty", 30, 30}, {"windows", "Load", 5, 0},
      {"386Enh", "Number", 5, -12}, {"386Enh", "Big", 0, 1},  // wraps in 32 bits
      {"386Enh", "Hex", 9, 0},      {"386Enh", "Plus", 0, 7},
  };
  for (const IntCase& c : ints) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // A present value is read as a signed decimal, so -12abc gives -12 and " +7" gives 7. 0x10
    // stops at the x and gives 0, and quoted text gives 0 rather than the default. 4294967297
    // (2^32 + 1) wraps to 1. Only an absent or empty value gives the default.
    EXPECT_EQ(file.getInt(c.section, c.key, c.def), c.value);
  }
  // Section names come in file order, with a repeated section listed twice; key names come from
  // the first matching section only and include the line without '='.
  EXPECT_EQ(file.sectionNames(), (std::vector<std::string>{"windows", "386Enh", "windows"}));
  EXPECT_EQ(file.keyNames("WINDOWS"),
            (std::vector<std::string>{"NetWarn", "Load", "Empty", "NoEquals", "Half"}));
}

TEST(Profile, WritesChangeOneLineAndKeepTheRest) {
  struct Case {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"new file", "", "ADDING", "RUN", "MOCK", "[ADDING]\r\nRUN=MOCK\r\n"},
      {"key changed in place, spelling and comments kept",
       "; mine\r\n[adding]\r\n  run = REAL ; old\r\nAPPEND=NO\r\n", "ADDING", "RUN", "MOCK",
       "; mine\r\n[adding]\r\nrun=MOCK\r\nAPPEND=NO\r\n"},
      {"line ends of other lines kept", "[A]\nX=1\nY=2\n", "A", "X", "3", "[A]\nX=3\nY=2\n"},
      {"new key behind the section's last key", "[A]\r\nX=1\r\n; about B\r\n\r\n[B]\r\nZ=1\r\n",
       "a", "Y", "2", "[A]\r\nX=1\r\nY=2\r\n; about B\r\n\r\n[B]\r\nZ=1\r\n"},
      {"new key in an empty section", "[A]\r\n\r\n[B]\r\n", "A", "K", "v",
       "[A]\r\nK=v\r\n\r\n[B]\r\n"},
      {"new section after a blank line", "[A]\r\nX=1\r\n", "B", "K", "v",
       "[A]\r\nX=1\r\n\r\n[B]\r\nK=v\r\n"},
      {"new section, file without a last line end", "[A]\r\nX=1", "B", "K", "v",
       "[A]\r\nX=1\r\n\r\n[B]\r\nK=v\r\n"},
      {"new key, file without a last line end", "[A]\r\nX=1", "A", "Y", "2",
       "[A]\r\nX=1\r\nY=2\r\n"},
      {"new section after an existing blank line", "[A]\r\nX=1\r\n\r\n", "B", "K", "v",
       "[A]\r\nX=1\r\n\r\n[B]\r\nK=v\r\n"},
      {"a key line without '=' takes the value", "[A]\r\nFLAG\r\n", "A", "flag", "1",
       "[A]\r\nFLAG=1\r\n"},
      {"keys before any section are not the section's", "X=1\r\n", "A", "X", "2",
       "X=1\r\n\r\n[A]\r\nX=2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileFile file(c.before);
    // setString rewrites only the matched key line, as key=value with the file's own spelling of
    // the key. A missing key goes behind the section's last key line. A missing section goes at
    // the end after one blank line, and the new lines in these cases end in CRLF.
    EXPECT_TRUE(file.setString(c.section, c.key, c.value));
    EXPECT_EQ(file.text(), c.after);
    EXPECT_EQ(file.getString(c.section, c.key, "", 100), c.value);
  }
  ProfileFile file("[A]\r\nX=1\r\n");
  // A value holding a line break, an empty key or section, or a section name holding ']' is
  // refused with false and changes nothing.
  EXPECT_FALSE(file.setString("A", "X", "two\r\nlines"));
  EXPECT_FALSE(file.setString("A", "", "v"));
  EXPECT_FALSE(file.setString("", "X", "v"));
  EXPECT_FALSE(file.setString("A]", "X", "v"));
  EXPECT_EQ(file.text(), "[A]\r\nX=1\r\n");
}

TEST(Profile, DeletesKeysAndSections) {
  ProfileFile file("[A]\r\nX=1\r\nY=2\r\n\r\n[B]\r\nZ=3\r\n");
  // Names match without regard to case, and deleting a section also removes the blank line that
  // followed it.
  file.deleteKey("a", "x");
  EXPECT_EQ(file.text(), "[A]\r\nY=2\r\n\r\n[B]\r\nZ=3\r\n");
  file.deleteSection("A");
  EXPECT_EQ(file.text(), "[B]\r\nZ=3\r\n");
  // Deleting a section or key that is not there leaves the text as it was.
  file.deleteSection("none");
  file.deleteKey("B", "none");
  EXPECT_EQ(file.text(), "[B]\r\nZ=3\r\n");
}

TEST(Profile, FileCallsReadAndWriteThroughTheDisk) {
  ScratchDir dir;
  std::string ini = dir.file("BRIVANE.INI");
  // Before the file exists, reads return the defaults, and the first write creates it.
  EXPECT_EQ(readProfileInt("MSW30-PrtQ", "MaxJobs", 50, ini), 50);  // no file: the default
  EXPECT_EQ(readProfileString("Options", "Messages", "on", 20, ini), "on");
  EXPECT_TRUE(writeProfileString("MSW30-PrtQ", "MaxJobs", "250", ini));
  EXPECT_TRUE(writeProfileString("Options", "Messages", "off", ini));
  // Sections appear in the order written, with CRLF line ends and one blank line between them.
  EXPECT_EQ(readBytes(ini), "[MSW30-PrtQ]\r\nMaxJobs=250\r\n\r\n[Options]\r\nMessages=off\r\n");
  EXPECT_EQ(readProfileInt("msw30-prtq", "maxjobs", 50, ini), 250);

  std::string nowhere = dir.file("NO/DIR/X.INI");
  // A write into a directory that does not exist fails and creates nothing.
  EXPECT_FALSE(writeProfileString("A", "B", "C", nowhere));
  EXPECT_FALSE(fileExists(nowhere));

  // A failed write leaves the old file and no temporary file beside it.
  failRawFileWritesAfter(5);
  // failRawFileWritesAfter makes raw writes fail once the given budget is used, and -1 lifts the
  // limit; the write must fail part way and the earlier value "off" must still be read.
  EXPECT_FALSE(writeProfileString("Options", "Messages", "on", ini));
  failRawFileWritesAfter(-1);
  EXPECT_EQ(readProfileString("Options", "Messages", "", 20, ini), "off");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"BRIVANE.INI"});
}

TEST(Profile, AFileTheUserCannotWriteIsNotReplaced) {
  ScratchDir dir;
  std::string ini = dir.file("VELMORAN.INI");
  ASSERT_TRUE(writeProfileString("Options", "Append", "NO", ini));
  const std::string kept = readBytes(ini);
  std::filesystem::permissions(ini, std::filesystem::perms::owner_read |
                                        std::filesystem::perms::group_read |
                                        std::filesystem::perms::others_read);
  // With the file read-only for everyone, the write run as an ordinary user yields 0, and the file
  // is neither changed nor replaced.
  EXPECT_EQ(testing::asOrdinaryUser(directoryOf(ini),
                                 [&] { return writeProfileString("Options", "Append", "YES", ini); }),
            0);
  std::filesystem::permissions(ini, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(readBytes(ini), kept);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"VELMORAN.INI"});
}

}  // namespace
}  // namespace velm
