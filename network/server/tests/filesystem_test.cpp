// Paths, directories, handles, scans, file entries and space in use.
#include <cstdio>
#include <fstream>

#include "database.h"
#include "filesystem.h"
#include "fixture.h"
#include "names.h"
#include "store.h"

namespace brivane {
namespace testing {
namespace {

namespace fs = std::filesystem;

// Creates or overwrites a host file of exactly size bytes straight in the volume's folder, so the
// server never sees it being made; std::ofstream truncates an existing file, which is how later
// tests make a file grow or shrink.
void writeFile(const fs::path& p, size_t size) {
  std::ofstream out(p, std::ios::binary);
  out << std::string(size, 'x');
}

// Each case pairs a name with whether validDosName accepts it: at most eight characters, one dot
// and a one-to-three character extension, $ allowed but no space, + or brackets; device names such
// as CON, LPT1, COM9 or CLOCK$ fail in any case and with any extension, while LPT0 passes; ".",
// "..", a trailing dot and the empty name fail.
TEST(DosNames, RulesOfTheNames) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {
      {"README.TXT", true}, {"A", true}, {"12345678.123", true}, {"$PRN.DAT", true},
      {"123456789", false}, {"A.1234", false}, {"A.B.C", false}, {".", false},
      {"..", false}, {"A B", false}, {"A+B", false}, {"A[1]", false}, {"CON", false},
      {"con.txt", false}, {"LPT1", false}, {"COM9.X", false}, {"LPT0", true}, {"CLOCK$", false},
      {"A.", false}, {"", false}, {"A*", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.ok, server::validDosName(k.name));
  }
  // Patterns are checked apart from names; dosMatch lets *.* match PUBLIC, which has no dot, while
  // in wildcardMatch ? stands for exactly one character, so J?E cannot match the four-letter JDOE.
  EXPECT_TRUE(server::validDosPattern("*.*"));
  EXPECT_TRUE(server::validDosPattern("A?C*.T*"));
  EXPECT_TRUE(server::dosMatch("*.*", "PUBLIC"));
  EXPECT_TRUE(server::dosMatch("*.TXT", "A.TXT"));
  EXPECT_FALSE(server::dosMatch("*.TXT", "A.DOC"));
  EXPECT_TRUE(server::wildcardMatch("J*E", "JDOE"));
  EXPECT_FALSE(server::wildcardMatch("J?E", "JDOE"));
}

// Two host links are planted: ESCAPE leads out of the volume to a folder in the test directory,
// INSIDE leads to PUBLIC within the volume; the cases below show that both are refused alike.
TEST_F(ServerTest, PathsNeverLeaveTheirVolume) {
  Client c = supervisor();
  fs::create_directory(dir / "outside");
  fs::create_symlink(dir / "outside", sys() / "ESCAPE");
  fs::create_symlink(sys() / "PUBLIC", sys() / "INSIDE");
  struct Case {
    const char* path;
    uint16_t code;
  } cases[] = {
      {"SYS:NEWDIR", 0},
      {"sys:/newdir2", 0},
      {"FS1/SYS:NEWDIR3", 0},
      {"SYS:\\\\NEWDIR4", 0},
      {"SYS:..", code::kInvalidPath},
      {"SYS:PUBLIC\\..\\..\\X", code::kInvalidPath},
      {"SYS:.", code::kInvalidPath},
      {"SYS:NUL", code::kInvalidPath},
      {"SYS:AUX.TXT", code::kInvalidPath},
      {"SYS:TOOLONGNAME", code::kInvalidPath},
      {"SYS:A B", code::kInvalidPath},
      {"SYS:ESCAPE\\X", code::kInvalidPath},
      {"SYS:INSIDE\\X", code::kInvalidPath},
      {"OTHER/SYS:X", code::kInvalidPath},
      {"NOVOL:X", code::kNoSuchVolume},
      {"SYS:A:B", code::kInvalidPath},
      {"NOVOLUME", code::kInvalidPath},
      {"SYS:MISSING\\CHILD", code::kInvalidPath},
      {"SYS:PUBLIC", code::kFailure},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    EXPECT_EQ(k.code, c.call(req::createDirectory(k.path)));
  }
  // sys:/newdir2 landed as NEWDIR2, so created names are stored in upper case; the two emptiness
  // checks show that nothing was made at either link's target.
  EXPECT_TRUE(fs::is_directory(sys() / "NEWDIR2"));
  EXPECT_TRUE(fs::is_empty(sys() / "PUBLIC"));
  EXPECT_TRUE(fs::is_empty(dir / "outside"));
  // hostPath on the escaping link itself is refused as well, not only creation below it.
  EXPECT_EQ(code::kInvalidPath, c.call(req::hostPath(0, "SYS:ESCAPE")));
}

TEST_F(ServerTest, HostNamesMatchWithoutRegardToCase) {
  Client c = supervisor();
  // The host folders have mixed-case names the server never made, so a lookup must match them
  // without regard to case.
  fs::create_directories(sys() / "Mixed" / "lower");
  writeFile(sys() / "Mixed" / "lower" / "notes.txt", 10);
  // The reply is a 16-bit length, the host path's bytes, then one byte giving the kind of entry.
  ASSERT_EQ(0, c.call(req::hostPath(0, "SYS:MIXED\\LOWER\\NOTES.TXT")));
  BlockReader r = c.read();
  uint16_t n = r.u16();
  std::vector<uint8_t> p = r.bytes(n);
  EXPECT_EQ((sys() / "Mixed" / "lower" / "notes.txt").string(), std::string(p.begin(), p.end()));
  EXPECT_EQ(1, r.u8());  // a file
  // NEW goes into the existing Mixed/lower rather than into a second, upper-case MIXED folder.
  EXPECT_EQ(0, c.call(req::createDirectory("SYS:MIXED\\LOWER\\NEW")));
  EXPECT_TRUE(fs::is_directory(sys() / "Mixed" / "lower" / "NEW"));
}

TEST_F(ServerTest, SubdirectoryScanWithSequences) {
  Client c = supervisor();
  const uint32_t supervisorId = c.idOf("SUPERVISOR");
  for (const char* d : {"SYS:USERS", "SYS:USERS\\ANNA", "SYS:USERS\\BERT", "SYS:USERS\\CARL"}) {
    ASSERT_EQ(0, c.call(req::createDirectory(d)));
  }
  // FILE.TXT sits among the directories and must not show up in the names collected below.
  writeFile(sys() / "USERS" / "FILE.TXT", 1);  // files are not subdirectories
  std::vector<std::string> names;
  // The scan starts at kScanStart; each reply holds a 16-byte name, 10 skipped bytes and, at
  // offset 26, the sequence to send next. The loop stops at the first nonzero code, which must be
  // kFailure for "no more entries".
  uint32_t seq = protocol::kScanStart;
  uint16_t rc;
  while ((rc = c.call(req::scanDirectoryInfo("SYS:USERS\\*", seq))) == 0) {
    BlockReader r = c.read();
    names.push_back(r.fixed(16));
    r.skip(10);
    seq = r.u32();
  }
  EXPECT_EQ(code::kFailure, rc);
  EXPECT_EQ((std::vector<std::string>{"ANNA", "BERT", "CARL"}), names);
  // With no parent directory in the pattern the scan runs over the volume's root, whose first
  // subdirectory is LOGIN.
  ASSERT_EQ(0, c.call(req::scanDirectoryInfo("SYS:*", protocol::kScanStart)));
  EXPECT_EQ("LOGIN", c.read().fixed(16));
  ASSERT_EQ(0, c.call(req::scanDirectoryInfo("SYS:USERS\\B*", protocol::kScanStart)));
  EXPECT_EQ("BERT", c.read().fixed(16));
  // read() parses the same reply again from its start, so skipping 20 bytes, the name plus four
  // more, lands on the owner, the supervisor who made BERT.
  BlockReader owner = c.read();
  owner.skip(20);
  EXPECT_EQ(supervisorId, owner.u32());
  // A missing directory in the pattern gives kInvalidPath, which tells it apart from the kFailure
  // that ends a scan.
  EXPECT_EQ(code::kInvalidPath, c.call(req::scanDirectoryInfo("SYS:NOPE\\*", protocol::kScanStart)));

  // The driver's form: a handle and a 16-bit sequence, next = returned + 1.
  ASSERT_EQ(0, c.call(req::allocTemp("SYS:USERS")));
  // The handle is the first byte of the allocTemp reply.
  uint8_t h = c.reply[0];
  names.clear();
  // Here the returned word is the entry's own sequence, so the next call asks from one past it: if
  // ANNA came back with 3, the next call asks from 4.
  uint16_t s16 = 0;
  while (c.call(req::scanDirectory(h, s16, "*")) == 0) {
    BlockReader r = c.read();
    names.push_back(r.fixed(16));
    r.skip(10);
    s16 = static_cast<uint16_t>(r.u16() + 1);
  }
  EXPECT_EQ((std::vector<std::string>{"ANNA", "BERT", "CARL"}), names);
}

TEST_F(ServerTest, DirectoryHandles) {
  Client c = supervisor();
  ASSERT_EQ(0, c.call(req::createDirectory("SYS:PUBLIC\\FONTS")));
  ASSERT_EQ(0, c.call(req::allocTemp("SYS:PUBLIC")));
  uint8_t h = c.reply[0];
  // The allocTemp reply's second byte is 0xFF here.
  EXPECT_EQ(0xFF, c.reply[1]);
  ASSERT_EQ(0, c.call(req::handlePath(h)));
  EXPECT_EQ("SYS:PUBLIC", c.read().name());
  // setHandle takes the handle to change, a base handle and a path: with h as its own base, FONTS
  // is relative to PUBLIC, and handlePath then joins the components with /.
  ASSERT_EQ(0, c.call(req::setHandle(h, h, "FONTS")));
  ASSERT_EQ(0, c.call(req::handlePath(h)));
  EXPECT_EQ("SYS:PUBLIC/FONTS", c.read().name());
  // A base of 0 with a full path sets the handle straight to the volume's root.
  ASSERT_EQ(0, c.call(req::setHandle(h, 0, "SYS:")));
  ASSERT_EQ(0, c.call(req::handlePath(h)));
  EXPECT_EQ("SYS:", c.read().name());
  // A failed setHandle gives kInvalidPath; an unknown handle such as 99 gives kBadDirectoryHandle.
  EXPECT_EQ(code::kInvalidPath, c.call(req::setHandle(h, 0, "SYS:NOPE")));
  EXPECT_EQ(code::kBadDirectoryHandle, c.call(req::setHandle(99, 0, "SYS:PUBLIC")));
  // Paths relative to a handle; a leading separator starts at the volume's root.
  ASSERT_EQ(0, c.call(req::createDirectory("LOGIN\\NEW", h)));
  EXPECT_TRUE(fs::is_directory(sys() / "LOGIN" / "NEW"));
  ASSERT_EQ(0, c.call(req::setHandle(h, 0, "SYS:PUBLIC")));
  // h now points at PUBLIC, but the leading separator starts from the root, so NEW lands in SYSTEM
  // and not in PUBLIC\SYSTEM.
  ASSERT_EQ(0, c.call(req::createDirectory("\\SYSTEM\\NEW", h)));
  EXPECT_TRUE(fs::is_directory(sys() / "SYSTEM" / "NEW"));
  // A relative path needs a handle; with neither a volume nor a handle the path is invalid.
  EXPECT_EQ(code::kInvalidPath, c.call(req::createDirectory("RELATIVE")));  // no handle
  ASSERT_EQ(0, c.call(req::freeHandle(h)));
  // A second free of the same handle finds nothing to free.
  EXPECT_EQ(code::kBadDirectoryHandle, c.call(req::freeHandle(h)));
  // Handles belong to their connection.
  Client other = supervisor();
  ASSERT_EQ(0, c.call(req::allocTemp("SYS:PUBLIC")));
  // other is logged in as the same supervisor, yet c's handle number means nothing on its
  // connection.
  EXPECT_EQ(code::kBadDirectoryHandle, other.call(req::handlePath(c.reply[0])));
}

TEST_F(ServerTest, VolumesByNumberAndName) {
  Client c = supervisor();
  // The reply is a length byte followed by a 16-byte name field; volume 1 is VOL1, four characters
  // long.
  ASSERT_EQ(0, c.call(req::volumeName(1)));
  BlockReader r = c.read();
  EXPECT_EQ(4, r.u8());
  EXPECT_EQ("VOL1", r.fixed(16));
  ASSERT_EQ(0, c.call(req::volumeName(5)));  // no such volume: success, empty name
  EXPECT_EQ(0, c.reply[0]);
  // Volume 5 is answered with a zero length, while 32 is refused outright.
  EXPECT_EQ(code::kNoSuchVolume, c.call(req::volumeName(32)));
  // The name lookup ignores case: vol1 gives number 1.
  ASSERT_EQ(0, c.call(req::volumeNumber("vol1")));
  EXPECT_EQ(1, c.reply[0]);
  EXPECT_EQ(code::kNoSuchVolume, c.call(req::volumeNumber("NOPE")));
}

TEST_F(ServerTest, DeletingDirectoriesAndStaleAssignments) {
  Client c = supervisor();
  uint32_t id = c.idOf("SUPERVISOR");
  ASSERT_EQ(0, c.call(req::createDirectory("SYS:GONE")));
  ASSERT_EQ(0, c.call(req::createDirectory("SYS:GONE\\SUB")));
  // GONE still holds SUB, so the delete is refused.
  EXPECT_EQ(code::kDirectoryNotEmpty, c.call(req::deleteDirectory("SYS:GONE")));
  ASSERT_EQ(0, c.call(req::createObject("EX", kUser)));
  uint32_t ex = c.idOf("EX");
  ASSERT_EQ(0, c.call(req::addTrustee("SYS:GONE\\SUB", ex, 0xFB)));
  // Removed behind the server's back (as the directory removal of a delete run does),
  // then made again: the old assignment does not come back.
  fs::remove_all(sys() / "GONE");
  // The same path is made again after the host removal of the old tree.
  ASSERT_EQ(0, c.call(req::createDirectory("SYS:GONE")));
  ASSERT_EQ(0, c.call(req::createDirectory("SYS:GONE\\SUB")));
  // kFailure means SUB has no trustees listed: the assignment made on the old SUB did not survive
  // its host removal.
  EXPECT_EQ(code::kFailure, c.call(req::directoryTrustees("SYS:GONE\\SUB", 0)));
  // An empty directory made through the server can be deleted through it.
  ASSERT_EQ(0, c.call(req::deleteDirectory("SYS:GONE\\SUB")));
  EXPECT_FALSE(fs::exists(sys() / "GONE" / "SUB"));
  (void)id;
}

TEST_F(ServerTest, TrusteePathsIterateToAnEmptyPath) {
  Client c = supervisor();
  ASSERT_EQ(0, c.createUser("JDOE", "pw"));
  uint32_t id = c.idOf("JDOE");
  for (const char* d : {"SYS:USERS", "SYS:USERS\\JDOE", "VOL1:DATA"}) ASSERT_EQ(0, c.call(req::createDirectory(d)));
  ASSERT_EQ(0, c.call(req::addTrustee("SYS:USERS\\JDOE", id, 0xFB)));
  ASSERT_EQ(0, c.call(req::addTrustee("SYS:MAIL", id, 0xDB)));
  ASSERT_EQ(0, c.call(req::addTrustee("VOL1:DATA", id, 0x41)));
  std::vector<std::string> paths;
  // The iterator starts at 0; each reply gives the next iterator, a word this test skips, then a
  // path, and an empty path ends the walk. Only volume 0 is asked, so VOL1:DATA does not appear.
  uint16_t it = 0;
  for (;;) {
    ASSERT_EQ(0, c.call(req::trusteePaths(id, 0, it)));
    BlockReader r = c.read();
    it = r.u16();
    r.u16();
    std::string p = r.name();
    if (p.empty()) break;
    paths.push_back(p);
  }
  EXPECT_EQ((std::vector<std::string>{"SYS:MAIL", "SYS:USERS\\JDOE"}), paths);
  // Volume 1 is asked separately and yields its one assignment after the four leading bytes.
  ASSERT_EQ(0, c.call(req::trusteePaths(id, 1, 0)));
  BlockReader r = c.read();
  r.skip(4);
  EXPECT_EQ("VOL1:DATA", r.name());
  // An unknown volume and an unknown object are refused with different codes.
  EXPECT_EQ(code::kNoSuchVolume, c.call(req::trusteePaths(id, 7, 0)));
  EXPECT_EQ(code::kNoSuchObject, c.call(req::trusteePaths(0x7FFFFFFF, 0, 0)));
}

// A link one user plants in his home to another user's home gives him nothing there:
// every request through the link is refused, so rights follow the real folder.
TEST_F(ServerTest, HostLinksInsideAVolumeAreRefused) {
  Client admin = supervisor();
  Client mallory = user("MALLORY");
  ASSERT_EQ(0, admin.createUser("ALICE", "pw"));
  ASSERT_EQ(0, admin.call(req::createDirectory("SYS:HOME")));
  ASSERT_EQ(0, admin.call(req::createDirectory("SYS:HOME\\MALLORY")));
  ASSERT_EQ(0, admin.call(req::createDirectory("SYS:HOME\\ALICE")));
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:HOME\\MALLORY", admin.idOf("MALLORY"), 0xFB)));
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:HOME\\ALICE", admin.idOf("ALICE"), 0xFB)));
  writeFile(sys() / "HOME" / "ALICE" / "SECRET.TXT", 10);
  // One link leads from MALLORY's home into ALICE's home; the other is relative and leads to her
  // file.
  fs::create_symlink(sys() / "HOME" / "ALICE", sys() / "HOME" / "MALLORY" / "ALICE");
  fs::create_symlink("../ALICE/SECRET.TXT", sys() / "HOME" / "MALLORY" / "S.TXT");
  // Without any link MALLORY has no rights in ALICE's home, so a link would be his only way in.
  ASSERT_EQ(code::kNoDirectoryRights, mallory.call(req::scanDirectoryInfo("SYS:HOME\\ALICE", 0)));
  struct Case {
    const char* what;
    Req request;
  } cases[] = {
      {"host path below the link", req::hostPath(0, "SYS:HOME\\MALLORY\\ALICE\\SECRET.TXT")},
      {"host path of a file link", req::hostPath(0, "SYS:HOME\\MALLORY\\S.TXT")},
      {"handle on the link", req::allocTemp("SYS:HOME\\MALLORY\\ALICE")},
      {"directory through the link", req::createDirectory("SYS:HOME\\MALLORY\\ALICE\\NEW")},
      {"scan through the link", req::scanDirectoryInfo("SYS:HOME\\MALLORY\\ALICE\\*", 0)},
      {"trustee through the link",
       req::addTrustee("SYS:HOME\\MALLORY\\ALICE", admin.idOf("MALLORY"), 0xFB)},
      {"file noted through the link", req::noteFile(0, "SYS:HOME\\MALLORY\\ALICE\\SECRET.TXT")},
  };
  // Each request through a link must end with kInvalidPath, a path error and not a rights error,
  // whatever the request.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(code::kInvalidPath, mallory.call(k.request));
  }
  // The refused createDirectory made nothing at the link's target.
  EXPECT_FALSE(fs::exists(sys() / "HOME" / "ALICE" / "NEW"));
  // The link is not listed either.
  EXPECT_EQ(code::kFailure, mallory.call(req::scanDirectoryInfo("SYS:HOME\\MALLORY\\*", 0)));
  // The supervisor is refused too: a link is never a way into a folder.
  EXPECT_EQ(code::kInvalidPath, admin.call(req::hostPath(0, "SYS:HOME\\MALLORY\\ALICE")));
}

// NoteFileCreated claims only a file nobody owns yet, where the caller may create; a file
// with a recorded owner (another user's login script) stays that owner's.
TEST_F(ServerTest, NoteFileCreatedNeverTakesAnotherUsersFile) {
  Client admin = supervisor();
  Client mallory = user("MALLORY");
  Client alice = user("ALICE");
  const uint32_t aliceId = admin.idOf("ALICE"), malloryId = admin.idOf("MALLORY");
  ASSERT_EQ(0, admin.call(req::createDirectory("SYS:SHARED")));
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:SHARED", aliceId, 0x4B)));
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:SHARED", malloryId, 0x4B)));
  writeFile(sys() / "SHARED" / "ALICE.DAT", 4096 * 2);
  // ALICE notes her file first, which makes her its recorded owner.
  ASSERT_EQ(0, alice.call(req::noteFile(0, "SYS:SHARED\\ALICE.DAT")));
  // The administrator's file for Alice in the mail directory (her login script).
  char hex[16];
  // The mail directory is named by the user's id in upper-case hex without leading zeros: an id of
  // 0x1A2B gives SYS:MAIL\1A2B.
  std::snprintf(hex, sizeof hex, "%X", aliceId);
  const std::string mail = std::string("SYS:MAIL\\") + hex;
  ASSERT_EQ(0, admin.call(req::createDirectory(mail)));
  ASSERT_EQ(0, admin.call(req::addTrustee(mail, aliceId, 0xDB)));
  writeFile(sys() / "MAIL" / hex / "LOGIN", 10);
  // Noting as the supervisor records him as owner of LOGIN.
  ASSERT_EQ(0, admin.call(req::noteFile(0, mail + "\\LOGIN")));
  // Looks up one entry's owner through a fresh temporary handle, reading it high byte first at
  // offset 32 of the scanEntry record, then frees the handle so the repeated lookups leave no
  // handles behind.
  auto owner = [&](const std::string& dirPath, const std::string& name) {
    EXPECT_EQ(0, admin.call(req::allocTemp(dirPath)));
    const uint8_t h = admin.reply[0];
    EXPECT_EQ(0, admin.call(req::scanEntry(h, 0xFF, name)));
    BlockReader e = admin.read();
    e.skip(32);
    const uint32_t id = e.u32();  // the owner, in wire order
    admin.call(req::freeHandle(h));
    return id;
  };
  const uint32_t supervisorId = admin.idOf("SUPERVISOR");
  ASSERT_EQ(aliceId, owner("SYS:SHARED", "ALICE.DAT"));
  ASSERT_EQ(supervisorId, owner(mail, "LOGIN"));
  struct Case {
    const char* what;
    std::string dir, name;
    uint16_t code;
    uint32_t ownerAfter;
  } cases[] = {
      {"another user's file", "SYS:SHARED", "ALICE.DAT", code::kNoCreatePrivilege, aliceId},
      {"another user's login script", mail, "LOGIN", code::kNoCreatePrivilege, supervisorId},
  };
  // MALLORY holds the same assignment in SHARED as ALICE, yet each note of an owned file is
  // refused and the owner stays as it was.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(k.code, mallory.call(req::noteFile(0, k.dir + "\\" + k.name)));
    EXPECT_EQ(k.ownerAfter, owner(k.dir, k.name));
  }
  // A new file nobody has claimed is his to claim, once; noting his own again is fine.
  writeFile(sys() / "SHARED" / "NEW.DAT", 1);
  EXPECT_EQ(0, mallory.call(req::noteFile(0, "SYS:SHARED\\NEW.DAT")));
  EXPECT_EQ(malloryId, owner("SYS:SHARED", "NEW.DAT"));
  // Noting his own file again succeeds; after that ALICE cannot take it, since it now has an
  // owner.
  EXPECT_EQ(0, mallory.call(req::noteFile(0, "SYS:SHARED\\NEW.DAT")));
  EXPECT_EQ(code::kNoCreatePrivilege, alice.call(req::noteFile(0, "SYS:SHARED\\NEW.DAT")));
  // Without the Create right nothing is claimed, even a file without an owner.
  writeFile(sys() / "PUBLIC" / "FREE.DAT", 1);
  // MALLORY has no assignment in PUBLIC, so even this unowned file cannot be claimed.
  EXPECT_EQ(code::kNoCreatePrivilege, mallory.call(req::noteFile(0, "SYS:PUBLIC\\FREE.DAT")));
  // The supervisor may give any file to himself.
  EXPECT_EQ(0, admin.call(req::noteFile(0, "SYS:SHARED\\ALICE.DAT")));
  EXPECT_EQ(supervisorId, owner("SYS:SHARED", "ALICE.DAT"));
}

