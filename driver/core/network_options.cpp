/*
 * Reads the options dialog's settings from the driver's INI file, SYSTEM.INI and WIN.INI, formats
 * the server, driver and shell version texts, parses and bounds the number fields, and saves
 * changes back. readNetworkOptions fills the NetworkOptionsStart that restartNotice and
 * saveNetworkOptions compare against, so it must run first. checkNetworkOptions must pass before
 * saveNetworkOptions, which writes each file only when its own values differ from the start. The
 * number fields stay text throughout, and their text is what gets written.
 */
#include "network_options.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "driver_strings.h"
#include "errors.h"
#include "profile.h"
#include "requests.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

constexpr uint8_t kBindery = 0xE3;
constexpr uint16_t kServerInfoRoom = 139;
constexpr const char* kQueueSection = "MSW30-PrtQ";

struct Bounds {
  int32_t low, high;
};
// The bounds a field's value tells its spin (the buffer's spin range starts at 3500: a
// value below it is told and refused by the control) and the bounds OK accepts.
constexpr Bounds kSpinBounds[] = {{1, 250}, {3000, 30000}, {1, 65}};
// OK accepts only values within these bounds. The rows follow OptionNumber's order, which indexes
// this table, kSpinBounds and kInvalidText alike.
constexpr Bounds kValidBounds[] = {{1, 250}, {3500, 30000}, {1, 65}};
constexpr uint16_t kInvalidText[] = {IDS_OPTIONS_MAXJOBS_RANGE, IDS_OPTIONS_BUFSIZE_RANGE,
                                     IDS_OPTIONS_UPDATE_RANGE};

std::string text(Driver& d, uint16_t id) {
  std::string t;
  d.platform.loadString(id, t, 256);
  return t;
}

std::string systemSection(Driver& d) { return text(d, IDS_SYSTEM_INI_SECTION); }

// The switch covers every OptionNumber; the trailing return only serves a value outside the enum.
const std::string& fieldText(const NetworkOptions& o, OptionNumber f) {
  switch (f) {
    case OptionNumber::maxJobs: return o.maxJobs;
    case OptionNumber::bufferSize: return o.bufferSize;
    case OptionNumber::updateSeconds: return o.updateSeconds;
  }
  return o.maxJobs;
}

// Text that is not a number counts as 0 here; after a passed check every field is a number.
int32_t numberOr0(const std::string& s) {
  int32_t v = 0;
  return fieldNumber(s, v) ? v : 0;
}

const char* truth(bool on) { return on ? "TRUE" : "FALSE"; }

}  // namespace

NetworkOptions readNetworkOptions(Driver& d, NetworkOptionsStart& start) {
  NetworkOptions o;
  const std::string ini = driverIniPath(d);
  const std::string system = systemIniPath(d);
  o.messages = readIniBoolean("Options", "Messages", true, ini);
  o.shareHandles = readIniBoolean(systemSection(d), "BVShareHandles", false, system);
  o.restoreDrives = readIniBoolean(systemSection(d), "RestoreDrives", true, system);
  // NetWarn counts as on for any nonzero integer in WIN.INI.
  o.netWarn = velm::readProfileInt("Windows", "NetWarn", 1, winIniPath(d)) != 0;
  start.maxJobs = velm::readProfileInt(kQueueSection, "MaxJobs", 50, ini);
  start.bufferSize = velm::readProfileInt(kQueueSection, "MaxBufSize", 3500, ini);
  start.updateSeconds = velm::readProfileInt(kQueueSection, "UpdateSeconds", 30, ini);
  o.maxJobs = std::to_string(start.maxJobs);
  o.bufferSize = std::to_string(start.bufferSize);
  o.updateSeconds = std::to_string(start.updateSeconds);
  // The bits record each box as it was read, so the later routines can tell a toggled box from an
  // unchanged one.
  start.bits = static_cast<uint16_t>((o.messages ? kStartMessages : 0) |
                                     (o.shareHandles ? kStartShareHandles : 0) |
                                     (o.restoreDrives ? kStartRestoreDrives : 0) |
                                     (o.netWarn ? kStartNetWarn : 0));
  return o;
}

bool serverVersionText(Driver& d, std::string& out) {
  Bytes reply;
  // A reply shorter than 57 bytes is refused, because byte 56 is read below.
  if (shellRequest(d, kBindery, request::getServerInfo(), kServerInfoRoom, reply) != 0 ||
      reply.size() < 57) {
    return false;
  }
  const unsigned major = reply[48];
  unsigned minor = reply[49];
  // A 3.1 answer is shown with minor 10, so it reads 3.10 rather than 3.1; byte 56 becomes a
  // letter, 0 giving a.
  if (major == 3 && minor == 1) minor = 10;
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, text(d, IDS_OPTIONS_SERVER_VERSION).c_str(), major, minor,
                'a' + reply[56]);
  out = buffer;
  return true;
}

std::string driverVersionText(Driver& d) {
  // The capability word's high byte is passed as the major number and its low byte as the minor;
  // e.g. 0x0305 gives 3 and 5.
  const uint16_t version = wnetGetCaps(3);
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, text(d, IDS_OPTIONS_DRIVER_VERSION).c_str(),
                static_cast<unsigned>(version >> 8), static_cast<unsigned>(version & 0xFF));
  return buffer;
}

