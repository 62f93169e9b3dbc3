// Print queue jobs: creation with server-kept fields, job files, list, change, removal.
#include "fixture.h"

namespace brivane {
namespace testing {
namespace {

using Bytes = std::vector<uint8_t>;

uint16_t jobNumber(const Bytes& record) { return static_cast<uint16_t>((record[22] << 8) | record[23]); }

TEST_F(ServerTest, QueueJobLifecycle) {
  Client admin = supervisor();
  Client jdoe = user("JDOE");
  ASSERT_EQ(0, admin.addToGroup("JDOE", "EVERYONE"));
  uint32_t queue = admin.idOf("LASER", kQueue);
  uint32_t jdoeId = admin.idOf("JDOE");
  ASSERT_EQ(0, jdoe.call(req::printerQueue(0)));
  EXPECT_EQ(queue, jdoe.read().u32());
  EXPECT_EQ(code::kFailure, jdoe.call(req::printerQueue(5)));

  Bytes sent = req::jobRecord("Quarterly report");
  sent[2] = 0xAA;  // the owner is the server's to fill
  ASSERT_EQ(0, jdoe.call(req::createJob(queue, sent)));
  Bytes rec = jdoe.reply;
  ASSERT_EQ(256u, rec.size());
  uint16_t job = jobNumber(rec);
  EXPECT_EQ(1, job);
  EXPECT_EQ(jdoeId, BlockReader(&rec[2], 4).u32());
  EXPECT_NE(0, rec[17]);    // entry month
  EXPECT_EQ(1, rec[26]);    // position
  EXPECT_EQ(0x20, rec[27]); // the entry is open until started
  EXPECT_EQ("Quarterly report", BlockReader(&rec[54], 50).fixed(50));

  ASSERT_EQ(0, jdoe.call(req::writeJobData(queue, job, 0, "Hello, ")));
  ASSERT_EQ(0, jdoe.call(req::writeJobData(queue, job, 7, "printer")));
  ASSERT_EQ(0, jdoe.call(req::jobOp(bq::kGetQueueJobSize, queue, job)));
  BlockReader size = jdoe.read();
  size.skip(6);
  EXPECT_EQ(14u, size.u32());
  ASSERT_EQ(0, jdoe.call(req::readJobData(queue, job, 0, 100)));
  EXPECT_EQ("Hello, printer", std::string(jdoe.reply.begin(), jdoe.reply.end()));
  ASSERT_EQ(0, jdoe.call(req::jobOp(bq::kStartQueueJob, queue, job)));
  EXPECT_EQ(code::kNoJobRights, jdoe.call(req::writeJobData(queue, job, 14, "late")));

  ASSERT_EQ(0, admin.call(req::createJob(queue, req::jobRecord("second"))));
  uint16_t job2 = jobNumber(admin.reply);
  EXPECT_EQ(2, job2);
  ASSERT_EQ(0, jdoe.call(req::jobList(queue)));
  BlockReader list = jdoe.read();
  EXPECT_EQ(2, list.u16());
  EXPECT_EQ(job, list.u16());
  EXPECT_EQ(job2, list.u16());

  // Hold through ChangeQueueJob as the driver does: bytes 0..5 zero, the flag changed.
  ASSERT_EQ(0, jdoe.call(req::jobOp(bq::kReadQueueJob, queue, job)));
  Bytes change = jdoe.reply;
  std::fill(change.begin(), change.begin() + 6, 0);
  change[27] |= protocol::kJobUserHold | protocol::kJobOperatorHold;
  change[26] = 9;     // the position is the server's
  change[107] = 3;    // copies in the client record
  ASSERT_EQ(0, jdoe.call(req::changeJob(queue, change)));
  ASSERT_EQ(0, jdoe.call(req::jobOp(bq::kReadQueueJob, queue, job)));
  EXPECT_EQ(protocol::kJobUserHold, jdoe.reply[27]);  // no operator hold for a user
  EXPECT_EQ(1, jdoe.reply[26]);
  EXPECT_EQ(3, jdoe.reply[107]);
  EXPECT_EQ(jdoeId, BlockReader(&jdoe.reply[2], 4).u32());

  // Only the owner or a supervisor changes or removes a job.
  EXPECT_EQ(code::kNoJobRights, jdoe.call(req::jobOp(bq::kRemoveQueueJob, queue, job2)));
  EXPECT_EQ(0, jdoe.call(req::jobOp(bq::kRemoveQueueJob, queue, job)));
  EXPECT_EQ(code::kNoSuchJob, jdoe.call(req::jobOp(bq::kRemoveQueueJob, queue, job)));
  EXPECT_EQ(code::kNoSuchJob, jdoe.call(req::jobOp(bq::kReadQueueJob, queue, job)));
  ASSERT_EQ(0, jdoe.call(req::jobOp(bq::kReadQueueJob, queue, job2)));
  EXPECT_EQ(1, jdoe.reply[26]);  // moved up
  EXPECT_EQ(code::kNoSuchQueue, jdoe.call(req::jobList(jdoeId)));

  // A queue whose user list does not hold the caller refuses him.
  ASSERT_EQ(0, admin.call(req::setOp(svc::kDeleteObjectFromSet, "LASER", kQueue, "Q_USERS",
                                     "EVERYONE", kGroup)));
  EXPECT_EQ(code::kNoQueueRights, jdoe.call(req::createJob(queue, req::jobRecord("x"))));
  EXPECT_EQ(code::kNoQueueRights, jdoe.call(req::jobList(queue)));
}

TEST_F(ServerTest, JobListHoldsAtMost250) {
  Client admin = supervisor();
  uint32_t queue = admin.idOf("LASER", kQueue);
  for (int i = 0; i < 260; ++i) ASSERT_EQ(0, admin.call(req::createJob(queue, req::jobRecord("j"))));
  ASSERT_EQ(0, admin.call(req::jobList(queue)));
  EXPECT_EQ(250, admin.read().u16());
  EXPECT_EQ(2u + 500u, admin.reply.size());
  // Deleting the queue takes its jobs and their files.
  ASSERT_TRUE(std::filesystem::exists(dir / "FS1" / "queues" / "00010004" / "0001.JOB"));
  ASSERT_EQ(0, admin.call(req::deleteObject("LASER", kQueue)));
  EXPECT_FALSE(std::filesystem::exists(dir / "FS1" / "queues" / "00010004"));
}

}  // namespace
}  // namespace testing
}  // namespace brivane
