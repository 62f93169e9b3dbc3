/*
 * Tests the template command end to end by calling templateCommand on a template file in a scratch
 * directory and checking its exit status, its output and the file's bytes afterwards. Each test
 * builds a file, either with the new and set subcommands or by writing raw bytes, and then runs
 * further subcommands against it. The run helper captures standard output and error into the
 * fixture's out and err, which the assertions read after each call. The statuses these tests
 * expect are 0 for success, 1 for a refused request and 2 for a usage error.
 */
#include "templcmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "rawfile.h"
#include "template_cli.h"
#include "files.h"
#include "ordinary_user.h"
#include "scratch_dir.h"
#include "templfmt.h"
#include "terminal_boxes.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velm {
namespace {

using testing::asOrdinaryUser;
using testing::readBytes;
using testing::ScratchDir;
using testing::writeBytes;

// These are the exact bytes that follow the "13~" header once "set FILE staff" has run on a new
// file, as the first test checks. Other tests reuse them to build a current-layout file without
// running set.
const char kStaff[] =
    "\nSTAFF~0~0~0~0~0~0~0~0~0~0~0~0~0~0~2~2~2~2~0~0~0~0~0~0~0~0~0~0~0~0~0~0~0~~~~0~0~0~0~0~0~!";

// Each test gets its own ScratchDir, so the file path never holds bytes left over from another
// test.
class TemplateCommand : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string file = dir.file("STAFF.TMP");
  std::string out, err;

  // Runs one command with the given words. input stands in for whatever is typed at a prompt. The
  // command's streams are saved into out and err, replacing what the previous call left there.
  int run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream o, e;
    // Prompt answers come from in and prompts go to e. When "--yes" is among the arguments, the
    // box object is told to answer yes without reading in.
    TerminalMessageBoxes boxes(in, e, std::find(args.begin(), args.end(), "--yes") != args.end());
    int rc = templateCommand(args, boxes, o, e);
    out = o.str();
    err = e.str();
    return rc;
  }
};

// Walks one file through every editing subcommand. Titles come back from list in sorted order, and
// an unknown title is refused with status 1.
TEST_F(TemplateCommand, KeepsAFileFromNewToDelete) {
  ASSERT_EQ(run({"new", file}), 0) << err;
  EXPECT_EQ(readBytes(file), "13~");
  ASSERT_EQ(run({"set", file, "staff"}), 0) << err;  // a new title is upper-cased
  EXPECT_EQ(readBytes(file), std::string("13~") + kStaff);
  ASSERT_EQ(run({"set", file, "FACULTY", "fdirHome=1", "dirHome=SYS:HOME\\FAC", "numGroups=2",
                 "group[0]=FACULTY", "group[1]=EVERYONE", "acctExpiryDate[0]=12",
                 "acctLowLimit=-2147483648", "volLimit[0]=4294967295"}),
            0)
      << err;
  ASSERT_EQ(run({"set", file, "ADMIN", "maxConnect=255", "fmaxConnect=1"}), 0) << err;

  ASSERT_EQ(run({"list", file}), 0);
  EXPECT_EQ(out, "ADMIN\nFACULTY\nSTAFF\n");

  ASSERT_EQ(run({"show", file, "FACULTY"}), 0);
  std::istringstream lines(out);
  std::vector<std::string> shown;
  for (std::string line; std::getline(lines, line);) shown.push_back(line);
  // show prints one NAME=VALUE line per field and array slot: 1 + 5 + 3 + … + 10 comes to 83 lines
  // in all. The fixed indexes below depend on that order, so shown[72] is numGroups and shown[73]
  // to shown[82] are group[0] to group[9].
  ASSERT_EQ(shown.size(),
            1u + 5 + 3 + 1 + 3 + 6 + 3 + 1 + 1 + 3 + 3 + 1 + 3 + 3 + 3 + 10 + 10 + 10 + 3 + 10);
  EXPECT_EQ(shown[0], "title=FACULTY");
  EXPECT_EQ(shown[1], "facctExpiryDate=0");
  EXPECT_EQ(shown[6], "acctExpiryDate[0]=12");
  EXPECT_EQ(shown[11], "acctLowLimit=-2147483648");
  EXPECT_EQ(shown[14], "fminPwLength=0");
  EXPECT_EQ(shown[15], "fpwDays=2");
  EXPECT_EQ(shown[34], "dirHome=SYS:HOME\\FAC");
  EXPECT_EQ(shown[37], "fvolumes=0");
  EXPECT_EQ(shown[40], "volName[0]=");
  // A value written past the template's volume count is not stored, so show reports this slot as 0
  // rather than the 4294967295 that was set.
  EXPECT_EQ(shown[50], "volLimit[0]=0");  // beyond numVolumes: not kept
  EXPECT_EQ(shown[72], "numGroups=2");
  EXPECT_EQ(shown[73], "group[0]=FACULTY");
  EXPECT_EQ(shown[74], "group[1]=EVERYONE");
  EXPECT_EQ(shown.back(), "group[9]=");

  // A replaced template keeps its place, even when it grows.
  std::string before = readBytes(file);
  // STAFF is the first template in the file and grows here by a batch path. The checks below
  // confirm that it still sits right after the header.
  ASSERT_EQ(run({"set", file, "STAFF", "fdirBatch=1", "dirBatch=C:\\BATCH\\STAFF.BAT"}), 0) << err;
  std::string after = readBytes(file);
  EXPECT_EQ(after.substr(0, 4), "13~\n");
  EXPECT_EQ(after.substr(4, 6), "STAFF~");
  // Everything after the old STAFF record, that is the file less "13~" and kStaff, must reappear
  // unchanged as the tail of the rewritten file. Only the first record may differ.
  EXPECT_EQ(after.substr(after.size() - (before.size() - 3 - std::string(kStaff).size())),
            before.substr(3 + std::string(kStaff).size()));

  ASSERT_EQ(run({"delete", file, "FACULTY"}), 0) << err;
  ASSERT_EQ(run({"list", file}), 0);
  EXPECT_EQ(out, "ADMIN\nSTAFF\n");
  EXPECT_EQ(run({"delete", file, "FACULTY"}), 1);
  EXPECT_NE(err.find("no template titled \"FACULTY\""), std::string::npos);
}