TEST_F(ServerTest, SpaceLimitsAndBlocksInUse) {
  Client admin = supervisor();
  Client jdoe = user("JDOE");
  uint32_t id = admin.idOf("JDOE");
  ASSERT_EQ(0, admin.call(req::createDirectory("SYS:HOME")));
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:HOME", id, 0xFB)));
  // Before any limit is set, the reply gives 0x40000000 as the limit and 0 blocks in use.
  ASSERT_EQ(0, admin.call(req::getRestriction(0, id)));
  BlockReader r0 = admin.read();
  EXPECT_EQ(0x40000000u, r0.u32());
  EXPECT_EQ(0u, r0.u32());
  ASSERT_EQ(0, admin.call(req::setLimit(0, id, 2500)));
  // The user makes a directory (he owns it and what lands in it) and notes a file.
  ASSERT_EQ(0, jdoe.call(req::createDirectory("SYS:HOME\\WORK")));
  // At 4096 bytes a block with sizes rounded up, 5000 bytes give 2 blocks, 1 byte gives 1 and
  // 12288 give 3, so JDOE's total is 6.
  writeFile(sys() / "HOME" / "WORK" / "A.DAT", 5000);       // 2 blocks
  writeFile(sys() / "HOME" / "WORK" / "B.DAT", 1);          // 1 block
  writeFile(sys() / "HOME" / "C.DAT", 4096 * 3);            // 3 blocks once noted
  // ADMIN.DAT is neither in a directory JDOE made nor noted by him, so it adds nothing to his
  // count.
  writeFile(sys() / "HOME" / "ADMIN.DAT", 100);             // not his
  ASSERT_EQ(0, jdoe.call(req::noteFile(0, "SYS:HOME\\C.DAT")));
  ASSERT_EQ(0, jdoe.call(req::getRestriction(0, id)));
  BlockReader r = jdoe.read();
  EXPECT_EQ(2500u, r.u32());
  EXPECT_EQ(6u, r.u32());
  // The limit set on volume 0 leaves volume 1 unrestricted and empty for him.
  ASSERT_EQ(0, admin.call(req::getRestriction(1, id)));
  BlockReader r1 = admin.read();
  EXPECT_EQ(0x40000000u, r1.u32());
  EXPECT_EQ(0u, r1.u32());
  // 0x40000000 and above mean no limit, as does removing the restriction.
  ASSERT_EQ(0, admin.call(req::setLimit(0, id, 0x40000000)));
  ASSERT_EQ(0, admin.call(req::getRestriction(0, id)));
  EXPECT_EQ(0x40000000u, admin.read().u32());
  // A real limit of 10 is set first so that removing it has something to undo.
  ASSERT_EQ(0, admin.call(req::setLimit(0, id, 10)));
  ASSERT_EQ(0, admin.call(req::removeRestriction(0, id)));
  ASSERT_EQ(0, admin.call(req::getRestriction(0, id)));
  EXPECT_EQ(0x40000000u, admin.read().u32());
  // Volume 9 does not exist.
  EXPECT_EQ(code::kNoSuchVolume, admin.call(req::setLimit(9, id, 10)));
}

