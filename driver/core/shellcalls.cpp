/*
 * Wraps the network shell's register-level requests, and a few DOS calls, in typed functions. Most
 * requests go through brivaneRequest, which hands the registers to translationHandler in
 * translation mode and to DOS interrupt 21h otherwise. The redirection and directory calls go
 * straight to DOS. Buffers that the shell or DOS reads or fills are placed in CallerBlock memory,
 * copied in before the call and out after it. A missing block is reported as 0xFF or DOS error 8,
 * or the call is skipped. Small helpers cover port names, byte order and byte comparison.
 */
#include "shellcalls.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "translate.h"

namespace bvdrv {
namespace {

// Only AX and DX are set; the whole register set comes back so callers can read AL, AX or ES:SI.
Regs call(Driver& d, uint16_t ax, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.dx = dx;
  brivaneRequest(d, r);
  return r;
}

uint8_t* table(Driver& d, uint16_t ax, std::size_t size) {
  Regs r = call(d, ax);
  // An ES:SI of 0:0 gives nullptr; any other far pointer is resolved for size bytes.
  if (r.es == 0 && r.si == 0) return nullptr;
  return d.dos.resolve(FarPtr{r.es, r.si}, size);
}

}  // namespace

void brivaneRequest(Driver& d, Regs& r) {
  if (d.translationMode) {
    translationHandler(d, r);
    return;
  }
  d.dos.int21(r);
}

uint16_t pBrivaneRequest(Driver& d, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx,
                         FarPtr dsSi, FarPtr esDi) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.ds = dsSi.seg;
  r.si = dsSi.off;
  r.es = esDi.seg;
  r.di = esDi.off;
  brivaneRequest(d, r);
  // Only AL is returned; all other result registers are dropped.
  return r.al();
}

uint8_t shellCall(Driver& d, uint8_t function, FarPtr request, FarPtr reply) {
  Regs r;
  // The function number goes in AH, with AL zero.
  r.ax = static_cast<uint16_t>(function << 8);
  r.ds = request.seg;
  r.si = request.off;
  r.es = reply.seg;
  r.di = reply.off;
  brivaneRequest(d, r);
  return r.al();
}

uint8_t shellRequest(Driver& d, uint8_t function, const std::vector<uint8_t>& request,
                     uint16_t room, std::vector<uint8_t>& reply) {
  // reply is cleared first, so a missing caller block leaves it empty when 0xFF is returned.
  reply.clear();
  brivane::dos::CallerBlock req(d.dos, request.size() + 2);
  brivane::dos::CallerBlock rep(d.dos, static_cast<std::size_t>(room) + 2);
  if (!req.ok() || !rep.ok()) return 0xFF;
  // Both buffers start with a 16-bit length, low byte first: the request's size, and the reply's
  // room. For example, room 300 is written as 0x2C, 0x01.
  req.data()[0] = static_cast<uint8_t>(request.size());
  req.data()[1] = static_cast<uint8_t>(request.size() >> 8);
  if (!request.empty()) std::memcpy(req.data() + 2, request.data(), request.size());
  rep.data()[0] = static_cast<uint8_t>(room);
  rep.data()[1] = static_cast<uint8_t>(room >> 8);
  const uint8_t code = shellCall(d, function, req.ptr(), rep.ptr());
  // The length the shell writes back is capped at room, so a larger value copies only room bytes.
  const std::size_t n = std::min<std::size_t>(rep.data()[0] | rep.data()[1] << 8, room);
  reply.assign(rep.data() + 2, rep.data() + 2 + n);
  return code;
}

uint8_t getConnectionNumber(Driver& d, uint16_t& cx) {
  Regs r;
  r.ax = 0xDC00;
  r.cx = cx;
  brivaneRequest(d, r);
  // CX goes in through the reference and comes back through it after the call.
  cx = r.cx;
  return r.al();
}

void setPreferredConnection(Driver& d, uint8_t id) { call(d, 0xF000, id); }
uint8_t getPreferredConnection(Driver& d) { return call(d, 0xF001).al(); }
uint8_t getDefaultConnection(Driver& d) { return call(d, 0xF002).al(); }
void setPrimaryConnection(Driver& d, uint8_t id) { call(d, 0xF004, id); }
uint8_t getPrimaryConnection(Driver& d) { return call(d, 0xF005).al(); }
uint8_t attachServer(Driver& d, uint8_t id) { return call(d, 0xF100, id).al(); }
uint8_t detachServer(Driver& d, uint8_t id) { return call(d, 0xF101, id).al(); }
uint8_t logoutServer(Driver& d, uint8_t id) { return call(d, 0xF102, id).al(); }

