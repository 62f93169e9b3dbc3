// Objects, properties, segments and sets through the request blocks, with their codes,
// and that everything outlives a restart.
#include "fixture.h"

namespace brivane {
namespace testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Names are matched without regard to case within one type: "JDOE" as a user collides with "jdoe",
// but as a group it is a separate object under UNIQUE(name, type).
TEST_F(ServerTest, ObjectsAreCreatedFoundScannedAndDeleted) {
  Client c = supervisor();
  EXPECT_EQ(0, c.call(req::createObject("jdoe", kUser)));
  EXPECT_EQ(code::kObjectExists, c.call(req::createObject("JDOE", kUser)));
  EXPECT_EQ(0, c.call(req::createObject("JDOE", kGroup)));  // another type, another object

  uint32_t id = 0;
  ASSERT_EQ(0, c.objectId("JDoe", kUser, id));
  ASSERT_EQ(0, c.call(req::objectName(id)));
  BlockReader r = c.read();
  EXPECT_EQ(id, r.u32());
  EXPECT_EQ(kUser, r.u16());
  // The name comes back upper case in a fixed 48-byte field, whatever case it was created with.
  EXPECT_EQ("JDOE", r.fixed(48));

  // Scanning users from the start finds SUPERVISOR and JDOE in id order.
  std::vector<std::string> names;
  uint32_t last = protocol::kScanStart;
  // Each reply's id is passed back as the start of the next scan. The loop ends when a scan
  // returns a nonzero code because nothing further matches.
  while (c.call(req::scanObject(last, kUser, "*")) == 0) {
    BlockReader s = c.read();
    last = s.u32();
    // Skips the object type.
    s.u16();
    names.push_back(s.fixed(48));
  }
  // SUPERVISOR exists from the server's creation, so it has the lower id.
  EXPECT_EQ((std::vector<std::string>{"SUPERVISOR", "JDOE"}), names);
  // A wild type together with "?" for one character finds JDOE.
  EXPECT_EQ(0, c.call(req::scanObject(protocol::kScanStart, protocol::kTypeWild, "J?OE")));
  EXPECT_EQ(code::kNoSuchObject, c.call(req::scanObject(protocol::kScanStart, kUser, "X*")));

  EXPECT_EQ(0, c.call(req::deleteObject("JDOE", kUser)));
  EXPECT_EQ(code::kNoSuchObject, c.call(req::objectName(id)));
  EXPECT_EQ(code::kNoSuchObject, c.call(req::deleteObject("JDOE", kUser)));
  // Ids are never handed out again.
  ASSERT_EQ(0, c.call(req::createObject("JDOE", kUser)));
  // The recreated JDOE gets a larger id because ids come from meta.next_object_id, which never
  // goes back.
  EXPECT_GT(c.idOf("JDOE"), id);
}

TEST_F(ServerTest, NamesAreCheckedAndStoredUpperCase) {
  Client c = supervisor();
  // The length limits match the row rule on objects: 47 characters are accepted and 48 are
  // refused. Wildcards, "/", ":" and control characters are refused as well.
  struct Case {
    std::string name;
    uint16_t code;
  } cases[] = {
      {"ok_name-1", 0},
      {std::string(47, 'A'), 0},
      {std::string(48, 'A'), code::kInvalidName},
      {"", code::kInvalidName},
      {"WILD*", code::kInvalidName},
      {"Q?", code::kInvalidName},
      {"A/B", code::kInvalidName},
      {"A:B", code::kInvalidName},
      {std::string("CTRL\x01", 5), code::kInvalidName},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.code, c.call(req::createObject(k.name, kUser)));
  }
  // Found under upper case although it was created as "ok_name-1".
  EXPECT_EQ(0, c.call(req::objectId("OK_NAME-1", kUser)));
  EXPECT_EQ(code::kInvalidSecurity, c.call(req::createObject("BADSEC", kUser, 0x51)));
  // Property names are limited to 15 characters, so 16 are refused.
  EXPECT_EQ(code::kInvalidName,
            c.call(req::createProperty("OK_NAME-1", kUser, std::string(16, 'P'), 0, 0x31)));
}

