// The client library against a real network, in-process and through the daemon: the
// same calls must give the same answers both ways.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "bvcalls.h"
#include "connection.h"
#include "network_fixture.h"
#include "settings.h"
#include "shell_codes.h"

namespace brivane {
namespace {

using test::NetworkFixture;

constexpr uint16_t kUser = 0x0100;   // types as the program passes them
constexpr uint16_t kGroup = 0x0200;

// Every test of this suite starts with the primary connection of the fixture's workstation in conn
// and runs once per transport listed at the end.
class Bvcalls : public NetworkFixture {
 protected:
  uint16_t conn = 0;
  void SetUp() override {
    NetworkFixture::SetUp();
    // An assert in SetUp stops the test before its body when there is no primary connection.
    ASSERT_EQ(BVGETPRIMARYCONNECTIONID(&conn), 0);
  }
  // A user the way account creation makes one.
  void createUser(const char* name) {
    // Each property is created before its value is written, and PASSWORD exists before the
    // password is changed from the empty one to NEWPASS.
    ASSERT_EQ(BVCREATEOBJECT(conn, name, kUser, 0, 0x31), 0);
    // The LOGIN_CONTROL segment is 128 bytes, all zero except byte 7; a later test reads that byte
    // back.
    uint8_t login[128] = {};
    login[7] = 0xFF;
    ASSERT_EQ(BVCREATEPROPERTY(conn, name, kUser, "LOGIN_CONTROL", 0, 0x31), 0);
    ASSERT_EQ(BVWRITEPROPERTYVALUE(conn, name, kUser, "LOGIN_CONTROL", 1, login, 0), 0);
    ASSERT_EQ(BVCREATEPROPERTY(conn, name, kUser, "GROUPS_I'M_IN", 2, 0x31), 0);
    ASSERT_EQ(BVCREATEPROPERTY(conn, name, kUser, "IDENTIFICATION", 0, 0x31), 0);
    uint8_t full[128] = {};
    // "John Doe" zero-padded to a whole 128-byte segment; the read-ahead test compares every byte
    // of it.
    std::strcpy(reinterpret_cast<char*>(full), "John Doe");
    ASSERT_EQ(BVWRITEPROPERTYVALUE(conn, name, kUser, "IDENTIFICATION", 1, full, 0), 0);
    ASSERT_EQ(BVCREATEPROPERTY(conn, name, kUser, "PASSWORD", 0, 0x44), 0);
    ASSERT_EQ(BVCHANGEOBJECTPASSWORD(conn, name, kUser, "", "NEWPASS"), 0);
    ASSERT_EQ(BVCREATEPROPERTY(conn, name, kUser, "SECURITY_EQUALS", 2, 0x32), 0);
  }
};

// Server names match whatever their case: "fs1" finds FS1, while FS2 and connection number 7 give
// kInvalidConnection.
TEST_P(Bvcalls, ConnectionsAndServer) {
  char name[48];
  ASSERT_EQ(BVGETFILESERVERNAME(conn, name), 0);
  EXPECT_STREQ(name, "FS1");
  uint16_t list[50];
  uint16_t count = 0;
  ASSERT_EQ(BVGETCONNECTIONLIST(0, list, 50, &count), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0], conn);
  uint16_t handle = 0;
  EXPECT_EQ(BVGETCONNECTIONHANDLE("fs1", 0, &handle, nullptr), 0);
  EXPECT_EQ(handle, conn);
  EXPECT_EQ(BVGETCONNECTIONHANDLE("FS2", 0, &handle, nullptr), kInvalidConnection);
  EXPECT_EQ(BVGETFILESERVERNAME(7, name), kInvalidConnection);
  uint16_t maxConnections = 0;
  char infoName[48];
  ASSERT_EQ(BVGETFILESERVERINFORMATION(conn, infoName, nullptr, nullptr, nullptr, &maxConnections,
                                       nullptr, nullptr),
            0);
  EXPECT_STREQ(infoName, "FS1");
  EXPECT_EQ(maxConnections, 250);
  EXPECT_EQ(BVCALLSINIT(nullptr, nullptr), 0);  // already made: kept as it is
}

TEST_P(Bvcalls, RequestBatchAnswersAsTheCallsSentAlone) {
  createUser("JDOE");
  uint32_t id = 0;
  const std::string tooLong(60, 'L');
  // Each case opens a batch, creates its objects in order and sends; code and done are what the
  // send must return: the first refusal's code and how many calls were carried out before it.
  struct Case {
    const char* name;
    std::vector<std::string> objects;  // made in this order in one batch
    uint16_t code;
    uint16_t done;
  };
  std::vector<std::string> many;  // more than one message: the 67th fails
  // Index 66 is JDOE, which createUser already made, so 66 calls are carried out across more than
  // one message.
  for (int i = 0; i < 70; ++i) many.push_back(i == 66 ? "JDOE" : "M" + std::to_string(i));
  // The 60-character name is refused by the library itself, with a code of its own, and a refusal
  // at the first call gives done 0.
  const Case cases[] = {
      {"every call carried out", {"A1", "A2"}, 0, 2},
      {"the server refuses one", {"B1", "JDOE", "B2"}, 0x89EE, 1},
      {"the library refuses one", {"C1", tooLong, "C2"}, 0x89EF, 1},
      {"the first refused", {"JDOE", "D1"}, 0x89EE, 0},
      {"over several messages", many, 0x89EE, 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(BVBEGINREQUESTBATCH(conn), 0);
    for (const std::string& o : c.objects) {
      // While the batch is open each call is held and returns 0 at once; its real code comes back
      // only from the send.
      EXPECT_EQ(BVCREATEOBJECT(conn, o.c_str(), kUser, 0, 0x31), 0);  // held
    }
    // done starts at 99 so a send that leaves it unwritten fails the check.
    uint16_t done = 99;
    EXPECT_EQ(BVSENDREQUESTBATCH(conn, &done), c.code);
    EXPECT_EQ(done, c.done);
    // An object must exist exactly when its call came before the refused one: with B1, JDOE, B2,
    // B1 exists and B2 does not. JDOE exists anyway and the long name cannot be looked up, so both
    // are skipped.
    for (std::size_t i = 0; i < c.objects.size(); ++i) {
      if (c.objects[i] == "JDOE" || c.objects[i] == tooLong) continue;
      SCOPED_TRACE(c.objects[i]);
      EXPECT_EQ(BVGETOBJECTID(conn, c.objects[i].c_str(), kUser, &id) == 0, i < c.done);
    }
  }
  // Calls with answer data never wait in a batch; a batch is opened and sent once.
  ASSERT_EQ(BVBEGINREQUESTBATCH(conn), 0);
  // While a batch is open, a second begin and any call with answer data are refused; an empty
  // batch sends with done 0, and a send with none open is refused.
  EXPECT_EQ(BVBEGINREQUESTBATCH(conn), kInvalidParameter);
  EXPECT_EQ(BVGETOBJECTID(conn, "JDOE", kUser, &id), kInvalidParameter);
  uint16_t done = 99;
  EXPECT_EQ(BVSENDREQUESTBATCH(conn, &done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(BVSENDREQUESTBATCH(conn, &done), kInvalidParameter);
  EXPECT_EQ(BVBEGINREQUESTBATCH(7), kInvalidConnection);
}

TEST_P(Bvcalls, ReadAheadAnswersAsTheCallsSentAlone) {
  createUser("JDOE");
  // Eighty extra users made in one batch give the scans below enough objects for many full pages.
  ASSERT_EQ(BVBEGINREQUESTBATCH(conn), 0);
  for (int i = 0; i < 80; ++i) BVCREATEOBJECT(conn, ("U" + std::to_string(i)).c_str(), kUser, 0, 0x31);
  uint16_t done = 0;
  ASSERT_EQ(BVSENDREQUESTBATCH(conn, &done), 0);
  uint32_t jdoe = 0;
  ASSERT_EQ(BVGETOBJECTID(conn, "JDOE", kUser, &jdoe), 0);
  // Each read gives its code and what it filled in.
  using Answer = std::pair<uint16_t, std::string>;
  // Each answer holds the code, all 128 bytes of the buffer and the more flag, so any byte filled
  // differently from the lone call shows up.
  auto property = [&](const char* object, uint8_t segment) {
    return [=]() -> Answer {
      uint8_t value[128] = {};
      uint8_t more = 0;
      const uint16_t rc =
          BVREADPROPERTYVALUE(conn, object, kUser, "IDENTIFICATION", segment, value, &more, nullptr);
      return {rc, std::string(reinterpret_cast<char*>(value), 128) + char(more)};
    };
  };
  // The scan's answer records where last ended as well as the names found, since the read-ahead
  // must hand back the iterator too.
  auto scan = [&](uint32_t after) {
    return [=]() -> Answer {
      BVSCANENTRY found[32] = {};
      uint16_t count = 0;
      uint32_t last = after;
      const uint16_t rc = BVSCANOBJECTS(conn, "*", kUser, &last, found, 32, &count);
      std::string names = std::to_string(last);
      for (uint16_t i = 0; i < count; ++i) names += std::string(" ") + found[i].objectName;
      return {rc, names};
    };
  };
  // Failures are among the reads as well, so the kept answers must carry error codes as they were,
  // not only data.
  std::vector<std::pair<std::string, std::function<Answer()>>> reads = {
      {"a value", property("JDOE", 1)},
      {"no such segment", property("JDOE", 2)},
      {"no such object", property("NOBODY", 1)},
      {"an object's name",
       [&]() -> Answer {
         char name[48] = {};
         uint16_t type = 0;
         const uint16_t rc = BVGETOBJECTNAME(conn, jdoe, name, &type);
         return {rc, name + std::to_string(type)};
       }},
      {"a volume's name",
       [&]() -> Answer {
         char name[48] = {};
         return {BVGETVOLUMENAME(conn, 1, name), name};
       }},
      {"a disk restriction",
       [&]() -> Answer {
         uint32_t limit = 0, used = 0;
         const uint16_t rc = BVGETOBJDISKRESTRICTIONS(conn, 0, jdoe, &limit, &used);
         return {rc, std::to_string(limit) + "/" + std::to_string(used)};
       }},
      {"past the last object", scan(0x7FFFFFFF)},
  };
  // Scans of 32 objects from 57 places: 64 reads, one message's worth, whose answers are
  // more than one reply holds.
  uint32_t after = 0xFFFFFFFF;
  for (int i = 0; i < 57; ++i) {
    reads.emplace_back("a page of objects", scan(after));
    ASSERT_EQ(BVSCANOBJECT(conn, "*", kUser, &after, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  }
  std::vector<Answer> alone;
  // Each read is made once with no read-ahead open, to give the answers the read-ahead must
  // repeat.
  for (const auto& read : reads) alone.push_back(read.second());

  ASSERT_EQ(BVBEGINREADAHEAD(conn), 0);
  EXPECT_EQ(BVBEGINREADAHEAD(conn), kInvalidParameter);
  // While noting, a read returns kReadNoted instead of an answer; what it fills in is not
  // compared.
  for (const auto& [what, read] : reads) EXPECT_EQ(read().first, kReadNoted) << what;
  // Only reads can be noted: a write and a new batch are both refused while noting.
  EXPECT_EQ(BVCREATEOBJECT(conn, "X", kUser, 0, 0x31), kInvalidParameter) << "only reads are noted";
  EXPECT_EQ(BVBEGINREQUESTBATCH(conn), kInvalidParameter);
  // The difference in the server's message count measures what the send costs: one request message
  // for all 64 reads, and a second because the first reply answered only part of them.
  const uint64_t before = server::messageCount();
  ASSERT_EQ(BVSENDREADAHEAD(conn), 0);
  const uint64_t messages = server::messageCount() - before;
  EXPECT_EQ(messages, 2u) << "the answers the first reply could not hold came in a second";
  // The send ended noting, so a second send is refused.
  EXPECT_EQ(BVSENDREADAHEAD(conn), kInvalidParameter);
  for (std::size_t i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE(reads[i].first + " " + std::to_string(i));
    // Each read made again with the same request must give the same code and bytes as when it was
    // sent alone.
    EXPECT_EQ(reads[i].second(), alone[i]);
  }
  // The unchanged message count shows that all those answers came from what was kept.
  EXPECT_EQ(server::messageCount() - before, messages) << "answered from the read-ahead";

  // A change on the connection: what was read ahead is asked for again.
  uint8_t full[128] = {};
  std::strcpy(reinterpret_cast<char*>(full), "Jane Doe");
  // A write on the connection drops the kept answers, so the next read reaches the server and sees
  // the new value.
  ASSERT_EQ(BVWRITEPROPERTYVALUE(conn, "JDOE", kUser, "IDENTIFICATION", 1, full, 0), 0);
  // Nine bytes compare the name and its terminating zero, which std::string("Jane Doe", 9)
  // includes.
  EXPECT_EQ(property("JDOE", 1)().second.substr(0, 9), std::string("Jane Doe", 9));
  EXPECT_EQ(BVENDREADAHEAD(conn), 0);
  // One end closes the read-ahead; a second end, and a begin on connection 7, are refused.
  EXPECT_EQ(BVENDREADAHEAD(conn), kInvalidParameter);
  EXPECT_EQ(BVBEGINREADAHEAD(7), kInvalidConnection);
}

TEST_P(Bvcalls, ObjectsPropertiesAndSets) {
  // The user is created in lower case and found under "JDOE", so names are stored upper-cased;
  // creating "JDOE" again gives the same code the batch test got.
  createUser("jdoe");
  EXPECT_EQ(BVCREATEOBJECT(conn, "JDOE", kUser, 0, 0x31), 0x89EE);
  uint32_t id = 0;
  ASSERT_EQ(BVGETOBJECTID(conn, "JDOE", kUser, &id), 0);
  char name[48];
  uint16_t type = 0;
  ASSERT_EQ(BVGETOBJECTNAME(conn, id, name, &type), 0);
  EXPECT_STREQ(name, "JDOE");
  EXPECT_EQ(type, kUser);
  EXPECT_EQ(BVGETOBJECTID(conn, "NOBODY", kUser, &id), 0x89FC);
  EXPECT_EQ(BVCREATEPROPERTY(conn, "JDOE", kUser, "IDENTIFICATION", 0, 0x31), 0x89ED);

  uint8_t value[128];
  // more and flags start at 9 so the checks prove the call wrote them.
  uint8_t more = 9;
  uint8_t flags = 9;
  ASSERT_EQ(BVREADPROPERTYVALUE(conn, "JDOE", kUser, "IDENTIFICATION", 1, value, &more, &flags), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(value), "John Doe");
  EXPECT_EQ(more, 0);
  ASSERT_EQ(BVREADPROPERTYVALUE(conn, "JDOE", kUser, "LOGIN_CONTROL", 1, value, nullptr, nullptr), 0);
  EXPECT_EQ(value[7], 0xFF);
  EXPECT_EQ(BVREADPROPERTYVALUE(conn, "JDOE", kUser, "ACCOUNT_BALANCE", 1, value, nullptr, nullptr),
            0x89FB);
  // PASSWORD, created with a security byte of its own, cannot be read back with the value read.
  EXPECT_NE(BVREADPROPERTYVALUE(conn, "JDOE", kUser, "PASSWORD", 1, value, nullptr, nullptr), 0);

  // Group membership, as the template's groups are applied.
  ASSERT_EQ(BVISOBJECTINSET(conn, "JDOE", kUser, "GROUPS_I'M_IN", "EVERYONE", kGroup), 0x89EA);
  ASSERT_EQ(BVADDOBJECTTOSET(conn, "JDOE", kUser, "GROUPS_I'M_IN", "EVERYONE", kGroup), 0);
  ASSERT_EQ(BVADDOBJECTTOSET(conn, "EVERYONE", kGroup, "GROUP_MEMBERS", "JDOE", kUser), 0);
  EXPECT_EQ(BVADDOBJECTTOSET(conn, "EVERYONE", kGroup, "GROUP_MEMBERS", "JDOE", kUser), 0x89E9);
  EXPECT_EQ(BVISOBJECTINSET(conn, "JDOE", kUser, "GROUPS_I'M_IN", "EVERYONE", kGroup), 0);
  ASSERT_EQ(BVREADPROPERTYVALUE(conn, "JDOE", kUser, "GROUPS_I'M_IN", 1, value, &more, nullptr), 0);
  uint32_t everyone = 0;
  ASSERT_EQ(BVGETOBJECTID(conn, "EVERYONE", kGroup, &everyone), 0);
  EXPECT_EQ(std::memcmp(value, &everyone, 4), 0);  // ids lie in memory as they travel
  EXPECT_EQ(BVDELETEOBJECTFROMSET(conn, "EVERYONE", kGroup, "GROUP_MEMBERS", "JDOE", kUser), 0);
  EXPECT_EQ(BVISOBJECTINSET(conn, "EVERYONE", kGroup, "GROUP_MEMBERS", "JDOE", kUser), 0x89EA);

  // The scan of all users meets SUPERVISOR and JDOE and ends with 89FCh.
  uint32_t last = 0xFFFFFFFF;
  std::vector<std::string> seen;
  uint16_t rc = 0;
  while ((rc = BVSCANOBJECT(conn, "*", kUser, &last, name, &type, nullptr, nullptr, nullptr)) == 0) {
    seen.push_back(name);
    EXPECT_EQ(type, kUser);
  }
  EXPECT_EQ(rc, 0x89FC);
  EXPECT_EQ(seen, (std::vector<std::string>{"SUPERVISOR", "JDOE"}));

  // A 48-character name is refused with the same code as the 60-character one in the batch test.
  EXPECT_EQ(BVCREATEOBJECT(conn, std::string(48, 'X').c_str(), kUser, 0, 0x31), 0x89EF);
  ASSERT_EQ(BVDELETEOBJECT(conn, "JDOE", kUser), 0);
  // After the delete, the lookup gives the same code as a name that never existed.
  EXPECT_EQ(BVGETOBJECTID(conn, "JDOE", kUser, &id), 0x89FC);
}

TEST_P(Bvcalls, HomeDirectoryTrusteeAndSpaceLimit) {
  createUser("JDOE");
  uint32_t id = 0;
  ASSERT_EQ(BVGETOBJECTID(conn, "JDOE", kUser, &id), 0);
  // A folder whose parent does not exist cannot be made, so USERS is made before USERS\JDOE.
  EXPECT_EQ(BVCREATEDIRECTORY(conn, 0, "SYS:\\NOPE\\JDOE", 0x20), 0x899C);
  ASSERT_EQ(BVCREATEDIRECTORY(conn, 0, "SYS:\\USERS", 0x20), 0);
  ASSERT_EQ(BVCREATEDIRECTORY(conn, 0, "SYS:\\USERS\\JDOE", 0x20), 0);
  EXPECT_NE(BVCREATEDIRECTORY(conn, 0, "SYS:\\USERS\\JDOE", 0x20), 0);  // exists
  ASSERT_EQ(BVADDTRUSTEE(conn, 0, "SYS:\\USERS\\JDOE", id, 0xFB), 0);

  uint16_t iterator = 0;
  uint16_t rights = 0;
  char path[256];
  // The iterator moves on with each call; past the last trustee path the call still returns 0 with
  // an empty path.
  ASSERT_EQ(BVSCANOBJECTTRUSTEEPATHS(conn, id, 0, &iterator, &rights, path), 0);
  EXPECT_STREQ(path, "SYS:USERS\\JDOE");
  EXPECT_EQ(rights, 0xFB);
  ASSERT_EQ(BVSCANOBJECTTRUSTEEPATHS(conn, id, 0, &iterator, &rights, path), 0);
  EXPECT_STREQ(path, "");  // the end

  // The directory scan also starts from 0xFFFFFFFF; after the only entry the next call fails.
  uint32_t sequence = 0xFFFFFFFF;
  char dir[16];
  ASSERT_EQ(BVINTSCANDIRECTORYINFORMATION2(conn, 0, "SYS:USERS\\*", &sequence, dir, nullptr, nullptr), 0);
  EXPECT_STREQ(dir, "JDOE");
  EXPECT_EQ(BVINTSCANDIRECTORYINFORMATION2(conn, 0, "SYS:USERS\\*", &sequence, dir, nullptr, nullptr),
            0x89FF);

  uint32_t limit = 0;
  // inUse starts at 9 so the check proves it was written as 0.
  uint32_t inUse = 9;
  ASSERT_EQ(BVSETOBJECTVOLSPACELIMIT(conn, 0, id, 250), 0);
  ASSERT_EQ(BVGETOBJDISKRESTRICTIONS(conn, 0, id, &limit, &inUse), 0);
  EXPECT_EQ(limit, 250u);
  EXPECT_EQ(inUse, 0u);
  ASSERT_EQ(BVREMOVEOBJECTDISKRESTRICTIONS(conn, 0, id), 0);
  ASSERT_EQ(BVGETOBJDISKRESTRICTIONS(conn, 0, id, &limit, &inUse), 0);
  EXPECT_GE(limit, 0x40000000u);

  char vol[17];
  struct Case {
    uint16_t number;
    uint16_t code;
    const char* name;
  } cases[] = {{0, 0, "SYS"}, {1, 0, "VOL1"}, {2, 0, ""}, {31, 0, ""}, {40, 0x8998, ""}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.number);
    EXPECT_EQ(BVGETVOLUMENAME(conn, k.number, vol), k.code);
    EXPECT_STREQ(vol, k.name);
  }
  uint16_t number = 0;
  // Volume names are looked up whatever their case.
  EXPECT_EQ(BVGETVOLUMENUMBER(conn, "vol1", &number), 0);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(BVGETVOLUMENUMBER(conn, "NOPE", &number), 0x8998);

  uint8_t handle = 0;
  uint8_t effective = 0;
  // A successful allocation gives a non-zero handle, which is freed at once; a missing path fails
  // with the same code as the missing parent above.
  ASSERT_EQ(BVALLOCTEMPORARYDIRECTORYHANDLE(conn, 0, "SYS:USERS", &handle, &effective), 0);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(BVDEALLOCATEDIRECTORYHANDLE(conn, handle), 0);
  EXPECT_EQ(BVALLOCTEMPORARYDIRECTORYHANDLE(conn, 0, "SYS:NOWHERE", &handle, nullptr), 0x899C);
}

TEST_P(Bvcalls, MappedDriveAndPaths) {
  ASSERT_EQ(BVCREATEDIRECTORY(conn, 0, "SYS:\\USERS", 0x20), 0);
  ASSERT_EQ(BVCREATEDIRECTORY(conn, 0, "SYS:\\USERS\\JDOE", 0x20), 0);
  const uint16_t s = 19;
  ASSERT_EQ(BVSETDRIVEBASE(s, conn, 0, "SYS:USERS\\JDOE", 0), 0);
  EXPECT_EQ(BVSETDRIVEBASE(s, conn, 0, "SYS:PUBLIC", 0), 85);
  EXPECT_NE(BVSETDRIVEBASE(20, conn, 0, "SYS:NOWHERE", 0), 0);
  uint16_t driveConn = 0;
  char path[100];
  ASSERT_EQ(BVGETDRIVEPATH(s, 0, &driveConn, path, nullptr), 0);
  EXPECT_EQ(driveConn, conn);
  EXPECT_STREQ(path, "SYS:USERS\\JDOE");

  char host[1024];
  // The drive's root resolves to a host folder, and a file under it resolves into that folder even
  // before the file exists.
  ASSERT_EQ(BVRESOLVEPATH("s:\\", host, sizeof host), 0);
  EXPECT_TRUE(std::filesystem::is_directory(host)) << host;
  const std::string home = host;
  ASSERT_EQ(BVRESOLVEPATH("S:\\notes.txt", host, sizeof host), 0);
  EXPECT_EQ(std::filesystem::path(host).parent_path(), std::filesystem::path(home));
  { std::ofstream(host) << "hello"; }
  // The same place, named every way; names match whatever their case.
  for (const char* other : {"FS1/SYS:USERS\\JDOE\\NOTES.TXT", "sys:users/jdoe/Notes.Txt",
                            "\\\\FS1\\SYS\\USERS\\JDOE\\NOTES.TXT"}) {
    SCOPED_TRACE(other);
    char again[1024];
    ASSERT_EQ(BVRESOLVEPATH(other, again, sizeof again), 0);
    EXPECT_TRUE(std::filesystem::equivalent(host, again));
  }
  // Each resolved path lies under the fixture's folder.
  EXPECT_TRUE(std::filesystem::path(host).string().find(folder.string()) == 0);
  // Climbing above the volume with .., through the drive or through the volume, an unknown volume
  // and an unknown server all fail.
  for (const char* bad : {"S:\\..\\..", "SYS:USERS\\..\\..\\..", "FS1/NOVOL:X", "FS9/SYS:"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(BVRESOLVEPATH(bad, host, sizeof host), 0);
  }
  // A five-byte buffer cannot hold the path, so the call reports kBufferTooSmall.
  EXPECT_EQ(BVRESOLVEPATH("S:\\notes.txt", host, 5), kBufferTooSmall);

  ASSERT_EQ(BVDELETEDRIVEBASE(s, 0), 0);
  // A second delete of the same drive returns 15 instead of 0, and the drive then has no path.
  EXPECT_EQ(BVDELETEDRIVEBASE(s, 0), 15);
  EXPECT_NE(BVGETDRIVEPATH(s, 0, &driveConn, path, nullptr), 0);
  // The saved mapping can be put back as it was.
  ASSERT_EQ(BVSETDRIVEBASE(s, conn, 0, "SYS:USERS\\JDOE", 0), 0);
  ASSERT_EQ(BVGETDRIVEPATH(s, 0, &driveConn, path, nullptr), 0);
  EXPECT_STREQ(path, "SYS:USERS\\JDOE");
}

TEST_P(Bvcalls, KeptLoginStartsTheNextProgram) {
  // What `brivane login` keeps lets the next program of the workstation in.
  Shell& shell = *currentWorkstation()->shell;
  WorkstationSettings settings;
  settings.servers = {"FS1", "NOSUCH"};
  settings.primary = "FS1";
  // The digest is the one the running shell computes for its login, so the kept login matches the
  // live one.
  ASSERT_TRUE(shell.loginDigest(1, settings.logins["FS1"].digest));
  settings.logins["FS1"].user = "SUPERVISOR";
  const auto path = folder / "ws" / "workstation.ini";
  std::string error;
  ASSERT_TRUE(saveWorkstationSettings(path.string(), settings, error)) << error;
  // The saved file must grant the group nothing, since it holds the digest.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::group_all,
            std::filesystem::perms::none);
  WorkstationSettings loaded;
  ASSERT_TRUE(loadWorkstationSettings(path.string(), loaded, error)) << error;
  EXPECT_EQ(loaded.servers, settings.servers);
  EXPECT_EQ(loaded.logins["FS1"].digest, settings.logins["FS1"].digest);

  // NOSUCH cannot be reached, so only FS1 is attached, and the kept SUPERVISOR login lets a create
  // through.
  setCurrentWorkstation(makeWorkstation(loaded));
  uint16_t c = 0;
  ASSERT_EQ(BVGETPRIMARYCONNECTIONID(&c), 0);
  EXPECT_EQ(currentWorkstation()->shell->connectionIds().size(), 1u);  // NOSUCH left out
  EXPECT_EQ(BVCREATEOBJECT(c, "ANOTHER", kUser, 0, 0x31), 0);  // a supervisor's right

  // Without a kept login the workstation is attached but nobody.
  loaded.logins.clear();
  // With no kept login the same servers are attached but the create is refused.
  setCurrentWorkstation(makeWorkstation(loaded));
  ASSERT_EQ(BVGETPRIMARYCONNECTIONID(&c), 0);
  EXPECT_EQ(BVCREATEOBJECT(c, "THIRD", kUser, 0, 0x31), 0x89F5);
}

// The kept-login file holds a digest that logs in: links planted at its temporary name or
// at the file never carry it elsewhere, and the folder is made the owner's alone.
TEST(WorkstationSettingsFile, PlantedLinksAndAnOpenFolder) {
  namespace fs = std::filesystem;
  // The process id keeps the folder apart from other runs, and it is cleared first in case an
  // earlier run left it.
  const fs::path root = fs::temp_directory_path() / ("ws-links-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "ws");
  // The folder starts open to group and others; the check after the cases reads its mode back.
  fs::permissions(root / "ws", fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  const fs::path path = root / "ws" / "workstation.ini";
  {
    std::ofstream(root / "victim") << "theirs";
  }
  WorkstationSettings s;
  s.servers = {"FS1"};
  s.logins["FS1"].user = "SUPERVISOR";
  // A digest of all 0xAB bytes must come back byte for byte after each save.
  s.logins["FS1"].digest.fill(0xAB);
  std::string error;
  struct Case {
    const char* what;
    fs::path link;
  } cases[] = {
      {"link at the temporary name", root / "ws" / "workstation.ini.new"},
      {"link at the file itself", path},
  };
  // Each case removes the file, plants a link to victim at one of the two names, saves and expects
  // victim unchanged, no link at the file and no temporary file left.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove(path);
    fs::create_symlink(root / "victim", k.link);
    ASSERT_TRUE(saveWorkstationSettings(path.string(), s, error)) << error;
    std::ifstream victim(root / "victim");
    std::string content((std::istreambuf_iterator<char>(victim)), {});
    EXPECT_EQ(content, "theirs");
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "ws" / "workstation.ini.new")));
    WorkstationSettings loaded;
    ASSERT_TRUE(loadWorkstationSettings(path.string(), loaded, error)) << error;
    EXPECT_EQ(loaded.logins["FS1"].digest, s.logins["FS1"].digest);
  }
  EXPECT_EQ(fs::status(root / "ws").permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  // A folder that is a link is refused.
  fs::create_symlink(root / "ws", root / "linked");
  EXPECT_FALSE(saveWorkstationSettings((root / "linked" / "workstation.ini").string(), s, error));
  // The whole folder goes, links included, so a later run starts empty.
  fs::remove_all(root);
}

TEST_P(Bvcalls, InitFromTheEnvironment) {
  // With no workstation set, no primary connection exists until init builds one.
  setCurrentWorkstation(nullptr);
  uint16_t c = 0;
  EXPECT_EQ(BVGETPRIMARYCONNECTIONID(&c), kInvalidConnection);
  const auto path = folder / "init.ini";
  WorkstationSettings s;
  s.servers = {"FS1"};
  std::string error;
  ASSERT_TRUE(saveWorkstationSettings(path.string(), s, error));
  const NetConfig cfg = config();
  const std::string net = cfg.kind == NetConfig::Kind::tcp
                              ? "tcp:127.0.0.1:" + std::to_string(cfg.port)
                              : "dir:" + cfg.path;
  setenv("BRIVANE_NET", net.c_str(), 1);
  // BRIVANE_WORKSTATION is the first place workstationSettingsPath looks, so init reads this file.
  setenv("BRIVANE_WORKSTATION", path.string().c_str(), 1);
  EXPECT_EQ(BVCALLSINIT(nullptr, nullptr), 0);
  // Both variables are unset as soon as init returns, so later tests do not pick them up.
  unsetenv("BRIVANE_NET");
  unsetenv("BRIVANE_WORKSTATION");
  ASSERT_EQ(BVGETPRIMARYCONNECTIONID(&c), 0);
  char name[48];
  EXPECT_EQ(BVGETFILESERVERNAME(c, name), 0);
  EXPECT_STREQ(name, "FS1");
}

// Each Bvcalls test runs twice, once through the dir transport and once through tcp.
INSTANTIATE_TEST_SUITE_P(Transports, Bvcalls, ::testing::Values("dir", "tcp"),
                         test::transportName);

class DaemonLoss : public NetworkFixture {};

TEST_P(DaemonLoss, FailsAtOnceAndReconnectsWhenBack) {
  uint16_t conn = 0;
  ASSERT_EQ(BVGETPRIMARYCONNECTIONID(&conn), 0);
  ASSERT_EQ(BVCREATEOBJECT(conn, "BEFORE", kUser, 0, 0x31), 0);
  // The port is kept so the daemon can be started again where the shell will reconnect.
  const uint16_t port = daemon->port();
  daemon->stop();
  daemon.reset();
  uint32_t id = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(BVGETOBJECTID(conn, "BEFORE", kUser, &id), kConnectionLost);
  EXPECT_EQ(BVGETOBJECTID(conn, "BEFORE", kUser, &id), kConnectionLost);
  // Both lost calls together must fail in under five seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  startDaemon(port);
  // Back: the shell reconnects and logs in again, so supervisor work goes on.
  EXPECT_EQ(BVGETOBJECTID(conn, "BEFORE", kUser, &id), 0);
  EXPECT_EQ(BVCREATEOBJECT(conn, "AFTER", kUser, 0, 0x31), 0);
}

// Only the tcp transport goes through a daemon, so this suite runs on tcp alone.
INSTANTIATE_TEST_SUITE_P(Tcp, DaemonLoss, ::testing::Values("tcp"), test::transportName);

}  // namespace
}  // namespace brivane