TEST_F(ServerTest, FileEntriesInBothStyles) {
  Client c = supervisor();
  writeFile(sys() / "PUBLIC" / "REPORT.TXT", 1234);
  ASSERT_EQ(0, c.call(req::allocTemp("SYS:PUBLIC")));
  uint8_t h = c.reply[0];
  // With the extended directory enabled the probe answers with 128 bytes.
  ASSERT_EQ(0, c.call(req::probeExtended()));
  EXPECT_EQ(128u, c.reply.size());

  const uint32_t supervisorId = c.idOf("SUPERVISOR");
  // The 132-byte record holds the entry number low byte first at 0, attributes at 8, the owner
  // high byte first at 32, the size at 52, the name's length at 56 and a 12-byte name at 57.
  ASSERT_EQ(0, c.call(req::scanEntry(h, 0xAF, "REPORT.TXT")));
  ASSERT_EQ(132u, c.reply.size());
  BlockReader e = c.read();
  uint32_t number = e.u32le();
  e.skip(4);
  EXPECT_EQ(0u, e.u32le());  // no attributes yet
  e.skip(20);
  EXPECT_EQ(supervisorId, e.u32());  // owner, in wire order
  e.skip(16);
  EXPECT_EQ(1234u, e.u32le());
  EXPECT_EQ(10, e.u8());
  EXPECT_EQ("REPORT.TXT", e.fixed(12));

  // The entry number read above is what picks the entry to change.
  ASSERT_EQ(0, c.call(req::setEntry(h, 0xAF, number, protocol::kAttrSharable | protocol::kAttrDeleteInhibit)));
  ASSERT_EQ(0, c.call(req::scanEntry(h, 0xAF, "REPORT.TXT")));
  BlockReader e2 = c.read();
  e2.skip(8);
  EXPECT_EQ(protocol::kAttrSharable | protocol::kAttrDeleteInhibit, e2.u32le());
  ASSERT_EQ(0, c.call(req::entryRights(h, "REPORT.TXT")));
  // The supervisor's rights on the file come back as 0x1FF.
  EXPECT_EQ(0x1FF, c.read().u16le());

  // Directories match only when the search attributes ask for them.
  ASSERT_EQ(0, c.call(req::createDirectory("SYS:PUBLIC\\SUB")));
  // The search attributes 0xAF and 0xBF differ only in bit 0x10, and only 0xBF finds the directory
  // SUB.
  EXPECT_EQ(code::kFailure, c.call(req::scanEntry(h, 0xAF, "SUB")));
  ASSERT_EQ(0, c.call(req::scanEntry(h, 0xBF, "SUB")));
  BlockReader d = c.read();
  d.skip(8);
  EXPECT_TRUE(d.u32le() & protocol::kAttrDirectory);

  // The old style: the same attributes in two bytes, numbers high byte first.
  ASSERT_EQ(0, c.call(req::scanFileInfo(h, "REPORT.TXT")));
  ASSERT_EQ(94u, c.reply.size());
  BlockReader o = c.read();
  o.u16();
  EXPECT_EQ("REPORT.TXT", o.fixed(14));
  EXPECT_EQ(0x80, o.u8());
  EXPECT_EQ(0x00, o.u8());
  EXPECT_EQ(1234u, o.u32());
  // The old-style write sends 0x00 and 0x10 as the two attribute bytes.
  ASSERT_EQ(0, c.call(req::setFileInfo(h, "REPORT.TXT", 0x00, 0x10)));
  ASSERT_EQ(0, c.call(req::scanEntry(h, 0xAF, "REPORT.TXT")));
  BlockReader e3 = c.read();
  e3.skip(8);
  // Old-style writes keep the bits they do not carry (delete inhibit).
  EXPECT_EQ(protocol::kAttrTransactional | protocol::kAttrDeleteInhibit, e3.u32le());
  // An absent file gives kFailure, not a path error.
  EXPECT_EQ(code::kFailure, c.call(req::scanFileInfo(h, "NOFILE.TXT")));

  // Attribute changes need the Modify right.
  Client jdoe = user("JDOE");
  // JDOE's assignment of 0x41 is exactly what entryRights reports for him below.
  ASSERT_EQ(0, c.call(req::addTrustee("SYS:PUBLIC", c.idOf("JDOE"), 0x41)));
  ASSERT_EQ(0, jdoe.call(req::allocTemp("SYS:PUBLIC")));
  uint8_t jh = jdoe.reply[0];
  EXPECT_EQ(code::kNoModifyPrivilege, jdoe.call(req::setFileInfo(jh, "REPORT.TXT", 0x80, 0)));
  ASSERT_EQ(0, jdoe.call(req::entryRights(jh, "REPORT.TXT")));
  EXPECT_EQ(0x41, jdoe.read().u16le());
}

