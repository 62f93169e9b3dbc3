/*
 * Answers what a drive letter or printer port is connected to, and makes and breaks such
 * connections through the shell. wnetGetConnection sends drive names to driveConnection, which
 * reads the drive's directory path from directory services. It sends LPT names to portConnection,
 * which reads the port's capture flags and names its queue through the bindery. Both switch the
 * preferred connection, which KeepPreferred puts back on return. wnetAddConnection and
 * wnetCancelConnection first ask wnetGetConnection, then call the redirector with the device name
 * in its short form.
 */
#include "connections.h"

#include <algorithm>
#include <cctype>

#include "errors.h"
#include "netpaths.h"
#include "profile.h"
#include "requests.h"
#include "restore_table.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {

namespace {

constexpr std::size_t kServers = 8;
constexpr std::size_t kConnectionRoom = 400;  // room for any remote name
// Function codes given to shellRequest.
constexpr uint8_t kDirectoryServices = 0xE2;
constexpr uint8_t kBindery = 0xE3;
constexpr uint8_t kPrintServices = 0xE0;
// Redirector device types: disk for drive names, printer for any other name.
constexpr uint8_t kDeviceDisk = 4;
constexpr uint8_t kDevicePrinter = 3;

// Capture flags offsets.
constexpr std::size_t kFlagServerPrinter = 3;
// Offsets into the capture flags: nonzero when captured, the connection id, nonzero when the queue
// id at 57 is already set.
constexpr std::size_t kFlagCaptured = 42;
constexpr std::size_t kFlagConnection = 53;
constexpr std::size_t kFlagQueueSet = 55;
constexpr std::size_t kFlagQueueId = 57;

// Only the colon is checked here; the letter is checked in driveConnection.
bool isDriveName(const char* local) { return local[0] != 0 && local[1] == ':'; }

// The preferred connection, put back when the call returns.
class KeepPreferred {
 public:
  explicit KeepPreferred(Driver& d) : d_(d), saved_(getPreferredConnection(d)) {}
  ~KeepPreferred() { setPreferredConnection(d_, saved_); }
  KeepPreferred(const KeepPreferred&) = delete;
  KeepPreferred& operator=(const KeepPreferred&) = delete;

 private:
  Driver& d_;
  uint8_t saved_;
};

// A device name as the redirector takes it: a port name is cut after its fourth
// character (LPT1: becomes LPT1).
std::string redirectorName(const std::string& local, bool drive) {
  // "LPT1:" becomes "LPT1"; drive names pass unchanged.
  return drive ? local : local.substr(0, 4);
}

// "c:" maps to drive 2. The preferred connection is switched here without a restore, so callers
// must hold a KeepPreferred. Bit 0 of the handle word's high byte must be set, or the drive is not
// connected.
uint16_t driveConnection(Driver& d, const char* local, std::string& text) {
  const int letter = std::toupper(static_cast<unsigned char>(local[0]));
  if (letter < 'A' || letter > 'Z') return WNET_BAD_LOCALNAME;
  const auto drive = static_cast<uint8_t>(letter - 'A');
  const uint8_t* drives = getDriveConnectionTable(d);
  if (!drives) return WNET_NET_ERROR;
  const uint8_t id = drives[drive];
  setPreferredConnection(d, id);
  const uint16_t handle = getDirectoryHandle(d, drive);
  if (!(handle >> 8 & 0x01)) return WNET_NOT_CONNECTED;
  Bytes reply;
  if (shellRequest(d, kDirectoryServices, request::getDirectoryPath(static_cast<uint8_t>(handle)),
                   256, reply) != 0 ||
      reply.empty() || reply.size() < 1u + reply[0]) {
    return WNET_NET_ERROR;
  }
  const std::string path(reply.begin() + 1, reply.begin() + 1 + reply[0]);
  const uint8_t depth = getRootDepth(d, static_cast<uint8_t>(drive + 1));
  text = connectionServerName(d, id) + "/" + cutToRoot(path, depth);
  return WNET_SUCCESS;
}

// `port` counts from 1 (LPT1 is 1), so the flags are asked for port - 1.
uint16_t portConnection(Driver& d, int port, std::string& text, bool& emptyAnswer) {
  std::array<uint8_t, kCaptureFlagsSize> read{};
  if (getCaptureFlags(d, static_cast<uint8_t>(port - 1), read.data(), kCaptureFlagsSize) != 0) {
    return WNET_NET_ERROR;
  }
  if (read[kFlagCaptured] == 0) {
    emptyAnswer = true;
    return WNET_NOT_CONNECTED;
  }
  const uint8_t id = read[kFlagConnection];
  setPreferredConnection(d, id);
  std::array<uint8_t, 4> queue{};
  // Without a stored queue id, it is asked from print services for the port's server printer and
  // written back with setCaptureQueue, so later calls find it in the flags.
  if (read[kFlagQueueSet]) {
    std::copy_n(read.begin() + kFlagQueueId, 4, queue.begin());
  } else {
    Bytes reply;
    if (shellRequest(d, kPrintServices, request::getPrinterQueue(read[kFlagServerPrinter]), 4,
                     reply) != 0 ||
        reply.size() < 4) {
      return WNET_NET_ERROR;
    }
    std::copy_n(reply.begin(), 4, queue.begin());
    setCaptureQueue(d, static_cast<uint8_t>(port - 1), fromHighFirst(queue.data()));
  }
  std::string name;
  if (getObjectName(d, queue, name) != 0) return WNET_NET_ERROR;
  text = connectionServerName(d, id) + "/" + name;
  return WNET_SUCCESS;
}

}  // namespace

