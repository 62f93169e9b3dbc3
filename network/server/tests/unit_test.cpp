// Units of work (several requests of one connection in one transaction), the adding-run
// lock.
#include "fixture.h"

namespace brivane {
namespace testing {
namespace {


Req beginUnit() { return req::make(0xF2, req::sub(svc::kBeginUnit)); }
Req endUnit(bool commit) { return req::make(0xF2, req::sub(svc::kEndUnit).u8(commit ? 1 : 0)); }
Req runLock(bool take) { return req::make(0xF2, req::sub(svc::kAddingRunLock).u8(take ? 1 : 0)); }

TEST_F(ServerTest, UnitIsKeptWholeOrNotAtAll) {
  struct Case {
    const char* name;
    int end;  // 1 commit, 0 roll back, -1 the connection ends with the unit open
    bool kept;
  };
  const Case cases[] = {{"KEPT", 1, true}, {"UNDONE", 0, false}, {"LEFT", -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Client admin = supervisor();
      ASSERT_EQ(0, admin.call(beginUnit()));
      ASSERT_EQ(0, admin.createUser(c.name, "pw"));
      // A failed request inside the unit takes back only itself.
      EXPECT_EQ(code::kObjectExists, admin.call(req::createObject(c.name, kUser)));
      EXPECT_NE(0u, admin.idOf(c.name));  // the unit sees its own changes
      if (c.end >= 0) {
        EXPECT_EQ(0, admin.call(endUnit(c.end == 1)));
      }
    }
    Client other = supervisor();
    EXPECT_EQ(c.kept, other.idOf(c.name) != 0);
    EXPECT_EQ(c.kept ? 0 : 0x89FF, connect().login(c.name, "pw"));
  }
}

TEST_F(ServerTest, UnitRequestsAreChecked) {
  Client anonymous = connect();
  EXPECT_EQ(0x89FF, anonymous.call(beginUnit()));  // only a logged-in connection
  Client admin = supervisor();
  EXPECT_EQ(0x89FF, admin.call(endUnit(true)));  // no unit open
  ASSERT_EQ(0, admin.call(beginUnit()));
  EXPECT_EQ(0x89FF, admin.call(beginUnit()));  // one at a time
  EXPECT_EQ(code::kMalformedRequest, admin.call(req::make(0xF2, req::sub(svc::kEndUnit))));
  EXPECT_EQ(0, admin.call(endUnit(false)));
}

TEST_F(ServerTest, LogoutInsideUndoneUnitIsUndone) {
  Client admin = supervisor();
  ASSERT_EQ(0, admin.call(beginUnit()));
  ASSERT_EQ(0, admin.call(req::make(0xF2, req::sub(svc::kLogout))));
  ASSERT_EQ(0, admin.call(endUnit(false)));
  // Still SUPERVISOR: the logout went with the unit.
  EXPECT_EQ(0, admin.call(req::createObject("AFTER", kUser)));
}

using req::batch;

TEST_F(ServerTest, BatchStopsAtTheFirstRequestThatFails) {
  Client admin = supervisor();
  ASSERT_EQ(0, admin.call(req::createObject("TAKEN", kUser)));
  struct Case {
    const char* name;
    bool inUnit;
  };
  for (const Case& c : {Case{"ALONE", false}, Case{"INUNIT", true}}) {
    SCOPED_TRACE(c.name);
    if (c.inUnit) {
      ASSERT_EQ(0, admin.call(beginUnit()));
    }
    // The second request fails: the first is kept, the third is not carried out.
    ASSERT_EQ(0, admin.call(batch({req::createObject(c.name, kUser),
                                   req::createObject("TAKEN", kUser),
                                   req::createProperty(c.name, kUser, "IDENTIFICATION", 0,
                                                       0x31)})));
    BlockReader r = admin.read();
    EXPECT_EQ(1, r.u8());
    EXPECT_EQ(code::kObjectExists, r.u16());
    EXPECT_TRUE(r.atEnd());
    if (c.inUnit) {
      ASSERT_EQ(0, admin.call(endUnit(true)));
    }
    EXPECT_NE(0u, admin.idOf(c.name));
    EXPECT_EQ(code::kNoSuchProperty,
              admin.call(req::readValue(c.name, kUser, 1, "IDENTIFICATION")));
  }
  // Every request carried out: the count of them and no code.
  ASSERT_EQ(0, admin.call(batch({req::createObject("B1", kUser), req::createObject("B2", kUser)})));
  BlockReader r = admin.read();
  EXPECT_EQ(2, r.u8());
  EXPECT_EQ(0, r.u16());
  EXPECT_NE(0u, admin.idOf("B2"));
}

TEST_F(ServerTest, MalformedBatchChangesNothing) {
  Client admin = supervisor();
  const Req create = req::createObject("NEVER", kUser);
  // A request inside that claims more bytes than the batch holds.
  BlockWriter cut = req::sub(svc::kRequestBatch);
  cut.u8(1).u8(0xF2).u16le(static_cast<uint16_t>(create.block.size() + 3));
  cut.bytes(create.block.data() + 2, create.block.size() - 2);
  const Req cases[] = {
      batch({}),                                      // no request
      batch({create, req::objectId("NEVER", kUser)}),  // a request with answer data
      batch({create, beginUnit()}),                    // a request of the connection's own
      batch({create, batch({create})}),                // a batch in a batch
      req::make(0xF2, cut),
  };
  for (const Req& c : cases) {
    EXPECT_EQ(code::kMalformedRequest, admin.call(c));
  }
  EXPECT_EQ(0u, admin.idOf("NEVER"));
}

TEST_F(ServerTest, ReadBatchAnswersEachReadAndChangesNothing) {
  Client admin = supervisor();
  const Req create = req::createObject("NEVER", kUser);
  const Req reads = batch({req::objectId("SUPERVISOR", kUser), req::objectId("NOBODY", kUser),
                           req::volumeName(0)},
                          svc::kReadBatch);
  // Alone, in a unit (which sees what the unit made), and malformed.
  ASSERT_EQ(0, admin.call(beginUnit()));
  ASSERT_EQ(0, admin.call(req::createObject("INUNIT", kUser)));
  ASSERT_EQ(0, admin.call(batch({req::objectId("INUNIT", kUser)}, svc::kReadBatch)));
  BlockReader inUnit = admin.read();
  EXPECT_EQ(1, inUnit.u8());
  EXPECT_EQ(0, inUnit.u16());
  ASSERT_EQ(0, admin.call(endUnit(false)));
  ASSERT_EQ(0, admin.call(reads));
  BlockReader r = admin.read();
  EXPECT_EQ(3, r.u8());
  EXPECT_EQ(0, r.u16());
  EXPECT_EQ(54, r.u16());
  EXPECT_EQ(admin.idOf("SUPERVISOR"), r.u32());  // then its type and name
  r.bytes(50);
  EXPECT_EQ(code::kNoSuchObject, r.u16());
  EXPECT_EQ(0, r.u16());
  EXPECT_EQ(0, r.u16());
  EXPECT_EQ(17, r.u16());  // the name of volume 0 as its request answers it
  r.bytes(17);
  EXPECT_TRUE(r.atEnd());
  const Req cases[] = {
      batch({}, svc::kReadBatch),
      batch({req::objectId("SUPERVISOR", kUser), create}, svc::kReadBatch),  // a change
      batch({reads}, svc::kReadBatch),                                       // a batch in it
  };
  for (const Req& c : cases) EXPECT_EQ(code::kMalformedRequest, admin.call(c));
  EXPECT_EQ(0u, admin.idOf("NEVER"));
}

TEST_F(ServerTest, AddingRunLockIsOneConnectionsUntilItEnds) {
  Client first = supervisor();
  ASSERT_EQ(0, first.call(runLock(true)));
  EXPECT_EQ(0, first.call(runLock(true)));  // taking it again is fine
  {
    Client second = supervisor();
    EXPECT_EQ(code::kRunLocked, second.call(runLock(true)));
    ASSERT_EQ(0, first.call(runLock(false)));
    EXPECT_EQ(0, second.call(runLock(true)));
    EXPECT_EQ(code::kRunLocked, first.call(runLock(true)));
  }
  // The holder's connection ended: the lock is free.
  EXPECT_EQ(0, first.call(runLock(true)));
  EXPECT_EQ(0x89FF, connect().call(runLock(true)));  // only a logged-in connection
}

}  // namespace
}  // namespace testing
}  // namespace brivane
