// The open-job table, the printer strings, and the queue-data block byte by byte.
#include <cstring>
#include <map>

#include "driver_fixture.h"
#include "print_jobs.h"
#include "queue_data.h"
#include "queue_watch.h"
#include "errors.h"
#include "shellcalls.h"

namespace bvdrv {
namespace {

using test::Workstation;

// Checks the print-job helpers: OpenJobTable's twenty entries and their reuse, and printer strings
// reached through far pointers in the capture flags. It also covers job status, the date and time
// conversion to seconds, and the byte layout of the queue-data block that buildQueueData assembles
// from a QueueDataSource. Last come the queue-watch table and its single timer. FakeQueue answers
// job records and owner names from maps and records each name lookup, so the test can see which
// names were cached. word, dword and text read little-endian values and NUL-terminated strings
// from a built block at a byte offset.
uint16_t word(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
// The low word comes first, so bytes 01 02 03 04 read as 0x04030201.
uint32_t dword(const std::vector<uint8_t>& b, std::size_t at) {
  return word(b, at) | static_cast<uint32_t>(word(b, at + 2)) << 16;
}
// The string runs to the first zero byte, which must lie inside b.
std::string text(const std::vector<uint8_t>& b, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(b.data() + at));
}

TEST(DriverPrintJobs, OpenJobTableHoldsTwenty) {
  OpenJobTable table;
  // Handles 5 to 24 fill exactly twenty entries.
  for (uint16_t h = 5; h < 25; ++h) {
    OpenJob* e = table.freeEntry();
    ASSERT_NE(e, nullptr);
    e->inUse = kJobInUse;
    e->handle = h;
    e->job = static_cast<uint16_t>(h * 10);
  }
  EXPECT_EQ(table.freeEntry(), nullptr);
  EXPECT_EQ(table.inUse(), 20u);
  ASSERT_NE(table.find(12), nullptr);
  EXPECT_EQ(table.find(12)->job, 120);
  EXPECT_EQ(table.find(25), nullptr);
  // Clearing inUse is how an entry is closed; find then skips it.
  table.find(12)->inUse = 0;  // closed
  EXPECT_EQ(table.find(12), nullptr);
  // freeEntry hands back the freed slot with its old handle still in it, which is why the check
  // can see 12.
  EXPECT_EQ(table.freeEntry()->handle, 12) << "the freed entry is taken again";
  table.clear();
  EXPECT_EQ(table.inUse(), 0u);
}

TEST(DriverPrintJobs, PrinterStringsFromTheCaptureFlags) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    Workstation w(mode);
    uint16_t seg = 0;
    ASSERT_TRUE(w.dos->memory().allocate(2, seg));
    uint8_t* block = w.dos->memory().real(seg, 0x10, 12);
    // The string's bytes follow two bytes that are not part of it and a little-endian length word
    // of 5.
    const uint8_t setup[] = {0xAA, 0xBB, 5, 0, 0x1B, 'E', 0x1B, '&', 0};
    std::memcpy(block, setup, sizeof setup);
    uint8_t flags[63] = {};
    // The far pointer at flags[45] is a little-endian offset word followed by a segment word.
    flags[45] = 0x10;  // offset, then segment
    flags[47] = static_cast<uint8_t>(seg);
    flags[48] = static_cast<uint8_t>(seg >> 8);
    const FarPtr where = capturePointer(flags, 45);
    EXPECT_EQ(where, (FarPtr{seg, 0x10}));
    EXPECT_EQ(printerString(*w.driver, where), (std::vector<uint8_t>{0x1B, 'E', 0x1B, '&', 0}));
    // A zero pointer at 49 gives an empty string.
    EXPECT_TRUE(printerString(*w.driver, capturePointer(flags, 49)).empty()) << "no reset string";
    block[2] = 0;
    // A length of 0 gives an empty string even though the bytes are still there.
    EXPECT_TRUE(printerString(*w.driver, where).empty()) << "length 0";
  }
}