// A workstation sends SetEntry back with the record as ScanEntry gave it: the entry
// number is the record's first four bytes, low byte first like the rest of the record.
TEST_F(ServerTest, SetEntryTakesTheRecordAsScanEntryGaveIt) {
  Client c = supervisor();
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) writeFile(sys() / "PUBLIC" / name, 10);
  ASSERT_EQ(0, c.call(req::allocTemp("SYS:PUBLIC")));
  const uint8_t h = c.reply[0];
  ASSERT_EQ(0, c.call(req::scanEntry(h, 0xAF, "C.TXT")));
  // The whole reply is copied, entry number in bytes 0 to 3 included, and sent back as the record.
  std::vector<uint8_t> record = c.reply;
  // The attribute word at offset 8 is low byte first, so byte 8 is its lowest byte and byte 10 its
  // third.
  record[8] = 0x80;   // sharable
  record[10] = 0x04;  // delete inhibit
  ASSERT_EQ(0, c.call(req::setEntryRecord(h, 0xAF, record)));
  ASSERT_EQ(0, c.call(req::scanEntry(h, 0xAF, "C.TXT")));
  BlockReader e = c.read();
  e.skip(8);
  EXPECT_EQ(protocol::kAttrSharable | protocol::kAttrDeleteInhibit, e.u32le());
  // B.TXT is unchanged, so the entry was chosen by the record's number and not by position.
  ASSERT_EQ(0, c.call(req::scanEntry(h, 0xAF, "B.TXT")));
  e = c.read();
  e.skip(8);
  EXPECT_EQ(0u, e.u32le());  // its neighbour is untouched
  // Without Modify in the directory the same request is refused and changes nothing.
  Client jdoe = user("JDOE");
  ASSERT_EQ(0, c.call(req::addTrustee("SYS:PUBLIC", c.idOf("JDOE"), 0x41)));
  ASSERT_EQ(0, jdoe.call(req::allocTemp("SYS:PUBLIC")));
  const uint8_t jh = jdoe.reply[0];
  ASSERT_EQ(0, jdoe.call(req::scanEntry(jh, 0xAF, "B.TXT")));
  std::vector<uint8_t> theirs = jdoe.reply;
  theirs[8] = 0x80;
  // JDOE has 0x41 in PUBLIC, which lets him read the record but not write it back.
  EXPECT_EQ(code::kNoModifyPrivilege, jdoe.call(req::setEntryRecord(jh, 0xAF, theirs)));
  ASSERT_EQ(0, c.call(req::scanEntry(h, 0xAF, "B.TXT")));
  e = c.read();
  e.skip(8);
  EXPECT_EQ(0u, e.u32le());
}