// The first set gives each value field a flag of 1 and a value. The second set changes only the
// flags to 2, and show must then report the fixed values listed below in place of the ones that
// were set.
TEST_F(TemplateCommand, AFlagOf2SetsItsPairedValue) {
  ASSERT_EQ(run({"new", file}), 0);
  ASSERT_EQ(run({"set", file, "EXP", "facctExpiryDate=1", "acctExpiryDate[0]=6",
                 "acctExpiryDate[1]=30", "acctExpiryDate[2]=95", "fpwExpiryDate=1",
                 "pwExpiryDate[0]=1", "facctLowLimit=1", "acctLowLimit=50", "fmaxConnect=1",
                 "maxConnect=4", "fgrLogAllowed=1", "grLogAllowed=3", "fgrLogRemain=1",
                 "grLogRemain=2"}),
            0)
      << err;
  ASSERT_EQ(run({"set", file, "EXP", "facctExpiryDate=2", "fpwExpiryDate=2", "facctLowLimit=2",
                 "fmaxConnect=2", "fgrLogAllowed=2", "fgrLogRemain=2"}),
            0)
      << err;
  ASSERT_EQ(run({"show", file, "EXP"}), 0);
  for (const char* expected :
       {"acctExpiryDate[0]=0\n", "acctExpiryDate[1]=0\n", "acctExpiryDate[2]=0\n",
        "pwExpiryDate[0]=0\n", "acctLowLimit=-2147483648\n", "maxConnect=0\n",
        "grLogAllowed=255\n", "grLogRemain=255\n"}) {
    SCOPED_TRACE(expected);
    EXPECT_NE(out.find(std::string("\n") + expected), std::string::npos) << out;
  }
}