uint8_t* getDriveConnectionTable(Driver& d) { return table(d, 0xEF02, 32); }
uint8_t* getConnectionIdTable(Driver& d) { return table(d, 0xEF03, 8 * 32); }
uint8_t* getServerNameTable(Driver& d) { return table(d, 0xEF04, 8 * 48); }

uint16_t getDirectoryHandle(Driver& d, uint8_t drive) { return call(d, 0xE900, drive).ax; }

uint8_t getRootDepth(Driver& d, uint8_t driveNumberPlusOne) {
  Regs r;
  r.ax = 0xE907;
  r.bx = driveNumberPlusOne;
  brivaneRequest(d, r);
  return r.al();
}

// Reading and setting use the same request and differ only in DX, which is 4 for the read.
uint8_t getBroadcastMode(Driver& d) { return call(d, 0xDE00, 0x04).al(); }
void setBroadcastMode(Driver& d, uint8_t mode) { call(d, 0xDE00, mode); }

void setLoginDigest(Driver& d, uint8_t id, const uint8_t* block24) {
  brivane::dos::CallerBlock b(d.dos, 24);
  if (!b.ok()) return;
  std::memcpy(b.data(), block24, 24);
  Regs r;
  r.ax = 0xB302;
  r.cx = id;
  r.ds = b.ptr().seg;
  r.si = b.ptr().off;
  brivaneRequest(d, r);
}

FarPtr getShellModeByte(Driver& d) {
  // The result is the far pointer ES:BX to the byte, not the byte itself.
  Regs r = call(d, 0xB504);
  return FarPtr{r.es, r.bx};
}

uint16_t getShellRevision(Driver& d) { return call(d, 0xB506).ax; }

