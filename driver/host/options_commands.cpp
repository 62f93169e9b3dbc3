// The Control Panel's network settings (WNETDEVICEMODE) and the printer options of a port
// as the printer connection dialog opens them: the spin control class registered with
// the driver's SCROLLWNDPROC, IDD_FLAGS run with the port, the class removed again.
// Scripted: "NETWORKOPTIONS", "FLAGS 1" (LPT1) and "CAPTUREFLAGS 1" (the port's capture
// flags as the workstation's shell keeps them).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "caller_block.h"
#include "process_machine.h"

#include "host_commands.h"
#include "host_driver.h"

namespace nethost {
namespace {

using Args = std::vector<std::string>;
using DeviceMode = WORD(WINAPI*)(HWND);

int portArg(const Args& args) {
  const int n = args.empty() ? 1 : std::atoi(args[0].c_str());
  return n >= 1 && n <= 3 ? n : 1;
}

std::string networkOptions(HWND owner, const Args&) {
  return "WNETDEVICEMODE " + std::to_string(entry<DeviceMode>(14)(owner));
}

std::string printerOptions(HWND owner, const Args& args) {
  const int port = portArg(args);
  WNDCLASSA wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = entry<WNDPROC>(600);  // SCROLLWNDPROC
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = driverModule();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "VrelScroll";
  const bool registered = RegisterClassA(&wc) != 0;
  const INT_PTR r = DialogBoxParamA(driverModule(), "IDD_FLAGS", owner, entry<DLGPROC>(514), port - 1);
  if (registered) UnregisterClassA("VrelScroll", driverModule());
  return "FLAGS " + std::to_string(r);
}

// The shell's capture flags of a port as this workstation's shell keeps them (read by the
// host itself, INT 21h B802h, as any program of the workstation may): print flags, tab
// size, copies, form number, banner text and timeout ticks.
std::string captureFlags(HWND, const Args& args) {
  using namespace brivane::dos;
  const int port = portArg(args);
  WorkstationDos& dos = processWorkstation();
  Regs r;
  r.ax = 0xB802;
  r.dx = static_cast<uint16_t>((port - 1) << 8);
  r.cx = 63;
  std::vector<uint8_t> flags(63, 0);
  if (dos.mode() == Mode::standard) {
    // The shell reads conventional memory only: a block of it, reached from real mode.
    uint16_t seg = 0, sel = 0;
    if (!dos.dpmiAllocDosMemory(4, seg, sel)) return "CAPTUREFLAGS no memory";
    r.es = seg;
    r.bx = 0;
    dos.realInt21(r);
    if (const uint8_t* p = dos.memory().real(seg, 0, 63)) std::copy(p, p + 63, flags.begin());
    dos.dpmiFreeDosMemory(sel);
  } else {
    CallerBlock block(dos, 63);
    if (!block.ok()) return "CAPTUREFLAGS no memory";
    r.es = block.ptr().seg;
    r.bx = block.ptr().off;
    dos.int21(r);
    std::copy(block.data(), block.data() + 63, flags.begin());
  }
  char line[160];
  std::snprintf(line, sizeof line, "CAPTUREFLAGS %u flags=%u tab=%u copies=%u form=%u banner=%.12s timeout=%u",
                r.al(), flags[1], flags[2], flags[4], flags[5], reinterpret_cast<const char*>(flags.data() + 7),
                static_cast<unsigned>(flags[22] << 8 | flags[23]));
  return line;
}

}  // namespace

CommandTable optionsCommands() {
  return {
      {"&Options", "&Network options...", "NETWORKOPTIONS", networkOptions, true},
      {"&Options", "&Printer options...", "FLAGS", printerOptions, true},
      {nullptr, nullptr, "CAPTUREFLAGS", captureFlags},
  };
}

}  // namespace nethost