// Every case must fail with status 1, print the quoted reason and leave the file byte-for-byte as
// kept. This covers range limits, list and index misuse, length limits, characters the file format
// cannot store, and bad titles.
TEST_F(TemplateCommand, BadRequestsChangeNothing) {
  ASSERT_EQ(run({"new", file}), 0);
  ASSERT_EQ(run({"set", file, "STAFF", "numVolumes=1", "volName[0]=SYS"}), 0);
  const std::string kept = readBytes(file);
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"set", file, "STAFF", "shoeSize=9"}, "no field is called \"shoeSize\""},
      {{"set", file, "STAFF", "maxConnect=256"}, "not a number from 0 to 255"},
      {{"set", file, "STAFF", "pwDays=40000"}, "not a number from -32768 to 32767"},
      {{"set", file, "STAFF", "acctBalance=12abc"}, "not a number"},
      {{"set", file, "STAFF", "numGroups=11"}, "not a number from 0 to 10"},
      {{"set", file, "STAFF", "group=ADMIN"}, "is a list"},
      {{"set", file, "STAFF", "title[0]=X"}, "is not a list"},
      {{"set", file, "STAFF", "group[10]=X"}, "indexes 0 to 9"},
      {{"set", file, "STAFF", "dirHome=" + std::string(80, 'D')}, "at most 79 characters"},
      {{"set", file, "STAFF", "group[0]=A~B"}, "cannot hold"},
      {{"set", file, "STAFF", "dirLogin=WOW!"}, "cannot hold"},
      {{"set", file, "STA~FF", "fgroups=1"}, "cannot hold"},
      {{"set", file, "NEW!", "fgroups=1"}, "cannot hold"},
      {{"set", file, "TWO\nLINES", "fgroups=1"}, "cannot hold"},
      {{"set", file, std::string(48, 'T'), "fgroups=1"}, "at most 47 characters"},
      {{"set", file, "STAFF", "title="}, "needs a title"},
      // Titles no DEPARTMENT column can ever name.
      {{"set", file, " ", "fgroups=1"}, "needs a title"},
      {{"set", file, "STAFF", "title=  "}, "needs a title"},
      {{"set", file, "A\tB", "fgroups=1"}, "control character"},
      {{"set", file, "A\rB", "fgroups=1"}, "control character"},
      {{"set", file, "STAFF", "title=A\x7f"}, "control character"},
      {{"set", file, "STAFF ", "fgroups=1"}, "cannot end in a blank"},
      {{"set", file, "STAFF", "fgroups"}, "is not NAME=VALUE"},
      {{"set", dir.file("NONE.TMP"), "STAFF", "fgroups=1"}, "no such template file"},
      {{"show", file, "NOBODY"}, "no template titled"},
      {{"new", file}, "give --force"},
  };
  // The same file is reused across all cases, so a case that wrote anything would also fail every
  // comparison after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    EXPECT_EQ(run(c.args), 1);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(readBytes(file), kept);
  }
  // A set on a missing file must fail without creating that file.
  EXPECT_FALSE(fileExists(dir.file("NONE.TMP")));

  ASSERT_EQ(run({"set", file, "OTHER"}), 0);
  const std::string two = readBytes(file);
  // The new title "staff" is upper-cased to STAFF, which clashes with the existing template, so
  // the whole file stays as two.
  EXPECT_EQ(run({"set", file, "OTHER", "title=staff"}), 1);  // renaming onto another title
  EXPECT_NE(err.find("Template by that name already exists."), std::string::npos) << err;
  EXPECT_EQ(readBytes(file), two);
}

// Missing or extra arguments and unknown subcommands give status 2, including the case where no
// words are given at all.
TEST_F(TemplateCommand, UsageErrorsAreStatusTwo) {
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{},
                                             {"frobnicate"},
                                             {"new"},
                                             {"list"},
                                             {"show", file},
                                             {"set", file},
                                             {"delete", file},
                                             {"convert"},
                                             {"list", file, "extra"}}) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(run(args), 2);
  }
}

// A file without the "13~" header is in the old layout. list and set refuse it and point to
// convert. convert asks first, and both an "n" answer and empty input leave the file alone.
TEST_F(TemplateCommand, OldFilesAreRefusedUntilConverted) {
  const std::string old = "STAFF~0~0~~1~0~6~0~0~0~~~~STUDENTS~0~0~~0~0~0~~~~!";
  writeBytes(file, old);
  EXPECT_EQ(run({"list", file}), 1);
  EXPECT_NE(err.find("velmoran template convert"), std::string::npos);
  EXPECT_EQ(run({"set", file, "STAFF", "fgroups=1"}), 1);
  EXPECT_EQ(readBytes(file), old);

  EXPECT_EQ(run({"convert", file}, "n\n"), 1);  // declined at the prompt
  EXPECT_NE(err.find("Convert template file to v1.3? [y/N]"), std::string::npos);
  EXPECT_EQ(readBytes(file), old);
  EXPECT_EQ(run({"convert", file}), 1);  // no answer at all
  EXPECT_EQ(readBytes(file), old);

  ASSERT_EQ(run({"convert", file}, "yes\n"), 0) << err;
  EXPECT_EQ(out, file + ": 2 templates converted\n");
  ASSERT_EQ(run({"list", file}), 0);
  EXPECT_EQ(out, "STAFF\nSTUDENTS\n");
  ASSERT_EQ(run({"show", file, "STAFF"}), 0);
  EXPECT_NE(out.find("\nminPwLength=6\n"), std::string::npos);
  EXPECT_NE(out.find("\nfreqPw=1\n"), std::string::npos);

  // A second convert finds the header and reports that nothing is to do. The next convert shows
  // that --yes is accepted before the file name as well.
  ASSERT_EQ(run({"convert", file, "--yes"}), 0);
  EXPECT_EQ(out, file + " already has the current layout\n");

  writeBytes(file, old);
  ASSERT_EQ(run({"convert", "--yes", file}), 0) << err;
  EXPECT_EQ(readBytes(file).substr(0, 4), "13~\n");
}

