// The print server of one file server: it services every print queue of the server as a
// printer would. A job is ready when no hold is set, its entry is closed (started), its
// target execution time has come and it is meant for any server or this one. The first
// ready job of each queue, in queue order, is taken: the server's own object id goes into
// the record (+50, "being printed"), so clients can no longer change or remove it; when
// printed, its data is written to the queue's printer output folder, one file per job,
// and the job leaves the queue. Taking and finishing are separate steps so that the
// caller chooses how long a job stays "being printed" (the pace).
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "database.h"
#include "store.h"

namespace brivane {
namespace server {

struct PrintingJob {
  uint32_t queue = 0;
  std::string queueName;
  uint16_t job = 0;
};

class PrintServer {
 public:
  PrintServer(Database& db, const ServerFiles& files) : db_(db), files_(files) {}

  // Jobs this server marked and never finished (a print server that was stopped in the
  // middle) wait again. Call once before the first take. False when the database fails.
  bool recover(std::string* error);
  // Marks the first ready job of every queue that is not printing one already; `now` is
  // the local time the execution times are compared with. False when the database fails.
  bool take(std::time_t now, std::vector<PrintingJob>& taken, std::string* error);
  // Writes the job's data to the output folder and removes the job. A job whose output
  // cannot be written is released again (it waits) and the error is told.
  bool finish(const PrintingJob& job, std::filesystem::path* output, std::string* error);

  // SERVER/printed/QUEUE: where a queue's printed jobs land.
  std::filesystem::path outputFolder(const std::string& queueName) const;

 private:
  bool loadServerId(std::string* error);
  bool release(const PrintingJob& job);

  Database& db_;
  const ServerFiles& files_;
  uint32_t serverId_ = 0;
};

// Whether a job record is ready to print at the local time `now` for the server `serverId`.
bool jobReady(const std::vector<uint8_t>& record, const std::tm& now, uint32_t serverId);

}  // namespace server
}  // namespace brivane
