// The workstation DOS: the machine that the driver's register-level calls run on.
//
// A program calls interrupts with a register record: INT 21h (the shell functions
// B3h..F3h, the redirection calls 5F03h / 5F04h, DOS memory), INT 2Fh (1686h, 1600h,
// 1684h and the shell's broadcast signal 7A85h) and, in protected mode, the DPMI
// services it needs. The processor mode is a setting of the workstation:
//
// - real: the program runs in real mode; its far pointers are segment:offset in
//   conventional memory and reach the shell as they are.
// - standard: the program runs in protected mode; its far pointers are selectors. The
//   DOS extender passes the shell functions to real mode with the registers unchanged,
//   so a buffer that no one copies into conventional memory is not the buffer the shell
//   reads. Programs install a translation handler on INT 21h for that.
// - enhanced: protected mode with the virtual network device, which lets the shell reach
//   the caller's buffers and turns the segments it returns into selectors.
//
// DOS itself answers what the driver asks of it besides the shell: memory blocks (48h,
// 49h), the current drive and directories (19h, 0Eh, 39h, 3Ah, 3Bh, 47h) and reading
// files (3Dh read only, 3Fh, 42h, 3Eh) on the workstation's local drives (host folders)
// and the shell's network drives.
//
// The vectors of INT 21h and INT 2Fh are those of the program's own mode; a handler that
// replaces one keeps the previous one and passes on what it does not serve.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "dos_regs.h"
#include "memory.h"

namespace brivane {
class ShellAccess;

namespace dos {

enum class Mode { real, standard, enhanced };

// "real", "standard", "enhanced" (any case); false for anything else.
bool parseMode(const std::string& text, Mode& mode);
const char* modeName(Mode mode);

using Handler = std::function<void(Regs&)>;
// An interrupt vector: the handler's identity is the pointer, so that a program can tell
// whether the vector still points to its own handler.
using Vector = std::shared_ptr<const Handler>;

struct MachineSettings {
  MachineSettings() = default;
  MachineSettings(Mode m, bool device = true) : mode(m), virtualDevice(device) {}

  Mode mode = Mode::enhanced;
  // Enhanced mode: the virtual network device (001Ah) is loaded.
  bool virtualDevice = true;
  // The workstation's local drives: letter (upper case) -> the host folder that is its
  // root. Network drives are the shell's.
  std::map<char, std::string> localDrives;
};

class WorkstationDos {
 public:
  // `shell` null: no shell is loaded on this workstation. The shell must outlive this.
  WorkstationDos(ShellAccess* shell, const MachineSettings& settings);
  ~WorkstationDos();
  WorkstationDos(const WorkstationDos&) = delete;
  WorkstationDos& operator=(const WorkstationDos&) = delete;

  Mode mode() const { return settings_.mode; }
  bool protectedMode() const { return settings_.mode != Mode::real; }
  Memory& memory() { return memory_; }
  bool shellLoaded() const { return shell_ != nullptr; }

  // ---- the calling program's interrupts
  void int21(Regs& r);
  void int2F(Regs& r);
  Vector int21Vector() const { return int21_; }
  void setInt21Vector(Vector v) { int21_ = std::move(v); }
  Vector int2FVector() const { return int2F_; }
  void setInt2FVector(Vector v) { int2F_ = std::move(v); }

  // The host address of `len` bytes at a far pointer of the calling program's mode
  // (segment:offset in real mode, a selector in protected mode); null when not mapped.
  uint8_t* resolve(FarPtr p, std::size_t len);
  // Bytes reachable from a far pointer of the calling program's mode.
  std::size_t room(FarPtr p);

