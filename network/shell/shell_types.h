// The registers, buffers and tables of the workstation shell's one register-level call.
// The shell is a resident program on a real workstation; here it is an object, and the
// segment:offset pointers of its calls become plain buffers: `in` is what DS:SI (DS:DX,
// ES:BX) points to on the way in, `out` the room behind ES:DI (ES:BX, DS:DX) that the
// shell writes, and `pointer` the far pointer some functions hand back in ES:SI / ES:BX.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace brivane {

struct ShellRegs {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  bool carry = false;

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  uint8_t bl() const { return static_cast<uint8_t>(bx & 0xFF); }
  uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  uint8_t cl() const { return static_cast<uint8_t>(cx & 0xFF); }
  uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
  uint8_t dl() const { return static_cast<uint8_t>(dx & 0xFF); }
  void setAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
  void setAh(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
};

// Called with the CX value the shell hands over when a broadcast message is waiting.
using BroadcastCallback = std::function<void(uint16_t cx)>;

struct ShellBuffers {
  const uint8_t* in = nullptr;
  std::size_t inSize = 0;
  // A second input, where a call takes two (5F03h: ES:DI, the network name).
  const uint8_t* in2 = nullptr;
  std::size_t in2Size = 0;
  uint8_t* out = nullptr;
  std::size_t outSize = 0;
  // Set by the functions that answer with a far pointer (EFh tables, B504h mode byte).
  uint8_t* pointer = nullptr;
  // DEh with DL = 05h: the program's broadcast callback (empty = unregister).
  BroadcastCallback callback;
};

// Table sizes and layouts the driver reads and writes directly.
constexpr int kConnections = 8;
constexpr int kDrives = 32;
constexpr std::size_t kConnectionEntrySize = 32;
constexpr std::size_t kServerNameSize = 48;
constexpr std::size_t kAddressSize = 12;
constexpr std::size_t kEntryInUse = 0;       // 0 free, FFh in use
constexpr std::size_t kEntryOrder = 1;       // entries ordered by server address
constexpr std::size_t kEntryAddress = 2;     // network 4, node 6, socket 2
constexpr std::size_t kEntryServerConn = 30; // the server's own number of this connection

// Capture flags block of a printer port.
constexpr std::size_t kCaptureFlagsSize = 63;
constexpr std::size_t kCapturePrintFlags = 1;
constexpr std::size_t kCaptureTabSize = 2;
constexpr std::size_t kCaptureCopies = 4;
constexpr std::size_t kCaptureBannerText = 7;
constexpr std::size_t kCaptureFlushTimeout = 22;
constexpr std::size_t kCaptureMaxLines = 25;
constexpr std::size_t kCaptureMaxChars = 27;
constexpr std::size_t kCaptureFormName = 29;
constexpr std::size_t kCaptureCaptured = 42;
constexpr std::size_t kCaptureConnection = 53;
constexpr std::size_t kCaptureQueueSet = 55;
constexpr std::size_t kCaptureQueueId = 57;
// SetCaptureFlags changes the options part only; the capture state behind it is the
// shell's own and changes through redirection and SetCaptureQueue.
constexpr std::size_t kCaptureSettable = kCaptureCaptured;
constexpr int kPrinterPorts = 3;
constexpr std::size_t kBannerSize = 12;
constexpr std::size_t kLoginDigestSize = 24;  // 16-byte digest + 8-byte login key
constexpr std::size_t kEnvironmentSize = 40;
constexpr std::size_t kSearchVectorSize = 16;

// Drive flag table values (EF01h).
constexpr uint8_t kDriveFree = 0x00;
constexpr uint8_t kDrivePermanent = 0x01;
constexpr uint8_t kDriveTemporary = 0x02;

// The shell's own memory that programs reach by far pointer (EF00h..EF04h, B504h): one
// block, so that a resident shell can share it with the programs of its workstation (a
// mapped file, docs/shell.md gives the layout; every member is bytes, no padding).
struct ShellTables {
  std::array<uint8_t, kDrives> driveHandle;                           // EF00h, offset 0
  std::array<uint8_t, kDrives> driveFlags;                            // EF01h, 32
  std::array<uint8_t, kDrives> driveConn;                             // EF02h, 64
  std::array<uint8_t, kConnections * kConnectionEntrySize> connTable; // EF03h, 96
  std::array<uint8_t, kConnections * kServerNameSize> nameTable;      // EF04h, 352
  uint8_t modeByte;                                                   // B504h, 736
};
constexpr std::size_t kShellTablesSize = 737;

// The handles of job files the shell hands out (INT 21h 3Dh "NETQ"): unique among every
// program of the workstation, above those DOS gives a program's own files.
constexpr uint16_t kFirstJobHandle = 0x0100;
constexpr uint16_t kLastJobHandle = 0x7FFF;
constexpr std::size_t kJobDataChunk = 4096;  // WriteQueueJobData carries at most this

// The shell's answers at the load check.
constexpr uint8_t kShellMajor = 4;
constexpr uint8_t kShellMinor = 10;
constexpr uint8_t kShellRevision = 3;  // B506h AL and EA01h CL
constexpr uint8_t kShellKind = 2;      // EA01h CH: XMS
constexpr uint8_t kShellModeByte = 2;  // behind B504h

}  // namespace brivane
