// The selection runs against a real in-process server, driven through the dispatcher as
// the program's command strings drive them: the list report's lines, modify runs and
// SUPERVISOR, the date and disabled selections, groups over several segments, the
// from-file runs and Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "connection.h"
#include "select_network.h"
#include "selection.h"
#include "tempint.h"
#include "wadapted.h"
#include "wgetutil.h"

namespace velm {
namespace {

using testing::pad;

// Adds readers for the list report and the error log, plus the column flags the list tests share,
// on top of SelectNetwork's server.
class Selection : public testing::SelectNetwork {
 protected:
  // The usernames of the report's user lines (the lines after title and header).
  std::vector<std::string> listed(const std::string& report = "PASSIT.FIL") {
    std::vector<std::string> names;
    auto all = lines(report);
    // Starts at index 2 to skip the title and header. Each name is the text before the first blank
    // or tab, or the whole line when there is none, so a line of GHOST, its padding and "\t-NOT
    // found " gives GHOST.
    for (std::size_t i = 2; i < all.size(); ++i) {
      const std::string& line = all[i];
      names.push_back(line.substr(0, line.find_first_of(" \t")));
    }
    return names;
  }
  std::string errorLog() { return file("ERRORLOG.RPT"); }
  // The columns of the list tests: full name, status, balance, volumes and groups.
  void flagColumns() {
    CHANGES& c = state.gchange;
    c.ffullname = 1;
    c.facctDisabled = 1;
    c.facctBalance = 1;
    c.fvolumes = 1;
    c.fgroups = 1;
  }
};

TEST_F(Selection, ListAllUsersWithColumnsFromTheRestrictionFamily) {
  makeUser("JDOE", "John Doe");
  makeUser("ANN");
  setExpiry("JDOE", 6, 1, 96);
  setDisabled("JDOE");
  makeGroup("STAFF");
  makeGroup("CLERKS");
  join("JDOE", "STAFF");
  join("JDOE", "CLERKS");
  // A limit of JDOE's own on SYS: his line shows it, ANN's does not.
  uint32_t jdoe = 0;
  // The limit is set as 25 on volume 0 and shows as 100 in JDOE's SYS LIMIT column (see
  // `limited`), while ANN keeps Unlimited on both volumes.
  ASSERT_EQ(BVGETOBJECTID(state.gconn, "JDOE", kObjectTypeUser, &jdoe), 0);
  ASSERT_EQ(BVSETOBJECTVOLSPACELIMIT(state.gconn, 0, jdoe, 25), 0);
  flagColumns();
  state.gchange.facctExpiryDate = 1;

  // With g1 the third word names an extra output file, so the run writes OUT.TXT as well as
  // PASSIT.FIL.
  EXPECT_EQ(WINmassMode(state, "g1 0 OUT.TXT 0 0 0 0 0 0"), 0);
  const auto report = lines("PASSIT.FIL");
  // Five lines: the title, the header, then SUPERVISOR, JDOE and ANN in that order.
  ASSERT_EQ(report.size(), 5u) << file("PASSIT.FIL");
  EXPECT_EQ(report[0], "Data for All Users");
  const std::string volumeHeader = "\tVOLUME    \tLIMIT     \tIN USE    ";
  // Username is padded to 15 and FULLNAME to 30, and every other column to 10. The volume header
  // appears once per volume, here twice, for SYS and VOL1.
  EXPECT_EQ(report[1], "Username       \tFULLNAME" + std::string(22, ' ') +
                           "\tACCT EXP  \tACCT DISAB\tBALANCE   \tLOW LIMIT " + volumeHeader +
                           volumeHeader + "\tGROUPS BELONGED TO");
  EXPECT_EQ(report[2].substr(0, 16), "SUPERVISOR     \t");
  const std::string volumes = "\tSYS       \tUnlimited \t0         "
                              "\tVOL1      \tUnlimited \t0         ";
  const std::string limited = "\tSYS       \t100       \t0         "
                              "\tVOL1      \tUnlimited \t0         ";
  // JDOE's groups follow the volumes, STAFF then CLERKS, each followed by tabs. ANN's line, with
  // no group, has no groups column at all, and its missing full name reads None.
  EXPECT_EQ(report[3], pad("JDOE", 15) + "\t" + pad("John Doe", 30) + "\t6/1/96    \tDisabled  " +
                           "\tUnlimited \tUnlimited " + limited + "\tSTAFF\t\tCLERKS\t");
  EXPECT_EQ(report[4], pad("ANN", 15) + "\t" + pad("None", 30) + "\tUnlimited \tEnabled   " +
                           "\tUnlimited \tUnlimited " + volumes);
  // The requested file gets the same lines, in text mode.
  EXPECT_EQ(file("OUT.TXT"), file("PASSIT.FIL"));
  EXPECT_EQ(errorLog(), "");
  EXPECT_EQ(window.items[kCtlCategory], "Data for All Users");
  // Three users were listed: SUPERVISOR, JDOE and ANN.
  EXPECT_EQ(window.items[kCtlItem], "3");  // the running count
}

TEST_F(Selection, ListTakesItsUsersAPageAtATimeWithTheirReadsAhead) {
  std::vector<std::string> expected{"SUPERVISOR"};
  // U10 to U49 keep every name two digits long; the report must list them after SUPERVISOR in
  // exactly the order `expected` holds.
  for (int i = 0; i < 40; ++i) {
    expected.push_back("U" + std::to_string(10 + i));
    makeUser(expected.back(), "Full Name");
  }
  flagColumns();
  // The difference counts only the server messages of this run, since the setup's messages are
  // already in `before`.
  const uint64_t before = brivane::server::messageCount();
  EXPECT_EQ(WINmassMode(state, "g1 0 0 1 0 0 0 0 0"), 0);
  const uint64_t messages = brivane::server::messageCount() - before;
  EXPECT_EQ(listed(), expected);
  const auto report = lines("PASSIT.FIL");
  // The title, the header and 41 user lines.
  ASSERT_EQ(report.size(), 43u);
  EXPECT_EQ(report[42], pad("U49", 15) + "\t" + pad("Full Name", 30) +
                            "\tEnabled   \tUnlimited \tUnlimited " +
                            "\tSYS       \tUnlimited \t0         "
                            "\tVOL1      \tUnlimited \t0         ");
  // Two pages of users, their reads in a message or two each, the volumes' names once:
  // not the 200 messages of 41 lines read one by one.
  EXPECT_LT(messages, 20u);
  EXPECT_EQ(errorLog(), "");
}

TEST_F(Selection, AFailingReadEndsTheLineWithError) {
  makeUser("JDOE");
  // No LOGIN_CONTROL: its columns cannot be read.
  ASSERT_EQ(BVCREATEOBJECT(state.gconn, "BROKEN", kObjectTypeUser, 0, 0x31), 0);
  state.gchange.facctDisabled = 1;
  state.gchange.fmaxConnect = 1;
  // The run returns an error code rather than 0. BROKEN's line stops with Error at the failing
  // column, and the log gets the account and the server's reason on two CR LF lines.
  EXPECT_EQ(runFileSelection(state, "broken", kModeList, 1, "PASSIT.FIL", "0"), 0x89FB);
  EXPECT_EQ(file("PASSIT.FIL"), pad("BROKEN", 15) + "\tError\r\n");
  EXPECT_EQ(errorLog(),
            "BROKEN: Error reading account status (enabled/disabled).\r\n"
            " No such property or you do not have supervisor equivalent rights.\r\n");
}

TEST_F(Selection, ModifyLeavesSupervisorAloneAndUnlistedListIncludesHim) {
  makeUser("JDOE");
  makeUser("ANN");
  state.gchange.facctDisabled = 1;
  state.gchange.acctDisabled = 1;
  // c1 modifies: with acctDisabled set, every selected account is disabled, and the report names
  // only the accounts it changed.
  EXPECT_EQ(WINmassMode(state, "c1 0 0 1 0 0 0 0 0"), 0);
  EXPECT_EQ(readLogin("JDOE").disabled, 1);
  EXPECT_EQ(readLogin("ANN").disabled, 1);
  // The modify run skips SUPERVISOR, unlike the list run below.
  EXPECT_EQ(readLogin("SUPERVISOR").disabled, 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"JDOE", "ANN"}));

