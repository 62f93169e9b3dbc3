/*
 * Carries out print-queue requests on behalf of one caller. Each request first passes checkQueue
 * (logged in, the object is a print queue, and the caller passes may() for the low four bits of
 * its security). Reading, listing and creating then also need mayUse (Q_USERS membership), while
 * changing, starting, removing and data access need ownJob (owner or supervisor). A job is a
 * fixed-size record in the jobs table, with seq giving its order, plus a data file NNNN.JOB in a
 * folder named by the queue id in hex. The server alone sets the owner, entry time, job number,
 * position, control bits and bytes 28..53, and a nonzero servicing id at 50 blocks changes and
 * removal.
 */
#include "queues.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

#include "login_control.h"
#include "protocol.h"

namespace brivane {
namespace server {

namespace fs = std::filesystem;
namespace code = protocol::code;

namespace {

// Offsets in the job record.
constexpr size_t kOwner = 2;
constexpr size_t kEntryTime = 16;
constexpr size_t kJobNumber = 22;
constexpr size_t kPosition = 26;
constexpr size_t kControl = 27;
constexpr size_t kFileName = 28;
constexpr size_t kServerFieldsEnd = 54;  // file name, handle, station, task, server id
constexpr size_t kServicingServer = 50;

// Big-endian job number from bytes 22..23.
uint16_t jobNumberOf(const JobRecord& r) {
  return static_cast<uint16_t>((r[kJobNumber] << 8) | r[kJobNumber + 1]);
}

// Any nonzero byte of the servicing id at 50..53 means a print server has claimed the job.
bool beingPrinted(const JobRecord& r) {
  return r[kServicingServer] || r[kServicingServer + 1] || r[kServicingServer + 2] ||
         r[kServicingServer + 3];
}

// Four upper-case hex digits: job 10 gives "000A.JOB", which is also the name stored in the
// record.
std::string fileNameOf(uint16_t job) {
  char name[16];
  std::snprintf(name, sizeof name, "%04X.JOB", job);
  return name;
}

}  // namespace

// Eight hex digits: queue 65537 gives "00010001".
fs::path Queues::queueFolder(uint32_t queue) const {
  char name[16];
  std::snprintf(name, sizeof name, "%08X", queue);
  return files_.queues() / name;
}

fs::path Queues::jobFile(uint32_t queue, uint16_t job) const {
  return queueFolder(queue) / fileNameOf(job);
}

uint16_t Queues::checkQueue(uint32_t queue) {
  // Every failure, including a denied may() check, returns the same no-such-queue code, so a
  // caller cannot tell a missing queue from a forbidden one.
  if (!caller_.loggedIn()) return code::kNoSuchQueue;
  auto s = db_.prepare("SELECT type, security FROM objects WHERE id=?");
  s.bind(1, queue);
  if (!s.step() || s.integer(0) != protocol::kTypePrintQueue) return code::kNoSuchQueue;
  if (!caller_.may(static_cast<uint8_t>(s.integer(1) & 0x0F), queue)) return code::kNoSuchQueue;
  return 0;
}

bool Queues::mayUse(uint32_t queue) {
  // Supervisor always passes. A queue with no Q_USERS property serves everyone; otherwise any id
  // in the caller's equals list must be a member.
  if (caller_.supervisor) return true;
  auto p = db_.prepare("SELECT 1 FROM properties WHERE object_id=? AND name='Q_USERS'");
  p.bind(1, queue);
  if (!p.step()) return true;  // a queue without a user list serves everyone logged in
  auto m = db_.prepare(
      "SELECT 1 FROM members WHERE object_id=? AND property='Q_USERS' AND member_id=?");
  for (uint32_t id : caller_.equals) {
    m.bind(1, queue).bind(2, id);
    if (m.step()) return true;
    // Reset after each miss so the statement can be bound and stepped again for the next id.
    m.reset();
  }
  return false;
}

uint16_t Queues::loadJob(uint32_t queue, uint16_t job, JobRecord& record, uint32_t& owner) {
  // The position is the number of jobs in the queue whose seq is not greater than this one, so it
  // is 1-based. The third job is 3, and anything past 255 reads 255.
  auto s = db_.prepare(
      "SELECT record, owner_id, (SELECT COUNT(*) FROM jobs j2 WHERE j2.queue_id=jobs.queue_id"
      " AND j2.seq<=jobs.seq) FROM jobs WHERE queue_id=? AND job_number=?");
  s.bind(1, queue).bind(2, job);
  if (!s.step()) return code::kNoSuchJob;
  record = s.blob(0);
  record.resize(protocol::kJobRecordSize, 0);
  owner = static_cast<uint32_t>(s.integer(1));
  int64_t position = s.integer(2);
  record[kPosition] = static_cast<uint8_t>(position > 255 ? 255 : position);
  return 0;
}

// Only the owner or the supervisor passes; others get no-job-rights even when the queue exists.
uint16_t Queues::ownJob(uint32_t queue, uint16_t job, JobRecord& record) {
  if (uint16_t rc = checkQueue(queue)) return rc;
  uint32_t owner = 0;
  if (uint16_t rc = loadJob(queue, job, record, owner)) return rc;
  if (!caller_.supervisor && owner != caller_.id) return code::kNoJobRights;
  return 0;
}

bool Queues::storeRecord(uint32_t queue, uint16_t job, const JobRecord& record) {
  auto s = db_.prepare("UPDATE jobs SET record=? WHERE queue_id=? AND job_number=?");
  s.bind(1, record).bind(2, queue).bind(3, job);
  return s.run();
}

uint16_t Queues::createJob(uint32_t queue, const JobRecord& in, JobRecord& out) {
  if (uint16_t rc = checkQueue(queue)) return rc;
  if (!mayUse(queue)) return code::kNoQueueRights;
  // The next number after the highest in use; when that runs out, the lowest free one.
  auto next = db_.prepare("SELECT COALESCE(MAX(job_number), 0) + 1, COUNT(*) FROM jobs"
                          " WHERE queue_id=?");
  next.bind(1, queue);
  if (!next.step()) return code::kServerFailure;
  int64_t number = next.integer(0);
  if (next.integer(1) >= 0xFFFF) return code::kQueueFull;
  // Past FFFFh the numbers in use are scanned from 1 upward and the first gap is taken: with 1, 2,
  // 4 ... FFFFh in use, 3 is chosen.
  if (number > 0xFFFF) {
    auto used = db_.prepare("SELECT job_number FROM jobs WHERE queue_id=? ORDER BY job_number");
    used.bind(1, queue);
    number = 1;
    while (used.step() && used.integer(0) == number) ++number;
  }
  auto job = static_cast<uint16_t>(number);

  JobRecord r = in;
  r.resize(protocol::kJobRecordSize, 0);
  // Bytes 0..1 are always zeroed, and the owner is overwritten, so callers cannot set either.
  r[0] = r[1] = 0;
  // A caller with id 0 files jobs as the supervisor.
  uint32_t owner = caller_.id != 0 ? caller_.id : supervisorId(db_);
  putId(&r[kOwner], owner);
  std::tm tm = lc::localTime(std::time(nullptr));
  // Entry time is local time with a two-digit year.
  r[kEntryTime] = static_cast<uint8_t>(tm.tm_year % 100);
  r[kEntryTime + 1] = static_cast<uint8_t>(tm.tm_mon + 1);
  r[kEntryTime + 2] = static_cast<uint8_t>(tm.tm_mday);
  r[kEntryTime + 3] = static_cast<uint8_t>(tm.tm_hour);
  r[kEntryTime + 4] = static_cast<uint8_t>(tm.tm_min);
  r[kEntryTime + 5] = static_cast<uint8_t>(tm.tm_sec);
  r[kJobNumber] = static_cast<uint8_t>(job >> 8);
  r[kJobNumber + 1] = static_cast<uint8_t>(job);
  uint8_t control = r[kControl];
  // Only the supervisor may set an operator hold at creation. Every new entry is open, so the
  // print server skips it until startJob.
  if (!caller_.supervisor) control = static_cast<uint8_t>(control & ~protocol::kJobOperatorHold);
  r[kControl] = static_cast<uint8_t>(control | protocol::kJobEntryOpen);
  // Bytes 28..53 are cleared before the 8-character file name is copied into them, so no servicing
  // id is carried over from the caller.
  std::fill(r.begin() + kFileName, r.begin() + kServerFieldsEnd, 0);
  std::string fileName = fileNameOf(job);
  std::copy(fileName.begin(), fileName.end(), r.begin() + kFileName);

  // seq is the queue's highest seq plus one, fixing the order used for positions, lists and
  // printing.
  auto ins = db_.prepare(
      "INSERT INTO jobs(queue_id, job_number, seq, owner_id, record) VALUES(?, ?,"
      " (SELECT COALESCE(MAX(seq), 0) + 1 FROM jobs WHERE queue_id=?), ?, ?)");
  ins.bind(1, queue).bind(2, job).bind(3, queue).bind(4, owner).bind(5, r);
  if (!ins.run()) return code::kServerFailure;

  std::error_code ec;
  // The queue folder is made on demand, and its errors are ignored; the job file itself is created
  // empty, truncating any earlier file of that name.
  fs::create_directories(queueFolder(queue), ec);
  std::ofstream file(jobFile(queue, job), std::ios::binary | std::ios::trunc);
  if (!file) return code::kServerFailure;
  uint32_t ownerOut = 0;
  // Returns the record as stored, including its computed position.
  return loadJob(queue, job, out, ownerOut);
}

uint16_t Queues::startJob(uint32_t queue, uint16_t job) {
  JobRecord r;
  if (uint16_t rc = ownJob(queue, job, r)) return rc;
  // Clearing the open bit closes the entry; from then on writeData refuses it and jobReady can
  // accept it.
  r[kControl] = static_cast<uint8_t>(r[kControl] & ~protocol::kJobEntryOpen);
  return storeRecord(queue, job, r) ? 0 : code::kServerFailure;
}

uint16_t Queues::removeJob(uint32_t queue, uint16_t job) {
  JobRecord r;
  if (uint16_t rc = ownJob(queue, job, r)) return rc;
  // A claimed job cannot be removed. The data file goes only after the row is deleted, and errors
  // removing it are ignored.
  if (beingPrinted(r)) return code::kJobBeingServiced;
  auto del = db_.prepare("DELETE FROM jobs WHERE queue_id=? AND job_number=?");
  del.bind(1, queue).bind(2, job);
  if (!del.run()) return code::kServerFailure;
  std::error_code ec;
  fs::remove(jobFile(queue, job), ec);
  return 0;
}

uint16_t Queues::jobList(uint32_t queue, std::vector<uint16_t>& jobs) {
  if (uint16_t rc = checkQueue(queue)) return rc;
  if (!mayUse(queue)) return code::kNoQueueRights;
  // Listed in entry order, at most kMaxJobList numbers.
  auto s = db_.prepare("SELECT job_number FROM jobs WHERE queue_id=? ORDER BY seq LIMIT ?");
  s.bind(1, queue).bind(2, static_cast<int64_t>(protocol::kMaxJobList));
  jobs.clear();
  while (s.step()) jobs.push_back(static_cast<uint16_t>(s.integer(0)));
  return s.failed() ? code::kServerFailure : 0;
}

uint16_t Queues::readJob(uint32_t queue, uint16_t job, JobRecord& out) {
  if (uint16_t rc = checkQueue(queue)) return rc;
  if (!mayUse(queue)) return code::kNoQueueRights;
  uint32_t owner = 0;
  return loadJob(queue, job, out, owner);
}

uint16_t Queues::changeJob(uint32_t queue, const JobRecord& in) {
  // The job is identified by the number inside the caller's record, not by a separate argument.
  uint16_t job = jobNumberOf(in);
  JobRecord r;
  if (uint16_t rc = ownJob(queue, job, r)) return rc;
  if (beingPrinted(r)) return code::kJobBeingServiced;  // the printer has it already
  // Bytes 6..255 come from the caller except what the server keeps.
  for (size_t i = 6; i < protocol::kJobRecordSize; ++i) {
    bool serverField = (i >= kEntryTime && i < kJobNumber + 2) || i == kPosition ||
                       i == kControl || (i >= kFileName && i < kServerFieldsEnd);
    if (!serverField) r[i] = in[i];
  }
  uint8_t control = r[kControl];
  uint8_t wanted = in[kControl];
  // The user hold always follows the caller. The operator hold follows only for the supervisor,
  // and the open bit stays as stored.
  control = static_cast<uint8_t>((control & ~protocol::kJobUserHold) | (wanted & protocol::kJobUserHold));
  if (caller_.supervisor) {
    control = static_cast<uint8_t>((control & ~protocol::kJobOperatorHold) |
                                   (wanted & protocol::kJobOperatorHold));
  }
  r[kControl] = control;
  return storeRecord(queue, job, r) ? 0 : code::kServerFailure;
}

uint16_t Queues::jobSize(uint32_t queue, uint16_t job, uint32_t& size) {
  JobRecord r;
  if (uint16_t rc = readJob(queue, job, r)) return rc;
  std::error_code ec;
  auto n = fs::file_size(jobFile(queue, job), ec);
  // A missing data file reports size 0; larger sizes are capped at FFFFFFFFh.
  size = ec ? 0 : static_cast<uint32_t>(std::min<uintmax_t>(n, 0xFFFFFFFFu));
  return 0;
}

uint16_t Queues::writeData(uint32_t queue, uint16_t job, uint32_t offset,
                           const std::vector<uint8_t>& data) {
  JobRecord r;
  if (uint16_t rc = ownJob(queue, job, r)) return rc;
  // Data may be written only while the entry is open, and only so that offset plus length fits in
  // 32 bits.
  if (!(r[kControl] & protocol::kJobEntryOpen)) return code::kNoJobRights;
  if (static_cast<uint64_t>(offset) + data.size() > 0xFFFFFFFFu) return code::kNoJobRights;
  // Opened for both reading and writing, so existing data is kept and a missing file is a failure
  // rather than created. Writing past the end extends the file.
  std::fstream file(jobFile(queue, job), std::ios::binary | std::ios::in | std::ios::out);
  if (!file) return code::kServerFailure;
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return file ? 0 : code::kServerFailure;
}

uint16_t Queues::readData(uint32_t queue, uint16_t job, uint32_t offset, uint16_t room,
                          std::vector<uint8_t>& data) {
  JobRecord r;
  if (uint16_t rc = ownJob(queue, job, r)) return rc;
  std::ifstream file(jobFile(queue, job), std::ios::binary);
  data.clear();
  // A missing file, or an offset at or past the end, gives empty data with success. Otherwise at
  // most `room` bytes are returned.
  if (!file) return 0;
  file.seekg(0, std::ios::end);
  auto size = static_cast<uint64_t>(file.tellg());
  if (offset >= size) return 0;
  size_t n = static_cast<size_t>(std::min<uint64_t>(room, size - offset));
  data.resize(n);
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(n));
  return 0;
}

uint16_t Queues::printerQueue(uint8_t printer, uint32_t& queue) {
  // Printer numbers map to queues through the printers table that initServer fills, printer i
  // being the i-th queue given.
  if (!caller_.loggedIn()) return code::kFailure;
  auto s = db_.prepare("SELECT queue_id FROM printers WHERE number=?");
  s.bind(1, printer);
  if (!s.step()) return code::kFailure;
  queue = static_cast<uint32_t>(s.integer(0));
  return 0;
}

}  // namespace server
}  // namespace brivane
