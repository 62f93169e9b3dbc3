/*
 * Backs the printer connection dialog: it reads what LPT1 to LPT3 are connected to, offers the
 * print queues of attached servers whose job lists can be read, and connects, disconnects or marks
 * a port permanent. The dialog's port table is refreshed from wnetGetConnection. Connect and
 * Disconnect go through wnetAddConnection and wnetCancelConnection, then update that table and the
 * change flag. A permanent port is kept in two places: the "LPTn:" and options keys in WIN.INI
 * [Network], and a nonzero mark in Driver::permPorts, which permanentBoxFor reads back.
 */
#include "capture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "attach_dialogs.h"
#include "connections.h"
#include "driver_strings.h"
#include "errors.h"
#include "print_state.h"
#include "profile.h"
#include "requests.h"
#include "restore_table.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

constexpr uint8_t kServers = 8;
// Each entry of the connection id table is 32 bytes; a zero first byte marks an unused id.
constexpr std::size_t kConnectionEntry = 32;
constexpr std::size_t kRemoteRoom = 400;
// Room for the login name, and the cap on the banner name written with a port's options.
constexpr uint16_t kLoginRoom = 40;
// Converts timeout ticks to seconds: 180 ticks give 10.
constexpr uint32_t kTicksPerSecond = 18;
constexpr std::size_t kBannerTextField = 13;
constexpr std::size_t kBannerNameSize = 12;

// ASCII comparison ignoring case; names of different lengths never match.
bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Ports are 0 to 2, so kNoPort fails.
bool validPort(int port) { return port >= 0 && port < kPorts; }

// The connection id (1..8) of an attached server, 0 when none.
uint8_t serverConnection(Driver& d, const std::string& server) {
  // Without the id table, every id 1 to 8 is tried by its server name alone. The first id whose
  // name matches is returned.
  const uint8_t* table = getConnectionIdTable(d);
  for (uint8_t id = 1; id <= kServers; ++id) {
    if (table && table[(id - 1) * kConnectionEntry] == 0) continue;
    const std::string name = connectionServerName(d, id);
    if (!name.empty() && sameName(name, server)) return id;
  }
  return 0;
}

// 1 marks a port permanent and 0 clears it; callers check the port first.
void setMark(Driver& d, int port, uint16_t value) { d.permPorts[static_cast<std::size_t>(port)] = value; }

}  // namespace

// Port 0 gives "LPT1" and the key "LPT1:".
std::string portName(int port) { return "LPT" + std::to_string(port + 1); }
std::string portKey(int port) { return portName(port) + ":"; }

// The remote name is taken only on success; otherwise the state keeps the error code and remote
// stays empty.
PortEntry readPort(Driver& d, int port) {
  PortEntry e;
  char remote[kRemoteRoom] = {};
  uint16_t size = sizeof remote;
  e.state = wnetGetConnection(d, portName(port).c_str(), remote, size);
  if (e.state == WNET_SUCCESS) e.remote = remote;
  return e;
}

void refreshPorts(Driver& d, PortTable& ports) {
  for (int p = 0; p < kPorts; ++p) ports[static_cast<std::size_t>(p)] = readPort(d, p);
}