  // Removed so that listed() can see only the second run's lines.
  std::filesystem::remove(work.path() / "PASSIT.FIL");
  EXPECT_EQ(WINmassMode(state, "g1 0 0 1 0 0 0 0 0"), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"SUPERVISOR", "JDOE", "ANN"}));
}

TEST_F(Selection, DateAndDisabledSelections) {
  makeUser("OLDEXP");
  makeUser("NEWEXP");
  makeUser("NOEXP");
  setExpiry("OLDEXP", 1, 1, 95);
  setExpiry("NEWEXP", 12, 31, 96);
  setLastLogin("OLDEXP", 1, 1, 95);
  setLastLogin("NEWEXP", 7, 1, 96);
  setDisabled("NEWEXP");

  // The date words come month, day, year, in the fifth to seventh places. OLDEXP's expiry lies
  // before the given date and NEWEXP's after it, and NOEXP, which has none, is not selected.
  EXPECT_EQ(WINmassMode(state, "g3 0 0 1 6 15 96 0 0"), 0);
  EXPECT_EQ(lines("PASSIT.FIL")[0], "Data for Expiration Dates older than 6/15/96");
  EXPECT_EQ(listed(), (std::vector<std::string>{"OLDEXP"}));  // no expiration: not selected

  std::filesystem::remove(work.path() / "PASSIT.FIL");
  EXPECT_EQ(WINmassMode(state, "g4 0 0 1 6 15 96 0 0"), 0);
  EXPECT_EQ(lines("PASSIT.FIL")[0], "Data for Login Dates older than 6/15/96");
  // SUPERVISOR's own last login comes from the fixture's login, so it is left out of the
  // comparison. Only OLDEXP, with an earlier last login, and NOEXP, never logged in, are expected.
  std::set<std::string> names;
  for (const auto& n : listed())
    if (n != "SUPERVISOR") names.insert(n);
  EXPECT_EQ(names, (std::set<std::string>{"OLDEXP", "NOEXP"}));  // never logged in: selected

  std::filesystem::remove(work.path() / "PASSIT.FIL");
  // g7 selects disabled accounts, and only NEWEXP was disabled.
  EXPECT_EQ(WINmassMode(state, "g7 0 0 1 0 0 0 0 0"), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"NEWEXP"}));
}