// Compares exactly n bytes as unsigned values, giving -1, 0 or 1 at the first difference.
int farCompare(const uint8_t* a, const uint8_t* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

// Accepts LPT1..LPT3, in any case, with or without a trailing colon, and gives 1..3. "lpt2:" gives
// 2, while "LPT4" and "LPT1X" give 0.
int portNumber(const std::string& name) {
  if (name.size() < 4 || name.size() > 5) return 0;
  if (name.size() == 5 && name[4] != ':') return 0;
  if (std::toupper(static_cast<unsigned char>(name[0])) != 'L' ||
      std::toupper(static_cast<unsigned char>(name[1])) != 'P' ||
      std::toupper(static_cast<unsigned char>(name[2])) != 'T') {
    return 0;
  }
  return name[3] >= '1' && name[3] <= '3' ? name[3] - '0' : 0;
}

// Exchanges the two bytes: 0x1234 gives 0x3412.
uint16_t swapWord(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

// Reads four bytes high byte first: 00 00 01 02 gives 258.
uint32_t fromHighFirst(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace bvdrv

namespace bvdrv {
namespace {

using brivane::dos::CallerBlock;

// Copies `n` bytes from `p` into a caller block; false when the block was not to be had.
bool fill(CallerBlock& b, const void* p, std::size_t n) {
  if (!b.ok()) return false;
  if (n) std::memcpy(b.data(), p, n);
  return true;
}

// DOS signals failure with the carry flag and puts the error code in AX; success is reported as 0.
uint16_t dosResult(const Regs& r) { return r.carry() ? r.ax : 0; }

}  // namespace

void getSearchDriveVector(Driver& d, uint8_t block[16]) {
  CallerBlock b(d.dos, 16);
  if (!b.ok()) return;
  Regs r;
  r.ax = 0xE901;
  r.ds = b.ptr().seg;
  r.dx = b.ptr().off;
  brivaneRequest(d, r);
  std::memcpy(block, b.data(), 16);
}

void getShellVersion(Driver& d, uint8_t block[46]) {
  CallerBlock b(d.dos, 46);
  if (!b.ok()) return;
  Regs r;
  r.ax = 0xEA01;
  r.es = b.ptr().seg;
  // The reply area starts 6 bytes into the block. The first 6 result bytes are AH, AL, BH, BL, CH
  // and CL after the call, and the next 40 are copied from the reply area.
  r.di = static_cast<uint16_t>(b.ptr().off + 6);
  brivaneRequest(d, r);
  const uint8_t head[6] = {r.ah(), r.al(), r.bh(), r.bl(), r.ch(), r.cl()};
  std::memcpy(block, head, 6);
  std::memcpy(block + 6, b.data() + 6, 40);
}

uint8_t getServerInfoRaw(Driver& d, FarPtr request, FarPtr reply) {
  Regs r;
  r.ax = 0xE311;
  r.ds = request.seg;
  r.si = request.off;
  r.es = reply.seg;
  r.di = reply.off;
  brivaneRequest(d, r);
  return r.al();
}

uint8_t getCaptureFlags(Driver& d, uint8_t port, uint8_t* block, uint16_t length) {
  // length is both the room passed in CX and the count copied back, so block must hold length
  // bytes.
  CallerBlock b(d.dos, length);
  if (!b.ok()) return 0xFF;
  Regs r;
  r.ax = 0xB802;
  r.setDh(port);
  r.cx = length;
  r.es = b.ptr().seg;
  r.bx = b.ptr().off;
  brivaneRequest(d, r);
  std::memcpy(block, b.data(), length);
  return r.al();
}

uint8_t setCaptureFlags(Driver& d, uint8_t port, const uint8_t* block, uint16_t length) {
  CallerBlock b(d.dos, length);
  if (!fill(b, block, length)) return 0xFF;
  Regs r;
  r.ax = 0xB803;
  r.setDh(port);
  r.cx = length;
  r.es = b.ptr().seg;
  r.bx = b.ptr().off;
  brivaneRequest(d, r);
  return r.al();
}

uint8_t setCaptureQueue(Driver& d, uint8_t port, uint32_t queue) {
  Regs r;
  r.ax = 0xB806;
  r.setDh(port);
  // The 32-bit queue is split: the high word goes in BX and the low word in CX.
  r.bx = static_cast<uint16_t>(queue >> 16);
  r.cx = static_cast<uint16_t>(queue);
  brivaneRequest(d, r);
  return r.al();
}

uint8_t getBannerName(Driver& d, uint8_t block[12]) {
  CallerBlock b(d.dos, 12);
  if (!b.ok()) return 0xFF;
  Regs r;
  r.ax = 0xB808;
  r.es = b.ptr().seg;
  r.bx = b.ptr().off;
  brivaneRequest(d, r);
  std::memcpy(block, b.data(), 12);
  return r.al();
}

uint8_t setBannerName(Driver& d, const uint8_t block[12]) {
  CallerBlock b(d.dos, 12);
  if (!fill(b, block, 12)) return 0xFF;
  Regs r;
  r.ax = 0xB809;
  r.es = b.ptr().seg;
  r.bx = b.ptr().off;
  brivaneRequest(d, r);
  return r.al();
}

// The DOS calls go to the DOS itself (the translation handler passes them on).
uint16_t redirectDevice(Driver& d, uint8_t type, const std::string& local, const std::string& network) {
  CallerBlock l(d.dos, local.size() + 1), n(d.dos, network.size() + 1);
  // Each name is copied with its terminating zero; if either block is missing, 8 is returned
  // without a DOS call.
  if (!fill(l, local.c_str(), local.size() + 1) || !fill(n, network.c_str(), network.size() + 1)) {
    return 8;  // DOS: not enough memory
  }
  Regs r;
  r.ax = 0x5F03;
  r.setBl(type);
  r.cx = 0;
  r.ds = l.ptr().seg;
  r.si = l.ptr().off;
  r.es = n.ptr().seg;
  r.di = n.ptr().off;
  d.dos.int21(r);
  return dosResult(r);
}

uint16_t cancelRedirection(Driver& d, const std::string& local) {
  CallerBlock l(d.dos, local.size() + 1);
  if (!fill(l, local.c_str(), local.size() + 1)) return 8;
  Regs r;
  r.ax = 0x5F04;
  r.ds = l.ptr().seg;
  r.si = l.ptr().off;
  d.dos.int21(r);
  return dosResult(r);
}

bool currentDirectory(Driver& d, int drive, std::string& dir) {
  constexpr std::size_t kRoom = 64;
  dir.clear();
  CallerBlock b(d.dos, kRoom);
  if (!b.ok()) return false;
  // The block is zeroed first, and strnlen caps the length at 64.
  std::memset(b.data(), 0, kRoom);
  Regs r;
  r.ax = 0x4700;
  // DOS 47h numbers drives with 0 as the default drive and 1 as A:, so the zero-based drive is
  // passed plus one.
  r.dx = static_cast<uint16_t>(drive + 1);
  r.ds = b.ptr().seg;
  r.si = b.ptr().off;
  d.dos.int21(r);
  if (r.carry()) return false;
  const char* text = reinterpret_cast<const char*>(b.data());
  // The text is the directory without drive letter or leading backslash, as DOS 47h returns it.
  dir.assign(text, strnlen(text, kRoom));
  return true;
}

}  // namespace bvdrv