TEST_F(ServerTest, ItemSegmentsReadWriteAndTruncate) {
  Client c = supervisor();
  ASSERT_EQ(0, c.call(req::createObject("JDOE", kUser)));
  ASSERT_EQ(0, c.call(req::createProperty("JDOE", kUser, "NOTES", 0, 0x31)));
  // Property names also collide without regard to case.
  EXPECT_EQ(code::kPropertyExists, c.call(req::createProperty("JDOE", kUser, "notes", 0, 0x31)));
  Bytes v;
  bool more = true;
  EXPECT_EQ(code::kNoSuchSegment, c.readValue("JDOE", kUser, "NOTES", 1, v, more));
  // Segment 2 needs segment 1 first.
  EXPECT_EQ(code::kNoSuchSegment, c.call(req::writeValue("JDOE", kUser, "NOTES", 2, false, {2})));
  ASSERT_EQ(0, c.call(req::writeValue("JDOE", kUser, "NOTES", 1, true, {1})));
  ASSERT_EQ(0, c.call(req::writeValue("JDOE", kUser, "NOTES", 2, true, {2})));
  // Writing segment 3 without "more" marks it as the last segment.
  ASSERT_EQ(0, c.call(req::writeValue("JDOE", kUser, "NOTES", 3, false, {3})));
  ASSERT_EQ(0, c.readValue("JDOE", kUser, "NOTES", 1, v, more));
  EXPECT_EQ(1, v[0]);
  // Although only one byte was written, the segment reads back as a full 128 bytes.
  EXPECT_EQ(128u, v.size());
  EXPECT_TRUE(more);
  ASSERT_EQ(0, c.readValue("JDOE", kUser, "NOTES", 3, v, more));
  EXPECT_FALSE(more);
  // Rewriting segment 1 without "more" drops the later segments.
  ASSERT_EQ(0, c.call(req::writeValue("JDOE", kUser, "NOTES", 1, false, {9})));
  ASSERT_EQ(0, c.readValue("JDOE", kUser, "NOTES", 1, v, more));
  EXPECT_EQ(9, v[0]);
  EXPECT_FALSE(more);
  EXPECT_EQ(code::kNoSuchSegment, c.readValue("JDOE", kUser, "NOTES", 2, v, more));
  // Segments are numbered from 1, so segment 0 never exists.
  EXPECT_EQ(code::kNoSuchSegment, c.readValue("JDOE", kUser, "NOTES", 0, v, more));

  EXPECT_EQ(code::kNoSuchProperty, c.readValue("JDOE", kUser, "NOPE", 1, v, more));
  EXPECT_EQ(code::kNoSuchObject, c.readValue("NOBODY", kUser, "NOTES", 1, v, more));
  EXPECT_EQ(0, c.call(req::deleteProperty("JDOE", kUser, "NOTES")));
  EXPECT_EQ(code::kNoSuchProperty, c.call(req::deleteProperty("JDOE", kUser, "NOTES")));
}

