// Queue watching for the print manager: the watch table and its timer (UpdateSeconds),
// the notice to every watcher, and the queue-data block it locks and unlocks.
#pragma once

#include <cstdint>
#include <string>

#include "driver.h"

namespace bvdrv {

constexpr uint32_t kQueueNotice = 0x0500;  // wParam: the watcher's index, lParam 0

uint16_t wnetWatchQueue(Driver& d, Window window, const char* local, const char* user,
                        uint16_t index);
uint16_t wnetUnwatchQueue(Driver& d, const char* local);
// TIMERPROC: the notice to every watcher. Also run once after the driver's own job
// operations, so watchers see the change at once.
void queueWatchTick(Driver& d);
// The block stays the driver's until unlocked; `block` points at it.
uint16_t wnetLockQueueData(Driver& d, const char* queue, const char* user, const uint8_t*& block);
uint16_t wnetUnlockQueueData(Driver& d, const char* queue);

}  // namespace bvdrv