namespace {
// Packs year since 1980, month and day into 7, 4 and 5 bits: 1995-06-15 gives (15<<9)|(6<<5)|15 =
// 7680+192+15 = 7887.
uint16_t packDate(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Seconds are stored halved, so odd seconds are lost: 10:20:30 gives (10<<11)|(20<<5)|15 =
// 20480+640+15 = 21135.
uint16_t packTime(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}
// Writes the word high byte first, the order the old-style record uses.
void putWord(std::vector<uint8_t>& r, size_t at, uint16_t v) {
  r[at] = static_cast<uint8_t>(v >> 8);
  r[at + 1] = static_cast<uint8_t>(v);
}
// Writes the high word first, so the four bytes run high to low.
void putLong(std::vector<uint8_t>& r, size_t at, uint32_t v) {
  putWord(r, at, static_cast<uint16_t>(v >> 16));
  putWord(r, at + 2, static_cast<uint16_t>(v));
}
// Reads back a word that putWord wrote.
uint16_t wordAt(const std::vector<uint8_t>& r, size_t at) {
  return static_cast<uint16_t>((r[at] << 8) | r[at + 1]);
}
}  // namespace

// SetFileInfo keeps the dates and the owner of the record it is given: the Modify right
// changes attributes and dates; a new owner takes a supervisor. A record sent back as it
// was read changes nothing, so anyone with Modify may send it.
TEST_F(ServerTest, SetFileInfoSetsDatesAndOwner) {
  Client admin = supervisor();
  Client jdoe = user("JDOE");
  Client reader = user("JSMITH");
  writeFile(sys() / "PUBLIC" / "REPORT.TXT", 64);
  const uint32_t jdoeId = admin.idOf("JDOE");
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:PUBLIC", jdoeId, 0xC1)));
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:PUBLIC", admin.idOf("JSMITH"), 0x41)));
  ASSERT_EQ(0, admin.call(req::allocTemp("SYS:PUBLIC")));
  const uint8_t ah = admin.reply[0];
  ASSERT_EQ(0, jdoe.call(req::allocTemp("SYS:PUBLIC")));
  const uint8_t jh = jdoe.reply[0];
  ASSERT_EQ(0, reader.call(req::allocTemp("SYS:PUBLIC")));
  const uint8_t rh = reader.reply[0];

  // Drops the first two bytes of the scanFileInfo reply. The record then holds the name at 0,
  // attributes at 14, size at 16, dates and times at 20 to 26, owner at 28 and archive date and
  // time at 32 and 34.
  auto readRecord = [&]() {
    EXPECT_EQ(0, admin.call(req::scanFileInfo(ah, "REPORT.TXT")));
    return std::vector<uint8_t>(admin.reply.begin() + 2, admin.reply.end());
  };
  const std::vector<uint8_t> original = readRecord();
  const uint32_t supervisorId = admin.idOf("SUPERVISOR");

  struct Case {
    const char* what;
    Client* client;
    uint8_t handle;
    bool newDates;
    uint32_t owner;  // 0: as read
    uint16_t code;
  } cases[] = {
      {"unchanged, no Modify", &reader, rh, false, 0, code::kNoModifyPrivilege},
      {"unchanged, Modify", &jdoe, jh, false, 0, 0},
      {"dates, no Modify", &reader, rh, true, 0, code::kNoModifyPrivilege},
      {"dates and a new owner, Modify only", &jdoe, jh, true, jdoeId, code::kNoModifyPrivilege},
      {"an owner that does not exist", &admin, ah, false, 0x7F7F7F7Fu, code::kNoSuchObject},
      {"dates, Modify", &jdoe, jh, true, 0, 0},
      {"a new owner, supervisor", &admin, ah, false, jdoeId, 0},
  };
  const uint16_t created = packDate(1995, 6, 15), accessed = packDate(1996, 1, 2);
  const uint16_t updated = packDate(1997, 3, 4), updatedAt = packTime(10, 20, 30);
  const uint16_t archived = packDate(1998, 5, 6), archivedAt = packTime(8, 0, 0);
  // Each case starts from the record as it is stored now, so a refused case leaves nothing behind.
  // The final state comes only from the "dates, Modify" and "a new owner, supervisor" cases.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<uint8_t> record = readRecord();
    if (k.newDates) {
      putWord(record, 20, created);
      putWord(record, 22, accessed);
      putWord(record, 24, updated);
      putWord(record, 26, updatedAt);
      putWord(record, 32, archived);
      putWord(record, 34, archivedAt);
    }
    // An owner of 0 leaves the owner that was read in the record.
    if (k.owner) putLong(record, 28, k.owner);
    EXPECT_EQ(k.code, k.client->call(req::setFileInfoRecord(k.handle, "REPORT.TXT", record)));
  }
  const std::vector<uint8_t> now = readRecord();
  EXPECT_EQ(created, wordAt(now, 20));
  EXPECT_EQ(accessed, wordAt(now, 22));
  EXPECT_EQ(updated, wordAt(now, 24));
  EXPECT_EQ(updatedAt, wordAt(now, 26));
  EXPECT_EQ(jdoeId, (static_cast<uint32_t>(wordAt(now, 28)) << 16) | wordAt(now, 30));
  EXPECT_EQ(archived, wordAt(now, 32));
  EXPECT_EQ(archivedAt, wordAt(now, 34));
  EXPECT_NE(supervisorId, jdoeId);
  // The record always carried the size as read, and the stored size is still the file's own.
  EXPECT_EQ(wordAt(original, 16), wordAt(now, 16));  // the size is the file's own
  EXPECT_EQ(wordAt(original, 18), wordAt(now, 18));
  // The extended record tells the same, low byte first.
  ASSERT_EQ(0, admin.call(req::scanEntry(ah, 0xAF, "REPORT.TXT")));
  BlockReader e = admin.read();
  e.skip(28);
  EXPECT_EQ(0u, e.u16le());
  EXPECT_EQ(created, e.u16le());
  EXPECT_EQ(jdoeId, e.u32());
  EXPECT_EQ(archivedAt, e.u16le());
  EXPECT_EQ(archived, e.u16le());
  e.skip(4);
  EXPECT_EQ(updatedAt, e.u16le());
  EXPECT_EQ(updated, e.u16le());
}

