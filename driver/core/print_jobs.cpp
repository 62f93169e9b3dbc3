/*
 * Looks up entries in the open-job table, reads printer setup strings out of shell memory, builds
 * CreateQueueJob requests from a port's capture flags and banner name, resolves queue names to
 * object ids, and holds, releases, cancels or changes the copies of queued jobs. Each job
 * operation saves the preferred connection, lets findQueue switch it to the named server, and
 * restores it afterwards. Hold, release and cancel then run a queue-watch tick. Hold, release and
 * copy changes read the whole 256-byte job record, patch bytes in it and write it back.
 */
#include "print_jobs.h"

#include <algorithm>
#include <cctype>

#include "connections.h"
#include "errors.h"
#include "queue_watch.h"
#include "shellcalls.h"

namespace bvdrv {

namespace {

constexpr std::size_t kServers = 8;

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

// A slot is free when its inUse marker is anything other than kJobInUse; when every slot is taken
// the result is null.
OpenJob* OpenJobTable::freeEntry() {
  for (OpenJob& e : entries_) {
    if (e.inUse != kJobInUse) return &e;
  }
  return nullptr;
}

// Only in-use slots match, so a handle left in a freed slot is never returned.
OpenJob* OpenJobTable::find(uint16_t handle) {
  for (OpenJob& e : entries_) {
    if (e.inUse == kJobInUse && e.handle == handle) return &e;
  }
  return nullptr;
}

std::size_t OpenJobTable::inUse() const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const OpenJob& e) { return e.inUse == kJobInUse; }));
}

// Both words are little-endian; e.g. bytes 34 12 78 56 give offset 1234 and segment 5678.
FarPtr capturePointer(const uint8_t* flags, std::size_t at) {
  return FarPtr{static_cast<uint16_t>(flags[at + 2] | flags[at + 3] << 8),
                static_cast<uint16_t>(flags[at] | flags[at + 1] << 8)};
}

std::vector<uint8_t> printerString(Driver& d, FarPtr block) {
  if (block.null()) return {};
  // The shell keeps the strings in its own (conventional) memory: the pointer is a
  // real-mode address, except where the driver's translation of the capture flags gave
  // the segment a selector (standard mode).
  auto at = [&](std::size_t len) {
    return d.translationMode ? d.dos.resolve(block, len)
                             : d.dos.memory().real(block.seg, block.off, len);
  };
  // The header is read first to learn n, then the block is reached again for 4 + n bytes so that
  // the reach check covers the text too.
  const uint8_t* head = at(4);
  if (!head) return {};
  // The length is the second little-endian word of the header.
  const std::size_t n = static_cast<std::size_t>(head[2] | head[3] << 8);
  if (n == 0) return {};
  const uint8_t* text = at(4 + n);
  if (!text) return {};
  return std::vector<uint8_t>(text + 4, text + 4 + n);
}

bool isZero(const ObjectId& id) {
  return std::all_of(id.begin(), id.end(), [](uint8_t b) { return b == 0; });
}

const std::array<uint8_t, kCaptureFlagsSize>& jobCaptureFlags(Driver& d, const std::string& queue) {
  auto& flags = d.print.captureFlags;
  if (const int port = portNumber(queue); port != 0) {
    // If the read fails, the shared flags are cleared, so a later job on a non-port name also gets
    // zeros.
    if (getCaptureFlags(d, static_cast<uint8_t>(port - 1), flags.data(), kCaptureFlagsSize) != 0) {
      flags = {};
    }
  }
  return flags;
}

std::string jobBannerUser(Driver& d) {
  uint8_t banner[12] = {};
  std::string name;
  // The banner field is 12 bytes. If it is unread or empty, the login name is used instead, and if
  // both fail the name is empty.
  if (getBannerName(d, banner) == 0) name = fieldName(banner, sizeof banner);
  if (name.empty()) {
    char user[kNameSize] = {};
    uint16_t size = sizeof user;
    if (wnetGetUser(d, user, size) == WNET_SUCCESS) name = user;
  }
  return name;
}

Bytes createJobRequest(Driver& d, const ObjectId& queue, const std::string& queueName,
                       const std::string& title, uint16_t copies) {
  const auto& flags = jobCaptureFlags(d, queueName);
  return request::createQueueJob(queue,
                                 request::jobRecord(flags.data(), copies, title, jobBannerUser(d)));
}

ObjectId findQueue(Driver& d, const std::string& server, const std::string& queue,
                   uint16_t& connection) {
  connection = 0;
  ObjectId id{};
  // Slot i of the kServers-entry name table is connection i + 1, compared case-insensitively. When
  // no slot matches, connection stays 0 and the preferred connection is left as it was, so the
  // queue is looked up on whatever server is preferred.
  if (!server.empty()) {
    const uint8_t* names = getServerNameTable(d);
    if (!names) return id;
    for (std::size_t i = 0; i < kServers; ++i) {
      if (sameName(fieldName(names + i * kNameSize, kNameSize), server)) {
        connection = static_cast<uint16_t>(i + 1);
        setPreferredConnection(d, static_cast<uint8_t>(connection));
        break;
      }
    }
  }
  std::string upper = queue;
  // The queue name is upper-cased before the object lookup, and a failed lookup gives the zero id.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (getObjectId(d, kObjectPrintQueue, upper, id) != 0) id = ObjectId{};
  return id;
}

}  // namespace bvdrv