std::string shellVersionText(Driver& d) {
  uint8_t block[46] = {};
  getShellVersion(d, block);
  // AH AL BH BL CH CL: BH.BL the version, CH the kind, CL the revision.
  const uint8_t kind = block[4];
  // Kind 1 and kind 2 add a memory prefix; any other kind adds none.
  const char* memory = kind == 1 ? "EMS " : kind == 2 ? "XMS " : "";
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, text(d, IDS_OPTIONS_SHELL_VERSION).c_str(), memory,
                static_cast<unsigned>(block[2]), static_cast<unsigned>(block[3]), 'a' + block[5]);
  return buffer;
}

// Accepts leading spaces, an optional minus, at least one digit, then trailing spaces only; e.g. "
// 42 " gives 42, while "4 2" and "-" fail.
bool fieldNumber(const std::string& s, int32_t& value) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  const std::size_t digits = i;
  int64_t n = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    n = n * 10 + (s[i] - '0');
    // Stopping once the magnitude passes 0x7FFFFFFF keeps the 64-bit sum from overflowing; it also
    // refuses -2147483648.
    if (n > 0x7FFFFFFF) return false;
  }
  if (i == digits) return false;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i != s.size()) return false;
  value = static_cast<int32_t>(negative ? -n : n);
  return true;
}

int32_t spinValueFor(OptionNumber field, int32_t value) {
  const Bounds& b = kSpinBounds[static_cast<int>(field)];
  // e.g. a buffer size of 100 tells its spin 3000 and 40000 tells 30000.
  return value < b.low ? b.low : value > b.high ? b.high : value;
}

bool checkNetworkOptions(const NetworkOptions& o, OptionNumber& field, uint16_t& message) {
  // Fields are checked in enum order, so when two fields are bad the first in that order is
  // reported.
  for (OptionNumber f : {OptionNumber::maxJobs, OptionNumber::bufferSize, OptionNumber::updateSeconds}) {
    const Bounds& b = kValidBounds[static_cast<int>(f)];
    int32_t v = 0;
    // A buffer size of 3200 is within the spin bounds but fails here.
    if (!fieldNumber(fieldText(o, f), v) || v < b.low || v > b.high) {
      field = f;
      message = kInvalidText[static_cast<int>(f)];
      return false;
    }
  }
  return true;
}

uint16_t restartNotice(Driver& d, const NetworkOptions& o, const NetworkOptionsStart& start) {
  if (!d.enhancedMode) return 0;
  const std::string system = systemIniPath(d);
  // A box counts as changed only when it differs both from its starting value and from what
  // SYSTEM.INI holds now.
  const bool shareChanged = o.shareHandles != ((start.bits & kStartShareHandles) != 0) &&
                            o.shareHandles != readIniBoolean(systemSection(d), "BVShareHandles", false, system);
  const bool restoreChanged = o.restoreDrives != ((start.bits & kStartRestoreDrives) != 0) &&
                              o.restoreDrives != readIniBoolean(systemSection(d), "RestoreDrives", false, system);
  if (shareChanged && restoreChanged) return IDS_OPTIONS_RESTART_BOTH;
  if (shareChanged) return IDS_OPTIONS_RESTART_SHARE;
  if (restoreChanged) return IDS_OPTIONS_RESTART_RESTORE;
  return 0;
}

void saveNetworkOptions(Driver& d, const NetworkOptions& o, const NetworkOptionsStart& start) {
  const bool timerRan = d.print.timer != 0;
  // The timer is restarted at the end only when it was running and this kill succeeded.
  if (timerRan && d.platform.killTimer(d.print.timer)) d.print.timer = 0;

  // Both SYSTEM.INI keys are written together when either box changed.
  if (d.enhancedMode && (o.shareHandles != ((start.bits & kStartShareHandles) != 0) ||
                         o.restoreDrives != ((start.bits & kStartRestoreDrives) != 0))) {
    const std::string system = systemIniPath(d);
    velm::writeProfileString(systemSection(d), "BVShareHandles", truth(o.shareHandles), system);
    velm::writeProfileString(systemSection(d), "RestoreDrives", truth(o.restoreDrives), system);
  }
  const int32_t maxJobs = numberOr0(o.maxJobs);
  const int32_t bufferSize = numberOr0(o.bufferSize);
  const int32_t seconds = numberOr0(o.updateSeconds);
  // A change in any number or in messages rewrites all four values in the driver's INI.
  if (maxJobs != start.maxJobs || bufferSize != start.bufferSize || seconds != start.updateSeconds ||
      o.messages != ((start.bits & kStartMessages) != 0)) {
    const std::string ini = driverIniPath(d);
    velm::writeProfileString("Options", "Messages", o.messages ? "1" : "0", ini);
    velm::writeProfileString(kQueueSection, "MaxJobs", o.maxJobs, ini);
    velm::writeProfileString(kQueueSection, "MaxBufSize", o.bufferSize, ini);
    velm::writeProfileString(kQueueSection, "UpdateSeconds", o.updateSeconds, ini);
  }
  if (o.netWarn != ((start.bits & kStartNetWarn) != 0)) {
    velm::writeProfileString("Windows", "NetWarn", o.netWarn ? "1" : "0", winIniPath(d));
  }
  // Seconds become milliseconds; e.g. 30 gives 30000.
  d.updateInterval = static_cast<uint32_t>(seconds) * 1000u;
  d.messagesEnabled = o.messages;
  // Messages are switched now rather than at the next start.
  if (o.messages) enableDriver(d);
  else disableDriver(d);
  if (timerRan && d.print.timer == 0) d.print.timer = d.platform.setTimer(d.updateInterval);
}

}  // namespace bvdrv