// Builds its own server in a fresh folder, outside the fixture, with the extended directory
// switched off.
TEST(ExtendedDirectory, ServerWithoutItAnswersFBh) {
  auto dir = freshFolder("oldstyle");
  server::InitOptions o;
  o.server = "OLD";
  o.supervisorPassword = "pw";
  o.extendedDirectory = false;
  std::string error;
  ASSERT_TRUE(server::initServer(dir, o, &error)) << error;
  auto net = server::Network::open(dir);
  Client c(net->connect("OLD"));
  ASSERT_EQ(0, c.login("SUPERVISOR", "pw"));
  // Without the extended directory the probe is refused with kNoSuchProperty.
  EXPECT_EQ(code::kNoSuchProperty, c.call(req::probeExtended()));
  ASSERT_EQ(0, c.call(req::allocTemp("SYS:")));
  // The old-style scan with a wildcard still works on such a server.
  EXPECT_EQ(0, c.call(req::scanFileInfo(c.reply[0], "*", 0xFFFF, 0x10 | 7)));
  // This folder is not the fixture's, so the test removes it itself.
  fs::remove_all(dir);
}

// A directory made anew where one was removed through the host file system starts clean:
// the assignments of the old one and of its subdirectories do not come back, while those
// of a neighbour whose name begins alike stay.
TEST_F(ServerTest, ADirectoryMadeAgainStartsWithoutTheOldAssignments) {
  Client admin = supervisor();
  Client jdoe = user("JDOE");
  const uint32_t id = admin.idOf("JDOE");
  for (const char* path : {"SYS:OLD", "SYS:OLD\\SUB", "SYS:OLDER"})
    ASSERT_EQ(0, admin.call(req::createDirectory(path))) << path;
  for (const char* path : {"SYS:OLD", "SYS:OLD\\SUB", "SYS:OLDER"})
    ASSERT_EQ(0, admin.call(req::addTrustee(path, id, 0x41))) << path;
  // Removing OLD on the host takes OLD\SUB with it, while OLDER is left in place.
  fs::remove_all(sys() / "OLD");
  ASSERT_EQ(0, admin.call(req::createDirectory("SYS:OLD")));
  ASSERT_EQ(0, admin.call(req::createDirectory("SYS:OLD\\SUB")));
  const struct {
    const char* path;
    uint16_t rights;
  } cases[] = {{"SYS:OLD", 0}, {"SYS:OLD\\SUB", 0}, {"SYS:OLDER", 0x41}};
  // effectiveRights answers a word high byte first. OLDER keeps 0x41 while OLD and OLD\SUB get 0,
  // so the clearing goes by whole path components and not by string prefix.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(0, jdoe.call(req::effectiveRights(c.path)));
    EXPECT_EQ(c.rights, jdoe.read().u16());
  }
}

