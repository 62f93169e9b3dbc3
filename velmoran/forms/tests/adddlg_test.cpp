// The add dialogs without their windows: the options from and into the settings record,
// the checks and their texts, "Edit...", PASSIT.ADD byte for byte, and what the adding
// progress dialog prepares (PASSIT.TMP, PASSIT.ADD, the "a1" command).
#include "adddlg.h"
#include "editfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "addprogress.h"
#include "files.h"
#include "scratch_dir.h"
#include "templarg.h"

namespace velm::forms {
namespace {

// The line end of a file written in text mode.
#ifdef _WIN32
constexpr char kEol[] = "\r\n";
#else
constexpr char kEol[] = "\n";
#endif

// Turns expected text written with '\n' into what a text-mode file holds on this platform, so
// "a\tb\n" becomes "a\tb\r\n" on Windows and stays as it is elsewhere; every other byte passes
// through unchanged.
std::string lines(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += kEol;
    else out += c;
  }
  return out;
}

// Copies at most kIniTextSize - 1 characters into a settings field and always ends it with '\0',
// because strncpy leaves no terminator when the text fills the field; a longer text is cut rather
// than overrunning the array.
void set(char (&field)[kIniTextSize], const char* text) {
  std::strncpy(field, text, kIniTextSize - 1);
  field[kIniTextSize - 1] = '\0';
}

// The rows give the mapping the dialogs rely on: gaccounts 0 FULLNAME ALGORITHM, 1 USERNAME
// SUPPLIED; gpassword 0 PASSWORD ALGORITHM, 1 SAME AS USERNAME, 2 PASSWORD SUPPLIED; gexists 0
// DONT MODIFY, 1 APPLY TEMPLATE; gdelimiters 0 TABS, 1 COMMAS, 2 SPACES.
TEST(AddDialogs, OptionsFromTheSettings) {
  struct Case {
    const char* verify;
    const char* passwords;
    const char* exists;
    const char* run;
    const char* delimiters;
    const char* append;
    // The option numbers optionsFromSettings must derive from the row's texts.
    int16_t gaccounts, gpassword, gexists, gdelimiters;
    bool append_;
  } cases[] = {
      {"FULLNAME ALGORITHM", "PASSWORD ALGORITHM", "DONT MODIFY", "MOCK", "TABS", "YES", 0, 0, 0, 0, true},
      {"USERNAME SUPPLIED", "PASSWORD SUPPLIED", "APPLY TEMPLATE", "REAL", "COMMAS", "NO", 1, 2, 1, 1, false},
      {"USERNAME SUPPLIED", "SAME AS USERNAME", "DONT MODIFY", "REAL", "SPACES", "yes", 1, 1, 0, 2, false},
      // A value matching none of the texts: the second choice (the last for passwords).
      {"username supplied", "junk", "junk", "junk", "junk", "", 0, 0, 1, 0, false},
  };
  // The third and fourth rows show the texts are compared with letter case: "yes" gives append
  // false and "username supplied" gives gaccounts 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verify) + " / " + c.passwords + " / " + c.delimiters);
    // A fresh record from initINIStructure for each row, so the fields the row does not set hold
    // their initial values and not the previous row's.
    INISTRUCTURE ini;
    initINIStructure(&ini);
    set(ini.verify_accounts, c.verify);
    set(ini.generate_passwords, c.passwords);
    set(ini.account_exists, c.exists);
    set(ini.run, c.run);
    set(ini.delimiters, c.delimiters);
    set(ini.append, c.append);
    // number_spaces is carried over as it is, 4 in and 4 out.
    ini.number_spaces = 4;
    const AddOptions o = optionsFromSettings(ini);
    EXPECT_EQ(o.gaccounts, c.gaccounts);
    EXPECT_EQ(o.gpassword, c.gpassword);
    EXPECT_EQ(o.gexists, c.gexists);
    EXPECT_EQ(o.grun, 1) << "the run type always opens on a mock run";
    EXPECT_EQ(o.gdelimiters, c.gdelimiters);
    EXPECT_EQ(o.numberSpaces, 4);
    EXPECT_EQ(o.append, c.append_);
  }
}

