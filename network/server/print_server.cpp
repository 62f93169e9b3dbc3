/*
 * Prints jobs from the jobs table. jobReady decides from the raw record bytes whether a job may
 * print. take claims at most one ready job per queue by writing this server's object id at offset
 * 50 inside a transaction. finish copies the job file into the queue's output folder under the
 * next numbered .PRN name and deletes the job row, and it calls release to clear the claim when
 * the output cannot be written. recover clears claims this server left behind. Each of these
 * except release first runs loadServerId, which caches the server object's id.
 */
#include "print_server.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "login_control.h"
#include "protocol.h"
#include "queues.h"

namespace brivane {
namespace server {

namespace fs = std::filesystem;

namespace {

// Offsets in the job record.
constexpr size_t kTargetServer = 6;
constexpr size_t kExecutionTime = 10;
constexpr size_t kControl = 27;
constexpr size_t kServicingServer = 50;

// Big-endian four-byte read: bytes 00 01 00 01 give 65537. The caller must ensure at + 4 is within
// the record.
uint32_t idAt(const std::vector<uint8_t>& r, size_t at) {
  return (static_cast<uint32_t>(r[at]) << 24) | (static_cast<uint32_t>(r[at + 1]) << 16) |
         (static_cast<uint32_t>(r[at + 2]) << 8) | r[at + 3];
}

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Two-digit years as the entry times carry them: 80..99 are 1980..1999, the rest 20xx.
int fullYear(int yy) { return yy >= 80 ? 1900 + yy : 2000 + yy; }

// The next free NNNNNNNN.PRN of an output folder.
fs::path nextOutputFile(const fs::path& folder) {
  // Only names of exactly 12 characters ending in ".PRN" count, and the next number is the highest
  // plus one, so gaps are never reused. An empty folder gives 00000001.PRN.
  unsigned long highest = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != 12 || name.compare(8, 4, ".PRN") != 0) continue;
    // For a matching name the first non-digit must be the dot at index 8; "0000A001.PRN" gives 4
    // and is skipped.
    if (name.find_first_not_of("0123456789", 0) < 8) continue;
    highest = std::max(highest, std::stoul(name.substr(0, 8)));
  }
  char file[16];
  std::snprintf(file, sizeof file, "%08lu.PRN", highest + 1);
  return folder / file;
}

// Same as the private folder helper of network.cpp: creates the folder with its parents, then sets
// owner-only permissions.
bool makeFolder(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec) return false;
  fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
  return !ec;
}

}  // namespace

bool jobReady(const std::vector<uint8_t>& record, const std::tm& now, uint32_t serverId) {
  // A record shorter than the full size is never ready.
  if (record.size() < protocol::kJobRecordSize) return false;
  const uint8_t stops =
      protocol::kJobUserHold | protocol::kJobOperatorHold | protocol::kJobEntryOpen;
  // Any hold, or an entry the client has not started yet, stops the job.
  if (record[kControl] & stops) return false;
  // A job already claimed by any server, this one included, is not ready again.
  if (idAt(record, kServicingServer) != 0) return false;
  const uint32_t target = idAt(record, kTargetServer);
  // FFFFFFFFh as target means any server may print the job.
  if (target != 0xFFFFFFFFu && target != serverId) return false;
  // Six FFh bytes: as soon as possible.
  const auto time = record.begin() + kExecutionTime;
  if (std::all_of(time, time + 6, [](uint8_t b) { return b == 0xFF; })) return true;
  // The record's two-digit year is widened and tm's year and month are shifted, so both sides use
  // the same units. The job is ready when now is not earlier than the execution time: execution at
  // 12:00:00 and now at 11:59:59 on the same day gives false.
  const int when[6] = {fullYear(time[0]), time[1], time[2], time[3], time[4], time[5]};
  const int at[6] = {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                     now.tm_hour,        now.tm_min,     now.tm_sec};
  return !std::lexicographical_compare(at, at + 6, when, when + 6);
}

// Both this file and take key folders by the queue object's name.
fs::path PrintServer::outputFolder(const std::string& queueName) const {
  return files_.root / "printed" / queueName;
}

bool PrintServer::loadServerId(std::string* error) {
  // Zero means not yet loaded; after the first success the database is not queried again.
  if (serverId_ != 0) return true;
  auto s = db_.prepare("SELECT id FROM objects WHERE name=? AND type=?");
  s.bind(1, files_.name).bind(2, static_cast<int64_t>(protocol::kTypeFileServer));
  if (!s.step()) return fail(error, "the server " + files_.name + " has no server object");
  serverId_ = static_cast<uint32_t>(s.integer(0));
  return true;
}

// Claimed records are collected during the scan and written only after it ends, all in one
// transaction. Claims by other servers and short records are left alone.
bool PrintServer::recover(std::string* error) {
  if (!loadServerId(error)) return false;
  Transaction tx(db_, true);
  if (!tx.begun()) return fail(error, db_.lastError());
  auto s = db_.prepare("SELECT queue_id, job_number, record FROM jobs");
  auto put = db_.prepare("UPDATE jobs SET record=? WHERE queue_id=? AND job_number=?");
  std::vector<std::pair<std::pair<int64_t, int64_t>, std::vector<uint8_t>>> mine;
  while (s.step()) {
    std::vector<uint8_t> r = s.blob(2);
    if (r.size() >= protocol::kJobRecordSize && idAt(r, kServicingServer) == serverId_) {
      std::fill(r.begin() + kServicingServer, r.begin() + kServicingServer + 4, 0);
      mine.push_back({{s.integer(0), s.integer(1)}, r});
    }
  }
  if (s.failed()) return fail(error, db_.lastError());
  for (const auto& m : mine) {
    put.reset();
    if (!put.bind(1, m.second).bind(2, m.first.first).bind(3, m.first.second).run()) {
      return fail(error, db_.lastError());
    }
  }
  return tx.commit() || fail(error, db_.lastError());
}

