// The file dialogs' rules: path splitting, extensions and patterns, the shortened
// display, and opening, creating and emptying the chosen file.
#include "fileio.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files.h"
#include "scratch_dir.h"

namespace velm::forms {
namespace {

// SeparateFile splits after the last backslash, or after the drive colon when there is none; with
// neither, the path is empty, and a trailing backslash leaves an empty name.
TEST(FileDialogRules, SeparateFile) {
  struct Case {
    const char* src;
    const char* path;
    const char* name;
  } cases[] = {{"C:\\DATA\\NAMES.TXT", "C:\\DATA\\", "NAMES.TXT"},
               {"C:NAMES.TXT", "C:", "NAMES.TXT"},
               {"NAMES.TXT", "", "NAMES.TXT"},
               {"SUB\\*.LST", "SUB\\", "*.LST"},
               {"C:\\", "C:\\", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    std::string path, name;
    SeparateFile(path, name, c.src);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(name, c.name);
  }
}

// AddExt appends defExt only to a name with no dot, and a default of "." adds nothing.
// ChangeDefExt takes the typed extension as the new default unless it holds a wildcard, so "*.LST"
// gives ".LST" but "A.*" keeps ".txt". patternFor puts "*" before the extension, and "." maps to
// "*.*".
TEST(FileDialogRules, ExtensionsAndPatterns) {
  struct Case {
    const char* defExt;
    const char* typed;
    const char* withExt;    // AddExt
    const char* newDefExt;  // ChangeDefExt
    const char* pattern;    // of the default extension
  } cases[] = {
      {".txt", "NAMES", "NAMES.txt", ".txt", "*.txt"},
      {".txt", "NAMES.LST", "NAMES.LST", ".LST", "*.txt"},
      {".txt", "*.LST", "*.LST", ".LST", "*.txt"},
      {".txt", "A.*", "A.*", ".txt", "*.txt"},  // a wildcard after the dot keeps the extension
      {".", "NAMES", "NAMES", ".", "*.*"},        // a lone dot: no extension added
      {".*", "X", "X.*", ".*", "*.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.defExt) + " " + c.typed);
    std::string name = c.typed;
    AddExt(name, c.defExt);
    EXPECT_EQ(name, c.withExt);
    std::string ext = c.defExt;
    ChangeDefExt(ext, c.typed);
    EXPECT_EQ(ext, c.newDefExt);
    EXPECT_EQ(patternFor(c.defExt), c.pattern);
  }
  // Either "*" or "?" counts as a wildcard.
  EXPECT_TRUE(hasWildcard("*.LST"));
  EXPECT_TRUE(hasWildcard("NAME?.TXT"));
  EXPECT_FALSE(hasWildcard("NAMES.TXT"));
}

TEST(FileDialogRules, DisplayAndFullNames) {
  // displayFilename keeps the text before the first backslash and the last two parts, with "..."
  // for whatever lies between; with nothing between, as in the third call, the name is unchanged.
  EXPECT_EQ(displayFilename("C:\\USERS\\ADMIN\\TEMPLATES\\STAFF.TMP"), "C:\\...\\TEMPLATES\\STAFF.TMP");
  EXPECT_EQ(displayFilename("SYS:USERS\\A\\B\\C"), "SYS:USERS\\...\\B\\C");
  EXPECT_EQ(displayFilename("C:\\DATA\\STAFF.TMP"), "C:\\DATA\\STAFF.TMP");
  // fullFileName upper-cases both parts and adds a backslash only when the directory does not
  // already end in one.
  EXPECT_EQ(fullFileName("c:\\data", "names.txt"), "C:\\DATA\\NAMES.TXT");
  EXPECT_EQ(fullFileName("C:\\", "A.TXT"), "C:\\A.TXT");
  std::string s = "sys:users\\jdoe";
  lowToUp(s);
  EXPECT_EQ(s, "SYS:USERS\\JDOE");
}

TEST(FileDialogFiles, OpenCreateAndEmpty) {
  testing::ScratchDir dir;
  // openExisting reports Missing and creates nothing; createExclusive then creates an empty file
  // and refuses a second time with Exists.
  EXPECT_EQ(openExisting("NEW.TXT"), FileOpen::Missing);
  EXPECT_EQ(createExclusive("NEW.TXT"), FileOpen::Ok);
  EXPECT_EQ(testing::readBytes("NEW.TXT"), "");
  EXPECT_EQ(openExisting("NEW.TXT"), FileOpen::Ok);
  EXPECT_EQ(createExclusive("NEW.TXT"), FileOpen::Exists);  // the save dialog then asks

  testing::writeBytes("OLD.TXT", "old content");
  EXPECT_EQ(openExisting("OLD.TXT"), FileOpen::Ok);
  EXPECT_EQ(testing::readBytes("OLD.TXT"), "old content");  // opening never changes it
  // truncateExisting is the only call here that empties an existing file.
  EXPECT_EQ(truncateExisting("OLD.TXT"), FileOpen::Ok);
  EXPECT_EQ(testing::readBytes("OLD.TXT"), "");

  // A directory that does not exist gives NotFound rather than Exists or Failed.
  EXPECT_EQ(createExclusive("NO_SUCH_DIR/X.TXT"), FileOpen::NotFound);
  // The message names the full path for NotFound and Denied, the short name for Failed, and
  // neither for TooManyFiles.
  EXPECT_EQ(fileOpenMessage(FileOpen::NotFound, "C:\\X\\Y.TXT", "Y"),
            "C:\\X\\Y.TXT file does not exist.");
  EXPECT_EQ(fileOpenMessage(FileOpen::Denied, "C:\\Y.TXT", "Y"), "Permission Denied opening C:\\Y.TXT.");
  EXPECT_EQ(fileOpenMessage(FileOpen::Failed, "C:\\Y.TXT", "Y"), "Error opening file Y.");
  EXPECT_EQ(fileOpenMessage(FileOpen::TooManyFiles, "C:\\Y.TXT", "Y"), "Too many open files.");
}

}  // namespace
}  // namespace velm::forms