// storeOptions writes the option numbers into the state globals and the matching texts into
// iniStruct, the reverse of optionsFromSettings. grun 0 is stored as "REAL" and grun 1 as "MOCK".
TEST(AddDialogs, OkStoresTheOptionsInTheGlobalsAndTheSettings) {
  struct Case {
    AddOptions o;
    bool list;
    const char* verify;
    const char* passwords;
    const char* exists;
    const char* run;
    const char* delimiters;  // stays TABS for the individual dialog
    const char* append;
  } cases[] = {
      {{1, 2, 1, 0, 1, 2, false}, true, "USERNAME SUPPLIED", "PASSWORD SUPPLIED", "APPLY TEMPLATE",
       "REAL", "COMMAS", "NO"},
      {{0, 1, 0, 1, 2, 2, true}, true, "FULLNAME ALGORITHM", "SAME AS USERNAME", "DONT MODIFY",
       "MOCK", "SPACES", "YES"},
      {{0, 0, 0, 1, 1, 2, true}, false, "FULLNAME ALGORITHM", "PASSWORD ALGORITHM", "DONT MODIFY",
       "MOCK", "TABS", "YES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verify + std::string(" ") + c.delimiters);
    VelmoranState state;
    storeOptions(state, c.o, c.list);
    EXPECT_EQ(state.gaccounts, c.o.gaccounts);
    EXPECT_EQ(state.gpassword, c.o.gpassword);
    EXPECT_EQ(state.gexists, c.o.gexists);
    EXPECT_EQ(state.grun, c.o.grun);
    // With list false (the individual dialog), gdelimiters is stored as 0 and the text as "TABS"
    // whatever the options hold: the third row passes 1 and gets 0.
    EXPECT_EQ(state.gdelimiters, c.list ? c.o.gdelimiters : 0);
    EXPECT_STREQ(state.iniStruct.verify_accounts, c.verify);
    EXPECT_STREQ(state.iniStruct.generate_passwords, c.passwords);
    EXPECT_STREQ(state.iniStruct.account_exists, c.exists);
    EXPECT_STREQ(state.iniStruct.run, c.run);
    EXPECT_STREQ(state.iniStruct.delimiters, c.delimiters);
    EXPECT_STREQ(state.iniStruct.append, c.append);
  }
}

// openAddDialog copies username_algorithm from the settings into userAlgorithm. sampleUsername
// builds a sample name from a seven-digit algorithm and gives "Not Valid" for a five-digit one or
// for one such as "5040412".
TEST(AddDialogs, OpeningTakesTheAlgorithmAndShowsTheSample) {
  VelmoranState state;
  set(state.iniStruct.username_algorithm, "2113422");
  openAddDialog(state);
  EXPECT_EQ(state.userAlgorithm, "2113422");
  EXPECT_EQ(sampleUsername("1203712"), "QUENNEVF");
  EXPECT_EQ(sampleUsername("2113422"), "FEQUENO");
  EXPECT_EQ(sampleUsername("5040412"), "Not Valid");  // 5 + 4 + 4 characters
  EXPECT_EQ(sampleUsername("12037"), "Not Valid");
}

// checkNumberEntry accepts both ends of the inclusive range lo..hi, for example 20 of 1..20. A
// number too long to hold ("99999999999") counts as out of range, not as "not a number". A minus
// sign makes the text not a number, so "-1" is refused even against a range that starts at 0.
TEST(AddDialogs, NumberEntries) {
  struct Case {
    const char* text;
    int lo, hi;
    NumberEntry entry;
    const char* message;
  } cases[] = {
      {"", 1, 20, NumberEntry::Empty, ""},
      {"3", 1, 20, NumberEntry::Ok, ""},
      {"20", 1, 20, NumberEntry::Ok, ""},
      {"0", 1, 20, NumberEntry::OutOfRange, "Value must be between 1 and 20 inclusive."},
      {"21", 1, 20, NumberEntry::OutOfRange, "Value must be between 1 and 20 inclusive."},
      {"99999999999", 1, 20, NumberEntry::OutOfRange, "Value must be between 1 and 20 inclusive."},
      {"2a", 1, 20, NumberEntry::NotNumber, "You can only enter numbers."},
      {"-1", 0, 8, NumberEntry::NotNumber, "You can only enter numbers."},
      {"9", 0, 8, NumberEntry::OutOfRange, "Value must be between 0 and 8 inclusive."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int value = -1;
    EXPECT_EQ(checkNumberEntry(c.text, c.lo, c.hi, value), c.entry);
    // numberEntryMessage gives the empty text for Empty and Ok and builds the range message from
    // the same lo and hi.
    EXPECT_EQ(numberEntryMessage(c.entry, c.lo, c.hi), c.message);
  }
}

// PEOPLE.TXT is written first so that the existence check passes for the rows that name it.
TEST(AddDialogs, ListDialogOk) {
  testing::ScratchDir dir;
  testing::writeBytes("PEOPLE.TXT", "Doe\tJohn\t\tSTAFF\n");
  struct Case {
    int16_t delimiters;
    const char* spaces;
    const char* file;
    bool ok;
    std::string message;
    // A fresh state holds 2, so 2 here means the settings were left as they were.
    int16_t numberSpaces;  // in the settings afterwards
  } cases[] = {
      {0, "", "PEOPLE.TXT", true, "", 2},
      {2, "3", "PEOPLE.TXT", true, "", 3},
      {2, "", "PEOPLE.TXT", false, "You must specify the number of spaces.", 2},
      {2, "0", "PEOPLE.TXT", false, "You must specify the number of spaces.", 2},
      {0, "", "", false, "You must enter a file name to load.", 2},
      {0, "", "NOBODY.TXT", false, "NOBODY.TXT file does not exist.", 2},
  };
  // The spaces count is checked only when gdelimiters is 2 (spaces), and "0" is refused like an
  // empty field. number_spaces changes only on an accepted spaces row (3). FileDir1 is set only
  // when the dialog is accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " spaces '" + c.spaces + "'");
    VelmoranState state;
    AddOptions o;
    o.gdelimiters = c.delimiters;
    o.grun = 0;
    const ListAccept r = acceptListDialog(state, o, c.spaces, c.file);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(state.FileDir1, c.ok ? c.file : "");
    EXPECT_EQ(state.iniStruct.number_spaces, c.numberSpaces);
    EXPECT_EQ(state.grun, 0) << "the options are stored whatever the checks say";
  }
}

// prepareEdit adds "." to a name without an extension and leaves "PEOPLE.TXT" as it is.
// editorCommandLine puts the path in quotes so that a path with blanks stays one argument.
TEST(AddDialogs, EditMakesTheFileWhenAskedAndStartsTheEditor) {
  testing::ScratchDir dir;
  EXPECT_EQ(prepareEdit("PEOPLE").file, "PEOPLE.");
  EXPECT_EQ(prepareEdit("PEOPLE.TXT").file, "PEOPLE.TXT");
  EXPECT_EQ(editorCommandLine("C:\\MY LISTS\\PEOPLE."), "NOTEPAD.EXE \"C:\\MY LISTS\\PEOPLE.\"");

  // For a missing file the first step is the "Create?" question. createForEdit then makes an empty
  // file and moves on to Start, and a second prepareEdit finds it.
  const EditResult missing = prepareEdit("NEW.TXT");
  EXPECT_EQ(missing.step, EditStep::AskCreate);
  EXPECT_EQ(missing.notice.text, "NEW.TXT file does not exist.  Create?");
  EXPECT_EQ(createForEdit("NEW.TXT").step, EditStep::Start);
  EXPECT_EQ(testing::readBytes("NEW.TXT"), "");
  EXPECT_EQ(prepareEdit("NEW.TXT").step, EditStep::Start);
  // createForEdit refuses a file that already exists, and a path whose directory is missing, with
  // the same "Error creating file.".
  EXPECT_EQ(createForEdit("NEW.TXT").notice.text, "Error creating file.") << "made meanwhile";
  EXPECT_EQ(prepareEdit("NODIR/NEW.TXT").step, EditStep::AskCreate);
  EXPECT_EQ(createForEdit("NODIR/NEW.TXT").notice.text, "Error creating file.");
}

// The entries are last, first, middle, template, username, password. The refusal codes traced from
// the rows: 1301 for an empty last name, 1306 for an empty template, 1302 when usernames are
// supplied (gaccounts 1) but none is given, and 1303 when passwords are supplied (gpassword 2) but
// none is given. 0 means the entry is accepted.
TEST(AddDialogs, IndividualRefusals) {
  struct Case {
    IndividualEntry e;
    int16_t gaccounts, gpassword;
    int refusal;
  } cases[] = {
      {{"", "John", "", "STAFF", "", ""}, 0, 0, 1301},
      {{"Doe", "John", "", "", "", ""}, 0, 0, 1306},
      {{"Doe", "John", "", "STAFF", "", ""}, 1, 0, 1302},
      {{"Doe", "John", "", "STAFF", "JDOE", ""}, 1, 2, 1303},
      {{"Doe", "John", "", "STAFF", "", ""}, 0, 2, 1303},
      {{"Doe", "", "", "STAFF", "", ""}, 0, 1, 0},
      {{"Doe", "John", "", "STAFF", "JDOE", "SECRET"}, 1, 2, 0},
  };
  // An empty first name is allowed, as the sixth row shows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e.last + "/" + c.e.templ + " accounts " + std::to_string(c.gaccounts) +
                 " passwords " + std::to_string(c.gpassword));
    AddOptions o;
    o.gaccounts = c.gaccounts;
    o.gpassword = c.gpassword;
    EXPECT_EQ(checkIndividual(c.e, o), c.refusal);
    VelmoranState state;
    // acceptIndividualDialog returns the same code as checkIndividual and stores gpassword even
    // when it refuses.
    EXPECT_EQ(acceptIndividualDialog(state, o, c.e), c.refusal);
    EXPECT_EQ(state.gpassword, c.gpassword);
    // On acceptance the typed template goes into current_user.department and the typed password
    // into current_data.password.
    if (c.refusal == 0) {
      EXPECT_EQ(state.current_user.last_name, c.e.last);
      EXPECT_EQ(state.current_user.department, c.e.templ);
      EXPECT_EQ(state.current_data.password, c.e.password);
    }
  }
  // A 60-character username is cut to 47 characters in current_data.username.
  VelmoranState state;
  AddOptions o;
  o.gaccounts = 1;
  EXPECT_EQ(acceptIndividualDialog(state, o, {"Doe", "", "", "STAFF", std::string(60, 'U'), ""}), 0);
  EXPECT_EQ(std::string(state.current_data.username), std::string(47, 'U'));
}