// Each 128-byte segment holds 32 four-byte ids. With 70 members that gives 32 + 32 + 6 ids, which
// means three segments.
TEST_F(ServerTest, SetsKeepOrderAndSpanSegmentsOf32) {
  Client c = supervisor();
  ASSERT_EQ(0, c.call(req::createObject("BIG", kGroup)));
  ASSERT_EQ(0, c.call(req::createProperty("BIG", kGroup, "GROUP_MEMBERS", 2, 0x31)));
  std::vector<uint32_t> ids;
  for (int i = 0; i < 70; ++i) {
    std::string name = "U" + std::to_string(i);
    ASSERT_EQ(0, c.call(req::createObject(name, kUser)));
    ids.push_back(c.idOf(name));
    ASSERT_EQ(0, c.call(req::setOp(svc::kAddObjectToSet, "BIG", kGroup, "GROUP_MEMBERS", name, kUser)));
  }
  EXPECT_EQ(code::kAlreadyMember,
            c.call(req::setOp(svc::kAddObjectToSet, "BIG", kGroup, "GROUP_MEMBERS", "U5", kUser)));
  std::vector<uint32_t> read;
  bool more = true;
  uint8_t seg = 1;
  // `seg` is incremented after each read, so three reads leave it at 4.
  for (; more; ++seg) {
    Bytes v;
    ASSERT_EQ(0, c.readValue("BIG", kGroup, "GROUP_MEMBERS", seg, v, more));
    BlockReader r(v);
    for (int i = 0; i < 32; ++i) {
      uint32_t id = r.u32();
      // Zero ids pad the rest of the last segment and are skipped here.
      if (id != 0) read.push_back(id);
    }
  }
  EXPECT_EQ(4, seg);  // three segments: 32 + 32 + 6
  // Members come back in the order they were added, which is kept by the seq column of members.
  EXPECT_EQ(ids, read);
  Bytes v;
  EXPECT_EQ(code::kNoSuchSegment, c.readValue("BIG", kGroup, "GROUP_MEMBERS", 4, v, more));

  EXPECT_EQ(0, c.call(req::setOp(svc::kIsObjectInSet, "BIG", kGroup, "GROUP_MEMBERS", "U69", kUser)));
  EXPECT_EQ(0, c.call(req::setOp(svc::kDeleteObjectFromSet, "BIG", kGroup, "GROUP_MEMBERS", "U69", kUser)));
  EXPECT_EQ(code::kNotMember,
            c.call(req::setOp(svc::kIsObjectInSet, "BIG", kGroup, "GROUP_MEMBERS", "U69", kUser)));
  EXPECT_EQ(code::kNotMember,
            c.call(req::setOp(svc::kDeleteObjectFromSet, "BIG", kGroup, "GROUP_MEMBERS", "U69", kUser)));
  EXPECT_EQ(code::kNoSuchObject,
            c.call(req::setOp(svc::kAddObjectToSet, "BIG", kGroup, "GROUP_MEMBERS", "NOBODY", kUser)));
  // A deleted object leaves every set.
  ASSERT_EQ(0, c.call(req::deleteObject("U0", kUser)));
  ASSERT_EQ(0, c.readValue("BIG", kGroup, "GROUP_MEMBERS", 1, v, more));
  // Once U0 is deleted, U1 moves to the front of the set.
  EXPECT_EQ(ids[1], BlockReader(v).u32());

  // Set requests on an item and values written into a set are refused.
  ASSERT_EQ(0, c.call(req::createProperty("BIG", kGroup, "ITEM", 0, 0x31)));
  EXPECT_EQ(code::kWrongPropertyKind,
            c.call(req::setOp(svc::kAddObjectToSet, "BIG", kGroup, "ITEM", "U1", kUser)));
  EXPECT_EQ(code::kWrongPropertyKind,
            c.call(req::writeValue("BIG", kGroup, "GROUP_MEMBERS", 1, false, {})));
}

// An empty set still reads as one all-zero segment with "more" clear; segment 2 does not exist.
TEST_F(ServerTest, EmptySetReadsAsZeroSegment) {
  Client c = supervisor();
  Bytes v;
  bool more = true;
  ASSERT_EQ(0, c.call(req::createObject("G", kGroup)));
  ASSERT_EQ(0, c.call(req::createProperty("G", kGroup, "GROUP_MEMBERS", 2, 0x31)));
  ASSERT_EQ(0, c.readValue("G", kGroup, "GROUP_MEMBERS", 1, v, more));
  EXPECT_EQ(Bytes(128, 0), v);
  EXPECT_FALSE(more);
  EXPECT_EQ(code::kNoSuchSegment, c.readValue("G", kGroup, "GROUP_MEMBERS", 2, v, more));
}

TEST_F(ServerTest, PropertiesAreScannedInCreationOrder) {
  Client c = supervisor();
  ASSERT_EQ(0, c.createUser("JDOE", "pw"));
  std::vector<std::string> names;
  uint32_t seq = protocol::kScanStart;
  // The seq from each reply is passed back to continue the scan. The two single bytes in between
  // are skipped.
  while (c.call(req::scanProperty("JDOE", kUser, seq, "*")) == 0) {
    BlockReader r = c.read();
    names.push_back(r.fixed(16));
    r.u8();
    r.u8();
    seq = r.u32();
  }
  // PASSWORD is readable by the server only, so no scan shows it.
  EXPECT_EQ((std::vector<std::string>{"LOGIN_CONTROL", "GROUPS_I'M_IN", "IDENTIFICATION",
                                      "SECURITY_EQUALS"}),
            names);
}