// The file begins with the characters "13" but not the "13~" header line, so it must still be read
// as an old file and converted.
TEST_F(TemplateCommand, AnOldFileWhoseFirstTitleBeginsWithTheVersionIsOld) {
  const std::string old = "13TH GRADE~0~0~~0~0~0~~~~SENIORS~0~0~~0~0~0~~~~!";
  writeBytes(file, old);
  EXPECT_EQ(run({"set", file, "NEWONE"}), 1);
  EXPECT_EQ(readBytes(file), old);
  ASSERT_EQ(run({"convert", file, "--yes"}), 0) << err;
  EXPECT_EQ(out, file + ": 2 templates converted\n");
  ASSERT_EQ(run({"list", file}), 0);
  EXPECT_EQ(out, "13TH GRADE\nSENIORS\n");
}

// The second record's 60-character title is over the 47 limit. Each subcommand must refuse before
// printing anything or rewriting the file.
TEST_F(TemplateCommand, AnOverLongTitleEditedByHandIsRefusedClearly) {
  const std::string bytes = std::string("13~") + kStaff + "\n" + std::string(60, 'L') + "~0~!";
  writeBytes(file, bytes);
  for (std::vector<std::string> args : {std::vector<std::string>{"list", file},
                                        {"show", file, std::string(48, 'L')},
                                        {"set", file, "STAFF", "fgroups=1"}}) {
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(run(args), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("template 2 has a title of more than 47 characters"), std::string::npos)
        << err;
    EXPECT_EQ(readBytes(file), bytes);
  }
}