TEST(DriverQueueData, StatusDatesAndTimes) {
  // When r[53] is not zero the status is 3, whatever the control byte. Otherwise bit 0x40 or 0x80
  // gives 1, 0x20 alone gives 2, and 0 gives 0. 0x60 gives 1, so the 0x40 test comes before the
  // 0x20 one.
  struct Case {
    uint8_t control;
    uint8_t server;
    uint16_t status;
  } cases[] = {
      {0x00, 0, 0}, {0x40, 0, 1}, {0x80, 0, 1}, {0x60, 0, 1},
      {0x20, 0, 2}, {0x00, 9, 3}, {0x40, 9, 3}, {0x20, 9, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control * 256 + c.server);
    uint8_t r[256] = {};
    r[27] = c.control;
    r[53] = c.server;
    EXPECT_EQ(jobStatus(r), c.status);
  }
  // Year 70, month 1, day 1 gives 0, and years below 70 count from 2000, so year 0, month 3, day 1
  // gives 951868800. Year 92 counts its leap day: month 2, day 29 is 86400 seconds before month 3,
  // day 1.
  EXPECT_EQ(dateToSeconds(92, 3, 1) + timeToSeconds(0, 0, 0), 699408000u);
  EXPECT_EQ(dateToSeconds(70, 1, 1), 0u);
  EXPECT_EQ(dateToSeconds(92, 2, 29), 699408000u - 86400u);
  EXPECT_EQ(dateToSeconds(0, 3, 1), 951868800u) << "2000 is a leap year";
  EXPECT_EQ(dateToSeconds(26, 12, 13), 1797120000u);
  // 23 × 3600 + 59 × 60 + 58 = 86398.
  EXPECT_EQ(timeToSeconds(23, 59, 58), 86398u);
}

// A queue of jobs as the server would answer for them.
class FakeQueue : public QueueDataSource {
 public:
  // Each fake job's owner, description, control byte, copies and size, and whether readJob may
  // answer for it.
  struct Job {
    ObjectId owner;
    std::string description;
    uint8_t control = 0;
    uint16_t copies = 1;
    uint32_t size = 0;
    bool readable = true;
  };
  std::map<uint16_t, Job> jobs;
  std::map<uint32_t, std::string> names;
  std::vector<ObjectId> asked;

  // An unknown or unreadable job answers false; otherwise the 256-byte record is rebuilt from
  // zero.
  bool readJob(uint16_t job, std::array<uint8_t, 256>& r) override {
    auto it = jobs.find(job);
    if (it == jobs.end() || !it->second.readable) return false;
    r = {};
    // The record holds the owner id at 2 and six time bytes (year, month, day, hour, minute,
    // second) at 16. Then come the job number high byte first at 22, job % 200 at 26, the control
    // byte at 27, at most 50 description bytes at 54, and the copies high byte first at 106.
    std::copy(it->second.owner.begin(), it->second.owner.end(), r.begin() + 2);
    const uint8_t when[6] = {92, 3, 1, 10, 30, 15};
    std::copy(when, when + 6, r.begin() + 16);
    r[22] = static_cast<uint8_t>(job >> 8);
    r[23] = static_cast<uint8_t>(job);
    r[26] = static_cast<uint8_t>(job % 200);
    r[27] = it->second.control;
    std::copy_n(it->second.description.begin(),
                std::min<std::size_t>(it->second.description.size(), 50), r.begin() + 54);
    r[106] = static_cast<uint8_t>(it->second.copies >> 8);
    r[107] = static_cast<uint8_t>(it->second.copies);
    return true;
  }
  // operator[] adds a job of size 0 when the number is not in the map.
  uint32_t jobSize(uint16_t job) override { return jobs[job].size; }
  std::string objectName(const ObjectId& id) override {
    asked.push_back(id);
    // Names are keyed by the id read high byte first, so kJdoe {0,1,0,5} finds 0x00010005.
    return names[fromHighFirst(id.data())];
  }
};

// kMe is the current user's id, whose name comes from the input and is never asked of the source.
constexpr ObjectId kMe{0, 0, 0, 1};
constexpr ObjectId kJdoe{0, 1, 0, 5};
constexpr ObjectId kAnn{0, 1, 0, 6};