// A new object with the old name must inherit nothing, because the deleted object's trustee rows,
// limits and memberships were removed with it.
TEST_F(ServerTest, DeletingAnObjectTakesItsTrusteesLimitsAndMemberships) {
  Client c = supervisor();
  ASSERT_EQ(0, c.createUser("JDOE", "pw"));
  ASSERT_EQ(0, c.addToGroup("JDOE", "EVERYONE"));
  uint32_t id = c.idOf("JDOE");
  ASSERT_EQ(0, c.call(req::createDirectory("SYS:HOME")));
  ASSERT_EQ(0, c.call(req::addTrustee("SYS:HOME", id, 0xFB)));
  ASSERT_EQ(0, c.call(req::setLimit(0, id, 100)));
  ASSERT_EQ(0, c.call(req::deleteObject("JDOE", kUser)));
  ASSERT_EQ(0, c.call(req::createObject("JDOE", kUser)));
  uint32_t fresh = c.idOf("JDOE");
  ASSERT_EQ(0, c.call(req::trusteePaths(fresh, 0, 0)));
  // The reply holds only an iterator, the rights and an empty name, so no paths are listed.
  EXPECT_EQ(5u, c.reply.size());  // no paths: iterator, rights and an empty name
  EXPECT_EQ(code::kNotMember, c.call(req::setOp(svc::kIsObjectInSet, "EVERYONE", kGroup,
                                                "GROUP_MEMBERS", "JDOE", kUser)));
  EXPECT_EQ(code::kFailure, c.call(req::directoryTrustees("SYS:HOME", 0)));
  ASSERT_EQ(0, c.call(req::getRestriction(0, fresh)));
  // The fresh object's restriction on volume 0 reads as this value, not as the 100 blocks set for
  // the deleted JDOE.
  EXPECT_EQ(0x40000000u, c.read().u32());
}

TEST_F(ServerTest, SupervisorAndServerObjectCannotBeDeleted) {
  Client c = supervisor();
  EXPECT_EQ(code::kNoObjectDeletePrivilege, c.call(req::deleteObject("SUPERVISOR", kUser)));
  EXPECT_EQ(code::kNoObjectDeletePrivilege, c.call(req::deleteObject("FS1", kServer)));
  EXPECT_EQ(code::kNoObjectRenamePrivilege, c.call(req::renameObject("SUPERVISOR", kUser, "BOSS")));
  ASSERT_EQ(0, c.call(req::createObject("OLD", kUser)));
  // A rename onto a name that already exists for the same type is refused.
  EXPECT_EQ(code::kObjectExists, c.call(req::renameObject("OLD", kUser, "SUPERVISOR")));
  EXPECT_EQ(0, c.call(req::renameObject("OLD", kUser, "NEW")));
  EXPECT_EQ(0, c.call(req::objectId("NEW", kUser)));
}

TEST_F(ServerTest, EverythingOutlivesAReopen) {
  uint32_t id = 0;
  {
    Client c = supervisor();
    ASSERT_EQ(0, c.createUser("JDOE", "Hidden1"));
    ASSERT_EQ(0, c.addToGroup("JDOE", "EVERYONE"));
    id = c.idOf("JDOE");
    ASSERT_EQ(0, c.call(req::createDirectory("SYS:HOME")));
    ASSERT_EQ(0, c.call(req::addTrustee("SYS:HOME", id, 0xFB)));
    ASSERT_EQ(0, c.call(req::setLimit(1, id, 250)));
  }
  // The network is dropped and opened again from the same folder, so everything checked afterwards
  // is read from the stored files.
  net.reset();
  std::string error;
  net = server::Network::open(dir, &error);
  ASSERT_TRUE(net) << error;
  Client c = connect();
  // Both the user name and the password are given in lower case, yet the login succeeds.
  EXPECT_EQ(0, c.login("jdoe", "hidden1"));  // passwords do not depend on case
  EXPECT_EQ(id, c.idOf("JDOE"));
  Bytes v;
  bool more = false;
  ASSERT_EQ(0, c.readValue("JDOE", kUser, "IDENTIFICATION", 1, v, more));
  EXPECT_EQ('J', v[0]);
  EXPECT_EQ(0, c.call(req::setOp(svc::kIsObjectInSet, "JDOE", kUser, "GROUPS_I'M_IN", "EVERYONE", kGroup)));
  ASSERT_EQ(0, c.call(req::trusteePaths(id, 0, 0)));
  BlockReader r = c.read();
  // Skips the iterator and reads the rights of the trustee path.
  r.u16();
  EXPECT_EQ(0xFB, r.u16());
  EXPECT_EQ("SYS:HOME", r.name());
  ASSERT_EQ(0, c.call(req::getRestriction(1, id)));
  EXPECT_EQ(250u, c.read().u32());
}

}  // namespace
}  // namespace testing
}  // namespace brivane
