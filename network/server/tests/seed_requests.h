// One well-formed block of every request the server knows, for the malformed-block
// tests and the fuzzer's seed corpus. Ids that the requests name are passed in.
#pragma once

#include <vector>

#include "test_client.h"

namespace brivane {
namespace testing {

// The order lets a replay run in sequence. NEWONE is created, renamed to NEWTWO, then deleted.
// NOTES is created on JDOE, scanned, written and deleted. SYS:SEED is made before its trustee
// requests and removed after them. Job 1 of queue is created before the job requests that name it.
// user is the id in every trustee and volume-restriction request, and queue is the id in every job
// request.
inline std::vector<Req> seedRequests(uint32_t user, uint32_t queue) {
  // The three logins come first and logout last, so every request between them follows a login.
  // loginKeyed carries a fixed proof of eight bytes of 1, not one worked out from a login key. The
  // batch near the end creates and deletes BATCHED within one request.
  return {
      req::serverInfo(), req::loginPlain("SUPERVISOR", "secret"), req::loginKey(),
      req::loginKeyed(std::vector<uint8_t>(8, 1).data(), "SUPERVISOR"), req::connectionInfo(1),
      req::objectId("JDOE", kUser), req::objectName(user), req::scanObject(protocol::kScanStart, kUser, "*"),
      req::readValue("JDOE", kUser, 1, "LOGIN_CONTROL"), req::createObject("NEWONE", kUser),
      req::renameObject("NEWONE", kUser, "NEWTWO"), req::deleteObject("NEWTWO", kUser),
      req::createProperty("JDOE", kUser, "NOTES", 0, 0x31), req::scanProperty("JDOE", kUser, protocol::kScanStart, "*"),
      req::writeValue("JDOE", kUser, "NOTES", 1, false, {1, 2, 3}), req::deleteProperty("JDOE", kUser, "NOTES"),
      req::setOp(svc::kAddObjectToSet, "JDOE", kUser, "GROUPS_I'M_IN", "EVERYONE", kGroup),
      req::setOp(svc::kIsObjectInSet, "JDOE", kUser, "GROUPS_I'M_IN", "EVERYONE", kGroup),
      req::setOp(svc::kDeleteObjectFromSet, "JDOE", kUser, "GROUPS_I'M_IN", "EVERYONE", kGroup),
      req::changePassword("JDOE", kUser, "", "pw2"), req::accessLevel(), req::connectionNumber(),
      req::volumeNumber("SYS"), req::volumeName(0), req::createDirectory("SYS:SEED"),
      req::scanDirectoryInfo("SYS:*", protocol::kScanStart), req::addTrustee("SYS:SEED", user, 0xFB),
      req::trusteePaths(user, 0, 0), req::directoryTrustees("SYS:SEED", 0), req::effectiveRights("SYS:SEED"),
      req::deleteTrustee("SYS:SEED", user), req::deleteDirectory("SYS:SEED"), req::getRestriction(0, user),
      req::setLimit(0, user, 100), req::removeRestriction(0, user), req::allocTemp("SYS:PUBLIC"),
      req::allocPerm("SYS:LOGIN"), req::setHandle(1, 0, "SYS:SYSTEM"), req::handlePath(1),
      req::scanDirectory(1, 0, "*"), req::dirRights(1, ""), req::probeExtended(),
      req::scanEntry(1, 0xBF, "*"), req::setEntry(1, 0xBF, 1, 0x80), req::entryRights(1, "X"),
      req::scanFileInfo(1, "*"), req::setFileInfo(1, "X", 0x80, 0), req::hostPath(1, "X"),
      req::noteFile(1, "X"), req::freeHandle(2), req::createJob(queue, req::jobRecord("seed")),
      req::writeJobData(queue, 1, 0, "hello"), req::readJobData(queue, 1, 0, 100),
      req::jobOp(bq::kStartQueueJob, queue, 1), req::jobList(queue),
      req::jobOp(bq::kReadQueueJob, queue, 1), req::changeJob(queue, req::jobRecord("changed")),
      req::jobOp(bq::kGetQueueJobSize, queue, 1), req::jobOp(bq::kRemoveQueueJob, queue, 1),
      req::printerQueue(0),
      req::batch({req::createObject("BATCHED", kUser), req::deleteObject("BATCHED", kUser)}),
      req::logout(),
  };
}

}  // namespace testing
}  // namespace brivane