TEST_F(Selection, GroupMembersOverEverySegment) {
  makeGroup("STAFF");
  std::vector<std::string> members;
  // Forty members are enough for GROUP_MEMBERS to span several segments; the report must list them
  // in the order they joined.
  for (int i = 0; i < 40; ++i) {
    members.push_back("USER" + std::to_string(i));
    makeUser(members.back());
    join(members.back(), "STAFF");
  }
  // The group word is given in lower case, and the title shows it in upper case.
  EXPECT_EQ(WINmassMode(state, "g2 staff 0 1 0 0 0 0 0"), 0);
  EXPECT_EQ(lines("PASSIT.FIL")[0], "Data for Group STAFF");
  EXPECT_EQ(listed(), members);
  EXPECT_EQ(errorLog(), "");

  // A missing group still returns 0; only the log reports it.
  EXPECT_EQ(WINmassMode(state, "g2 NOPE 0 1 0 0 0 0 0"), 0);
  EXPECT_EQ(errorLog(), "NOPE does not exist.\r\n");
}

TEST_F(Selection, FromFileSkipsBadNamesAndListsMissingOnes) {
  makeUser("JDOE");
  makeUser("ANN");
  // Line by line: the word before the tab is kept and upper-cased; JDOE_1 is skipped with no
  // report line and no log entry; ghost is reported as not found; the empty line is skipped; and
  // ann loses its trailing blanks.
  testing::writeBytes(work.path() / "LIST.TXT", "jdoe\tx\r\nJDOE_1\nghost\n\nann   \n");
  EXPECT_EQ(WINmassMode(state, "g5 0 OUT.TXT 0 LIST.TXT 0 0 0 0"), 0);
  const auto report = lines("PASSIT.FIL");
  ASSERT_EQ(report.size(), 5u) << file("PASSIT.FIL");
  EXPECT_EQ(report[0], "Data for users in File LIST.TXT");
  // No column is flagged, so each found user's line is its padded name alone.
  EXPECT_EQ(report[2], pad("JDOE", 15));
  EXPECT_EQ(report[3], pad("GHOST", 15) + "\t-NOT found ");
  EXPECT_EQ(report[4], pad("ANN", 15));
  EXPECT_EQ(file("OUT.TXT"), file("PASSIT.FIL"));
  EXPECT_EQ(errorLog(), "GHOST does not exist\r\n");

  // A list file that cannot be opened also returns 0, with one log line.
  EXPECT_EQ(WINmassMode(state, "g5 0 0 1 MISSING.TXT 0 0 0 0"), 0);
  EXPECT_EQ(errorLog(), "Error opening file MISSING.TXT\r\n");
}

