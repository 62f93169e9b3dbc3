// The request blocks of the queue, print and directory services, the job record, and the
// reply readers' edge cases.
#include <cstring>

#include "driver_fixture.h"
#include "requests.h"
#include "startup.h"

namespace bvdrv {
namespace {

// Four id bytes that each queue block below is expected to copy in order right after its function
// byte, as in {0x6B, 0, 0xAB, 0, 1}.
const ObjectId kQueue{0x00, 0xAB, 0x00, 0x01};

TEST(DriverRequests, QueuePrintAndDirectoryBlocks) {
  std::array<uint8_t, 256> read{};
  // OR-ing with 1 makes every byte odd and so non-zero (i = 0 gives 1, i = 6 gives 7), so the
  // zeroed job bytes stand apart from copied ones.
  for (std::size_t i = 0; i < read.size(); ++i) read[i] = static_cast<uint8_t>(i | 1);
  const Bytes change = request::changeQueueJob(kQueue, read);
  // 261 bytes: function byte, four id bytes, six zero bytes, then 250 record bytes.
  ASSERT_EQ(change.size(), 261u);
  EXPECT_EQ(change[0], 0x6D);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(change[5 + i], 0) << "job byte " << i;
  // From record offset 6 on the caller's bytes follow unchanged, so change[11] is read[6].
  EXPECT_EQ(std::memcmp(change.data() + 11, read.data() + 6, 250), 0);

  struct Case {
    const char* name;
    // Two-byte numbers go high byte first (job 0x0102 becomes 1, 2); a name goes as a length byte
    // then its text, so "SYS:X" is 5 then five characters.
    Bytes got, want;
  } cases[] = {
      {"GetPrinterQueue", request::getPrinterQueue(3), {0x0A, 3}},
      {"StartQueueJob", request::startQueueJob(kQueue, 0x0102), {0x69, 0, 0xAB, 0, 1, 1, 2}},
      {"RemoveQueueJob", request::removeQueueJob(kQueue, 0x0102), {0x6A, 0, 0xAB, 0, 1, 1, 2}},
      {"GetQueueJobList", request::getQueueJobList(kQueue), {0x6B, 0, 0xAB, 0, 1}},
      {"ReadQueueJob", request::readQueueJob(kQueue, 7), {0x6C, 0, 0xAB, 0, 1, 0, 7}},
      {"GetQueueJobSize", request::getQueueJobSize(kQueue, 7), {0x78, 0, 0xAB, 0, 1, 0, 7}},
      {"SetDirectoryHandle", request::setDirectoryHandle(5, "SYS:X"), {0x00, 5, 0, 5, 'S', 'Y', 'S', ':', 'X'}},
      {"GetDirectoryPath", request::getDirectoryPath(5), {0x01, 5}},
      {"ScanDirectory", request::scanDirectory(5, 0x0102, "*"), {0x02, 5, 1, 2, 1, '*', 0, 0}},
      {"GetVolumeName", request::getVolumeName(2), {0x06, 2}},
      {"AllocTempDirHandle", request::allocTempDirHandle('F', "SYS:"), {0x13, 0, 'F', 4, 'S', 'Y', 'S', ':'}},
      {"FreeDirHandle", request::freeDirHandle(9), {0x14, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
  EXPECT_EQ(request::createQueueJob(kQueue, read).size(), 261u);
}

TEST(DriverRequests, JobRecordAtItsOffsets) {
  uint8_t flags[63] = {};
  flags[1] = 0x80 | 0x40;  // banner, expand tabs
  flags[2] = 4;            // tab size
  flags[5] = 2;            // form number
  std::memcpy(flags + 7, "BANNERTEXT", 10);
  flags[25] = 0x00; flags[26] = 0x42;  // max lines, copied as they are
  flags[27] = 0x00; flags[28] = 0x50;
  std::memcpy(flags + 29, "FORM1", 5);
  // The 60-character description shows the cut to the record's field.
  const auto job = request::jobRecord(flags, 0x0102, std::string(60, 'T'), "JDOE");
  EXPECT_EQ(std::vector<uint8_t>(job.begin() + 2, job.begin() + 6), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(job.begin() + 6, job.begin() + 16), std::vector<uint8_t>(10, 0xFF));
  EXPECT_EQ(job[25], 2);
  EXPECT_EQ(job[26], 0);
  EXPECT_EQ(job[27], 0x20);
  // Only 49 of the 60 characters are kept from byte 54, so the terminator falls at 54 + 49 = 103.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(job.data() + 54)), std::string(49, 'T'));
  EXPECT_EQ(job[103], 0) << "the description is terminated";
  // Client part: tab size from flags[2] at 1, copies high byte first at 2 and 3, flags[1] at 5,
  // flags[25..28] at 6 to 9, form name at 10, user at 32, banner text at 45.
  const uint8_t* c = job.data() + 104;
  EXPECT_EQ(c[1], 4);
  EXPECT_EQ(c[2], 0x01);
  EXPECT_EQ(c[3], 0x02);
  EXPECT_EQ(c[5], 0xC0);
  EXPECT_EQ(c[6], 0x00);
  EXPECT_EQ(c[7], 0x42);
  EXPECT_EQ(c[9], 0x50);
  EXPECT_STREQ(reinterpret_cast<const char*>(c + 10), "FORM1");
  EXPECT_STREQ(reinterpret_cast<const char*>(c + 32), "JDOE");
  EXPECT_STREQ(reinterpret_cast<const char*>(c + 45), "BANNERTEXT");
}

// A stand-in for the shell that answers E2h / E3h with a fixed reply.
void answerWith(test::Workstation& w, Bytes reply) {
  // The handler holds a reference to w's DOS object, so it is valid only while w lives; it checks
  // no function number, so every call it receives gets this reply.
  auto& dos = *w.dos;
  w.dos->setRealInt21(std::make_shared<const brivane::dos::Handler>([&dos, reply](Regs& r) {
    // The buffer at ES:DI takes a length word, low byte first, then the reply; if it can't be
    // mapped, AL is left as it was.
    uint8_t* out = dos.memory().real(r.es, r.di, 2 + reply.size());
    if (!out) return;
    out[0] = static_cast<uint8_t>(reply.size());
    out[1] = static_cast<uint8_t>(reply.size() >> 8);
    std::memcpy(out + 2, reply.data(), reply.size());
    r.setAl(0);
  }));
}

TEST(DriverRequests, ReplyEdgeCases) {
  test::Workstation w(Mode::real);
  answerWith(w, Bytes(17, 0));
  std::string name = "x";
  EXPECT_EQ(getVolumeName(*w.driver, 3, name), kNoSuchVolume);
  EXPECT_EQ(name, "");

  // The count is high byte first, 0x012C = 300, but only 250 job numbers follow; the reader still
  // returns 0 and keeps just those.
  Bytes list{0x01, 0x2C};  // 300 jobs claimed
  for (int i = 0; i < 250; ++i) {
    list.push_back(0);
    list.push_back(static_cast<uint8_t>(i));
  }
  answerWith(w, list);
  std::vector<uint16_t> jobs;
  EXPECT_EQ(getQueueJobList(*w.driver, kQueue, jobs), 0);
  EXPECT_EQ(jobs.size(), 250u);
}

}  // namespace
}  // namespace bvdrv
