// What the print-job entry points keep and look up: the open-job table (20 entries, keyed
// by the job file's handle), the printer setup and reset strings a port's capture flags
// point at, and the queue a name resolves to (FindQueue).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"
#include "print_state.h"
#include "requests.h"

namespace bvdrv {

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

// The capture flags a job opened on `queue` takes: for a port name LPT1..LPT3 that port's
// own, read afresh (all zero when they cannot be read); any other name reuses the flags
// last read for a port (all zero before the first).
const std::array<uint8_t, kCaptureFlagsSize>& jobCaptureFlags(Driver& d, const std::string& queue);
// The banner user name of a new job: the shell's banner name, else the login name.
std::string jobBannerUser(Driver& d);
// CreateQueueJob for a new job on `queue`: the job record from the capture flags of
// `queueName`, the copies, the title and the banner user name.
Bytes createJobRequest(Driver& d, const ObjectId& queue, const std::string& queueName,
                       const std::string& title, uint16_t copies);

// The job operations on any job of a queue. `queue` is a queue name (SERVER/QUEUE) or a
// port name LPT1..LPT3 (its remote name); job numbers are native.
uint16_t wnetHoldJob(Driver& d, const char* queue, uint16_t job);
uint16_t wnetReleaseJob(Driver& d, const char* queue, uint16_t job);
uint16_t wnetCancelJob(Driver& d, const char* queue, uint16_t job);
// 0, or 69 when the job cannot be read or changed.
uint16_t wnetSetJobCopies(Driver& d, const char* queue, uint16_t job, uint16_t copies);

}  // namespace bvdrv
