// The print server: which jobs it takes and in what order, the being-printed state as a
// client sees it, the printed bytes and the removal of the job.
#include <fstream>
#include <iterator>

#include "fixture.h"
#include "login_control.h"
#include "print_server.h"

namespace brivane {
namespace testing {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Reads the job number big-endian from bytes 22 and 23 of a job record. For example, bytes {0x00,
// 0x01} give 1.
uint16_t jobNumber(const Bytes& record) {
  return static_cast<uint16_t>((record[22] << 8) | record[23]);
}

// Reads in binary so that embedded NULs, CR LF and form feeds come back unchanged.
std::string fileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PrintServerTest : public ServerTest {
 protected:
  // Opens the server's database file through a second handle and builds a PrintServer on it, with
  // the same files rooted at dir/FS1. This handle sees the jobs that clients create through the
  // admin connection.
  void SetUp() override {
    ServerTest::SetUp();
    files = server::ServerFiles{"FS1", dir / "FS1"};
    std::string error;
    db = server::Database::open(files.database(), false, &error);
    ASSERT_TRUE(db) << error;
    printer = std::make_unique<server::PrintServer>(*db, files);
    admin = std::make_unique<Client>(supervisor());
    queue = admin->idOf("LASER", kQueue);
    serverId = admin->idOf("FS1", 0x0004);
  }
  // A job with `data`, started unless `open`; `edit` changes the record sent.
  uint16_t submit(const std::string& data, bool start = true, void (*edit)(Bytes&) = nullptr) {
    Bytes r = req::jobRecord("doc");
    if (edit) edit(r);
    EXPECT_EQ(0, admin->call(req::createJob(queue, r)));
    uint16_t job = jobNumber(admin->reply);
    if (!data.empty()) {
      EXPECT_EQ(0, admin->call(req::writeJobData(queue, job, 0, data)));
    }
    if (start) {
      EXPECT_EQ(0, admin->call(req::jobOp(bq::kStartQueueJob, queue, job)));
    }
    return job;
  }
  // Hands `now` to take, which fills `taken` with the jobs it starts printing. Only their job
  // numbers are returned, in the order given.
  std::vector<uint16_t> takeJobs(std::time_t now = std::time(nullptr)) {
    std::vector<server::PrintingJob> taken;
    std::string error;
    EXPECT_TRUE(printer->take(now, taken, &error)) << error;
    std::vector<uint16_t> jobs;
    for (const auto& t : taken) jobs.push_back(t.job);
    return jobs;
  }
  // Names the job by queue id, queue name and job number, and returns the path the printed bytes
  // went to.
  fs::path finish(uint16_t job) {
    fs::path out;
    std::string error;
    EXPECT_TRUE(printer->finish({queue, "LASER", job}, &out, &error)) << error;
    return out;
  }
  uint32_t printingServer(uint16_t job) {
    EXPECT_EQ(0, admin->call(req::jobOp(bq::kReadQueueJob, queue, job)));
    // Bytes 50 to 53 of the job record hold the id of the server working on the job. The test
    // expects 0 when no server holds it.
    return BlockReader(&admin->reply[50], 4).u32();
  }

  server::ServerFiles files;
  std::unique_ptr<server::Database> db;
  std::unique_ptr<server::PrintServer> printer;
  std::unique_ptr<Client> admin;
  uint32_t queue = 0;
  uint32_t serverId = 0;
};

TEST_F(PrintServerTest, PrintsInOrderOneJobAtATimeAndRemovesIt) {
  uint16_t first = submit("first job\r\n\x0C");
  uint16_t second = submit(std::string("second\0job", 10));

  // Both jobs are started, but only the first is handed out.
  EXPECT_EQ(std::vector<uint16_t>{first}, takeJobs());
  // Being printed: a client sees the printing server's id and can neither change,
  // hold nor remove the job.
  EXPECT_EQ(serverId, printingServer(first));
  EXPECT_EQ(0u, printingServer(second));
  Bytes hold = admin->reply;
  // The job is read again so that `hold` is the first job's record, not the second's.
  ASSERT_EQ(0, admin->call(req::jobOp(bq::kReadQueueJob, queue, first)));
  hold = admin->reply;
  // The first six bytes are zeroed and the user-hold bit is set in byte 27, the form a change
  // request takes here. Even a supervisor is refused while the job is being printed.
  std::fill(hold.begin(), hold.begin() + 6, 0);
  hold[27] |= protocol::kJobUserHold;
  EXPECT_EQ(code::kJobBeingServiced, admin->call(req::changeJob(queue, hold)));
  EXPECT_EQ(code::kJobBeingServiced, admin->call(req::jobOp(bq::kRemoveQueueJob, queue, first)));
  // The queue's printer prints one job at a time.
  EXPECT_TRUE(takeJobs().empty());

  fs::path out = finish(first);
  // Output goes under printed/<queue name> with an eight-digit sequence number. The first finished
  // job gets 00000001.
  EXPECT_EQ(dir / "FS1" / "printed" / "LASER" / "00000001.PRN", out);
  EXPECT_EQ("first job\r\n\x0C", fileText(out));
  EXPECT_EQ(code::kNoSuchJob, admin->call(req::jobOp(bq::kReadQueueJob, queue, first)));
  // Finishing removes the job's data file from the queue directory as well as the job.
  EXPECT_FALSE(fs::exists(dir / "FS1" / "queues" / "00010004" / "0001.JOB"));

  EXPECT_EQ(std::vector<uint16_t>{second}, takeJobs());
  out = finish(second);
  // The sequence carries on to 00000002 for the next finished job.
  EXPECT_EQ("00000002.PRN", out.filename().string());
  EXPECT_EQ(std::string("second\0job", 10), fileText(out));
  ASSERT_EQ(0, admin->call(req::jobList(queue)));
  EXPECT_EQ(0, admin->read().u16());
  EXPECT_TRUE(takeJobs().empty());
}

// Each case submits one job and takes jobs. The job is then either finished or removed, so every
// case starts with an empty queue.
TEST_F(PrintServerTest, SkipsJobsThatAreNotReady) {
  std::tm now = server::lc::localTime(std::time(nullptr));
  struct Case {
    const char* what;
    bool start;
    void (*edit)(Bytes&);
    bool ready;
  };
  const Case cases[] = {
      {"entry still open", false, nullptr, false},
      {"user hold", true, [](Bytes& r) { r[27] |= protocol::kJobUserHold; }, false},
      {"operator hold", true, [](Bytes& r) { r[27] |= protocol::kJobOperatorHold; }, false},
      {"another target server", true,
       [](Bytes& r) {
         // Bytes 6 to 9 of the record are changed so that they no longer name this server.
         r[6] = 0;
         r[9] = 0x77;
       },
       false},
      {"executes in 2070", true,
       [](Bytes& r) {
         // Bytes 10 to 15 hold the execution time as year in two digits, month, day, hour, minute
         // and second. Per the case names, year 70 is read as 2070 and year 95 as 1995.
         r[10] = 70;
         r[11] = 1;
         r[12] = 1;
         r[13] = r[14] = r[15] = 0;
       },
       false},
      {"executed in 1995", true,
       [](Bytes& r) {
         r[10] = 95;
         r[11] = 6;
         r[12] = 1;
         r[13] = r[14] = r[15] = 0;
       },
       true},
      {"as soon as possible", true, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t job = submit("x", c.start, c.edit);
    std::vector<uint16_t> taken = takeJobs();
    // A job is ready only when it alone is taken.
    EXPECT_EQ(c.ready, taken == std::vector<uint16_t>{job});
    if (c.ready) {
      finish(job);
    } else {
      EXPECT_TRUE(taken.empty());
      // An unready job is removed so that it cannot be taken in a later case.
      EXPECT_EQ(0, admin->call(req::jobOp(bq::kRemoveQueueJob, queue, job)));
    }
  }

  // An execution time of this very second is reached; seen from a day before it is not.
  Bytes r(256, 0);
  // A bare 256-byte record with 0xFF in bytes 6 to 9 is tested straight against jobReady, without
  // going through the queue.
  std::fill(r.begin() + 6, r.begin() + 10, 0xFF);
  // tm_year counts from 1900, so % 100 keeps two digits. For example, 105 gives 5 and 99 gives 99.
  r[10] = static_cast<uint8_t>(now.tm_year % 100);
  // tm_mon is zero-based, while the record's month starts at 1.
  r[11] = static_cast<uint8_t>(now.tm_mon + 1);
  r[12] = static_cast<uint8_t>(now.tm_mday);
  r[13] = static_cast<uint8_t>(now.tm_hour);
  r[14] = static_cast<uint8_t>(now.tm_min);
  r[15] = static_cast<uint8_t>(now.tm_sec);
  // An execution time equal to `now` counts as reached.
  EXPECT_TRUE(server::jobReady(r, now, serverId));
  std::tm before = now;
  before.tm_mday -= 1;
  // mktime normalises the day. A tm_mday of 1 minus 1 becomes the last day of the month before.
  std::mktime(&before);
  EXPECT_FALSE(server::jobReady(r, before, serverId));
}

TEST_F(PrintServerTest, HeldJobIsPassedOverAndPrintedAfterRelease) {
  // The held job comes first in the queue but is skipped, not waited on.
  uint16_t held = submit("held", true, [](Bytes& r) { r[27] |= protocol::kJobUserHold; });
  uint16_t next = submit("next");
  EXPECT_EQ(std::vector<uint16_t>{next}, takeJobs());
  EXPECT_EQ("next", fileText(finish(next)));

  ASSERT_EQ(0, admin->call(req::jobOp(bq::kReadQueueJob, queue, held)));
  Bytes release = admin->reply;
  std::fill(release.begin(), release.begin() + 6, 0);
  // Clearing the user-hold bit through a change request makes the job ready again.
  release[27] &= static_cast<uint8_t>(~protocol::kJobUserHold);
  ASSERT_EQ(0, admin->call(req::changeJob(queue, release)));
  EXPECT_EQ(std::vector<uint16_t>{held}, takeJobs());
  EXPECT_EQ("held", fileText(finish(held)));
}

TEST_F(PrintServerTest, JobsOfAStoppedPrintServerWaitAgain) {
  uint16_t job = submit("again");
  ASSERT_EQ(std::vector<uint16_t>{job}, takeJobs());
  // A new print server of the same server takes up what the stopped one left.
  server::PrintServer restarted(*db, files);
  std::string error;
  ASSERT_TRUE(restarted.recover(&error)) << error;
  EXPECT_EQ(0u, printingServer(job));
  std::vector<server::PrintingJob> taken;
  ASSERT_TRUE(restarted.take(std::time(nullptr), taken, &error)) << error;
  ASSERT_EQ(1u, taken.size());
  fs::path out;
  ASSERT_TRUE(restarted.finish(taken[0], &out, &error)) << error;
  EXPECT_EQ("again", fileText(out));
}

}  // namespace
}  // namespace testing
}  // namespace brivane