std::vector<std::string> attachedServers(Driver& d) {
  std::vector<std::string> names;
  const uint8_t* table = getConnectionIdTable(d);
  for (uint8_t id = 1; id <= kServers; ++id) {
    if (table && table[(id - 1) * kConnectionEntry] == 0) continue;
    const std::string name = connectionServerName(d, id);
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// The server is made preferred for the scan and the previous connection is restored by hand at the
// end; no return lies between the two. The scan starts from the all-0xFF object id.
std::vector<std::string> readableQueues(Driver& d, const std::string& server) {
  std::vector<std::string> queues;
  const uint8_t id = serverConnection(d, server);
  if (id == 0) return queues;
  const uint8_t preferred = getPreferredConnection(d);
  setPreferredConnection(d, id);
  ObjectId last{0xFF, 0xFF, 0xFF, 0xFF};
  std::string name;
  std::vector<uint16_t> jobs;
  for (;;) {
    const ObjectId previous = last;
    if (scanObject(d, last, kObjectPrintQueue, "*", name) != 0) break;
    if (last == previous) break;  // a scan that does not move on ends here
    // Only whether the job list answers matters; its contents are not used.
    if (getQueueJobList(d, last, jobs) == 0) queues.push_back(name);
  }
  setPreferredConnection(d, preferred);
  return queues;
}

std::vector<std::string> captureQueueList(Driver& d) {
  std::vector<std::string> list;
  for (const std::string& server : attachedServers(d)) {
    for (const std::string& queue : readableQueues(d, server)) list.push_back(server + "/" + queue);
  }
  return list;
}

// Returns the first match ignoring case, or -1 for an empty `previous`.
int keptSelection(const std::vector<std::string>& list, const std::string& previous) {
  if (previous.empty()) return -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (sameName(list[i], previous)) return static_cast<int>(i);
  }
  return -1;
}

// The login name is used when the shell call fails or the 12-byte field is empty; both failing
// gives an empty name.
std::string bannerNameOrLogin(Driver& d) {
  uint8_t banner[kBannerNameSize] = {};
  std::string name;
  if (getBannerName(d, banner) == 0) name = fieldName(banner, sizeof banner);
  if (name.empty()) {
    char user[kLoginRoom] = {};
    uint16_t size = kLoginRoom;
    if (wnetGetUser(d, user, size) == WNET_SUCCESS) name = user;
  }
  return name;
}

// Fields in order: flags 1, 4 and 2, seconds, flag 5, the banner text at offset 7, then the banner
// name cut to 40.
std::string portOptionsValue(const uint8_t* flags, const std::string& bannerName) {
  // The timeout is kept high byte first, as the restore of the options writes it.
  const unsigned ticks = static_cast<unsigned>(flags[22] << 8 | flags[23]);
  char value[128];
  std::snprintf(value, sizeof value, "%d,%d,%d,%d,%d,%s,%s", flags[1], flags[4], flags[2],
                static_cast<int>(ticks / kTicksPerSecond), flags[5],
                fieldName(flags + 7, kBannerTextField).c_str(), bannerName.substr(0, kLoginRoom).c_str());
  return value;
}

bool writePortOptions(Driver& d, int port) {
  if (!validPort(port)) return false;
  std::array<uint8_t, kCaptureFlagsSize> flags{};
  // Flags that cannot be read mean nothing is written.
  if (getCaptureFlags(d, static_cast<uint8_t>(port), flags.data(), kCaptureFlagsSize) != 0) return false;
  return velm::writeProfileString("Network", portOptionsKey(port),
                                  portOptionsValue(flags.data(), bannerNameOrLogin(d)), winIniPath(d));
}

// The options are written only after the queue key succeeds; if they then fail, the queue key
// stays and false is returned.
bool writePortKeys(Driver& d, int port, const std::string& queue) {
  if (!validPort(port)) return false;
  return velm::writeProfileString("Network", portKey(port), queue, winIniPath(d)) &&
         writePortOptions(d, port);
}

// The whole file is loaded, both keys are removed and it is saved; a file that cannot be loaded is
// left alone.
void deletePortKeys(Driver& d, int port) {
  if (!validPort(port)) return;
  velm::ProfileFile win;
  const std::string path = winIniPath(d);
  if (!win.load(path)) return;
  win.deleteKey("Network", portKey(port));
  win.deleteKey("Network", portOptionsKey(port));
  win.save(path);
}

bool permanentBoxFor(const Driver& d, const CaptureState& s, int port) {
  // An invalid port, such as kNoPort, is judged as port 0.
  if (!validPort(port)) port = 0;
  if (s.ports[static_cast<std::size_t>(port)].connected()) return d.permPorts[static_cast<std::size_t>(port)] != 0;
  return d.defaultPermPrinter != 0;
}

// Refusing the change question returns 0 with nothing touched. Once the old connection is
// cancelled, the port stays cleared even if the new connection then fails.
uint16_t captureConnect(Driver& d, CaptureState& s, int port, const std::string& queue,
                        bool permanent, const AskOkCancel& ask) {
  if (!validPort(port)) return IDS_CAPTURE_NO_PORT;
  if (queue.empty()) return IDS_CAPTURE_NO_QUEUE;
  PortEntry& entry = s.ports[static_cast<std::size_t>(port)];
  if (entry.connected()) {
    if (!ask(IDS_CAPTURE_CHANGE)) return 0;
    if (wnetCancelConnection(d, portName(port).c_str(), false) != WNET_SUCCESS) return IDS_CAPTURE_CANCEL_FAILED;
    entry = PortEntry{};
    setMark(d, port, 0);
    s.changed = true;
    if (permanent) deletePortKeys(d, port);
  }
  if (wnetAddConnection(d, queue.c_str(), "", portKey(port).c_str()) != WNET_SUCCESS) return IDS_CAPTURE_ADD_FAILED;
  // The remote name as the driver answers it from now on (SERVER/QUEUE). The permanent
  // list keeps that form too: the restore takes a listed port as already right only when
  // its value equals that answer exactly, so a queue typed in another case or form would
  // be asked about at every start.
  entry = readPort(d, port);
  // A port that cannot be read back is taken as connected to the queue as typed.
  if (!entry.connected()) {
    entry.state = WNET_SUCCESS;
    entry.remote = queue;
  }
  s.changed = true;
  // The mark is set only when both keys were written.
  if (permanent && writePortKeys(d, port, entry.remote)) setMark(d, port, 1);
  return 0;
}

// A port that is not connected returns 0 without asking. The keys and mark are cleared only when
// the permanent box is ticked.
uint16_t captureDisconnect(Driver& d, CaptureState& s, int port, bool permanent,
                           const AskOkCancel& ask) {
  if (!validPort(port)) return IDS_CAPTURE_NO_PORT;
  PortEntry& entry = s.ports[static_cast<std::size_t>(port)];
  if (!entry.connected()) return 0;
  if (!ask(IDS_CAPTURE_DISCONNECT)) return 0;
  if (wnetCancelConnection(d, portName(port).c_str(), false) != WNET_SUCCESS) return IDS_CAPTURE_DISCONNECT_FAILED;
  entry = PortEntry{};
  if (permanent) {
    setMark(d, port, 0);
    deletePortKeys(d, port);
  }
  s.changed = true;
  return 0;
}

// Ticking records only a connected port, while unticking always clears the keys and mark. An
// invalid port returns the string to show.
uint16_t capturePermanent(Driver& d, CaptureState& s, int port, bool ticked) {
  if (!validPort(port)) return IDS_CAPTURE_NO_PRINTER_PERMANENT;
  const PortEntry& entry = s.ports[static_cast<std::size_t>(port)];
  if (ticked) {
    if (entry.connected() && writePortKeys(d, port, entry.remote)) setMark(d, port, 1);
  } else {
    deletePortKeys(d, port);
    setMark(d, port, 0);
  }
  return 0;
}

// 0 after any change, else 12, as the header gives them.
uint16_t captureResult(const CaptureState& s) { return s.changed ? WNET_SUCCESS : WNET_CANCELLED; }

}  // namespace bvdrv
