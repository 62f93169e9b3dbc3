// The print manager's reading of a queue-data block: the blocks the driver builds (from
// the driver's own builder) read back to the jobs they were built from, and damaged blocks
// refused rather than read past their end.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

#include "queue_data.h"
#include "queue_view.h"

namespace nethost {
namespace {

using bvdrv::ObjectId;

// Two jobs of the current user and one of another, as a server answers them.
struct Source : bvdrv::QueueDataSource {
  // Records keyed by job number; readJob returns false for a job not added.
  std::map<uint16_t, std::array<uint8_t, 256>> records;
  bool readJob(uint16_t job, std::array<uint8_t, 256>& record) override {
    auto it = records.find(job);
    if (it == records.end()) return false;
    record = it->second;
    return true;
  }
  // The size is job * 100, so job 3 shows 300 in its line.
  uint32_t jobSize(uint16_t job) override { return job * 100u; }
  // Every id that is not the current user's resolves to GUEST here.
  std::string objectName(const ObjectId&) override { return "GUEST"; }

  void add(uint16_t job, uint8_t owner, uint8_t flags, bool printing, uint16_t copies,
           const char* title) {
    std::array<uint8_t, 256> r{};
    // The owner's id occupies record bytes 2 to 5, and only the last byte is set. Owner 1
    // therefore equals the current user's id {0,0,0,1} and prints as SUPERVISOR.
    r[5] = owner;  // owner id +2..+5
    // Year 92, month 3, day 1. The view turns this into 699408000 seconds since 1970, which is
    // midnight 1 March 1992: 8095 days times 86400.
    r[16] = 92; r[17] = 3; r[18] = 1;  // entered 1 March 1992
    // The position is the 1-based insertion order, so the second job added has position 2.
    r[26] = static_cast<uint8_t>(records.size() + 1);
    r[27] = flags;
    // A nonzero byte here makes job 3 read as Printing; job 5's flags of 0x40 read as Held.
    if (printing) r[53] = 9;
    std::strcpy(reinterpret_cast<char*>(&r[54]), title);
    // Copies are stored high byte first in bytes 106 and 107.
    r[106] = static_cast<uint8_t>(copies >> 8);
    r[107] = static_cast<uint8_t>(copies);
    records[job] = r;
  }
};

std::vector<uint8_t> block(Source& s, std::vector<uint16_t> jobs) {
  bvdrv::QueueDataInput in;
  in.queueName = "FS1/LASER";
  in.currentUser = "SUPERVISOR";
  in.currentUserId = ObjectId{0, 0, 0, 1};
  in.moreText = "THERE ARE MORE PRINT JOBS...";
  in.jobs = std::move(jobs);
  return bvdrv::buildQueueData(in, s);
}

TEST(QueueView, ReadsTheJobsOfTheDriversBlock) {
  Source s;
  s.add(3, 1, 0x00, true, 1, "REPORT.TXT");
  s.add(5, 2, 0x40, false, 3, "LETTER.DOC");
  s.add(8, 1, 0x00, false, 2, "README");
  const auto b = block(s, {3, 5, 8});
  QueueView v;
  std::string error;
  ASSERT_TRUE(readQueueData(b.data(), b.size(), v, error)) << error;
  EXPECT_EQ(v.name, "FS1/LASER");
  ASSERT_EQ(v.jobs.size(), 3u);
  // Fields are tab-separated: job, title, owner, status, size, copies.
  const char* lines[] = {"3\tREPORT.TXT\tSUPERVISOR\tPrinting\t300\t1",
                         "5\tLETTER.DOC\tGUEST\tHeld\t500\t3",
                         "8\tREADME\tSUPERVISOR\tWaiting\t800\t2"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(jobLine(v.jobs[i]), lines[i]);
    EXPECT_EQ(v.jobs[i].submitted, 699408000u);
  }
  EXPECT_EQ(v.jobs[1].position, 2);
}

TEST(QueueView, StatusWords) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "Waiting"}, {1, "Held"}, {2, "Spooling"}, {3, "Printing"}, {9, "9"}};
  for (const auto& [status, text] : cases) {
    SCOPED_TRACE(text);
    // Statuses 0 to 3 have words; any other value prints as its number.
    EXPECT_EQ(jobStatusText(status), text);
  }
}

TEST(QueueView, ADamagedBlockIsRefusedNotReadPastItsEnd) {
  Source s;
  s.add(3, 1, 0, false, 1, "REPORT.TXT");
  const auto good = block(s, {3});
  // A little-endian offset read from bytes 30 and 31 of the good block. Cutting the block 4 bytes
  // past it leaves "REPORT.TXT" with no terminator inside.
  const std::size_t titleAt = good[10 + 20] | good[10 + 21] << 8;
  struct Case {
    const char* what;
    std::size_t size;  // the bytes given
    std::size_t at;    // a byte changed, or npos
    uint8_t value;
  } cases[] = {
      {"no header", 6, std::string::npos, 0},
      {"name offset past the end", good.size(), 1, 0xFF},
      {"more jobs than fit", good.size(), 7, 0x7F},
      {"the title not ended inside the block", titleAt + 4, std::string::npos, 0},
      {"a user offset past the end", good.size(), 10 + 3, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps the first size bytes, then optionally overwrites one byte, so each case damages a copy
    // of the good block.
    std::vector<uint8_t> b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.size));
    if (c.at != std::string::npos) b[c.at] = c.value;
    QueueView v;
    std::string error;
    EXPECT_FALSE(readQueueData(b.data(), b.size(), v, error));
    // Each refusal must also explain itself in error.
    EXPECT_FALSE(error.empty());
  }
}

TEST(QueueView, TheBlockSizeFollowsTheRepairedMaxBufSize) {
  const std::pair<long, std::size_t> cases[] = {
      {3500, 4004}, {100, 4004}, {-2, 4004}, {12000, 12504}, {40000, 30504}};
  for (const auto& [setting, size] : cases) {
    SCOPED_TRACE(setting);
    // The setting is clamped to 3500 to 30000 and then has 504 added. So 100 and -2 give 3500 +
    // 504 = 4004, and 40000 gives 30504.
    EXPECT_EQ(queueBlockSize(setting), size);
  }
}

}  // namespace
}  // namespace nethost
