// The driver's one state record and the Windows services it uses.
//
// Everything the driver keeps between calls lives in `Driver` (one per loaded driver;
// tests make a fresh one). The driver reaches the network only through the workstation
// DOS it runs on, and Windows only through `DriverPlatform`, which has a Win32 side in
// the DLL and a recording side in the tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "caller_block.h"
#include "print_state.h"
#include "workstation_dos.h"

namespace bvdrv {

using brivane::dos::FarPtr;
using brivane::dos::Regs;

// Message-box styles and answers, with the values Windows gives them.
constexpr uint32_t kMbOk = 0x0000;
constexpr uint32_t kMbOkCancel = 0x0001;
constexpr uint32_t kMbYesNo = 0x0004;
constexpr uint32_t kMbIconError = 0x0010;
constexpr uint32_t kMbIconInformation = 0x0040;
constexpr uint32_t kMbSystemModal = 0x1000;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

using Window = uintptr_t;  // a window handle; 0 = none

class DriverPlatform {
 public:
  virtual ~DriverPlatform() = default;
  // The driver's string `id`, cut to `size` - 1 characters; false when there is none.
  virtual bool loadString(uint16_t id, std::string& text, std::size_t size = 256) = 0;
  virtual int messageBox(Window owner, const std::string& text, const std::string& caption,
                         uint32_t style) = 0;
  // The NOLOAD dialog with its text: true for OK, with the state of box 301.
  virtual bool noLoadDialog(const std::string& text, bool& disableWarning) = 0;
  virtual Window focusWindow() = 0;
  virtual std::string windowsDirectory() = 0;
  virtual std::string systemDirectory() = 0;
  virtual void postMessage(Window window, uint32_t message, uint16_t wParam, uint32_t lParam) = 0;
  // The keyboard hook with the driver's filter (hook type 2).
  virtual bool installKeyboardHook() = 0;
  virtual void removeKeyboardHook() = 0;
  // A timer that calls the driver's TIMERPROC every `ms` milliseconds: its id, 0 when
  // none can be had (a platform without timers has none).
  virtual uint16_t setTimer(uint32_t /*ms*/) { return 0; }
  virtual bool killTimer(uint16_t /*id*/) { return false; }
  // While the broadcast notification is installed, the platform gives the workstation's
  // shell time once a second (giveShellTime in translate.h), so that it learns of the
  // messages its servers keep and signals them.
  virtual void shellTime(bool /*on*/) {}
};

struct Driver {
  Driver(brivane::dos::WorkstationDos& d, DriverPlatform& p) : dos(d), platform(p) {}
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  brivane::dos::WorkstationDos& dos;
  DriverPlatform& platform;

  // ---- start-up and settings
  uintptr_t instance = 0;
  bool messagesEnabled = true;
  uint8_t savedBroadcastMode = 0;
  int32_t maxJobs = 50;
  int32_t maxBufSize = 3500;
  uint32_t updateInterval = 30000;  // milliseconds
  int32_t noPermDisplay = 0;
  int32_t defaultPermDrive = 0;
  int32_t defaultPermPrinter = 0;
  uint16_t hotKey = 0;  // virtual-key code, 0 = none
  bool hotKeySuspended = false;
  bool keyboardHook = false;
  bool quickMenuOpen = false;  // the hot key's QUICK menu is up: a second press nests none
  int32_t quickX = -1, quickY = -1;  // the QUICK menu's remembered place (-1: none)
  bool quickShown = false;
  std::array<std::string, 2> windowsServers;  // system directory's, Windows directory's
  std::array<uint16_t, 26> permDrives{};
  std::array<uint16_t, 3> permPorts{};
  FarPtr modeByte;  // the shell's mode byte, when the driver changed it
  bool modeByteChanged = false;
  bool enableRan = false;

  // ---- shell calls, translation and notification
  bool translationMode = false;
  bool enhancedMode = false;
  FarPtr deviceEntry;
  uint16_t blockASeg = 0, blockASel = 0, blockBSeg = 0, blockBSel = 0;
  brivane::dos::Vector previousInt21;  // standard mode, saved when translating
  brivane::dos::Vector translationHandler;
  brivane::dos::Vector previousInt2F;  // saved when the multiplex hook is installed
  brivane::dos::Vector multiplexHook;
  uint16_t notifyFlags = 0;            // bit 0 a program's callback, bit 1 the driver's own
  FarPtr programCallback;
  FarPtr realModeCallback;
  // The broadcast window (registered with SETBSERVER) and the one-notice registration
  // made from it, with the word posted along.
  Window broadcastWindow = 0;
  Window notifyWindow = 0;
  uint16_t notifyWord = 0;

  // ---- errors
  uint16_t lastError = 0;

  // ---- printer ports, print jobs and queue watching
  PrintState print;
};

constexpr uint16_t kNotifyProgram = 0x0001;
constexpr uint16_t kNotifyDriver = 0x0002;
constexpr uint32_t kNoticeMessage = 0x0400;  // the first user message

}  // namespace bvdrv