// A list line is in both report files as soon as it is built, not when the run ends.
TEST_F(Selection, EachListLineIsInTheFilesAtOnce) {
  for (const char* n : {"A1", "A2", "A3"}) makeUser(n);
  std::vector<std::pair<std::size_t, std::size_t>> seen;  // lines of both files per pump
  // Called whenever the run pumps its window; it records the line counts of both files each time
  // they change.
  window.onPump = [&] {
    const std::pair<std::size_t, std::size_t> now{lines("PASSIT.FIL").size(),
                                                  lines("OUT.TXT").size()};
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  };
  EXPECT_EQ(WINmassMode(state, "g1 0 OUT.TXT 0 0 0 0 0 0"), 0);
  // Title and header, then SUPERVISOR and the three users one line at a time.
  for (std::size_t n = 3; n <= 6; ++n) {
    SCOPED_TRACE(n);
    // A count of three means the title, the header and the first user. Each count up to six must
    // have been seen with both files at the same count.
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(n, n)), seen.end());
  }
}

TEST_F(Selection, CancelStopsBetweenUsers) {
  for (const char* n : {"A1", "A2", "A3"}) makeUser(n);
  // The first pump clears contflag. SUPERVISOR's line is already written by then, so the run stops
  // before A1 and returns 1.
  window.onPump = [this] { state.contflag = 0; };
  EXPECT_EQ(allUsers(state, kModeList, 1, "PASSIT.FIL", "0"), 1);
  EXPECT_EQ(listed(), (std::vector<std::string>{"SUPERVISOR"}));
}

TEST_F(Selection, DialogLists) {
  struct Names : DialogList {
    std::vector<std::string> added;
    std::string selected;
    void addString(const std::string& n) override { added.push_back(n); }
    void selectString(const std::string& n) override { selected = n; }
  };
  makeGroup("STAFF");
  Names groups;
  // EVERYONE exists on the new server besides STAFF; it comes first and is the one selected.
  EXPECT_EQ(getAllGroupNames(state, groups, kComboAddString), 0);
  EXPECT_EQ(groups.added, (std::vector<std::string>{"EVERYONE", "STAFF"}));
  EXPECT_EQ(groups.selected, "EVERYONE");

  Names volumes;
  std::vector<std::string> tmp_vols;
  // Returns the number of volumes, 2, and fills tmp_vols with their names.
  EXPECT_EQ(getAllVolumeNames(state, volumes, 0, tmp_vols), 2);
  EXPECT_EQ(tmp_vols, (std::vector<std::string>{"SYS", "VOL1"}));

  makeDir("SYS:HOME");
  makeDir("SYS:HOME\\JDOE");
  makeDir("SYS:HOME\\ANN");
  Names dirs;
  EXPECT_EQ(getAllDirNames(state, dirs, 0, "SYS:HOME"), 0);
  // Compared as sets, so the order of the directories does not matter.
  EXPECT_EQ(std::set<std::string>(dirs.added.begin(), dirs.added.end()),
            (std::set<std::string>{"JDOE", "ANN"}));
  Names none;
  // A path on a volume that does not exist fails, and the failure is logged.
  EXPECT_NE(getAllDirNames(state, none, 0, "NOVOL:X"), 0);
  EXPECT_NE(errorLog().find("Error reading directories from path NOVOL:X\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace velm
