/*
 * Carries out the print manager's queue calls on the driver's PrintState. Watches occupy slots in
 * a fixed table, counted in `watching`, and share one timer: the first watch sets it and removing
 * the last watch kills it. Each tick posts kQueueNotice to every watcher. Locking queue data
 * resolves the queue name, finds the queue on its server, reads its job list and builds the block
 * through ServerQueue, which asks the server job by job. The block stays in PrintState until it is
 * unlocked, and a lock while one is held is refused.
 */
#include "queue_watch.h"

#include <algorithm>
#include <cctype>

#include "connections.h"
#include "driver_strings.h"
#include "errors.h"
#include "netpaths.h"
#include "print_jobs.h"
#include "queue_data.h"
#include "requests.h"
#include "shellcalls.h"

namespace bvdrv {

namespace {

constexpr uint8_t kBindery = 0xE3;
// The name must fit its slot with room for the terminator.
constexpr std::size_t kWatchNameChars = kWatchNameSize - 1;
// The last errors recorded when the watch table is full and when the timer fails.
constexpr uint16_t kWatchTableFull = 3;
constexpr uint16_t kTimerFailed = 7;

std::string upper(std::string s) {
  // Used so watch names match whatever their case.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The queue's jobs, asked of the server as the block is built.
class ServerQueue : public QueueDataSource {
 public:
  // One server request per call. Failure comes back as false, 0 or an empty name, which
  // buildQueueData treats as a skipped job, an unknown size or an empty owner name.
  ServerQueue(Driver& d, const ObjectId& queue) : d_(d), queue_(queue) {}
  bool readJob(uint16_t job, std::array<uint8_t, 256>& record) override {
    Bytes reply;
    // A reply shorter than a full record also counts as failure.
    if (shellRequest(d_, kBindery, request::readQueueJob(queue_, job), 256, reply) != 0 ||
        reply.size() < 256) {
      return false;
    }
    std::copy_n(reply.begin(), 256, record.begin());
    return true;
  }
  uint32_t jobSize(uint16_t job) override {
    Bytes reply;
    if (shellRequest(d_, kBindery, request::getQueueJobSize(queue_, job), 10, reply) != 0 ||
        reply.size() < 10) {
      return 0;
    }
    // The size is at reply bytes 6..9, high byte first.
    return fromHighFirst(reply.data() + 6);
  }
  std::string objectName(const ObjectId& id) override {
    std::string name;
    // The completion code is not looked at; the name is returned as the call leaves it.
    getObjectName(d_, id, name);
    return name;
  }

 private:
  Driver& d_;
  ObjectId queue_;
};

}  // namespace

uint16_t wnetWatchQueue(Driver& d, Window window, const char* local, const char* /*user*/,
                        uint16_t index) {
  // A null name, or one longer than the slot holds, is refused before any state changes.
  if (!local || std::char_traits<char>::length(local) > kWatchNameChars) return WNET_BAD_LOCALNAME;
  PrintState& p = d.print;
  auto slot =
      std::find_if(p.watch.begin(), p.watch.end(), [](const WatchSlot& s) { return !s.inUse; });
  if (slot == p.watch.end()) {
    d.lastError = kWatchTableFull;
    return WNET_NET_ERROR;
  }
  ++p.watching;
  *slot = WatchSlot{local, window, index, 1};
  // Only the first watch sets the timer; later watches share it.
  if (p.timer == 0) {
    p.timer = d.platform.setTimer(d.updateInterval);
    if (p.timer == 0) {
      d.lastError = kTimerFailed;
      return WNET_NET_ERROR;
    }
  }
  return WNET_SUCCESS;
}

uint16_t wnetUnwatchQueue(Driver& d, const char* local) {
  PrintState& p = d.print;
  const std::string name = upper(local ? local : "");
  bool matched = false;
  for (WatchSlot& s : p.watch) {
    // Every in-use slot with the name is cleared, so duplicate watches of one queue go together.
    if (s.inUse && upper(s.name) == name) {
      s = WatchSlot{};
      // Kept from wrapping below zero.
      if (p.watching > 0) --p.watching;
      matched = true;
    }
  }
  if (!matched) return WNET_BAD_QUEUE;
  // The timer stays while any watch remains.
  if (p.watching > 0) return WNET_SUCCESS;
  // If the kill fails, the timer id is kept.
  if (p.timer != 0 && !d.platform.killTimer(p.timer)) {
    d.lastError = kTimerFailed;
    return WNET_NET_ERROR;
  }
  p.timer = 0;
  return WNET_SUCCESS;
}

void queueWatchTick(Driver& d) {
  for (const WatchSlot& s : d.print.watch) {
    if (s.inUse) d.platform.postMessage(s.window, kQueueNotice, s.index, 0);
  }
}

uint16_t wnetLockQueueData(Driver& d, const char* queue, const char* user, const uint8_t*& block) {
  // `block` is null on every failing return.
  block = nullptr;
  PrintState& p = d.print;
  if (!queue) return WNET_BAD_POINTER;
  if (p.queueDataLocked) return WNET_ALREADY_LOCKED;
  const uint8_t saved = getPreferredConnection(d);
  // Every return from here on restores the preferred connection and maps its result through
  // mapShellError; the two earlier returns skip both.
  auto finish = [&](uint16_t result) {
    setPreferredConnection(d, saved);
    return mapShellError(d, result);
  };

  QueueDataInput in;
  in.maxJobs = d.maxJobs;
  in.maxBufSize = d.maxBufSize;
  in.userFilter = user ? user : "";
  // A port name is replaced by the remote name it is connected to; any other name is only
  // upper-cased.
  if (portNumber(queue) != 0) {
    char remote[128];
    uint16_t size = sizeof remote;
    const uint16_t result = wnetGetConnection(d, queue, remote, size);
    if (result != WNET_SUCCESS) return finish(result);
    in.queueName = remote;
  } else {
    in.queueName = upper(queue);
  }
  std::string server, name;
  splitPortConnection(d, in.queueName, server, name);
  uint16_t connection = 0;
  const ObjectId id = findQueue(d, server, name, connection);
  // A zero id or a failed job list both report a bad queue.
  if (isZero(id) || getQueueJobList(d, id, in.jobs) != 0) return finish(WNET_BAD_QUEUE);

  char current[50];
  uint16_t size = sizeof current;
  if (wnetGetUser(d, current, size) == WNET_SUCCESS) in.currentUser = current;
  uint16_t cx = 0;
  std::string ignored;
  // On failure the id is left zero.
  if (getConnectionInfo(d, getConnectionNumber(d, cx), in.currentUserId, ignored) != 0) {
    in.currentUserId = ObjectId{};
  }
  d.platform.loadString(IDS_THERE_ARE_MORE_PRINT_JOBS, in.moreText);

  ServerQueue source(d, id);
  // `source` holds a reference to `d` and is used only during this call.
  p.queueData = buildQueueData(in, source);
  p.queueDataLocked = true;
  block = p.queueData.data();
  return finish(WNET_SUCCESS);
}

// The queue name is ignored; the block's memory is given back and the lock cleared.
uint16_t wnetUnlockQueueData(Driver& d, const char* /*queue*/) {
  d.print.queueData.clear();
  d.print.queueData.shrink_to_fit();
  d.print.queueDataLocked = false;
  return WNET_SUCCESS;
}

}  // namespace bvdrv
