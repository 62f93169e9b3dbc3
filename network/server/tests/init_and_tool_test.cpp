// What a new server holds, and the network's tool brivane run as a program.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "database.h"
#include "fixture.h"

namespace brivane {
namespace testing {
namespace {

namespace fs = std::filesystem;

// Result of one tool run: the exit status (-1 when the tool could not be started or did not exit
// on its own) and everything it wrote to standard output.
struct ToolRun {
  int status;
  std::string out;
};

// Runs the tool from VELM_BIN_DIR, or from the current directory when that is unset, through the
// shell with stderr discarded. It reads stdout in 4096-byte chunks until end of file, then pclose
// waits for the process and returns its wait status.
ToolRun brivaneTool(const std::string& args) {
  const char* bin = std::getenv("VELM_BIN_DIR");
  std::string cmd = std::string(bin ? bin : ".") + "/brivane " + args + " 2>/dev/null";
  ToolRun r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  // If popen fails, the result keeps status -1 and empty output.
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  // Only a normal exit yields a status. A run ended by a signal gives -1, so any expected status
  // of 0, 1 or 2 fails.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// A new server holds the standard SYS folders, the extra volume VOL1 and a server folder closed to
// group and others. Its bindery shows an anonymous connection only the server object, and gives
// EVERYONE its rights on SYS.
TEST_F(ServerTest, NewServerLayout) {
  for (const char* d : {"LOGIN", "MAIL", "PUBLIC", "SYSTEM", "MAIL/10001"}) {
    EXPECT_TRUE(fs::is_directory(sys() / d)) << d;
  }
  EXPECT_TRUE(fs::is_directory(dir / "FS1" / "volumes" / "VOL1"));
  auto perms = fs::status(dir / "FS1").permissions();
  // Masking with group_all and others_all must leave nothing set: the owner alone may enter the
  // server's folder.
  EXPECT_EQ(fs::perms::none, perms & (fs::perms::group_all | fs::perms::others_all));

  // Before a login: the server object and its address are readable, nothing else is.
  Client anon = connect();
  // An anonymous wildcard scan of server objects must succeed. The test skips the reply's first 6
  // bytes and reads the name from the 48-byte field after them.
  ASSERT_EQ(0, anon.call(req::scanObject(protocol::kScanStart, kServer, "*")));
  BlockReader r = anon.read();
  r.skip(6);
  EXPECT_EQ("FS1", r.fixed(48));
  ASSERT_EQ(0, anon.call(req::readValue("FS1", kServer, 1, "NET_ADDRESS")));
  // NET_ADDRESS must be readable without a login, and the whole reply is 130 bytes long.
  EXPECT_EQ(130u, anon.reply.size());
  // The group EVERYONE exists, as the supervisor's checks below show, yet an anonymous lookup
  // reports kNoSuchObject.
  EXPECT_EQ(code::kNoSuchObject, anon.call(req::objectId("EVERYONE", kGroup)));

  Client c = supervisor();
  // SUPERVISOR must be in EVERYONE's GROUP_MEMBERS, and EVERYONE in SUPERVISOR's SECURITY_EQUALS:
  // the membership is kept on both sides.
  EXPECT_EQ(0, c.call(req::setOp(svc::kIsObjectInSet, "EVERYONE", kGroup, "GROUP_MEMBERS",
                                 "SUPERVISOR", kUser)));
  EXPECT_EQ(0, c.call(req::setOp(svc::kIsObjectInSet, "SUPERVISOR", kUser, "SECURITY_EQUALS",
                                 "EVERYONE", kGroup)));
  EXPECT_EQ(0, c.call(req::objectId("LASER", kQueue)));
  // EVERYONE may read SYS:PUBLIC and create in SYS:MAIL.
  Client jdoe = user("JDOE");
  // JDOE logged in before being added to EVERYONE. The rights checked next must still apply to
  // that existing connection.
  ASSERT_EQ(0, c.addToGroup("JDOE", "EVERYONE"));
  ASSERT_EQ(0, jdoe.call(req::effectiveRights("SYS:PUBLIC")));
  EXPECT_EQ(0x41, jdoe.read().u16());
  ASSERT_EQ(0, jdoe.call(req::effectiveRights("SYS:MAIL")));
  EXPECT_EQ(0x08, jdoe.read().u16());
  ASSERT_EQ(0, jdoe.call(req::effectiveRights("SYS:SYSTEM")));
  // On SYS:SYSTEM the effective rights word is 0.
  EXPECT_EQ(0, jdoe.read().u16());
}

// A second initServer into the same folder adds FS2 beside FS1. Each server keeps its own
// supervisor password and answers for the other's address.
TEST_F(ServerTest, ServersOfOneFolderKnowEachOther) {
  server::InitOptions o;
  o.server = "FS2";
  o.supervisorPassword = "other";
  std::string error;
  ASSERT_TRUE(server::initServer(dir, o, &error)) << error;
  // serverNames lists both servers in name order.
  EXPECT_EQ((std::vector<std::string>{"FS1", "FS2"}), net->serverNames());
  EXPECT_FALSE(server::initServer(dir, o, &error));  // exists already
  Client one = connect();
  // Connecting by the lower-case name "fs2" must reach FS2.
  Client two(net->connect("fs2"));
  ASSERT_TRUE(two.connected());
  ASSERT_EQ(0, one.call(req::readValue("FS2", kServer, 1, "NET_ADDRESS")));
  // Only the first 12 bytes of the NET_ADDRESS value are compared. FS2's address as FS1 reports it
  // must equal FS2's own answer, and FS1's address must differ from it.
  std::vector<uint8_t> addressSeenByOne(one.reply.begin(), one.reply.begin() + 12);
  ASSERT_EQ(0, two.call(req::readValue("FS2", kServer, 1, "NET_ADDRESS")));
  EXPECT_EQ(addressSeenByOne, std::vector<uint8_t>(two.reply.begin(), two.reply.begin() + 12));
  ASSERT_EQ(0, two.call(req::readValue("FS1", kServer, 1, "NET_ADDRESS")));
  EXPECT_NE(addressSeenByOne, std::vector<uint8_t>(two.reply.begin(), two.reply.begin() + 12));
  // FS1's password "secret" fails on FS2, which was made with "other".
  EXPECT_EQ(code::kFailure, two.login("SUPERVISOR", "secret"));
  EXPECT_EQ(0, two.login("SUPERVISOR", "other"));
  // A server name that was never initialised gives no connection.
  EXPECT_FALSE(net->connect("FS3"));
}

// Volume names are uppercased and checked for duplicates without regard to case. SYS is always
// made, and made first, whether it is named, named in lower case or named last.
TEST(InitServer, VolumesGivenAreCheckedAndSysMayBeNamed) {
  struct Case {
    std::vector<std::string> volumes;
    bool ok;
    std::string error;
    // Expected names as read from the volumes table ordered by number. SYS comes first in every
    // case that succeeds.
    std::vector<std::string> made;  // in number order
  } cases[] = {
      {{"SYS"}, true, "", {"SYS"}},
      {{"sys", "VOL1"}, true, "", {"SYS", "VOL1"}},
      {{"VOL1", "SYS"}, true, "", {"SYS", "VOL1"}},
      {{"SYS", "sys"}, false, "volume given twice: SYS", {}},
      {{"VOL1", "vol1"}, false, "volume given twice: VOL1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.volumes));
    // Each case gets its own folder, removed at the end of the loop, so no case sees another's
    // server.
    fs::path dir = freshFolder("volumes");
    server::InitOptions o;
    o.server = "FS1";
    o.supervisorPassword = "secret";
    o.volumes = c.volumes;
    std::string error;
    EXPECT_EQ(c.ok, server::initServer(dir, o, &error));
    // On failure the error names the volume in upper case. On success the error string must stay
    // empty.
    EXPECT_EQ(c.error, error);
    if (c.ok) {
      auto db = server::Database::open(dir / "FS1" / "bindery.db", false, &error);
      ASSERT_TRUE(db) << error;
      std::vector<std::string> made;
      auto s = db->prepare("SELECT name FROM volumes ORDER BY number");
      while (s.step()) made.push_back(s.text(0));
      EXPECT_EQ(c.made, made);
    }
    fs::remove_all(dir);
  }
}

TEST_F(ServerTest, ToolShowsAnAccountWhole) {
  {
    Client c = supervisor();
    ASSERT_EQ(0, c.createUser("JDOE", "pw"));
    ASSERT_EQ(0, c.addToGroup("JDOE", "EVERYONE"));
    uint32_t id = c.idOf("JDOE");
    std::vector<uint8_t> lc;
    bool more;
    ASSERT_EQ(0, c.readValue("JDOE", kUser, "LOGIN_CONTROL", 1, lc, more));
    lc[0] = 125, lc[1] = 12, lc[2] = 31;  // account expires 2025-12-31
    // Byte 11 becomes minPasswordLength 6 and byte 13 becomes maxConnections 2 in the JSON below.
    lc[11] = 6;
    lc[13] = 2;
    ASSERT_EQ(0, c.call(req::writeValue("JDOE", kUser, "LOGIN_CONTROL", 1, false, lc)));
    ASSERT_EQ(0, c.call(req::createProperty("JDOE", kUser, "ACCOUNT_BALANCE", 0, 0x32)));
    // The first four bytes, 0x000001F4 read high byte first, give balance 500. The next four,
    // 0x80000000, give lowLimit -2147483648, and the tool prints that with unlimitedCredit true.
    ASSERT_EQ(0, c.call(req::writeValue("JDOE", kUser, "ACCOUNT_BALANCE", 1, false,
                                        {0, 0, 0x01, 0xF4, 0x80, 0, 0, 0})));
    ASSERT_EQ(0, c.call(req::createDirectory("SYS:USERS")));
    ASSERT_EQ(0, c.call(req::createDirectory("SYS:USERS\\JDOE")));
    ASSERT_EQ(0, c.call(req::addTrustee("SYS:USERS\\JDOE", id, 0xFB)));
    // A limit of 256 blocks on volume 1, which is VOL1, shows as limitBlocks 256 and limitKB 1024:
    // 4 KB per block.
    ASSERT_EQ(0, c.call(req::setLimit(1, id, 256)));
  }
  ToolRun r = brivaneTool("show " + dir.string() + " jdoe");
  ASSERT_EQ(0, r.status);
  // Exact text of the report, down to the key order, the indentation and the final newline.
  // Trustees list the path, the rights in hex and as letters, and the files. Volumes without a
  // limit show null.
  const std::string expected = R"({
  "server": "FS1",
  "id": "00010005",
  "name": "JDOE",
  "type": "user",
  "dynamic": false,
  "security": "0x31",
  "properties": [
    {
      "name": "LOGIN_CONTROL",
      "kind": "item",
      "dynamic": false,
      "security": "0x31",
      "value": {
        "userExpiryDate": "2025-12-31",
        "disabled": false,
        "pwExpiryDate": null,
        "graceLoginsRemaining": 255,
        "passwordDays": 0,
        "graceLoginsAllowed": 255,
        "minPasswordLength": 6,
        "extra1": 0,
        "maxConnections": 2,
        "timeRestrictions": "none",
        "lastLoginDate": null,
        "lastLoginTime": null,
        "restrictionFlags": 0,
        "uniquePasswords": false,
        "maxQuota": 0,
        "badLoginCount": 0,
        "nextResetTime": 0,
        "lastBadLoginAddress": "000000000000000000000000"
      }
    },
    {
      "name": "GROUPS_I'M_IN",
      "kind": "set",
      "dynamic": false,
      "security": "0x31",
      "members": [
        {
          "id": "00010002",
          "name": "EVERYONE",
          "type": "group"
        }
      ]
    },
    {
      "name": "IDENTIFICATION",
      "kind": "item",
      "dynamic": false,
      "security": "0x31",
      "value": {
        "fullName": "JDOE"
      }
    },
    {
      "name": "PASSWORD",
      "kind": "item",
      "dynamic": false,
      "security": "0x44",
      "value": {
        "set": true
      }
    },
    {
      "name": "SECURITY_EQUALS",
      "kind": "set",
      "dynamic": false,
      "security": "0x32",
      "members": [
        {
          "id": "00010002",
          "name": "EVERYONE",
          "type": "group"
        }
      ]
    },
    {
      "name": "ACCOUNT_BALANCE",
      "kind": "item",
      "dynamic": false,
      "security": "0x32",
      "value": {
        "balance": 500,
        "lowLimit": -2147483648,
        "unlimitedCredit": true
      }
    }
  ],
  "trustees": [
    {
      "path": "SYS:USERS\\JDOE",
      "rights": "0x00FB",
      "letters": "RWCEAFM",
      "files": []
    }
  ],
  "volumes": [
    {
      "volume": "SYS",
      "limitBlocks": null,
      "limitKB": null,
      "inUseBlocks": 0,
      "inUseKB": 0
    },
    {
      "volume": "VOL1",
      "limitBlocks": 256,
      "limitKB": 1024,
      "inUseBlocks": 0,
      "inUseKB": 0
    }
  ]
}
)";
  EXPECT_EQ(expected, r.out);
  // The same object by its id; an unknown name fails.
  EXPECT_EQ(expected, brivaneTool("show " + dir.string() + " 0x10005").out);
  // An unknown account name must give a non-zero exit status.
  EXPECT_NE(0, brivaneTool("show " + dir.string() + " NOBODY").status);
}

// `brivane files` shows what a workstation set: the attributes by name, the owner.
TEST_F(ServerTest, ToolShowsFileAttributes) {
  Client c = supervisor();
  {
    // Each ofstream is a temporary, so the file is closed and its bytes are on disk before the
    // server scans the folder.
    std::ofstream(sys() / "PUBLIC" / "SHARED.DAT") << "12345";
    std::ofstream(sys() / "PUBLIC" / "PLAIN.DAT") << "1";
  }
  ASSERT_EQ(0, c.call(req::allocTemp("SYS:PUBLIC")));
  // The temporary directory handle is the first reply byte. The two requests that follow use it.
  const uint8_t h = c.reply[0];
  ASSERT_EQ(0, c.call(req::scanEntry(h, 0xAF, "SHARED.DAT")));
  // The scan reply starts with the entry's number as a little-endian 32-bit value, and setEntry
  // needs that number.
  const uint32_t number = c.read().u32le();
  ASSERT_EQ(0, c.call(req::setEntry(h, 0xAF, number,
                                    protocol::kAttrSharable | protocol::kAttrRenameInhibit)));
  ToolRun one = brivaneTool("files " + dir.string() + " SYS:PUBLIC/SHARED.DAT");
  ASSERT_EQ(0, one.status);
  // find must return 0, so this line opens the output. The columns are tab-separated: name, kind,
  // attributes in hex, attributes by name, owner, and size 5, the length of "12345".
  EXPECT_EQ(0u, one.out.find("SHARED.DAT\tfile\t00020080\tsharable,rename-inhibit\tSUPERVISOR\t5\t"))
      << one.out;
  ToolRun all = brivaneTool("files " + dir.string() + " SYS:PUBLIC");
  ASSERT_EQ(0, all.status);
  // A file with no attributes shows 00000000 and "-" in the names column.
  EXPECT_NE(std::string::npos, all.out.find("PLAIN.DAT\tfile\t00000000\t-\t")) << all.out;
  EXPECT_NE(std::string::npos, all.out.find("SHARED.DAT\tfile\t00020080\t")) << all.out;
  // A path that names no file exits with status 1.
  EXPECT_EQ(1, brivaneTool("files " + dir.string() + " SYS:PUBLIC/NONE.DAT").status);
}

// The host tool makes a server from options and a password file. The listing commands show it,
// passwd changes the password, and with two servers any command needs --server.
TEST(BrivaneTool, InitListsAndPasswd) {
  fs::path dir = freshFolder("tool");
  fs::create_directories(dir);
  std::ofstream(dir / "pw.txt") << "topsecret\n";
  std::string net = (dir / "net").string();
  // An unreadable password file makes init fail.
  EXPECT_NE(0, brivaneTool("init " + net + " --server FS9 --password-file /nonexistent").status);
  // The server, volume and queue names are given in lower or mixed case. The listings below show
  // them in upper case.
  ToolRun init = brivaneTool("init " + net + " --server fs9 --volume DATA --queue laser --queue ink"
                         " --password-file " + (dir / "pw.txt").string());
  ASSERT_EQ(0, init.status);
  // Volumes are listed as number, name and host folder. SYS is number 0 and the added volume is
  // number 1.
  EXPECT_EQ("0\tSYS\t" + net + "/FS9/volumes/SYS\n1\tDATA\t" + net + "/FS9/volumes/DATA\n",
            brivaneTool("volumes " + net).out);
  // Queues are printed in name order. The ids and printer numbers follow the order of the --queue
  // options: LASER, given first, gets 00010004 and printer 0.
  EXPECT_EQ("INK\t00010005\tprinter 1\t0 jobs\nLASER\t00010004\tprinter 0\t0 jobs\n",
            brivaneTool("queues " + net).out);
  EXPECT_EQ("SUPERVISOR\t00010001\t\n", brivaneTool("users " + net).out);
  EXPECT_EQ("EVERYONE\t00010002\t1 members\n", brivaneTool("groups " + net).out);

  auto network = server::Network::open(net);
  ASSERT_TRUE(network);
  {
    Client c(network->connect("FS9"));
    ASSERT_EQ(0, c.login("SUPERVISOR", "topsecret"));
  }
  std::ofstream(dir / "new.txt") << "changed\n";
  // passwd takes the account name in lower case and reads the new password from the file.
  ASSERT_EQ(0, brivaneTool("passwd " + net + " supervisor --password-file " + (dir / "new.txt").string()).status);
  Client c(network->connect("FS9"));
  EXPECT_EQ(code::kFailure, c.login("SUPERVISOR", "topsecret"));
  EXPECT_EQ(0, c.login("SUPERVISOR", "changed"));
  // With two servers the tool asks which one.
  setenv("BRIVANE_SUPERVISOR_PASSWORD", "x2", 1);
  ASSERT_EQ(0, brivaneTool("init " + net + " --server FS8").status);
  unsetenv("BRIVANE_SUPERVISOR_PASSWORD");
  // With FS8 and FS9 in the folder, a command without --server fails.
  EXPECT_NE(0, brivaneTool("users " + net).status);
  EXPECT_EQ(0, brivaneTool("users " + net + " --server FS8").status);
  fs::remove_all(dir);
}

// The forms of SYS:PUBLIC\NET$PRN.DAT: added, renumbered, removed, listed; the file in the
// layout the network driver reads; a file of another layout refused and left as it is.
TEST(BrivaneTool, FormsOfThePrintDefinitions) {
  fs::path dir = freshFolder("forms");
  fs::create_directories(dir);
  std::ofstream(dir / "pw.txt") << "topsecret\n";
  const std::string net = (dir / "net").string();
  ASSERT_EQ(0, brivaneTool("init " + net + " --server FS1 --password-file " + (dir / "pw.txt").string()).status);
  // With no NET$PRN.DAT yet, list prints nothing.
  EXPECT_EQ("", brivaneTool("forms " + net + " list").out) << "no file: no forms";
  struct Step {
    const char* args;
    int status;
  } steps[] = {
      {"add plain 0", 0},        {"add LETTERHEAD 3", 0}, {"add cheques 9", 0},
      {"add letterhead 4", 0},   {"remove PLAIN", 0},     {"remove PLAIN", 1},
      {"add TOOLONGFORMNAME 1", 2}, {"add WIDE 256", 2},  {"add WIDE x", 2},
      {"add", 2},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.args);
    // Names are stored uppercased, so "letterhead 4" renumbers LETTERHEAD, and removing a missing
    // form gives 1. Usage errors give 2: a 16-character name, a number of 256, a non-number and a
    // missing argument.
    EXPECT_EQ(st.status, brivaneTool("forms " + net + " " + st.args).status);
  }
  EXPECT_EQ("4\tLETTERHEAD\n9\tCHEQUES\n", brivaneTool("forms " + net + " list").out);
  const fs::path file = fs::path(net) / "FS1" / "volumes" / "SYS" / "PUBLIC" / "NET$PRN.DAT";
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 125u);
  // A little-endian 32-bit offset at byte 121 must point at 125, the byte just after it, where the
  // table begins.
  const uint32_t table = bytes[121] | bytes[122] << 8 | bytes[123] << 16 | static_cast<uint32_t>(bytes[124]) << 24;
  ASSERT_EQ(table, 125u);
  // The table starts with a 16-bit little-endian count: two forms remain.
  EXPECT_EQ(bytes[125] | bytes[126] << 8, 2);
  // The first entry's offset follows the count. It must lie far enough inside the file to hold a
  // name and a number.
  const uint32_t first = bytes[127] | bytes[128] << 8 | bytes[129] << 16 | static_cast<uint32_t>(bytes[130]) << 24;
  ASSERT_LT(first + 13, bytes.size());
  EXPECT_EQ(std::string(bytes.begin() + first + 1, bytes.begin() + first + 11), "LETTERHEAD");
  // Each entry is a length byte (10 for "LETTERHEAD"), the name, then the form number (4) at first
  // + 11.
  EXPECT_EQ(bytes[first], 10);
  EXPECT_EQ(bytes[first + 11], 4);

