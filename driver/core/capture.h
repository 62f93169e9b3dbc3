// The portable part of the printer connection dialog CAPTURE and the queue browser
// BROWQUE: the port table, the queues offered (only those whose job list can be read),
// a port's options key in WIN.INI [Network], and what Connect, Disconnect and Permanent
// do. The Win32 procedures (PRINTCONDLGPROC, QUEUEDLGPROC) route to these.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "browse_dialog.h"
#include "driver.h"

namespace bvdrv {

constexpr uint32_t kHelpCapture = 4030;
constexpr uint32_t kHelpBrowseQueue = 4060;
constexpr int kPorts = 3;
constexpr int kNoPort = -1;

// One printer port (LPT1..LPT3): the state word is what WNETGETCONNECTION answered for it
// (0 connected, 48 not connected, another code when it could not be asked) and the remote
// name the port is connected to (empty when it is not).
struct PortEntry {
  uint16_t state = 48;
  std::string remote;
  bool connected() const { return state == 0; }
};
using PortTable = std::array<PortEntry, kPorts>;

// "LPT1" .. "LPT3" and the permanent list's key "LPT1:" .. "LPT3:" for port 0..2.
std::string portName(int port);
std::string portKey(int port);

PortEntry readPort(Driver& d, int port);
void refreshPorts(Driver& d, PortTable& ports);

// The names of the attached servers, in the order of the shell's tables.
std::vector<std::string> attachedServers(Driver& d);
// The print queues of `server` whose job list can be read (the server is made preferred
// for the scan; the preferred connection is restored afterwards). None when the server is
// not attached.
std::vector<std::string> readableQueues(Driver& d, const std::string& server);
// The queue list of CAPTURE: "SERVER/QUEUE" for every readable queue of every attached
// server.
std::vector<std::string> captureQueueList(Driver& d);
// Where the selection goes after the list was filled again: the index of `previous`
// (any case), -1 when it is gone or was none.
int keptSelection(const std::vector<std::string>& list, const std::string& previous);

// The Attach and Detach buttons of BROWQUE: browseButtons of browse_dialog.h.

// The banner name written with a port's options: the shell's banner name, else the login
// name (room 40).
std::string bannerNameOrLogin(Driver& d);
// The value of LPTn-OPTIONS from a port's 63-byte capture flags: print flags, copies, tab
// size, timeout seconds (ticks / 18), form number, banner text, banner name.
std::string portOptionsValue(const uint8_t* captureFlags, const std::string& bannerName);
// Writes the options key of port 0..2 from its current capture flags into WIN.INI
// [Network]; false (nothing written) when the flags cannot be read or the file written.
// IDD_FLAGS's OK calls it for a permanent port too.
bool writePortOptions(Driver& d, int port);

// The two permanent keys of a port ("LPT1:" with the queue, "LPT1-OPTIONS").
bool writePortKeys(Driver& d, int port, const std::string& queue);
void deletePortKeys(Driver& d, int port);

// CAPTURE's state: the port table and the change flag.
struct CaptureState {
  PortTable ports;
  bool changed = false;
};

// An OK/Cancel question by string id: true for OK.
using AskOkCancel = std::function<bool(uint16_t stringId)>;

// Whether "Per&manent" is ticked for a port: its permanent mark when it is connected, else
// DefaultPermPrinter; with no port, the first port's.
bool permanentBoxFor(const Driver& d, const CaptureState& s, int port);

// The buttons each return 0, or the error string to show (the dialog stays open).
// Connect `port` to `queue` (a connected port is asked about and cancelled first).
uint16_t captureConnect(Driver& d, CaptureState& s, int port, const std::string& queue,
                        bool permanent, const AskOkCancel& ask);
uint16_t captureDisconnect(Driver& d, CaptureState& s, int port, bool permanent,
                           const AskOkCancel& ask);
// The permanent box toggled to `ticked`.
uint16_t capturePermanent(Driver& d, CaptureState& s, int port, bool ticked);
// What the dialog ends with: 0 after a change, else 12.
uint16_t captureResult(const CaptureState& s);

}  // namespace bvdrv
