// A print job from Windows' spooler: opened on a queue (or a captured port), written by the
// caller through the job file's DOS handle, then closed (started) or aborted (removed).
#pragma once

#include <cstdint>

#include "driver.h"

namespace bvdrv {

// The job file's handle goes to `handle`; the job takes the capture flags of the port
// named (or those last read for a port) and starts with the port's setup string.
uint16_t wnetOpenJob(Driver& d, const char* queue, const char* title, uint16_t copies,
                     uint16_t& handle);
// Ends the job file with the reset string and starts the job. `job` (may be null) gets
// the job number, native, as the hold, release and cancel calls take it; `queueName` (may
// be null, room for 49 characters) the queue's name.
uint16_t wnetCloseJob(Driver& d, uint16_t handle, uint16_t* job, char* queueName);
// Ends the job file and removes the job from `queue`.
uint16_t wnetAbortJob(Driver& d, uint16_t handle, const char* queue);

}  // namespace bvdrv
