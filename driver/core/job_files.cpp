/*
 * Runs a spooled print job through the shell's queue services. wnetOpenJob creates the queue job,
 * opens the file the shell hands out for it and records it in the driver's job table. The caller
 * then writes the document through that DOS handle, and wnetCloseJob or wnetAbortJob finishes the
 * job. The table entry, found by file handle, carries what the finish needs (job number, queue id,
 * connection and the reset string pointer), so an open must come before either finish. Each entry
 * point restores the preferred connection it found and passes shell codes through mapShellError.
 */
#include "job_files.h"

#include <cstring>
#include <string>
#include <vector>

#include "caller_block.h"
#include "connections.h"
#include "errors.h"
#include "print_jobs.h"
#include "queue_watch.h"
#include "requests.h"
#include "shellcalls.h"

namespace bvdrv {
namespace {

using brivane::dos::CallerBlock;

constexpr uint8_t kBindery = 0xE3;
// Reply room asked for CreateQueueJob; a reply too short to hold the job number is treated as a
// network error below.
constexpr uint16_t kCreateReplyRoom = 261;
constexpr std::size_t kJobNumberAt = 22;  // in the CreateQueueJob reply, high byte first
constexpr std::size_t kSetupString = 45;  // far pointers in the capture flags
constexpr std::size_t kResetString = 49;
// Access mode for AL of the open call, giving AX 0x3D02.
constexpr uint8_t kReadWrite = 2;

// INT 21h 3Dh on "NETQ": the shell hands out the job just created. False when it will not.
bool openJobFile(Driver& d, uint16_t& handle) {
  static const char kName[] = "NETQ";
  CallerBlock name(d.dos, sizeof kName);
  if (!name.ok()) return false;
  std::memcpy(name.data(), kName, sizeof kName);
  Regs r;
  r.ax = 0x3D00 | kReadWrite;
  r.ds = name.ptr().seg;
  r.dx = name.ptr().off;
  d.dos.int21(r);
  // A carry means DOS refused the open, and AX then holds an error, not a handle.
  if (r.carry()) return false;
  handle = r.ax;
  return true;
}

// INT 21h 40h: the bytes go to the end of the job's file. A printer string is the only
// thing the driver writes itself; a string that cannot be written leaves the document
// as the caller writes it.
void writeJobFile(Driver& d, uint16_t handle, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;
  CallerBlock data(d.dos, bytes.size());
  if (!data.ok()) return;
  std::memcpy(data.data(), bytes.data(), bytes.size());
  Regs r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = static_cast<uint16_t>(bytes.size());
  r.ds = data.ptr().seg;
  r.dx = data.ptr().off;
  d.dos.int21(r);
}

void closeJobFile(Driver& d, uint16_t handle) {
  Regs r;
  r.ax = 0x3E00;
  r.bx = handle;
  d.dos.int21(r);
}

// Splits the queue or port name into a server and a queue name, then looks up the queue's object
// id. `connection` is whatever findQueue sets, and callers take a zero id as no such queue.
ObjectId resolve(Driver& d, const char* queue, uint16_t& connection) {
  std::string server, name;
  splitPortConnection(d, queue ? queue : "", server, name);
  return findQueue(d, server, name, connection);
}

}  // namespace

uint16_t wnetOpenJob(Driver& d, const char* queue, const char* title, uint16_t copies,
                     uint16_t& handle) {
  // The job table is cleared once, on the first open, and keeps its entries across jobs after
  // that.
  if (!d.print.jobTableReady) {
    d.print.jobs.clear();
    d.print.jobTableReady = true;
  }
  OpenJob* entry = d.print.jobs.freeEntry();
  // No free slot means the open fails before anything is sent to the server.
  if (!entry) return WNET_OUT_OF_MEMORY;
  const uint8_t saved = getPreferredConnection(d);
  const std::string queueName = queue ? queue : "";
  // Capture flags come from the named port; they feed both the job record and the setup and reset
  // string pointers.
  const auto flags = jobCaptureFlags(d, queueName);

  uint16_t result = WNET_SUCCESS;
  uint16_t connection = 0;
  const ObjectId id = resolve(d, queue, connection);
  // WNET_BAD_QUEUE (67) is below 81, so mapShellError returns it as it is.
  if (isZero(id)) {
    result = WNET_BAD_QUEUE;
  } else {
    Bytes reply;
    const auto record =
        request::jobRecord(flags.data(), copies, title ? title : "", jobBannerUser(d));
    const uint8_t code = shellRequest(d, kBindery, request::createQueueJob(id, record),
                                      kCreateReplyRoom, reply);
    uint16_t file = 0;
    // The shell's completion code is kept raw here and translated on return, so 213 becomes
    // WNET_BAD_JOBID.
    if (code != 0) {
      result = code;
    } else if (reply.size() < kJobNumberAt + 2) {
      result = WNET_NET_ERROR;
    } else if (!openJobFile(d, file)) {
      result = WNET_ACCESS_DENIED;
    } else {
      // The setup string goes first in the job file, ahead of anything the caller writes.
      writeJobFile(d, file, printerString(d, capturePointer(flags.data(), kSetupString)));
      // The slot is marked in use only here, once the job exists and its file is open; every
      // failure above leaves it free.
      entry->inUse = kJobInUse;
      entry->handle = file;
      // Kept native: the caller gets it back from WNETCLOSEJOB for hold, release and cancel.
      entry->job = static_cast<uint16_t>(reply[kJobNumberAt] << 8 | reply[kJobNumberAt + 1]);
      entry->queue = id;
      // When the lookup set no connection, the one preferred on entry is recorded instead.
      entry->connection = connection != 0 ? connection : saved;
      // Only the reset string's pointer is stored; its text is fetched when the job is closed or
      // aborted.
      entry->reset = capturePointer(flags.data(), kResetString);
      handle = file;
    }
  }
  setPreferredConnection(d, saved);
  return mapShellError(d, result);
}

uint16_t wnetCloseJob(Driver& d, uint16_t handle, uint16_t* job, char* queueName) {
  const uint8_t saved = getPreferredConnection(d);
  OpenJob* entry = d.print.jobs.find(handle);
  if (!entry) return WNET_BAD_FILE_HANDLE;
  // The entry is copied and its slot freed before any network call, so the handle is released even
  // when the job fails to start.
  const OpenJob e = *entry;
  entry->inUse = 0;

  // The start request goes out on the connection the job was recorded with.
  setPreferredConnection(d, static_cast<uint8_t>(e.connection));
  // The reset string is appended before the close, so it ends the job's data.
  writeJobFile(d, e.handle, printerString(d, e.reset));
  closeJobFile(d, e.handle);
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::startQueueJob(e.queue, e.job), 0, reply);
  if (code == 0) {
    if (job) *job = e.job;
    if (queueName) {
      std::string name;
      getObjectName(d, e.queue, name);
      // The name is cut to kNameSize characters and terminated, so `queueName` needs kNameSize + 1
      // bytes.
      const std::size_t n = std::min<std::size_t>(name.size(), kNameSize);
      std::memcpy(queueName, name.data(), n);
      queueName[n] = '\0';
    }
  }
  setPreferredConnection(d, saved);
  // The queue watch is ticked whether or not the start succeeded, after the connection is
  // restored.
  queueWatchTick(d);
  return mapShellError(d, code);
}

uint16_t wnetAbortJob(Driver& d, uint16_t handle, const char* queue) {
  const uint8_t saved = getPreferredConnection(d);
  OpenJob* entry = d.print.jobs.find(handle);
  if (!entry) return WNET_BAD_FILE_HANDLE;
  OpenJob e = *entry;
  entry->inUse = 0;

  uint16_t connection = 0;
  // The job is removed from the queue resolved from `queue` now, not from the id stored at open.
  e.queue = resolve(d, queue, connection);
  writeJobFile(d, e.handle, printerString(d, e.reset));
  closeJobFile(d, e.handle);
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::removeQueueJob(e.queue, e.job), 0, reply);
  setPreferredConnection(d, saved);
  queueWatchTick(d);
  return mapShellError(d, code);
}

}  // namespace bvdrv
