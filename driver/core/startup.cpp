/*
 * Brings the driver up and down around the shell. loadDriver runs checkShell first: it finds the
 * shell, checks its revision and the Windows mode, and in standard mode allocates the transfer
 * blocks and starts the INT 21h translation. Only on success does startSettings read the profile
 * settings, repair out-of-range print-queue values and set the broadcast mode. enableDriver,
 * disableDriver and wepDriver then install and remove the shell notification, and wepDriver undoes
 * the mode byte and the broadcast mode that start-up changed and saved. The remaining routines are
 * profile-path, boolean and message-box helpers for the dialogs.
 */
#include "startup.h"

#include "driver_strings.h"
#include "profile.h"
#include "shellcalls.h"
#include "translate.h"

namespace bvdrv {
namespace {

constexpr uint16_t kHotKeyStored1 = 117;  // F6
constexpr std::size_t kDirectoryRoom = 271;

std::string text(Driver& d, uint16_t id) {
  std::string t;
  d.platform.loadString(id, t, 256);
  return t;
}

std::string inWindowsDirectory(Driver& d, const std::string& file) {
  std::string dir = d.platform.windowsDirectory();
  // A separator is added only when the directory lacks one: "C:\WIN" gives "C:\WIN/" followed by
  // the file name.
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir + file;
}

// Step 2 of the start-up: the server that holds a Windows directory, if any.
std::string serverOf(Driver& d, const std::string& dir) {
  if (dir.empty() || dir.size() > kDirectoryRoom) return {};
  if (dir.size() < 2 || dir[1] != ':') return {};
  // Clearing bit 5 upper-cases a letter, so 'c' and 'C' both give drive 2.
  const char letter = static_cast<char>(dir[0] & ~0x20);
  if (letter < 'A' || letter > 'Z') return {};
  const uint8_t drive = static_cast<uint8_t>(letter - 'A');
  // AH bit 0 of the directory-handle answer marks a network drive; a local drive has no server.
  if (((getDirectoryHandle(d, drive) >> 8) & 0x01) == 0) return {};
  const uint8_t* drives = getDriveConnectionTable(d);
  const uint8_t* names = getServerNameTable(d);
  if (!drives || !names) return {};
  const uint8_t id = drives[drive];
  // Connection ids 1 to 8 pick a 48-byte entry of the server name table: id 3 starts at byte 96. A
  // name filling all 48 bytes has no terminator, which is why the scan is bounded.
  if (id < 1 || id > 8) return {};
  const uint8_t* entry = names + (id - 1) * 48;
  std::size_t n = 0;
  while (n < 48 && entry[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(entry), n);
}

void askSystemIni(Driver& d, const char* key, bool def, uint16_t question, const char* fix) {
  const std::string path = systemIniPath(d);
  // The question is asked only when the setting currently reads as true, with `def` standing in
  // for an absent key. FileSysChange therefore asks when the key is missing, and InDOSPolling does
  // not.
  if (!readIniBoolean("386Enh", key, def, path)) return;
  const int answer = d.platform.messageBox(0, text(d, question), text(d, IDS_INVALID_PARAMETER),
                                           kMbYesNo | kMbIconInformation | kMbSystemModal);
  if (answer == kIdYes) velm::writeProfileString("386Enh", key, fix, path);
}

// Reads a print-queue setting and repairs it when it is out of range.
void repair(Driver& d, const char* key, int32_t value, int32_t low, int32_t high, uint16_t lowText,
            uint16_t highText, int32_t& out) {
  out = value;
  uint16_t message = 0;
  // A MaxJobs of 300 is above 250, so out becomes 250, the high text is shown and 250 is written
  // back to the driver's profile. An in-range value returns with nothing shown or written.
  if (value < low) {
    out = low;
    message = lowText;
  } else if (value > high) {
    out = high;
    message = highText;
  }
  if (message == 0) return;
  d.platform.messageBox(0, text(d, message), text(d, IDS_INI_FILE),
                        kMbOk | kMbIconInformation | kMbSystemModal);
  velm::writeProfileString("MSW30-PrtQ", key, std::to_string(out), driverIniPath(d));
}

}  // namespace

std::string winIniPath(Driver& d) { return inWindowsDirectory(d, "WIN.INI"); }
std::string systemIniPath(Driver& d) { return inWindowsDirectory(d, "SYSTEM.INI"); }
std::string driverIniPath(Driver& d) { return inWindowsDirectory(d, text(d, IDS_INI_FILE)); }

bool iniBoolean(const std::string& v, bool def) {
  if (v.empty()) return def;
  switch (v[0]) {
    case '0': case 'F': case 'f': case 'N': case 'n':
      return false;
    case '1': case 'T': case 't': case 'Y': case 'y':
      return true;
    case 'O': case 'o':
      if (v.size() > 1 && (v[1] == 'n' || v[1] == 'N')) return true;
      if (v.size() > 1 && (v[1] == 'f' || v[1] == 'F')) return false;
      return def;
    default:
      return def;
  }
}

bool readIniBoolean(const std::string& section, const std::string& key, bool def,
                    const std::string& path) {
  return iniBoolean(velm::readProfileString(section, key, "", 20, path), def);
}

uint16_t checkShell(Driver& d) {
  uint16_t cx = 0;
  getConnectionNumber(d, cx);
  if (cx == 0) return kNoShell;
  const uint16_t revision = getShellRevision(d);
  // The high byte must be 0 and the low byte at least 2: 0002h and 0003h pass, while 0001h and
  // 0102h count as too old.
  if ((revision >> 8) != 0 || (revision & 0xFF) < 2) return kShellTooOld;

  Regs r;
  r.ax = 0x1686;
  // INT 2Fh function 1686h answers AX = 0 only in protected mode. In real mode the start-up goes
  // straight to the mode byte.
  d.dos.int2F(r);
  if (r.ax == 0) {
    Regs e;
    e.ax = 0x1600;
    d.dos.int2F(e);
    // An AL from 1600h other than 00h or 80h means enhanced mode. There the virtual device entry
    // for ID 001Ah is fetched; ES:DI of 0:0 means no such device. Enhanced mode returns before the
    // mode byte is touched.
    if ((e.al() & 0x7F) != 0) {
      d.enhancedMode = true;
      Regs v;
      v.ax = 0x1684;
      v.bx = 0x001A;
      d.dos.int2F(v);
      if (v.es == 0 && v.di == 0) return kNoVirtualDevice;
      d.deviceEntry = FarPtr{v.es, v.di};
      return kShellUsable;
    }
    // Standard mode: the blocks first, so that a refusal has installed nothing.
    if (!allocateTransferBlocks(d)) return kNoConventionalMemory;
    startTranslation(d);
  }
  const FarPtr p = getShellModeByte(d);
  if (uint8_t* mode = d.dos.resolve(p, 1)) {
    // Only mode 2 is switched to 4, and it is remembered so wepDriver can put 2 back. Other values
    // are left alone and not recorded.
    if (*mode == 2) {
      *mode = 4;
      d.modeByte = p;
      d.modeByteChanged = true;
    }
  }
  return kShellUsable;
}

void startSettings(Driver& d, uintptr_t instance) {
  d.instance = instance;
  d.broadcastWindow = 0;

  // Each name is cut to 48 bytes, the size of a server name table entry. An empty string means the
  // directory is not on a server.
  d.windowsServers[0] = serverOf(d, d.platform.systemDirectory()).substr(0, 48);
  d.windowsServers[1] = serverOf(d, d.platform.windowsDirectory()).substr(0, 48);

  askSystemIni(d, "FileSysChange", true, IDS_FILESYSCHANGE, "off");
  askSystemIni(d, "InDOSPolling", false, IDS_INDOSPOLLING, "no");

  const std::string ini = driverIniPath(d);
  // The values are the system's 16-bit integers; UpdateSeconds is taken as unsigned.
  const auto maxJobs = static_cast<int16_t>(velm::readProfileInt("MSW30-PrtQ", "MaxJobs", 50, ini));
  repair(d, "MaxJobs", maxJobs, 1, 250, IDS_MAXJOBS_LOW, IDS_MAXJOBS_HIGH, d.maxJobs);
  const auto bufSize =
      static_cast<int16_t>(velm::readProfileInt("MSW30-PrtQ", "MaxBufSize", 3500, ini));
  repair(d, "MaxBufSize", bufSize, 3500, 30000, IDS_BUFSIZE_LOW, IDS_BUFSIZE_HIGH, d.maxBufSize);
  const auto seconds =
      static_cast<uint16_t>(velm::readProfileInt("MSW30-PrtQ", "UpdateSeconds", 30, ini));
  int32_t clamped = 0;
  repair(d, "UpdateSeconds", seconds, 1, 65, IDS_UPDATE_LOW, IDS_UPDATE_HIGH, clamped);
  d.updateInterval = static_cast<uint32_t>(clamped) * 1000u;

  // Saved before the change so wepDriver can restore it. Mode 0 is used when messages are on and 3
  // when they are off.
  d.savedBroadcastMode = getBroadcastMode(d);
  d.messagesEnabled = readIniBoolean("Options", "Messages", true, ini);
  setBroadcastMode(d, d.messagesEnabled ? 0 : 3);

  d.noPermDisplay = velm::readProfileInt("Options", "NoPermDisplay", 0, ini);
  d.defaultPermDrive = velm::readProfileInt("Options", "DefaultPermDrive", 0, ini);
  d.defaultPermPrinter = velm::readProfileInt("Options", "DefaultPermPrinter", 0, ini);

  const int32_t hotKey = velm::readProfileInt("Options", "BrivaneHotKey", 0, ini);
  // A stored 1 is mapped to key 117, and any other value is used as the key code itself. A 0 means
  // no hot key and no keyboard hook.
  d.hotKey = static_cast<uint16_t>(hotKey == 1 ? kHotKeyStored1 : hotKey);
  if (d.hotKey != 0) d.keyboardHook = d.platform.installKeyboardHook();

  d.permDrives.fill(0);
  d.permPorts.fill(0);
}

void refuseLoad(Driver& d, uint16_t result) {
  // NetWarn=0 in WIN.INI silences every refusal; the default of 1 shows them.
  if (velm::readProfileInt("Windows", "NetWarn", 1, winIniPath(d)) == 0) return;
  static const uint16_t texts[] = {0, IDS_NO_SHELL, IDS_SHELL_VERSION, IDS_NO_MEMORY,
                                   IDS_NO_VIRTUAL_DEVICE};
  // Only the four failure results have a text; 0 and unknown codes show nothing.
  if (result < 1 || result > 4) return;
  bool disable = false;
  // The profile is written only when the dialog returns true: "0" when the user chose to stop the
  // warnings, else "1".
  if (d.platform.noLoadDialog(text(d, texts[result]), disable)) {
    velm::writeProfileString("Windows", "NetWarn", disable ? "0" : "1", winIniPath(d));
  }
}

bool loadDriver(Driver& d, uintptr_t instance) {
  const uint16_t result = checkShell(d);
  if (result != kShellUsable) {
    refuseLoad(d, result);
    return false;
  }
  startSettings(d, instance);
  return true;
}

void enableDriver(Driver& d) {
  if (!d.messagesEnabled) return;
  setBroadcastMode(d, 0);
  if (d.broadcastWindow != 0) {
    // Re-arms the one-shot notice target, which postNotice clears each time it posts.
    d.notifyWindow = d.broadcastWindow;
    d.notifyWord = static_cast<uint16_t>(d.instance);
  }
  // The notification is installed on the first enable even without a broadcast window. Later
  // enables install it again only when a window is registered.
  if (d.broadcastWindow != 0 || !d.enableRan) installNotification(d);
  d.enableRan = true;
}

void setBServer(Driver& d, Window window) {
  d.broadcastWindow = window;
  d.notifyWindow = window;
  d.notifyWord = static_cast<uint16_t>(d.instance);
  if (d.messagesEnabled) {
    setBroadcastMode(d, 0);
    installNotification(d);
  }
}

void clearBServer(Driver& d) {
  d.broadcastWindow = 0;
  d.notifyWindow = 0;
}

void disableDriver(Driver& d) {
  // With messages off, the shell is set back to mode 3; with them on, its mode is left as it is.
  if (!d.messagesEnabled) setBroadcastMode(d, 3);
  d.notifyWindow = 0;
  removeNotification(d, true);
}

void wepDriver(Driver& d) {
  // Only a byte this driver changed is restored. The flag is cleared so that a second call writes
  // nothing.
  if (d.modeByteChanged) {
    if (uint8_t* mode = d.dos.resolve(d.modeByte, 1)) *mode = 2;
    d.modeByteChanged = false;
  }
  // Removes without the careful check, so the INT 2Fh vector is put back even if another hook was
  // installed later.
  removeNotification(d, false);
  setBroadcastMode(d, d.savedBroadcastMode);
  if (d.keyboardHook) {
    d.platform.removeKeyboardHook();
    d.keyboardHook = false;
  }
}

int showDriverMessage(Driver& d, Window owner, int error, uint32_t style, uint16_t stringId) {
  const std::string caption = text(d, error == 1 ? IDS_CAPTION_ERROR : IDS_CAPTION_WARNING);
  return d.platform.messageBox(owner != 0 ? owner : d.platform.focusWindow(), text(d, stringId),
                               caption, style);
}

void centerPosition(int32_t screenWidth, int32_t screenHeight, const Rect& window,
                    const Rect* other, int32_t& x, int32_t& y) {
  const int32_t width = window.right - window.left;
  const int32_t height = window.bottom - window.top;
  if (!other) {
    // The window is centred, then rounded to the nearest multiple of 8 by adding 4 and clearing
    // the low three bits. On a 640-wide screen a 300-wide window gives 170 + 4 = 174, which rounds
    // down to 168.
    x = ((screenWidth - width) / 2 + 4) & ~7;
    y = (screenHeight - height) / 2;
  } else {
    x = other->left + ((other->right - other->left) - width) / 2;
    y = other->top + ((other->bottom - other->top) - height) / 2;
    // Over another window, the position is pulled back so the right and bottom edges stay on
    // screen. The checks below then keep the left and top at 0 or more.
    if (x + width > screenWidth) x = screenWidth - width;
    if (y + height > screenHeight) y = screenHeight - height;
  }
  if (x < 0) x = 0;
  if (y < 0) y = 0;
}

}  // namespace bvdrv
