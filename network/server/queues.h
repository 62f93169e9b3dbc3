// Print queues: jobs with their 256-byte records and job files. The server keeps the
// owner, entry time, job number and position of each job; the job file lives in the
// server's queues/<queue id>/ folder, outside every volume.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "store.h"

namespace brivane {
namespace server {

using JobRecord = std::vector<uint8_t>;  // 256 bytes

class Queues {
 public:
  Queues(Database& db, const ServerFiles& files, const Caller& caller)
      : db_(db), files_(files), caller_(caller) {}

  uint16_t createJob(uint32_t queue, const JobRecord& in, JobRecord& out);
  uint16_t startJob(uint32_t queue, uint16_t job);
  uint16_t removeJob(uint32_t queue, uint16_t job);
  uint16_t jobList(uint32_t queue, std::vector<uint16_t>& jobs);
  uint16_t readJob(uint32_t queue, uint16_t job, JobRecord& out);
  uint16_t changeJob(uint32_t queue, const JobRecord& in);
  uint16_t jobSize(uint32_t queue, uint16_t job, uint32_t& size);
  uint16_t writeData(uint32_t queue, uint16_t job, uint32_t offset, const std::vector<uint8_t>& data);
  uint16_t readData(uint32_t queue, uint16_t job, uint32_t offset, uint16_t room,
                    std::vector<uint8_t>& data);
  uint16_t printerQueue(uint8_t printer, uint32_t& queue);

  std::filesystem::path queueFolder(uint32_t queue) const;
  std::filesystem::path jobFile(uint32_t queue, uint16_t job) const;

 private:
  uint16_t checkQueue(uint32_t queue);
  bool mayUse(uint32_t queue);
  uint16_t loadJob(uint32_t queue, uint16_t job, JobRecord& record, uint32_t& owner);
  uint16_t ownJob(uint32_t queue, uint16_t job, JobRecord& record);
  bool storeRecord(uint32_t queue, uint16_t job, const JobRecord& record);

  Database& db_;
  const ServerFiles& files_;
  const Caller& caller_;
};

}  // namespace server
}  // namespace brivane
