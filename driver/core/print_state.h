// What the driver keeps for print jobs and queue watching between calls: the open-job
// table (kept by WNETOPENJOB), the capture flags of new jobs, the watch table and its
// timer, and the one locked queue-data block (`PrintState`, part of `Driver`).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dos_regs.h"

namespace bvdrv {

constexpr std::size_t kOpenJobs = 20;
constexpr std::size_t kCaptureFlagsSize = 63;
constexpr std::size_t kWatchSlots = 10;
constexpr std::size_t kWatchNameSize = 6;  // 5 characters and the terminator
constexpr uint16_t kJobInUse = 0xFFFF;

struct OpenJob {
  uint16_t inUse = 0;   // FFFFh while the entry holds an open job
  uint16_t handle = 0;  // the job file's DOS handle: the caller's name for the job
  uint16_t job = 0;     // the job number, native (the server sends it high byte first)
  std::array<uint8_t, 4> queue{};
  uint16_t connection = 0;
  brivane::dos::FarPtr reset{};  // the port's reset string block at open time, 0:0 none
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

struct WatchSlot {
  std::string name;  // the watched device, at most 5 characters
  uintptr_t window = 0;
  uint16_t index = 0;
  uint8_t inUse = 0;
};

struct PrintState {
  // The open jobs, cleared the first time a job is opened.
  OpenJobTable jobs;
  bool jobTableReady = false;
  // The capture flags a new job takes: read afresh for a port name, kept for other names.
  std::array<uint8_t, kCaptureFlagsSize> captureFlags{};
  std::array<WatchSlot, kWatchSlots> watch{};
  uint16_t watching = 0;  // slots in use
  uint16_t timer = 0;     // 0: no timer
  bool queueDataLocked = false;
  std::vector<uint8_t> queueData;
};

}  // namespace bvdrv