// The file is made read-only and each rewriting subcommand runs as an ordinary user. Because even
// a root process could write the file, these cases are run through asOrdinaryUser.
TEST_F(TemplateCommand, AFileTheUserCannotWriteIsRefusedByEveryRewrite) {
  const std::string current = std::string("13~") + kStaff;
  const std::string old = "STAFF~0~0~~1~0~6~0~0~0~~~~!";
  struct Case {
    std::string bytes;
    std::vector<std::string> args;
  } cases[] = {
      {current, {"set", file, "STAFF", "fgroups=1"}},
      {current, {"delete", file, "STAFF"}},
      {current, {"new", file, "--force"}},
      {old, {"convert", file, "--yes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    writeBytes(file, c.bytes);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // Refused with the open failure, as a set has always been: 1, else 10 + the status.
    EXPECT_EQ(asOrdinaryUser(directoryOf(file),
                             [&] {
                               // The result is folded into one number: 1 only for status 1
                               // together with the open-failure message, and otherwise 10 plus the
                               // status. A wrong outcome therefore shows which status it was.
                               const int rc = run(c.args);
                               return rc == 1 && err.find("Error opening file " + file) !=
                                                     std::string::npos
                                          ? 1
                                          : 10 + rc;
                             }),
              1);
    // Write permission is given back so that the next case's writeBytes can overwrite the file.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(readBytes(file), c.bytes);
  }
}

// set, delete and new --force replace the file's contents, yet its permission bits, owner and hard
// links must be kept. The owner part needs root, because only root can chown.
TEST_F(TemplateCommand, ARewriteKeepsTheFilesModeOwnerAndLinks) {
  writeBytes(file, std::string("13~") + kStaff);
  const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read | std::filesystem::perms::group_write;
  std::filesystem::permissions(file, mode);
#ifndef _WIN32
  const bool root = geteuid() == 0;
  if (root) {
    // As root, the file is handed to a different numeric owner and group, so the checks at the end
    // can see whether the rewrite kept them.
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  }
#endif
  ASSERT_EQ(run({"set", file, "STAFF", "fgroups=1"}), 0) << err;
  ASSERT_EQ(run({"set", file, "OTHER"}), 0) << err;
  ASSERT_EQ(run({"delete", file, "OTHER"}), 0) << err;
  ASSERT_EQ(run({"new", file, "--force"}), 0) << err;
  EXPECT_EQ(readBytes(file), "13~");
#ifndef _WIN32
  // Only the permission bits are compared. Masking with perms::all drops everything else that
  // status() reports.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, mode);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
#endif

#ifndef _WIN32
  // A user who may write the file of another but cannot give the copy its owner is refused.
  if (root) {
    // Owned by root and writable by all: the ordinary user may write the file but could not make
    // the replacement root-owned, so set must refuse rather than change the owner.
    std::filesystem::permissions(file, std::filesystem::perms::all);
    ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
    const std::string before = readBytes(file);
    EXPECT_EQ(asOrdinaryUser(directoryOf(file),
                             [&] {
                               const int rc = run({"set", file, "STAFF", "fgroups=1"});
                               return rc == 1 && err.find("belongs to another user") !=
                                                     std::string::npos
                                          ? 1
                                          : 10 + rc;
                             }),
              1);
    EXPECT_EQ(readBytes(file), before);
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
  }
#endif

  // A file with a second name cannot be rewritten without parting the two: refused.
  ASSERT_EQ(run({"set", file, "STAFF"}), 0) << err;
  const std::string kept = readBytes(file);
  const std::string link = dir.file("LINK.TMP");
  // With a second name on the file, a rewrite would leave the two names apart. Both set and new
  // --force must fail, and the two names must still be one file holding the same bytes.
  std::filesystem::create_hard_link(file, link);
  EXPECT_EQ(run({"set", file, "STAFF", "fgroups=1"}), 1);
  EXPECT_NE(err.find("hard links"), std::string::npos) << err;
  EXPECT_EQ(run({"new", file, "--force"}), 1);
  EXPECT_EQ(readBytes(file), kept);
  EXPECT_EQ(readBytes(link), kept);
  EXPECT_TRUE(std::filesystem::equivalent(file, link));
}

// Only the first 100 records are used, T1000 to T1099, and a warning goes to err. Adding a new
// title is refused, while deleting the hundredth removes just that record and keeps T1100 onward
// in place.
TEST_F(TemplateCommand, AFileOfMoreThanAHundredTemplatesIsUsedToItsHundredth) {
  std::string bytes = "13~";
  for (int i = 0; i < 105; ++i) bytes += "\nT" + std::to_string(1000 + i) + "~0~!";
  writeBytes(file, bytes);
  ASSERT_EQ(run({"list", file}), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 100);
  EXPECT_NE(out.find("T1099\n"), std::string::npos);
  EXPECT_EQ(out.find("T1100"), std::string::npos);
  EXPECT_NE(err.find("more than 100 templates"), std::string::npos);
  EXPECT_EQ(run({"set", file, "T1100"}), 1);  // would be a 101st
  EXPECT_EQ(readBytes(file), bytes);
  ASSERT_EQ(run({"delete", file, "T1099"}), 0);
  EXPECT_EQ(readBytes(file),
            bytes.substr(0, bytes.find("\nT1099")) + bytes.substr(bytes.find("\nT1100")));
}

TEST_F(TemplateCommand, NewWithForceEmptiesAFile) {
  writeBytes(file, std::string("13~") + kStaff);
  ASSERT_EQ(run({"new", file, "--force"}), 0);
  EXPECT_EQ(readBytes(file), "13~");
}

// "STAFF" matches the second record exactly even though "staff" comes first. "Staff" matches
// neither exactly and so falls back to the first case-insensitive match.
TEST_F(TemplateCommand, TitlesAreFoundExactlyFirstThenWithoutCase) {
  writeBytes(file, "13~\nstaff~1~!\nSTAFF~2~!");
  ASSERT_EQ(run({"show", file, "STAFF"}), 0);
  EXPECT_NE(out.find("facctExpiryDate=2\n"), std::string::npos);
  ASSERT_EQ(run({"show", file, "Staff"}), 0);
  EXPECT_NE(out.find("facctExpiryDate=1\n"), std::string::npos);
}

// The entry point wraps the same command. It prints its usage text only when the command's status
// is 2, so the successful calls above leave e without it.
TEST_F(TemplateCommand, TheProgramsEntryPointRunsTheSameCommand) {
  std::ostringstream o, e;
  EXPECT_EQ(cli::runTemplateCommand({"new", file}, o, e), 0);
  EXPECT_EQ(readBytes(file), "13~");
  EXPECT_EQ(cli::runTemplateCommand({"list", file}, o, e), 0);
  EXPECT_EQ(o.str(), "");
  // The command line's usage is the front end's: shown for a usage error only.
  EXPECT_EQ(e.str().find("usage:"), std::string::npos);
  EXPECT_EQ(cli::runTemplateCommand({"list"}, o, e), 2);
  EXPECT_NE(e.str().find("usage: velmoran template"), std::string::npos);
}

}  // namespace
}  // namespace velm