TEST(DriverQueueData, LayoutOfASmallQueue) {
  FakeQueue q;
  q.names = {{0x00010005, "JDOE"}, {0x00010006, "ANN"}};
  q.jobs[3] = {kMe, "Letter", 0x00, 2, 1234};
  q.jobs[7] = {kJdoe, std::string(60, 'D'), 0x40, 1, 99};
  q.jobs[8] = {kAnn, "Plan", 0x20, 0x0102, 0};
  q.jobs[9] = {kJdoe, "Again", 0, 1, 5};
  q.jobs[4] = {kMe, "gone", 0, 1, 0, false};  // cannot be read: left out
  QueueDataInput in;
  in.queueName = "FS1/LASER";
  in.currentUser = "SUPERVISOR";
  in.currentUserId = kMe;
  in.moreText = "THERE ARE MORE PRINT JOBS...";
  in.jobs = {3, 4, 7, 8, 9};
  const auto b = buildQueueData(in, q);

  // The block is MaxBufSize, 3500 here, plus a 504-byte work area.
  ASSERT_EQ(b.size(), 3500u + 504u);
  // Room is kept for all five requested jobs, so the texts start at 10 + 22 × 5 = 120, although
  // only four entries are filled.
  const std::size_t texts = 10 + 22 * 5;
  EXPECT_EQ(word(b, 0), texts);
  EXPECT_EQ(text(b, texts), "FS1/LASER");
  const uint16_t empty = word(b, 2);
  // "FS1/LASER" takes 9 bytes and a terminator, so the shared empty string sits at 130 and the
  // current user's name right after it, at 131.
  EXPECT_EQ(empty, texts + 10);
  EXPECT_EQ(text(b, empty), "");
  EXPECT_EQ(word(b, 4), 0);
  EXPECT_EQ(word(b, 6), 4) << "four jobs listed";
  EXPECT_EQ(word(b, 8), 1);
  EXPECT_EQ(text(b, empty + 1), "SUPERVISOR");

  struct Want {
    uint16_t id;
    const char* user;
    uint16_t status;
    uint32_t size;
    uint16_t copies;
    const char* comment;
  } want[] = {
      {3, "SUPERVISOR", 0, 1234, 2, "Letter"},
      {7, "JDOE", 1, 99, 1, "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD"},
      {8, "ANN", 2, 0, 0x0102, "Plan"},
      {9, "JDOE", 0, 5, 1, "Again"},
  };
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].id);
    // Each 22-byte entry holds the id, user text offset, empty text's offset, job % 200, status,
    // time in seconds, size, copies and comment offset.
    const std::size_t e = 10 + 22 * i;
    EXPECT_EQ(word(b, e), want[i].id);
    EXPECT_EQ(text(b, word(b, e + 2)), want[i].user);
    EXPECT_EQ(word(b, e + 4), empty);
    EXPECT_EQ(word(b, e + 6), want[i].id % 200);
    EXPECT_EQ(word(b, e + 8), want[i].status);
    // 699408000 is the start of the record's day, and 37815 = 10 × 3600 + 30 × 60 + 15.
    EXPECT_EQ(dword(b, e + 10), 699408000u + 37815u);
    EXPECT_EQ(dword(b, e + 14), want[i].size);
    EXPECT_EQ(word(b, e + 18), want[i].copies);
    EXPECT_EQ(text(b, word(b, e + 20)), want[i].comment);
  }
  EXPECT_EQ(word(b, 10 + 2), empty + 1) << "the current user's name is shared";
  // Jobs 7 and 9 have the same owner, so both point at one copy of the name, and the source is
  // asked once per owner.
  EXPECT_EQ(word(b, 10 + 22 + 2), word(b, 10 + 66 + 2)) << "an owner's name once";
  EXPECT_EQ(q.asked, (std::vector<ObjectId>{kJdoe, kAnn}));
  // The name cache at MaxBufSize - 6 x 5 and the job list in the work area.
  const std::size_t cache = 3500 - 30;
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + cache, b.begin() + cache + 4),
            std::vector<uint8_t>(kJdoe.begin(), kJdoe.end()));
  EXPECT_EQ(word(b, cache + 4), word(b, 10 + 22 + 2));
  // The work area starts at 3500 with the bytes 0, 5, 0, 3.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 3500, b.begin() + 3504),
            (std::vector<uint8_t>{0, 5, 0, 3}));

  // The caller's own name lists only the caller's jobs.
  in.userFilter = "supervisor";
  const auto mine = buildQueueData(in, q);
  EXPECT_EQ(word(mine, 6), 1);
  EXPECT_EQ(word(mine, 10), 3);
  EXPECT_EQ(text(mine, word(mine, 10 + 20)), "Letter");
}