bool PrintServer::take(std::time_t now, std::vector<PrintingJob>& taken, std::string* error) {
  // Cleared first, so `taken` is empty whenever this returns false.
  taken.clear();
  if (!loadServerId(error)) return false;
  const std::tm local = lc::localTime(now);
  Transaction tx(db_, true);
  if (!tx.begun()) return fail(error, db_.lastError());
  // Ordered by queue, then by seq, so the first ready job met for a queue is its earliest-entered
  // ready job.
  auto s = db_.prepare(
      "SELECT jobs.queue_id, jobs.job_number, jobs.record, objects.name FROM jobs"
      " JOIN objects ON objects.id=jobs.queue_id ORDER BY jobs.queue_id, jobs.seq");
  // The map's default of false marks a queue not yet seen.
  std::map<int64_t, bool> busy;  // queue id -> printing a job (or one chosen)
  std::vector<std::pair<PrintingJob, std::vector<uint8_t>>> chosen;
  while (s.step()) {
    const int64_t queue = s.integer(0);
    std::vector<uint8_t> r = s.blob(2);
    // Short records are padded so every offset can be read, and the padded record is what gets
    // written back.
    r.resize(protocol::kJobRecordSize, 0);
    bool& queueBusy = busy[queue];
    if (queueBusy) continue;
    // A job still claimed by this server blocks its whole queue. A job claimed by another server
    // fails jobReady but does not block the queue.
    if (idAt(r, kServicingServer) == serverId_) {
      queueBusy = true;  // one printer per queue: it is still printing this one
      continue;
    }
    if (!jobReady(r, local, serverId_)) continue;
    queueBusy = true;
    putId(&r[kServicingServer], serverId_);
    PrintingJob job;
    job.queue = static_cast<uint32_t>(queue);
    job.job = static_cast<uint16_t>(s.integer(1));
    job.queueName = s.text(3);
    chosen.push_back({job, r});
  }
  if (s.failed()) return fail(error, db_.lastError());
  // Claims are written only after the scan, and `taken` is filled only after the commit, so the
  // caller never receives a job whose claim was not saved.
  auto put = db_.prepare("UPDATE jobs SET record=? WHERE queue_id=? AND job_number=?");
  for (const auto& c : chosen) {
    put.reset();
    if (!put.bind(1, c.second).bind(2, c.first.queue).bind(3, c.first.job).run()) {
      return fail(error, db_.lastError());
    }
  }
  if (!tx.commit()) return fail(error, db_.lastError());
  for (const auto& c : chosen) taken.push_back(c.first);
  return true;
}

// Clears only the servicing id; the job then waits again. False when the job is gone or the
// database fails.
bool PrintServer::release(const PrintingJob& job) {
  Transaction tx(db_, true);
  if (!tx.begun()) return false;
  auto s = db_.prepare("SELECT record FROM jobs WHERE queue_id=? AND job_number=?");
  s.bind(1, job.queue).bind(2, job.job);
  if (!s.step()) return false;
  std::vector<uint8_t> r = s.blob(0);
  r.resize(protocol::kJobRecordSize, 0);
  std::fill(r.begin() + kServicingServer, r.begin() + kServicingServer + 4, 0);
  auto put = db_.prepare("UPDATE jobs SET record=? WHERE queue_id=? AND job_number=?");
  return put.bind(1, r).bind(2, job.queue).bind(3, job.job).run() && tx.commit();
}

bool PrintServer::finish(const PrintingJob& job, fs::path* output, std::string* error) {
  if (!loadServerId(error)) return false;
  Caller self = serverCaller();
  Queues queues(db_, files_, self);
  // The job file path comes from Queues, so it matches where clients wrote the data.
  const fs::path source = queues.jobFile(job.queue, job.job);
  const fs::path folder = outputFolder(job.queueName);
  std::error_code ec;
  if (!makeFolder(folder)) {
    release(job);
    return fail(error, "cannot make the output folder " + folder.string());
  }
  // Written under a temporary name and renamed, so a watcher never sees half a job.
  const fs::path target = nextOutputFile(folder);
  const fs::path partial = folder / (target.filename().string() + ".part");
  std::string data;
  // Only a missing file gives empty data; a file that exists but cannot be read releases the job.
  if (fs::exists(source, ec)) {  // a job file lost on the host prints as an empty job
    std::ifstream in(source, std::ios::binary);
    if (in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
      release(job);
      return fail(error, "cannot read " + source.string());
    }
  }
  {
    // The .part file is opened with truncation, so a leftover from an earlier attempt is
    // overwritten.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(partial, ec);
      release(job);
      return fail(error, "cannot write " + target.string());
    }
  }
  // The rename happens only after the data has been flushed without error.
  fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    release(job);
    return fail(error, "cannot write " + target.string());
  }
  // The row is deleted only after the output file is in place. If this transaction fails, release
  // is not called and the job stays claimed.
  Transaction tx(db_, true);
  auto del = db_.prepare("DELETE FROM jobs WHERE queue_id=? AND job_number=?");
  if (!tx.begun() || !del.bind(1, job.queue).bind(2, job.job).run() || !tx.commit()) {
    return fail(error, db_.lastError());
  }
  // The job file is removed only after the deletion is committed, and errors removing it are
  // ignored.
  fs::remove(source, ec);
  if (output) *output = target;
  return true;
}

}  // namespace server
}  // namespace brivane