// The disk use of every object, counted both ways (from each entry it owns, and in one
// walk of the volume), and as GetVolumeRestriction reports it: all three agree, also
// after files change straight in the volume's folder.
TEST_F(ServerTest, BlocksInUseAgreeBothWaysAndFollowTheHostFolder) {
  Client admin = supervisor();
  Client jdoe = user("JDOE");
  Client mary = user("MARY");
  const uint32_t supervisorId = admin.idOf("SUPERVISOR");
  const uint32_t jdoeId = admin.idOf("JDOE");
  const uint32_t maryId = admin.idOf("MARY");
  for (const char* d : {"SYS:HOME", "SYS:HOME\\SHARED", "SYS:KEEP"}) {
    ASSERT_EQ(0, admin.call(req::createDirectory(d)));
  }
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:HOME", jdoeId, 0xFB)));
  ASSERT_EQ(0, admin.call(req::addTrustee("SYS:HOME", maryId, 0xFB)));
  ASSERT_EQ(0, jdoe.call(req::createDirectory("SYS:HOME\\JDOE")));
  ASSERT_EQ(0, mary.call(req::createDirectory("SYS:HOME\\JDOE\\MARYS")));  // hers, inside his
  ASSERT_EQ(0, jdoe.call(req::createDirectory("SYS:HOME\\GONE")));
  writeFile(sys() / "HOME" / "JDOE" / "A.DAT", 5000);
  writeFile(sys() / "HOME" / "JDOE" / "MARYS" / "B.DAT", 4096 * 4);
  // One byte over two blocks rounds up to 3 blocks for NOTED.DAT; FREE.DAT is never noted.
  writeFile(sys() / "HOME" / "SHARED" / "NOTED.DAT", 4096 * 2 + 1);
  writeFile(sys() / "HOME" / "SHARED" / "FREE.DAT", 10);
  writeFile(sys() / "ROOT.DAT", 9000);
  writeFile(sys() / "KEEP" / "K.DAT", 1);
  ASSERT_EQ(0, mary.call(req::noteFile(0, "SYS:HOME\\SHARED\\NOTED.DAT")));
  // Opens the server's database file directly so the two FileSystem counters can be called as the
  // supervisor.
  auto db = server::Database::open(dir / "FS1" / "bindery.db", false, nullptr);
  ASSERT_TRUE(db);
  const server::ServerFiles files{"FS1", dir / "FS1"};
  const server::Caller caller = server::loadCaller(*db, supervisorId);
  // Builds a fresh FileSystem on each call, so the second check sees the host changes. For each
  // object the per-entry count, the one-walk count and the in-use value from GetVolumeRestriction
  // must all equal the wanted number of blocks.
  auto check = [&](const char* when, const std::vector<std::pair<uint32_t, uint32_t>>& wanted) {
    SCOPED_TRACE(when);
    server::FileSystem fsys(*db, files, caller);
    for (const auto& [id, blocks] : wanted) {
      SCOPED_TRACE(id);
      EXPECT_EQ(blocks, fsys.blocksInUseByEntries(id, 0));
      EXPECT_EQ(blocks, fsys.blocksInUseInOneWalk(id, 0));
      ASSERT_EQ(0, admin.call(req::getRestriction(0, id)));
      BlockReader r = admin.read();
      r.u32();
      EXPECT_EQ(blocks, r.u32());
    }
  };
  // SUPERVISOR: ROOT.DAT 3, FREE.DAT 1, K.DAT 1. JDOE: A.DAT 2. MARY: B.DAT 4, NOTED.DAT 3.
  check("as the server left it", {{supervisorId, 5}, {jdoeId, 2}, {maryId, 7}});
  // Straight in the folder: a file grows, one appears in his directory, a directory he
  // owns becomes a file (nobody's), a host link leads into hers (never followed).
  writeFile(sys() / "HOME" / "JDOE" / "A.DAT", 4096 * 10);
  // A:DAT now has 40960 bytes, 10 blocks, and NEW.DAT adds 1 in JDOE's directory, so his total
  // becomes 11.
  writeFile(sys() / "HOME" / "JDOE" / "NEW.DAT", 1);
  // GONE was a directory JDOE made; the 8-block file put in its place belongs to nobody, so no
  // one's count changes.
  fs::remove_all(sys() / "HOME" / "GONE");
  writeFile(sys() / "HOME" / "GONE", 4096 * 8);
  std::error_code ec;
  // The link sits in the supervisor's KEEP and leads to MARY's MARYS. It is not followed, so MARY
  // stays at 7 and the supervisor at 5.
  fs::create_directory_symlink(sys() / "HOME" / "JDOE" / "MARYS", sys() / "KEEP" / "LINK", ec);
  ASSERT_FALSE(ec);
  check("after changes in the host folder", {{supervisorId, 5}, {jdoeId, 11}, {maryId, 7}});
}

}  // namespace
}  // namespace testing
}  // namespace brivane