namespace bvdrv {

namespace {

constexpr uint8_t kBindery = 0xE3;
constexpr uint8_t kNoSuchJob = 0xD5;
constexpr uint8_t kJobBeingPrinted = 0xD7;
constexpr uint8_t kUserHold = 0x40;
constexpr std::size_t kControlFlags = 27;
constexpr std::size_t kCopies = 106;  // client record +2, high byte first

// Resolves a queue or port name, as the job operations do.
ObjectId resolveQueue(Driver& d, const char* queue) {
  std::string server, name;
  // A null queue pointer is treated as an empty name.
  splitPortConnection(d, queue ? queue : "", server, name);
  uint16_t connection = 0;
  return findQueue(d, server, name, connection);
}

uint8_t readJob(Driver& d, const ObjectId& queue, uint16_t job, std::array<uint8_t, 256>& record) {
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::readQueueJob(queue, job), 256, reply);
  if (code != 0) return code;
  // A short reply returns FFh, so the record is never patched from partial data.
  if (reply.size() < 256) return 0xFF;
  std::copy_n(reply.begin(), 256, record.begin());
  return 0;
}

uint8_t changeJob(Driver& d, const ObjectId& queue, const std::array<uint8_t, 256>& record) {
  Bytes reply;
  return shellRequest(d, kBindery, request::changeQueueJob(queue, record), 0, reply);
}

uint8_t holdOrRelease(Driver& d, const char* queue, uint16_t job, bool hold, bool& found) {
  const ObjectId id = resolveQueue(d, queue);
  found = !isZero(id);
  if (!found) return 0;
  std::array<uint8_t, 256> record{};
  uint8_t code = readJob(d, id, job, record);
  if (code == 0) {
    // Hold sets the user-hold bit in the control flags byte and release clears it; the other bits
    // stay as they were.
    record[kControlFlags] = static_cast<uint8_t>(hold ? record[kControlFlags] | kUserHold
                                                      : record[kControlFlags] & ~kUserHold);
    code = changeJob(d, id, record);
  }
  return code;
}

}  // namespace

uint16_t wnetHoldJob(Driver& d, const char* queue, uint16_t job) {
  // The preferred connection is saved before the lookup, because findQueue may switch it.
  const uint8_t saved = getPreferredConnection(d);
  bool found = false;
  const uint8_t code = holdOrRelease(d, queue, job, true, found);
  setPreferredConnection(d, saved);
  queueWatchTick(d);
  if (!found) return WNET_BAD_QUEUE;
  // Printing, or printed and gone: the job cannot be paused any more.
  if (code == kJobBeingPrinted || code == kNoSuchJob) {
    // Both codes reach the caller as the being-printed code through lastError.
    d.lastError = kJobBeingPrinted;
    return WNET_NET_ERROR;
  }
  return mapShellError(d, code);
}

uint16_t wnetReleaseJob(Driver& d, const char* queue, uint16_t job) {
  const uint8_t saved = getPreferredConnection(d);
  bool found = false;
  uint8_t code = holdOrRelease(d, queue, job, false, found);
  setPreferredConnection(d, saved);
  queueWatchTick(d);
  if (!found) return WNET_BAD_QUEUE;
  if (code == kJobBeingPrinted || code == kNoSuchJob) code = 0;  // it is printing or done
  return mapShellError(d, code);
}

uint16_t wnetCancelJob(Driver& d, const char* queue, uint16_t job) {
  const uint8_t saved = getPreferredConnection(d);
  const ObjectId id = resolveQueue(d, queue);
  uint16_t result = WNET_BAD_QUEUE;
  if (!isZero(id)) {
    Bytes reply;
    const uint8_t code = shellRequest(d, kBindery, request::removeQueueJob(id, job), 0, reply);
    // A job that is already gone counts as cancelled.
    result = code == kNoSuchJob ? 0 : code;
  }
  setPreferredConnection(d, saved);
  queueWatchTick(d);
  return mapShellError(d, result);
}

uint16_t wnetSetJobCopies(Driver& d, const char* queue, uint16_t job, uint16_t copies) {
  const uint8_t saved = getPreferredConnection(d);
  const ObjectId id = resolveQueue(d, queue);
  bool ok = !isZero(id);
  std::array<uint8_t, 256> record{};
  ok = ok && readJob(d, id, job, record) == 0;
  if (ok) {
    // Copies are stored high byte first; e.g. 3 gives 00 03.
    record[kCopies] = static_cast<uint8_t>(copies >> 8);
    record[kCopies + 1] = static_cast<uint8_t>(copies);
    ok = changeJob(d, id, record) == 0;
  }
  setPreferredConnection(d, saved);
  // Any failure, including an unknown queue, gives WNET_CANT_SET_COPIES. No queue-watch tick
  // follows a copy change.
  return ok ? WNET_SUCCESS : WNET_CANT_SET_COPIES;
}

}  // namespace bvdrv
