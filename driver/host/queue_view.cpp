/*
 * Turns the queue-data block the driver lends into a QueueView, checking every offset and text end
 * against the block's size, then formats jobs as tab-separated lines. readQueueData reads the
 * header, then the fixed 22-byte entries, and resolves each entry's text offsets through text().
 */
#include "queue_view.h"

#include <cstring>

namespace nethost {
namespace {

constexpr std::size_t kHeader = 10;
constexpr std::size_t kEntry = 22;

uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t dword(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The zero-ended text at `offset`; false when it is not ended inside the block.
bool text(const uint8_t* block, std::size_t size, uint16_t offset, std::string& out) {
  // An offset equal to size is rejected too, so memchr always has at least one byte to search.
  if (offset >= size) return false;
  const auto* start = reinterpret_cast<const char*>(block + offset);
  const void* end = std::memchr(start, 0, size - offset);
  if (!end) return false;
  out.assign(start, static_cast<const char*>(end));
  return true;
}

}  // namespace

bool readQueueData(const uint8_t* block, std::size_t size, QueueView& view, std::string& error) {
  // Cleared first, so a failed read leaves no jobs from an earlier call.
  view = QueueView{};
  if (!block || size < kHeader) {
    error = "the queue data has no header";
    return false;
  }
  if (!text(block, size, word(block), view.name)) {
    error = "the queue's name lies outside the queue data";
    return false;
  }
  // The job count is the word at byte 6. For example, 3 jobs need 10 + 3*22 = 76 bytes before any
  // text.
  const std::size_t count = word(block + 6);
  if (kHeader + count * kEntry > size) {
    error = std::to_string(count) + " jobs do not fit in the queue data";
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t* e = block + kHeader + i * kEntry;
    QueueJob job;
    job.id = word(e);
    job.position = word(e + 6);
    job.status = word(e + 8);
    job.submitted = dword(e + 10);
    job.size = dword(e + 14);
    job.copies = word(e + 18);
    // The user name offset is at byte 2 and the title offset at byte 20; either text left unended
    // fails the whole read.
    if (!text(block, size, word(e + 2), job.user) || !text(block, size, word(e + 20), job.title)) {
      error = "the texts of job " + std::to_string(job.id) + " lie outside the queue data";
      return false;
    }
    view.jobs.push_back(job);
  }
  return true;
}

std::string jobStatusText(uint16_t status) {
  switch (status) {
    case 0: return "Waiting";
    case 1: return "Held";
    case 2: return "Spooling";
    case 3: return "Printing";
    default: return std::to_string(status);
  }
}

std::string jobLine(const QueueJob& job) {
  return std::to_string(job.id) + "\t" + job.title + "\t" + job.user + "\t" +
         jobStatusText(job.status) + "\t" + std::to_string(job.size) + "\t" +
         std::to_string(job.copies);
}

std::size_t queueBlockSize(long maxBufSize) {
  // A setting of 1000 becomes 3500, giving 4004 bytes; 40000 becomes 30000, giving 30504.
  if (maxBufSize < 3500) maxBufSize = 3500;
  if (maxBufSize > 30000) maxBufSize = 30000;
  return static_cast<std::size_t>(maxBufSize) + 504;
}

}  // namespace nethost
