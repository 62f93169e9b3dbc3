// The delete runs and the directory removal against a real in-process server: mock and
// real deletes of a group over several segments, SUPERVISOR, names without account, the
// single-user delete, and removing the directories a delete report lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "deleting.h"
#include "killdir.h"
#include "select_network.h"
#include "tempint.h"

namespace velm {
namespace {

namespace fs = std::filesystem;
using testing::pad;

class Deleting : public testing::SelectNetwork {
 protected:
  std::string errorLog() { return file("ERRORLOG.RPT"); }
  // The report's lines after its two heading lines.
  std::vector<std::string> body(const std::string& report) {
    auto all = lines(report);
    if (all.size() < 2) return {};
    return std::vector<std::string>(all.begin() + 2, all.end());
  }
  static std::string word(const std::string& name) { return pad(name, kOneWordWidth); }
};

TEST_F(Deleting, MockGroupDeleteListsEveryMemberWithHisDirectoriesAndDeletesNobody) {
  makeGroup("STAFF");
  std::vector<std::string> expected;
  for (int i = 0; i < 35; ++i) {
    const std::string name = "U" + std::to_string(i);
    makeUser(name);
    join(name, "STAFF");
    expected.push_back(word(name));
  }
  makeDir("SYS:HOME");
  makeTrusteeDir("SYS:HOME\\U0", "U0");
  makeTrusteeDir("VOL1:DATA", "U0");
  join("SUPERVISOR", "STAFF");
  expected.insert(expected.begin() + 1, {word("FS1/SYS:HOME\\U0"), word("FS1/VOL1:DATA")});

  EXPECT_EQ(WINmassMode(state, "d2 staff 0 0 0 0 1 0 0"), 0);
  auto deleted = lines(kDeletedReport);
  ASSERT_GE(deleted.size(), 2u);
  EXPECT_EQ(deleted[0], "MOCK RUN: Users deleted (dir's owned but NOT deleted) from group: STAFF");
  EXPECT_EQ(deleted[1], std::string(54 + 17, '-'));
  EXPECT_EQ(body(kDeletedReport), expected);
  EXPECT_EQ(body(kNotDeletedReport), std::vector<std::string>{word("SUPERVISOR")});
  EXPECT_EQ(errorLog(), "SUPERVISOR cannot be deleted\r\n");
  for (int i = 0; i < 35; ++i) EXPECT_TRUE(exists("U" + std::to_string(i)));
  EXPECT_FALSE(fs::exists(work.path() / kTrusteeWorkFile));

  // The real run deletes every member, the members of later segments too.
  EXPECT_EQ(WINmassMode(state, "d2 STAFF 0 0 0 0 0 0 0"), 0);
  EXPECT_EQ(lines(kDeletedReport)[0], "Users deleted (dir's owned but NOT deleted) from group: STAFF");
  EXPECT_EQ(body(kDeletedReport), expected);
  for (int i = 0; i < 35; ++i) EXPECT_FALSE(exists("U" + std::to_string(i))) << i;
  EXPECT_TRUE(exists("SUPERVISOR"));
}

TEST_F(Deleting, FromFileDisabledAndExpired) {
  makeUser("JDOE");
  makeUser("ANN");
  makeUser("OLD");
  setDisabled("ANN");
  setExpiry("OLD", 12, 30, 95);
  testing::writeBytes(work.path() / "DEL.TXT", "jdoe\nghost\nSUPERVISOR\n");
  EXPECT_EQ(WINmassMode(state, "d1 0 DEL.TXT 0 0 0 0 0 0"), 0);
  EXPECT_EQ(lines(kDeletedReport)[0], "Users deleted (dir's owned but NOT deleted) from file: DEL.TXT");
  EXPECT_EQ(body(kDeletedReport), std::vector<std::string>{word("JDOE")});
  EXPECT_EQ(body(kNotDeletedReport), (std::vector<std::string>{word("GHOST"), word("SUPERVISOR")}));
  EXPECT_FALSE(exists("JDOE"));
  EXPECT_TRUE(exists("SUPERVISOR"));
  EXPECT_NE(errorLog().find("GHOST does not exist or could not be deleted\r\n"), std::string::npos);

  // "01" is not the mock word: a real run.
  EXPECT_EQ(WINmassMode(state, "d3 0 0 0 0 0 01 0 0"), 0);
  EXPECT_EQ(body(kDeletedReport), std::vector<std::string>{word("ANN")});
  EXPECT_FALSE(exists("ANN"));

  EXPECT_EQ(WINmassMode(state, "d4 0 0 12 31 95 1 0 0"), 0);
  EXPECT_EQ(lines(kDeletedReport)[0],
            "MOCK RUN: Users deleted (dir's owned but NOT deleted) with expired accounts");
  EXPECT_EQ(body(kDeletedReport), std::vector<std::string>{word("OLD")});
  EXPECT_TRUE(exists("OLD"));

  // A list that does not exist: nothing happens, the old reports stay.
  const std::string before = file(kDeletedReport);
  EXPECT_EQ(WINmassMode(state, "d1 0 NONE.TXT 0 0 0 0 0 0"), 0);
  EXPECT_EQ(file(kDeletedReport), before);
}

TEST_F(Deleting, AnExpirationWithMonthZeroIsNoDate) {
  makeUser("NODATE");
  makeUser("OLD");
  setExpiry("NODATE", 0, 5, 90);  // listed as unlimited: never expires
  setExpiry("OLD", 12, 30, 95);
  EXPECT_EQ(WINmassMode(state, "d4 0 0 12 31 95 0 0 0"), 0);
  EXPECT_EQ(body(kDeletedReport), std::vector<std::string>{word("OLD")});
  EXPECT_TRUE(exists("NODATE"));
  EXPECT_FALSE(exists("OLD"));
}

TEST_F(Deleting, SingleUserDeleteSavesHisDirectoriesFirst) {
  makeUser("ABCDEFGHIJ");
  makeTrusteeDir("SYS:PROJ", "ABCDEFGHIJ");
  testing::writeBytes(work.path() / "ABCDEFGH.RPT", "OLD LINE\r\n");  // appended to
  EXPECT_EQ(WINmassMode(state, "d6 ABCDEFGHIJ"), 0);
  EXPECT_EQ(file("ABCDEFGH.RPT"), "OLD LINE\r\n" + word("FS1/SYS:PROJ") + "\r\n");
  EXPECT_FALSE(exists("ABCDEFGHIJ"));

  // A user that does not exist: said in words, nothing is written or deleted.
  EXPECT_EQ(WINmassMode(state, "d6 GHOST"), 0x89FC);
  EXPECT_EQ(errorLog(), "GHOST does not exist or could not be deleted\r\n"
                        " No such object or you do not have supervisor equivalent rights.\r\n");
  EXPECT_FALSE(fs::exists(work.path() / "GHOST.RPT"));
  // SUPERVISOR is refused before anything is written: a file of his directories would
  // let a later directory removal delete his mail directory.
  EXPECT_NE(WINmassMode(state, "d6 SUPERVISOR"), 0);
  EXPECT_TRUE(exists("SUPERVISOR"));
  EXPECT_EQ(errorLog(), "SUPERVISOR cannot be deleted\r\n");
  EXPECT_NE(WINmassMode(state, "d6 supervisor"), 0);
  EXPECT_EQ(errorLog(), "supervisor cannot be deleted\r\n");
  EXPECT_FALSE(fs::exists(work.path() / "SUPERVIS.RPT"));
  EXPECT_FALSE(fs::exists(work.path() / "supervis.RPT"));
}

TEST_F(Deleting, AListNameLongerThanANameIsNotFoundNeverCut) {
  const std::string name47 = "LONGNAME" + std::string(39, 'X');
  const std::string name50 = name47 + "ABC";
  makeUser(name47);
  testing::writeBytes(work.path() / "LIST.TXT", name50 + "\n");
  EXPECT_EQ(WINmassMode(state, "d1 0 LIST.TXT 0 0 0 0 0 0"), 0);
  EXPECT_TRUE(exists(name47));
  EXPECT_EQ(body(kDeletedReport), std::vector<std::string>{});
  ASSERT_EQ(body(kNotDeletedReport).size(), 1u);
  EXPECT_EQ(body(kNotDeletedReport)[0].substr(0, 48), name47 + "A");
  EXPECT_NE(errorLog().find(" does not exist or could not be deleted\r\n"), std::string::npos);

  // Listed and modified from the file: not found, the account of its first 47
  // characters untouched.
  EXPECT_EQ(WINmassMode(state, "g5 0 0 1 LIST.TXT 0 0 0 0"), 0);
  EXPECT_NE(file("PASSIT.FIL").find("\t-NOT found "), std::string::npos);
  EXPECT_EQ(file("PASSIT.FIL").find(pad(name47, 15) + "\r\n"), std::string::npos);
  state.gchange.facctDisabled = 1, state.gchange.acctDisabled = 1;
  WINmassMode(state, "c5 0 0 1 LIST.TXT 0 0 0 0");
  EXPECT_EQ(readLogin(name47).disabled, 0);
}

TEST_F(Deleting, DirectoriesThatCannotBeRecordedKeepTheirOwner) {
  makeUser("JDOE");
  makeTrusteeDir("SYS:PROJ", "JDOE");
  // The working file and the single-user file cannot be written: folders in their way.
  fs::create_directories(work.path() / kTrusteeWorkFile / "X");
  fs::create_directories(work.path() / "JDOE.RPT" / "X");
  testing::writeBytes(work.path() / "DEL.TXT", "JDOE\n");
  EXPECT_EQ(WINmassMode(state, "d1 0 DEL.TXT 0 0 0 0 0 0"), 0);
  EXPECT_TRUE(exists("JDOE"));
  EXPECT_EQ(body(kNotDeletedReport), std::vector<std::string>{word("JDOE")});
  EXPECT_NE(errorLog().find("Error opening file trustee.$$$\r\n"), std::string::npos);
  EXPECT_EQ(WINmassMode(state, "d6 JDOE"), 2);
  EXPECT_TRUE(exists("JDOE"));
  EXPECT_EQ(errorLog(), "Error opening file JDOE.RPT\r\n");
}

class KillDir : public Deleting {};

TEST_F(KillDir, RemovesTheTreesListedInADeleteReport) {
  makeUser("JDOE");
  makeDir("SYS:HOME");
  makeTrusteeDir("SYS:HOME\\JDOE", "JDOE");
  makeTrusteeDir("VOL1:MAILBOX", "JDOE");
  makeDir("SYS:HOME\\JDOE\\SUB");
  const fs::path home = host("SYS:HOME\\JDOE");
  const fs::path mailbox = host("VOL1:MAILBOX");
  std::ofstream(home / "NOTES.TXT") << "x";
  std::ofstream(home / "SUB" / "DEEP.TXT") << "y";
  std::ofstream(home / ".HIDDEN") << "z";
  fs::permissions(home / "NOTES.TXT", fs::perms::owner_read);  // read-only
  fs::permissions(home / "SUB", fs::perms::owner_read | fs::perms::owner_exec);
  // A link out of the volume: removed as a link, what it leads to stays.
  const fs::path outside = work.path() / "OUTSIDE";
  fs::create_directory(outside);
  std::ofstream(outside / "KEEP.TXT") << "keep";
  fs::create_directory_symlink(outside, home / "LINK");

  // A mock delete's report removes the directories although nobody was deleted.
  testing::writeBytes(work.path() / "JD.TXT", "JDOE\n");
  EXPECT_EQ(WINmassMode(state, "d1 0 JD.TXT 0 0 0 1 0 0"), 0);
  ASSERT_NE(file(kDeletedReport).find("FS1/SYS:HOME\\JDOE"), std::string::npos);
  EXPECT_EQ(WINmassMode(state, "d5 0 DELETED.RPT 0 0 0 0 0 0"), 0);

  EXPECT_FALSE(fs::exists(home));
  EXPECT_FALSE(fs::exists(mailbox));
  EXPECT_TRUE(fs::exists(host("SYS:HOME")));
  EXPECT_TRUE(exists("JDOE"));
  EXPECT_TRUE(fs::exists(outside / "KEEP.TXT"));
  const auto log = lines(kDeletedDirsLog);
  EXPECT_EQ(log.front(), "  Deleting Main Dir: FS1/SYS:HOME\\JDOE");
  EXPECT_NE(std::find(log.begin(), log.end(), "SUB DIR:  FS1/SYS:HOME\\JDOE\\SUB"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "   FILE:  DEEP.TXT"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "   FILE:  NOTES.TXT"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "  Deleting Mail Dir: FS1/VOL1:MAILBOX"), log.end());
  for (const auto& line : log) EXPECT_EQ(line.find("could not"), std::string::npos) << line;
}

TEST_F(KillDir, FailuresAreLoggedAndNothingOutsideAVolumeIsTouched) {
  makeDir("SYS:KEEP");
  const fs::path keep = host("SYS:KEEP");
  std::ofstream(keep / "AFILE.TXT") << "a file named as a directory stays";
  fs::create_directory(work.path() / "PRECIOUS");
  testing::writeBytes(work.path() / "LIST.TXT",
                      "Users deleted (dir's owned but NOT deleted) from file: X\n"
                      "----------\n"
                      "MAILUSER\n"
                      "FS1/SYS:NOPE\n"
                      "FS1/SYS:\n"
                      "SYS:..\\..\\PRECIOUS\n" +
                          (work.path() / "PRECIOUS").string() + "\n" +
                          "FS1/SYS:" + std::string(300, 'A') + "\n"
                          "FS1/SYS:KEEP\\AFILE.TXT\n"
                          "sys:keep");  // last line without a line feed, lower case
  killDir(state, "LIST.TXT", "-F");
  const auto log = lines(kDeletedDirsLog);
  const std::vector<std::string> expected = {
      "  Deleting Main Dir: FS1/SYS:NOPE",
      "FS1/SYS:NOPE --> Path or file not found",
      "FS1/SYS:NOPE directory could not be removed",
      "  Deleting Main Dir: FS1/SYS:",
      "FS1/SYS: directory could not be removed",
      "  Deleting Main Dir: SYS:..\\..\\PRECIOUS",
      "SYS:..\\..\\PRECIOUS --> Path or file not found",
  };
  ASSERT_EQ(log.size(), expected.size() + 6) << file(kDeletedDirsLog);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 7), expected);
  EXPECT_TRUE(fs::exists(work.path() / "PRECIOUS"));
  EXPECT_TRUE(fs::exists(host("SYS:LOGIN")));
  EXPECT_FALSE(fs::exists(keep));
  // A host path has no colon and is skipped like any text; a path too long to name a
  // directory is not cut into another one.
  EXPECT_EQ(log[7], ("FS1/SYS:" + std::string(300, 'A')).substr(0, kFirstWordLimit) +
                        " --> Path or file not found");
  EXPECT_EQ(log[8], "  Deleting Main Dir: FS1/SYS:KEEP\\AFILE.TXT");
  EXPECT_EQ(log[9], "FS1/SYS:KEEP\\AFILE.TXT --> Path or file not found");
  EXPECT_EQ(log[10], "FS1/SYS:KEEP\\AFILE.TXT directory could not be removed");
  EXPECT_EQ(log[11], "  Deleting Main Dir: SYS:KEEP");
  EXPECT_EQ(log[12], "   FILE:  AFILE.TXT");