// writeAddFile writes one tab-separated line: last, first, middle and template, then the username
// only when gaccounts is 1 and the password only when gpassword is 2. With gpassword 1 (same as
// username) no password column is written.
TEST(AddDialogs, PassitAddBytes) {
  testing::ScratchDir dir;
  struct Case {
    int16_t gaccounts, gpassword;
    const char* bytes;
  } cases[] = {
      {0, 0, "Quenneval\tFerrant\tOdric\tSTAFF\n"},
      {0, 1, "Quenneval\tFerrant\tOdric\tSTAFF\n"},
      {1, 0, "Quenneval\tFerrant\tOdric\tSTAFF\tFQUEN\n"},
      // Usernames generated, passwords supplied: five columns, the fifth the password.
      {0, 2, "Quenneval\tFerrant\tOdric\tSTAFF\tSECRET1\n"},
      {1, 2, "Quenneval\tFerrant\tOdric\tSTAFF\tFQUEN\tSECRET1\n"},
  };
  // The same file name is used for every row, so each row's bytes show that writeAddFile replaces
  // the file and does not append to it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gaccounts) + " " + std::to_string(c.gpassword));
    USERINFO u{};
    USERDATA d{};
    std::strcpy(u.last_name, "Quenneval");
    std::strcpy(u.first_name, "Ferrant");
    std::strcpy(u.middle_name, "Odric");
    std::strcpy(u.department, "STAFF");
    std::strcpy(d.username, "FQUEN");
    std::strcpy(d.password, "SECRET1");
    ASSERT_TRUE(writeAddFile("PASSIT.ADD", u, d, c.gaccounts, c.gpassword));
    EXPECT_EQ(testing::readBytes("PASSIT.ADD"), lines(c.bytes));
  }
  // A TAB inside a name is written as a blank so the columns stay in place. The empty first and
  // middle names still give their empty columns ("\t\t").
  USERINFO u{};
  USERDATA d{};
  std::strcpy(u.last_name, "Doe\tX");
  std::strcpy(u.department, "STAFF");
  ASSERT_TRUE(writeAddFile("PASSIT.ADD", u, d, 0, 0));
  EXPECT_EQ(testing::readBytes("PASSIT.ADD"), lines("Doe X\t\t\tSTAFF\n")) << "a typed TAB moves no column";
  // False when the file cannot be created, here because its directory does not exist.
  EXPECT_FALSE(writeAddFile("NODIR/PASSIT.ADD", u, d, 0, 0));
}