  // Another layout (a table offset past the end) is refused, never overwritten.
  std::vector<uint8_t> foreign(200, 0x11);
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(foreign.data()), static_cast<std::streamsize>(foreign.size()));
  EXPECT_EQ(1, brivaneTool("forms " + net + " add PLAIN 0").status);
  EXPECT_EQ(1, brivaneTool("forms " + net + " list").status);
  // The size is still 200, so neither command rewrote the file.
  EXPECT_EQ(fs::file_size(file), 200u);
  fs::remove_all(dir);
}

// The host tool sets intruder detection and unlocks a locked SUPERVISOR without a login.
TEST_F(ServerTest, ToolSetsIntruderDetectionAndUnlocks) {
  const std::string folder = dir.string();
  // With no options the tool prints the current settings, 7 bad logins within 30 minutes by
  // default.
  EXPECT_NE(std::string::npos, brivaneTool("intruder " + folder).out.find("7 bad logins within 30"));
  EXPECT_EQ(2, brivaneTool("intruder " + folder + " --attempts many").status);
  // Only --attempts and --lockout are given, so the 30-minute window stays as it was.
  ToolRun set = brivaneTool("intruder " + folder + " --attempts 2 --lockout 60");
  ASSERT_EQ(0, set.status);
  EXPECT_NE(std::string::npos, set.out.find("2 bad logins within 30 minutes lock the account for 60"));
  Client guesser = connect();
  EXPECT_EQ(code::kFailure, guesser.login("SUPERVISOR", "guess"));
  // The second bad login reaches the limit of 2. That login already answers kIntruderLockout, and
  // so does the right password afterwards.
  EXPECT_EQ(code::kIntruderLockout, guesser.login("SUPERVISOR", "guess"));
  EXPECT_EQ(code::kIntruderLockout, guesser.login("SUPERVISOR", "secret"));
  // The tool unlocks the account from the host, without a login. The account name may be given in
  // lower case.
  ToolRun unlock = brivaneTool("unlock " + folder + " supervisor");
  ASSERT_EQ(0, unlock.status);
  EXPECT_EQ("SUPERVISOR unlocked\n", unlock.out);
  // The same connection that was locked out can now log in with the right password.
  EXPECT_EQ(0, guesser.login("SUPERVISOR", "secret"));
  EXPECT_EQ(1, brivaneTool("unlock " + folder + " nobody").status);
  // An attempt limit of 0 turns locking off. Five bad logins in a row then still let the right
  // password in.
  ASSERT_EQ(0, brivaneTool("intruder " + folder + " --attempts 0").status);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(code::kFailure, guesser.login("SUPERVISOR", "guess"));
  EXPECT_EQ(0, guesser.login("SUPERVISOR", "secret"));
}

