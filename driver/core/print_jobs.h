// What the print-job entry points keep and look up: the open-job table (20 entries, keyed
// by the job file's handle), the printer setup and reset strings a port's capture flags
// point at, and the queue a name resolves to (FindQueue).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"
#include "requests.h"

namespace bvdrv {

constexpr std::size_t kOpenJobs = 20;
constexpr std::size_t kCaptureFlagsSize = 63;

struct OpenJob {
  uint16_t inUse = 0;  // FFFFh while the entry holds an open job
  uint16_t handle = 0; // the job file's DOS handle: the caller's name for the job
  uint16_t job = 0;    // the job number (native)
  ObjectId queue{};
  uint16_t connection = 0;
  FarPtr reset{};      // the port's reset string block at open time, 0:0 for none
};

class OpenJobTable {
 public:
  // The first free entry, null when all 20 hold jobs.
  OpenJob* freeEntry();
  // The entry in use with that handle, null when there is none.
  OpenJob* find(uint16_t handle);
  void clear() { entries_ = {}; }
  std::size_t inUse() const;

 private:
  std::array<OpenJob, kOpenJobs> entries_{};
};

constexpr uint16_t kJobInUse = 0xFFFF;

// A setup or reset string block: two words, the second the length n, the n bytes at +4.
// Empty for a null pointer, a zero length or memory the caller's mode cannot reach.
std::vector<uint8_t> printerString(Driver& d, FarPtr block);
// The far pointer at a capture flags offset (+45 setup, +49 reset): offset word, segment
// or selector word.
FarPtr capturePointer(const uint8_t* flags, std::size_t at);

// FindQueue: the queue's id, zero when not found. A server named and found in the server
// name table becomes the preferred connection and is reported in `connection` (else 0).
ObjectId findQueue(Driver& d, const std::string& server, const std::string& queue,
                   uint16_t& connection);

bool isZero(const ObjectId& id);

}  // namespace bvdrv