  fs::remove(work.path() / kDeletedDirsLog);
  killDir(state, "MISSING.TXT", "-f");
  EXPECT_EQ(file(kDeletedDirsLog), "MISSING.TXT FILE was NOT found\r\n");
  killDir(state, "LIST.TXT", "-x");  // another option: the log is only deleted
  EXPECT_FALSE(fs::exists(work.path() / kDeletedDirsLog));
}

TEST_F(KillDir, NoComponentOfAListedPathIsALinkOrADotName) {
  makeDir("SYS:PUBLIC\\SUBP");  // PUBLIC is there on every server
  makeDir("SYS:USERS");
  makeDir("SYS:USERS\\JDOE");
  std::ofstream(host("SYS:PUBLIC\\SUBP") / "KEEP.TXT") << "keep";
  fs::create_directory_symlink(host("SYS:PUBLIC"), host("SYS:") / "INLINK");
  testing::writeBytes(work.path() / "LIST.TXT",
                      "FS1/SYS:INLINK\\SUBP\n"
                      "FS1/SYS:USERS\\.\n"
                      "FS1/SYS:USERS\\JDOE\\..\n"
                      "FS1/SYS:USERS\\JDOE\\.\\\n");
  killDir(state, "LIST.TXT", "-f");
  EXPECT_TRUE(fs::exists(host("SYS:PUBLIC\\SUBP") / "KEEP.TXT"));
  EXPECT_TRUE(fs::is_directory(host("SYS:USERS\\JDOE")));
  const auto log = lines(kDeletedDirsLog);
  // The server refuses a path through a host link as it refuses one that does not exist.
  EXPECT_NE(std::find(log.begin(), log.end(), "FS1/SYS:INLINK\\SUBP --> Path or file not found"),
            log.end())
      << file(kDeletedDirsLog);
  for (const auto& line : log) EXPECT_EQ(line.find("SUB DIR"), std::string::npos) << line;
}

TEST(FirstWord, WordsAndLineEnds) {
  testing::ScratchDir work;
  testing::writeBytes(work.path() / "W.TXT", "  lead\r\nA:B,C rest\nX\tY\n\x1a" "after");
  FilePtr f = openFile("W.TXT", "rb");
  TextReader reader(f.get());
  std::string w;
  bool overlong = false;
  EXPECT_EQ(readFirstWordOfLine(reader, w, 80, &overlong), 1);
  EXPECT_EQ(w, "");
  EXPECT_EQ(readFirstWordOfLine(reader, w, 3, &overlong), 1);
  EXPECT_EQ(w, "A:B");
  EXPECT_FALSE(overlong);
  EXPECT_EQ(readFirstWordOfLine(reader, w, 80, &overlong), 1);
  EXPECT_EQ(w, "X");
  EXPECT_EQ(readFirstWordOfLine(reader, w, 80, &overlong), 2);  // Ctrl-Z ends the data
  EXPECT_EQ(w, "");
}

}  // namespace
}  // namespace velm