// Every command meets a damaged or foreign database with what is wrong and the file, and
// exit status 1; none ends by a signal (an uncaught exception aborted them).
TEST(BrivaneTool, DamagedDatabasesAreReportedByEveryCommand) {
  // Each case starts a fresh server and damages its bindery.db, either with SQL or by replacing
  // the file. Then each of eight commands must exit 1 and name both the file and the problem.
  fs::path dir = freshFolder("damaged");
  fs::create_directories(dir);
  std::ofstream(dir / "pw.txt") << "topsecret\n";
  const std::string net = (dir / "net").string();
  const fs::path db = dir / "net" / "FS9" / "bindery.db";
  struct Case {
    const char* what;
    std::vector<std::string> sql;  // run on a fresh server's database
    std::string bytes;             // else: the database file's new content
    const char* says;
  } cases[] = {
      {"a meta number that is text", {"UPDATE meta SET value='abc' WHERE key='supervisor_id'"},
       "", "supervisor_id is not a number"},
      {"a schema version that is text", {"UPDATE meta SET value='x' WHERE key='schema_version'"},
       "", "schema version \"x\""},
      {"another schema version", {"UPDATE meta SET value='7' WHERE key='schema_version'"}, "",
       "schema version \"7\""},
      {"no meta at all", {"DELETE FROM meta"}, "", "not a server database"},
      {"an object type that is text", {"UPDATE objects SET type='user' WHERE id=65537"}, "",
       "table objects holds a value out of place"},
      {"a volume number out of range", {"UPDATE volumes SET number=99 WHERE name='SYS'"}, "",
       "table volumes holds a value out of place"},
      {"a segment too long", {"UPDATE segments SET data=zeroblob(500)"}, "",
       "table segments holds a value out of place"},
      {"not a database", {}, std::string(4096, 'x'), "file is not a database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "net");
    setenv("BRIVANE_SUPERVISOR_PASSWORD", "topsecret", 1);
    ASSERT_EQ(0, brivaneTool("init " + net + " --server FS9").status);
    unsetenv("BRIVANE_SUPERVISOR_PASSWORD");
    if (!c.sql.empty()) {
      std::string error;
      auto d = server::Database::open(db, false, &error);
      ASSERT_TRUE(d) << error;
      // Foreign keys are turned off so the edits below are not refused for breaking references
      // between tables.
      d->exec("PRAGMA foreign_keys=OFF");
      for (const std::string& sql : c.sql) ASSERT_TRUE(d->exec(sql)) << sql << d->lastError();
    } else {
      // The log files beside the database are removed, so that only the bytes written next make up
      // the database.
      fs::remove(db.string() + "-wal");
      fs::remove(db.string() + "-shm");
      std::ofstream(db, std::ios::binary | std::ios::trunc) << c.bytes;
    }
    // These variables go in front of every command. The login command is the one that runs without
    // the folder argument.
    const std::string env = "BRIVANE_NET=dir:" + net + " BRIVANE_WORKSTATION=" +
                            (dir / "ws.ini").string() + " ";
    for (const std::string& command :
         {std::string("users ") + net, "groups " + net, "show " + net + " SUPERVISOR",
          "passwd " + net + " SUPERVISOR --password-file " + (dir / "pw.txt").string(),
          "serve " + net + " --listen 127.0.0.1:0", "print " + net + " --once", "jobs " + net,
          "login FS9 SUPERVISOR --password-file " + (dir / "pw.txt").string()}) {
      SCOPED_TRACE(command);
      const char* bin = std::getenv("VELM_BIN_DIR");
      // timeout ends a command that hangs after 20 seconds. The redirections send stderr into the
      // pipe and throw stdout away, so r.out holds only the error text.
      const std::string cmd = env + "timeout 20 " + std::string(bin ? bin : ".") + "/brivane " +
                              command + " 2>&1 >/dev/null";
      ToolRun r{-1, ""};
      FILE* p = popen(cmd.c_str(), "r");
      ASSERT_TRUE(p);
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
      const int st = pclose(p);
      // A command killed by a signal, whether by an abort or by timeout, gives -1 here and fails
      // the check for status 1.
      r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      EXPECT_EQ(1, r.status) << r.out;
      EXPECT_NE(std::string::npos, r.out.find(db.string())) << r.out;
      EXPECT_NE(std::string::npos, r.out.find(c.says)) << r.out;
    }
  }
  fs::remove_all(dir);
}

TEST_F(ServerTest, JobsCommandShowsWhatAJobIsPrintedWith) {
  Client admin = supervisor();
  const uint32_t queue = admin.idOf("LASER", kQueue);
  std::vector<uint8_t> record = req::jobRecord("payslips");
  record[25] = 4;                 // form
  record[104 + 1] = 6;            // tab size
  record[104 + 3] = 2;            // copies, high byte first
  record[104 + 5] = 0xC0;         // banner and tabs
  // The text is copied without its terminating zero: CLERK at byte 136 and PAYROLL at byte 149 of
  // the record.
  for (const auto& [at, text] : {std::pair<std::size_t, std::string>{104 + 32, "CLERK"}, {104 + 45, "PAYROLL"}}) {
    std::copy(text.begin(), text.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
  }
  ASSERT_EQ(0, admin.call(req::createJob(queue, record)));
  // --options adds columns for the values written into the record: form 4, copies 2, flags C0, tab
  // size 6, then the two names.
  EXPECT_EQ("LASER\t1\t1\topen\tSUPERVISOR\t0\tpayslips\t4\t2\tC0\t6\tCLERK\tPAYROLL\n",
            brivaneTool("jobs " + dir.string() + " --options").out);
  EXPECT_EQ("LASER\t1\t1\topen\tSUPERVISOR\t0\tpayslips\n", brivaneTool("jobs " + dir.string()).out);
  // A misspelled option gives exit status 2.
  EXPECT_EQ(2, brivaneTool("jobs " + dir.string() + " --optoins").status);
}

TEST_F(ServerTest, PrintCommandPrintsWhatIsReadyAndEnds) {
  Client admin = supervisor();
  const uint32_t queue = admin.idOf("LASER", kQueue);
  std::vector<uint8_t> record = req::jobRecord("memo");
  ASSERT_EQ(0, admin.call(req::createJob(queue, record)));
  ASSERT_EQ(0, admin.call(req::writeJobData(queue, 1, 0, "page one")));
  // Job 1 gets 8 bytes of data and is started. Job 2 is made but never started.
  ASSERT_EQ(0, admin.call(req::jobOp(bq::kStartQueueJob, queue, 1)));
  ASSERT_EQ(0, admin.call(req::createJob(queue, record)));  // still open: it waits
  ASSERT_EQ(0, admin.call(req::jobOp(bq::kReadQueueJob, queue, 1)));
  const std::string jobs = brivaneTool("jobs " + dir.string()).out;
  // Job 1 is waiting with its 8 bytes of data, and job 2 is open with 0 bytes.
  EXPECT_EQ("LASER\t1\t1\twaiting\tSUPERVISOR\t8\tmemo\nLASER\t2\t2\topen\tSUPERVISOR\t0\tmemo\n", jobs);
  // The queue filter matches "laser" in any case. An unknown queue prints nothing and is not an
  // error.
  EXPECT_EQ(jobs, brivaneTool("jobs " + dir.string() + " laser").out);
  EXPECT_EQ("", brivaneTool("jobs " + dir.string() + " PLOTTER").out);

  // --once prints the jobs that are ready and then ends. The open job 2 is left in the queue.
  const ToolRun r = brivaneTool("print " + dir.string() + " --once --pace 0");
  EXPECT_EQ(0, r.status);
  // The printout goes to the server's printed folder, under the queue name, named by the 8-digit
  // job number.
  const fs::path out = dir / "FS1" / "printed" / "LASER" / "00000001.PRN";
  EXPECT_EQ("printing FS1/LASER job 1\nprinted FS1/LASER job 1 to " + out.string() + "\n", r.out);
  std::ifstream in(out, std::ios::binary);
  EXPECT_EQ("page one", std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_EQ(0, admin.call(req::jobList(queue)));
  EXPECT_EQ(1, admin.read().u16());
  // Job 2 keeps its number but is now at position 1.
  EXPECT_EQ("LASER\t2\t1\topen\tSUPERVISOR\t0\tmemo\n", brivaneTool("jobs " + dir.string()).out);
  // A pace that is not a number gives exit status 2.
  EXPECT_EQ(2, brivaneTool("print " + dir.string() + " --pace soon").status);
}

}  // namespace
}  // namespace testing
}  // namespace brivane
