// The queue-data block the print manager reads (WNETLOCKQUEUEDATA): the Windows queue
// layout built from a server queue's job list, bounded by MaxJobs and MaxBufSize.
//
// Layout (offsets from the block's start, 16-bit words little-endian, texts zero-ended):
//   header (10): queue name offset, comment offset (""), status 0, job count, printers 1
//   job entries (22 each): job id, user name offset, parameters offset (""), position,
//     status, submitted (32, seconds from 1970 in local time), size (32), copies,
//     comment offset (the description)
//   texts: the queue name, "", the current user's name, then per job the owner's name
//     (once per owner) and the description
//   the name cache of other owners (6 bytes each: object id, name offset) at
//     MaxBufSize - 6 x shown, then the 504-byte work area holding the job list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "requests.h"

namespace bvdrv {

constexpr std::size_t kQueueHeaderSize = 10;
constexpr std::size_t kQueueEntrySize = 22;
constexpr std::size_t kQueueWorkArea = 504;
constexpr std::size_t kQueueTextMargin = 110;  // texts stop this far below MaxBufSize
constexpr std::size_t kNameCacheEntry = 6;
constexpr std::size_t kDescriptionChars = 50;

// Job status words of the layout.
constexpr uint16_t kJobStatusWaiting = 0;
constexpr uint16_t kJobStatusHeld = 1;
constexpr uint16_t kJobStatusSpooling = 2;  // the entry is still being written
constexpr uint16_t kJobStatusPrinting = 3;

// The job record's status: held (40h / 80h) 1, else entry open (20h) 2, else 0; a job a
// server is printing (+50) is 3 whatever its flags.
uint16_t jobStatus(const uint8_t* record);

// Seconds from 1 January 1970 to the two-digit year's date (70..99: 1970..1999, 00..69:
// 2000..2069, leap years as the calendar has them) and of a time of day.
uint32_t dateToSeconds(int year, int month, int day);
uint32_t timeToSeconds(int hour, int minute, int second);

// What the block is built from: the server's answers, asked as the building goes.
class QueueDataSource {
 public:
  virtual ~QueueDataSource() = default;
  virtual bool readJob(uint16_t job, std::array<uint8_t, 256>& record) = 0;
  virtual uint32_t jobSize(uint16_t job) = 0;              // 0 when it cannot be had
  virtual std::string objectName(const ObjectId& id) = 0;  // empty when it cannot be read
};

struct QueueDataInput {
  std::string queueName;     // as shown: the resolved remote name, upper case
  std::string currentUser;   // empty when it cannot be had
  ObjectId currentUserId{};  // zero when it cannot be had
  std::string userFilter;    // the caller's user name, empty for none
  int32_t maxJobs = 50;
  int32_t maxBufSize = 3500;
  std::string moreText;        // "THERE ARE MORE PRINT JOBS..."
  std::vector<uint16_t> jobs;  // the server's job list in queue order (at most 250)
};

// The block, MaxBufSize + 504 bytes.
std::vector<uint8_t> buildQueueData(const QueueDataInput& in, QueueDataSource& source);

// How many job entries a block holds for `count` jobs: at most MaxJobs, and no more than
// fit with their name cache below the text limit.
std::size_t shownJobs(std::size_t count, int32_t maxJobs, int32_t maxBufSize);

}  // namespace bvdrv
