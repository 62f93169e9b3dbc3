// The print manager's reading of the queue-data block the driver lends it
// (WNETLOCKQUEUEDATA): the header, the 22-byte job entries and the texts they point at,
// every offset checked against the block's size. And the job lines it lists.
//
// Layout (16-bit words and 32-bit numbers little-endian, texts zero-ended):
//   header (10): queue name offset, comment offset, status, job count, printers
//   job entry (22): job id, user name offset, parameters offset, position, status,
//     submitted (32), size (32), copies, comment offset (the job's title)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nethost {

struct QueueJob {
  uint16_t id = 0;
  std::string user;
  uint16_t position = 0;
  uint16_t status = 0;  // 0 waiting, 1 held, 2 being written, 3 being printed
  uint32_t submitted = 0;
  uint32_t size = 0;
  uint16_t copies = 0;
  std::string title;
};

struct QueueView {
  std::string name;
  std::vector<QueueJob> jobs;
};

// The block's contents; false (and `error`) when the header or an entry lies outside the
// block or a text is not ended inside it.
bool readQueueData(const uint8_t* block, std::size_t size, QueueView& view, std::string& error);

// "Waiting", "Held", "Spooling", "Printing" (any other value: its number).
std::string jobStatusText(uint16_t status);

// One job as the window and the scripted QUEUE list it:
// number TAB title TAB user TAB status TAB size TAB copies.
std::string jobLine(const QueueJob& job);

// The room a block has: MaxBufSize as the driver repairs it (3500..30000) and the work
// area of 504 bytes after it.
std::size_t queueBlockSize(long maxBufSize);

}  // namespace nethost