// prepareAddingRun copies the template file to PASSIT.TMP and returns the "a1" command. The last
// field comes from gdelimiters: 0 gives -1, 1 gives -2, and 2 gives number_spaces (3).
TEST(AddingProgress, PreparesTheFilesAndTheCommand) {
  testing::ScratchDir dir;
  testing::writeBytes("STAFF.TMP", "13~\nSTAFF~!\n");
  struct Case {
    bool individual;
    int16_t gdelimiters;
    const char* command;
    // For a list run PASSIT.ADD must be gone afterwards; for an individual run it must hold the
    // one user line.
    const char* passitAdd;  // null: none afterwards
  } cases[] = {
      {false, 0, "a1 1 PEOPLE.TXT 0 2 1 PASSIT.TMP 1203712 -1", nullptr},
      {false, 1, "a1 1 PEOPLE.TXT 0 2 1 PASSIT.TMP 1203712 -2", nullptr},
      {false, 2, "a1 1 PEOPLE.TXT 0 2 1 PASSIT.TMP 1203712 3", nullptr},
      {true, 1, "a1 1 PASSIT.ADD 0 2 1 PASSIT.TMP 1203712 -1", "Doe\tJohn\t\tSTAFF\tSECRET\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // An old PASSIT.ADD is written before each row so the row shows the file was removed (list
    // runs) or rewritten (the individual run).
    testing::writeBytes("PASSIT.ADD", "old\n");
    VelmoranState state;
    std::strcpy(state.tdata.TemplFilename, "STAFF.TMP");
    state.gexists = 1;
    state.gaccounts = 0;
    state.gpassword = 2;
    state.grun = 1;
    state.gdelimiters = c.gdelimiters;
    state.iniStruct.number_spaces = 3;
    state.userAlgorithm = "1203712";
    state.FileDir1 = "PEOPLE.TXT";
    std::strcpy(state.current_user.last_name, "Doe");
    std::strcpy(state.current_user.first_name, "John");
    std::strcpy(state.current_user.department, "STAFF");
    std::strcpy(state.current_data.password, "SECRET");
    // The individual run names PASSIT.ADD in place of FileDir1 and ends with -1 (tabs), although
    // gdelimiters is 1.
    EXPECT_EQ(prepareAddingRun(state, c.individual).value_or("(none)"), c.command);
    EXPECT_EQ(testing::readBytes("PASSIT.TMP"), "13~\nSTAFF~!\n");
    EXPECT_EQ(std::filesystem::exists("PASSIT.ADD"), c.passitAdd != nullptr);
    if (c.passitAdd != nullptr) {
      EXPECT_EQ(testing::readBytes("PASSIT.ADD"), lines(c.passitAdd));
    }
  }
}

// Both refusals return no command and write their reason to ERRORLOG.RPT.
TEST(AddingProgress, RefusesARunThatCannotStart) {
  testing::ScratchDir dir;
  VelmoranState state;
  state.userAlgorithm = "1203712";
  state.FileDir1 = "MY PEOPLE.TXT";
  // A missing template file stops the run before the list path is looked at.
  std::strcpy(state.tdata.TemplFilename, "MISSING.TMP");
  EXPECT_FALSE(prepareAddingRun(state, false).has_value());
  EXPECT_NE(testing::readBytes("ERRORLOG.RPT").find("Error opening file MISSING.TMP"), std::string::npos);
  testing::writeBytes("STAFF.TMP", "13~\n");
  std::strcpy(state.tdata.TemplFilename, "STAFF.TMP");
  // Once the template exists, a list path containing a blank is refused with "Error calling
  // WINmassMode.".
  EXPECT_FALSE(prepareAddingRun(state, false).has_value()) << "a list path with a blank";
  EXPECT_NE(testing::readBytes("ERRORLOG.RPT").find("Error calling WINmassMode."), std::string::npos);
}

// The four counts on one line with their labels, three blanks between each pair.
TEST(AddingProgress, CountsLine) {
  AddingCounts c;
  c.read = 12;
  c.created = 10;
  c.notCreated = 1;
  c.modified = 1;
  EXPECT_EQ(countsText(c), "Read: 12   Created: 10   Not created: 1   Modified: 1");
}

// loadTemplateArgument returns an error text, or "" when it succeeds. A missing file and a file in
// the old layout ("STAFF~1~!") are refused, and fTemplLoaded stays 0. A current file sets
// fTemplLoaded and TemplFilename to its full path.
TEST(TemplateArgument, LoadsACurrentFileOnly) {
  testing::ScratchDir dir;
  testing::writeBytes("STAFF.TMP", "13~\nSTAFF~!\n");
  testing::writeBytes("OLD.TMP", "STAFF~1~!\n");
  VelmoranState state;
  EXPECT_EQ(loadTemplateArgument(state, "NONE.TMP"),
            "Error opening file NONE.TMP while loading templates");
  EXPECT_EQ(loadTemplateArgument(state, "OLD.TMP"), "Error reading in template file.");
  EXPECT_EQ(state.tdata.fTemplLoaded, 0);
  EXPECT_EQ(loadTemplateArgument(state, "STAFF.TMP"), "");
  EXPECT_EQ(state.tdata.fTemplLoaded, 1);
  std::string expected = dir.file("STAFF.TMP");
#ifdef _WIN32
  lowToUp(expected);  // as the file dialogs give names
#endif
  EXPECT_EQ(std::string(state.tdata.TemplFilename), expected);
}

}  // namespace
}  // namespace velm::forms