std::string connectionServerName(Driver& d, uint8_t id) {
  const uint8_t* names = getServerNameTable(d);
  // An id outside 1 to 8, or no table, gives an empty name.
  if (!names || id < 1 || id > kServers) return "";
  return fieldName(names + (id - 1) * kNameSize, kNameSize);
}

// The name starts at reply offset 6 and is at most kNameSize bytes; a reply of 6 bytes or fewer
// returns 0 with an empty name.
uint8_t getObjectName(Driver& d, const std::array<uint8_t, 4>& id, std::string& name) {
  name.clear();
  Bytes reply;
  const uint8_t code = shellRequest(d, kBindery, request::getObjectName(id), 54, reply);
  if (code != 0) return code;
  if (reply.size() > 6)
    name = fieldName(reply.data() + 6, std::min<std::size_t>(reply.size() - 6, kNameSize));
  return 0;
}

// An undrivable drive sets `size` to 0 and an uncaptured port sets it to 1. Names that are neither
// drive nor port give WNET_BAD_LOCALNAME. A success with no buffer returns WNET_BAD_POINTER
// without passing through mapShellError.
uint16_t wnetGetConnection(Driver& d, const char* local, char* remote, uint16_t& size) {
  if (remote && size > 0) remote[0] = '\0';
  if (!local || local[0] == '\0') return mapShellError(d, WNET_NOT_CONNECTED);
  KeepPreferred keep(d);
  std::string text;
  uint16_t result = WNET_BAD_LOCALNAME;
  if (isDriveName(local)) {
    result = driveConnection(d, local, text);
    if (result == WNET_NOT_CONNECTED) size = 0;
  } else if (const int port = portNumber(local); port != 0) {
    bool emptyAnswer = false;
    result = portConnection(d, port, text, emptyAnswer);
    if (emptyAnswer) size = 1;
  }
  if (result == WNET_SUCCESS) {
    if (!remote) return WNET_BAD_POINTER;
    result = putConnectionText(text, remote, size);
  }
  return mapShellError(d, result);
}

uint16_t wnetAddConnection(Driver& d, const char* netPath, const char* /*password*/,
                           const char* local) {
  if (!netPath || !local) return WNET_BAD_POINTER;
  char answer[kConnectionRoom];
  uint16_t size = sizeof answer;
  // An existing connection returns WNET_ALREADY_CONNECTED before anything is redirected; any
  // redirector failure reads as WNET_BAD_NETNAME.
  if (wnetGetConnection(d, local, answer, size) == WNET_SUCCESS) return WNET_ALREADY_CONNECTED;
  const bool drive = isDriveName(local);
  const uint16_t code = redirectDevice(d, drive ? kDeviceDisk : kDevicePrinter,
                                       redirectorName(local, drive), netPath);
  return code == 0 ? WNET_SUCCESS : WNET_BAD_NETNAME;
}

uint16_t wnetCancelConnection(Driver& d, const char* name, bool /*force*/) {
  if (!name) return WNET_BAD_POINTER;
  char answer[kConnectionRoom];
  uint16_t size = sizeof answer;
  // Only a not-connected answer stops here; any other answer, even an error, goes on to cancel.
  if (wnetGetConnection(d, name, answer, size) == WNET_NOT_CONNECTED) return WNET_NOT_CONNECTED;
  const uint16_t code = cancelRedirection(d, redirectorName(name, isDriveName(name)));
  return mapShellError(d, code == 0 ? WNET_SUCCESS : WNET_BAD_VALUE);
}

void splitPortConnection(Driver& d, const std::string& name, std::string& server,
                         std::string& rest) {
  std::string text = name;
  // A port is replaced by its remote name, or by an empty text when it is not connected; other
  // names are split as given.
  if (portNumber(name) != 0) {
    char answer[kConnectionRoom];
    uint16_t size = sizeof answer;
    text = wnetGetConnection(d, name.c_str(), answer, size) == WNET_SUCCESS ? answer : "";
  }
  splitQueueName(text, server, rest);
}

bool isServerAttached(Driver& d, const std::string& server) {
  // Checks the server name table only, ignoring case.
  for (uint8_t id = 1; id <= kServers; ++id) {
    const std::string name = connectionServerName(d, id);
    if (!name.empty() && name.size() == server.size() &&
        std::equal(name.begin(), name.end(), server.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        })) {
      return true;
    }
  }
  return false;
}

void restorePortOptions(Driver& d, int port) {
  // Ports here count from 0. The flags are read first; a missing or empty options value leaves
  // them untouched.
  if (port < 0 || port > 2) return;
  std::array<uint8_t, kCaptureFlagsSize> flags{};
  if (getCaptureFlags(d, static_cast<uint8_t>(port), flags.data(), kCaptureFlagsSize) != 0) return;
  const std::string value =
      velm::readProfileString("Network", portOptionsKey(port), "", 256, winIniPath(d));
  if (value.empty()) return;
  const PortOptions options = parsePortOptions(value);
  applyPortOptions(options, flags.data());
  if (setCaptureFlags(d, static_cast<uint8_t>(port), flags.data(), kCaptureFlagsSize) != 0) return;
  // The banner name is set only after the flags were written and when the value holds a banner
  // name.
  if (!options.bannerName.empty()) setBannerName(d, bannerNameBlock(options.bannerName).data());
}

}  // namespace bvdrv