TEST(DriverQueueData, MaxJobsAndTheMoreText) {
  FakeQueue q;
  QueueDataInput in;
  in.queueName = "FS1/LASER";
  in.currentUser = "SUPERVISOR";
  in.currentUserId = kMe;
  in.moreText = "THERE ARE MORE PRINT JOBS...";
  for (uint16_t j = 1; j <= 250; ++j) {
    q.jobs[j] = {kMe, "J" + std::to_string(j)};
    in.jobs.push_back(j);
  }
  in.maxJobs = 50;
  auto b = buildQueueData(in, q);
  // With MaxJobs 50, the 49th entry keeps its description and the 50th carries the more text
  // instead.
  EXPECT_EQ(word(b, 6), 50);
  EXPECT_EQ(text(b, word(b, 10 + 22 * 48 + 20)), "J49");
  EXPECT_EQ(text(b, word(b, 10 + 22 * 49 + 20)), "THERE ARE MORE PRINT JOBS...");

  // The 50th job that is also the last one keeps its description.
  in.jobs.resize(50);
  b = buildQueueData(in, q);
  EXPECT_EQ(word(b, 6), 50);
  // With exactly 50 jobs nothing is left out, so the 50th keeps "J50".
  EXPECT_EQ(text(b, word(b, 10 + 22 * 49 + 20)), "J50");

  // Long descriptions stop the block at the text limit, with the more text last.
  for (auto& j : q.jobs) j.second.description = std::string(49, 'x');
  in.jobs.resize(60);
  b = buildQueueData(in, q);
  const std::size_t count = word(b, 6);
  EXPECT_LT(count, 50u);
  EXPECT_GT(count, 30u);
  EXPECT_EQ(text(b, word(b, 10 + 22 * (count - 1) + 20)), "THERE ARE MORE PRINT JOBS...");
  // The more text's offset stays at least 110 bytes short of MaxBufSize.
  EXPECT_LE(word(b, 10 + 22 * (count - 1) + 20), 3500 - 110);

  // MaxJobs 250 with the smallest buffer: only as many entries as fit the block.
  in.maxJobs = 250;
  in.jobs.clear();
  for (uint16_t j = 1; j <= 250; ++j) in.jobs.push_back(j);
  // shownJobs limits 250 requested jobs, with MaxJobs 250 and a 3500-byte buffer, to 120 entries.
  EXPECT_EQ(shownJobs(250, 250, 3500), 120u);
  b = buildQueueData(in, q);
  ASSERT_EQ(b.size(), 3500u + 504u);
  EXPECT_LE(word(b, 6), 120);
  // 10 + 22 × 120 = 2650 bytes of header and entries come before the texts.
  EXPECT_GE(word(b, 0), 10 + 22 * 120);
}

TEST(DriverQueueWatch, WatchTableTimerAndNotices) {
  Workstation w(Mode::real);
  Driver& d = *w.driver;
  auto& timers = w.platform.timers;
  // A local name with more than one digit after LPT is refused.
  EXPECT_EQ(wnetWatchQueue(d, 77, "LPT123", nullptr, 1), WNET_BAD_LOCALNAME);
  EXPECT_EQ(wnetWatchQueue(d, 77, "LPT1", nullptr, 3), WNET_SUCCESS);
  ASSERT_EQ(timers.size(), 1u);
  // The first watcher starts the timer at d.updateInterval; later watchers share it.
  EXPECT_EQ(timers[0].second, d.updateInterval);
  EXPECT_EQ(wnetWatchQueue(d, 78, "LPT2", nullptr, 4), WNET_SUCCESS);
  EXPECT_EQ(timers.size(), 1u) << "one timer for all watchers";

  queueWatchTick(d);
  ASSERT_EQ(w.platform.posted.size(), 2u);
  EXPECT_EQ(w.platform.posted[0].window, 77u);
  // Each tick posts message 0x0500 to each watcher's window, with the id it gave as wParam and 0
  // as lParam.
  EXPECT_EQ(w.platform.posted[0].message, 0x0500u);
  EXPECT_EQ(w.platform.posted[0].wParam, 3);
  EXPECT_EQ(w.platform.posted[0].lParam, 0u);
  EXPECT_EQ(w.platform.posted[1].wParam, 4);

  for (uint16_t i = 0; i < 8; ++i)
    EXPECT_EQ(wnetWatchQueue(d, 90, "LPT3", nullptr, i), WNET_SUCCESS);
  // The ninth watch on LPT3 is refused with a network error and lastError 3.
  EXPECT_EQ(wnetWatchQueue(d, 90, "LPT3", nullptr, 9), WNET_NET_ERROR);
  EXPECT_EQ(d.lastError, 3);

  EXPECT_EQ(wnetUnwatchQueue(d, "LPT9"), WNET_BAD_QUEUE);
  // Unwatching matches the port name ignoring case and removes every watcher of that port.
  EXPECT_EQ(wnetUnwatchQueue(d, "lpt3"), WNET_SUCCESS);  // all eight slots of it
  EXPECT_EQ(wnetUnwatchQueue(d, "LPT1"), WNET_SUCCESS);
  EXPECT_EQ(timers.size(), 1u);
  EXPECT_EQ(wnetUnwatchQueue(d, "LPT2"), WNET_SUCCESS);
  EXPECT_TRUE(timers.empty()) << "the last watcher stops the timer";
  w.platform.posted.clear();
  // With no watchers left, a tick posts nothing.
  queueWatchTick(d);
  EXPECT_TRUE(w.platform.posted.empty());

  w.platform.timersFail = true;
  d.lastError = 0;
  // A timer that cannot be started fails the watch and sets lastError to 7.
  EXPECT_EQ(wnetWatchQueue(d, 77, "LPT1", nullptr, 3), WNET_NET_ERROR);
  EXPECT_EQ(d.lastError, 7);
}

}  // namespace
}  // namespace bvdrv