  // ---- DPMI (protected mode only; each returns false in real mode or when it fails)
  // 0000h + 0007h + 0008h: a selector over the program's own memory.
  bool dpmiCreateSelector(uint8_t* base, std::size_t size, uint16_t& sel);
  bool dpmiFreeSelector(uint16_t sel);  // 0001h
  bool dpmiSegmentToDescriptor(uint16_t seg, uint16_t& sel);  // 0002h
  // 0100h / 0101h: conventional memory, with its real-mode segment and a selector.
  bool dpmiAllocDosMemory(uint16_t paragraphs, uint16_t& seg, uint16_t& sel);
  bool dpmiFreeDosMemory(uint16_t sel);
  // 0300h: the interrupt issued in real mode with the real-mode register block.
  bool dpmiSimulateRealInt(uint8_t interrupt, Regs& realRegs);
  // 0303h / 0304h: a real-mode address that, when called, runs `procedure` with the
  // real-mode registers (its answer goes back in them).
  bool dpmiAllocCallback(Handler procedure, FarPtr& address);
  bool dpmiFreeCallback(FarPtr address);

  // Calls a far entry point: the virtual device's API entry (from INT 2Fh 1684h) or a
  // real-mode routine (a DPMI callback).
  void callEntry(FarPtr entry, Regs& r);

  // ---- the real-mode machine (what DPMI 0300h and real-mode programs reach)
  void realInt21(Regs& r);
  void realInt2F(Regs& r);
  // A test's stand-in for another resident program ahead of the shell on the real-mode
  // INT 21h (it passes on by calling `previous`).
  void setRealInt21(Vector v) { realInt21_ = std::move(v); }
  Vector realInt21Vector() const { return realInt21_; }

  // The shell's signal that a broadcast message is waiting (CX = what the shell hands
  // over): the registered real-mode callback, else the multiplex call 7A85h.
  void shellSignal(uint16_t cx);
  // The time the resident shell gets between the program's calls (a DOS gives it on the
  // clock tick): the shell looks for broadcast messages on its servers and signals them.
  void giveShellTime();

  // Where the virtual device's entry sits.
  static constexpr FarPtr kVirtualDeviceEntry{0xF000, 0x001A};

 private:
  enum class Addressing { realSegments, selectors };
  void shellInt21(Regs& r, Addressing how);
  void protectedDefaultInt21(Regs& r);
  void protectedDefaultInt2F(Regs& r);
  uint8_t* address(Addressing how, uint16_t seg, uint16_t off, std::size_t len);
  std::size_t addressRoom(Addressing how, uint16_t seg, uint16_t off);
  bool returnPointer(Addressing how, const uint8_t* p, uint16_t& seg, uint16_t& off);
  void dosMemory(Regs& r);
  // 19h, 0Eh, 39h, 3Ah, 3Bh, 47h (dos_directories.cpp).
  void dosDirectories(Regs& r, Addressing how);
  bool validDrive(uint8_t drive) const;
  // 3Dh (read only; "NETQ" is the shell's), 3Fh, 42h, and 3Eh / 40h on the DOS's own
  // files (dos_files.cpp); false when the call is the shell's to answer.
  bool dosFiles(Regs& r, Addressing how);
  // "X:\DIR", "\DIR", "DIR" -> the drive, the path below its root ("A\B", "" for the
  // root) and the host folder; false (and the DOS error) when it does not resolve.
  bool resolvePath(const std::string& text, uint8_t& drive, std::string& below,
                   std::string& host, uint16_t& error);

  ShellAccess* shell_;
  MachineSettings settings_;
  Memory memory_;
  Vector int21_;
  Vector int2F_;
  Vector realInt21_;
  FarPtr programCallback_;  // registered with DEh DL = 05h
  bool deviceNotifying_ = false;
  std::map<uint32_t, Handler> realCode_;  // DPMI callbacks by real-mode address
  uint16_t nextCallback_ = 0;
  uint8_t currentDrive_ = 2;                // C:
  std::array<std::string, 32> currentDirs_;  // per drive, below its root
  // The files the DOS opened itself, by handle, with the read position.
  struct OpenFile {
    std::string host;
    uint32_t position = 0;
  };
  std::map<uint16_t, OpenFile> files_;
};

}  // namespace dos
}  // namespace brivane
