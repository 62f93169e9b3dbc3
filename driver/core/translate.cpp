/*
 * Makes the shell's INT 21h functions usable from protected mode when translation is on.
 * startTranslation hooks INT 21h with translationHandler, which passes every function outside
 * B3h..F3h to the previous handler. For shell functions it copies the caller's buffers into
 * conventional-memory blocks A (requests) and B (replies), points the real-mode registers at them
 * and reflects the call through DPMI. It then copies the answers back and restores the caller's
 * own selectors and offsets. The notification part hands shell notices to a window: outside
 * translation through an INT 2Fh hook and the virtual device, and inside it through a DPMI
 * real-mode callback registered with DEh, which a program's own registration shares.
 */
#include "translate.h"

#include <algorithm>
#include <cstring>

#include "shellcalls.h"

namespace bvdrv {
namespace {

using brivane::dos::Handler;
using brivane::dos::Vector;

constexpr std::size_t kBlockData = kTransferBlockSize - 2;  // after a length word
constexpr std::size_t kNameLimit = 512;                    // with the terminator
constexpr uint16_t kCaptureShellLimit = 45;
// The DH value that marks the driver's own DEh registration, so translationHandler sends it on to
// the shell instead of treating it as a program's.
constexpr uint8_t kOwnRegistration = 0xFC;

bool shellFunction(uint8_t ah) { return ah >= 0xB3 && ah <= 0xF3; }

bool sevenByteFunction(uint8_t ah) {
  switch (ah) {
    case 0xBF: case 0xC0: case 0xC1: case 0xCA: case 0xCC: case 0xCE: case 0xE4: case 0xE5:
      return true;
    default:
      return false;
  }
}

// One translated call: the caller's memory by selector, the two blocks of conventional
// memory, and the real-mode register block.
class Translation {
 public:
  // rm_ starts as a copy of the caller's registers, so every register a case does not set reaches
  // the shell unchanged.
  Translation(Driver& d, Regs& caller) : d_(d), caller_(caller), rm_(caller) {}

  uint8_t* callerAt(uint16_t sel, uint16_t off, std::size_t n) {
    return d_.dos.memory().prot(sel, off, n);
  }
  // Callers copy well past this one byte, relying on each block being kTransferBlockSize bytes
  // long.
  uint8_t* a(std::size_t off = 0) { return d_.dos.memory().prot(d_.blockASel, static_cast<uint16_t>(off), 1); }
  uint8_t* b(std::size_t off = 0) { return d_.dos.memory().prot(d_.blockBSel, static_cast<uint16_t>(off), 1); }

  // Copies n caller bytes into a block at `at`; false when the caller's bytes are not there.
  bool in(uint8_t* block, uint16_t sel, uint16_t off, std::size_t n) {
    // Returns false when the caller's n bytes are not addressable, leaving the block untouched.
    if (n == 0) return true;
    const uint8_t* p = callerAt(sel, off, n);
    if (!p) return false;
    std::memcpy(block, p, n);
    return true;
  }
  void back(const uint8_t* block, uint16_t sel, uint16_t off, std::size_t n) {
    if (n == 0) return;
    if (uint8_t* p = callerAt(sel, off, n)) std::memcpy(p, block, n);
  }
  // A zero-terminated name, at most 512 bytes with the terminator.
  void name(uint16_t sel, uint16_t off) {
    // The room is at most 511 bytes, so the terminator always fits: a 600-byte name arrives as its
    // first 511 bytes plus a zero. An unreadable pointer gives an empty name.
    const std::size_t room = std::min(d_.dos.memory().protRoom(sel, off), kNameLimit - 1);
    const uint8_t* p = callerAt(sel, off, room);
    std::size_t n = 0;
    while (p && n < room && p[n] != 0) ++n;
    if (p) std::memcpy(a(), p, n);
    a()[n] = 0;
  }
  // A counted string (length byte + text).
  void counted(uint16_t sel, uint16_t off) {
    const uint8_t* len = callerAt(sel, off, 1);
    if (!len) return;
    // The length byte plus the text, capped at a block: a length of 255 copies 256 bytes.
    in(a(), sel, off, std::min<std::size_t>(1u + *len, kTransferBlockSize));
  }
  uint16_t selectorFor(uint16_t seg, bool& ok) {
    uint16_t sel = 0;
    ok = d_.dos.dpmiSegmentToDescriptor(seg, sel);
    // On failure the real-mode segment is handed back unchanged and ok is false.
    return ok ? sel : seg;
  }

  Regs& rm() { return rm_; }
  void pointA(uint16_t& segReg, uint16_t& offReg, uint16_t off = 0) {
    segReg = d_.blockASeg;
    offReg = off;
  }
  void pointB(uint16_t& segReg, uint16_t& offReg) {
    segReg = d_.blockBSeg;
    offReg = 0;
  }
  void issue() { d_.dos.dpmiSimulateRealInt(0x21, rm_); }
  // The caller's registers take the answer; its segment and offset registers stay.
  void finish() {
    // The caller's DS, ES, SI and DI are its own selectors and offsets. Without this step they
    // would be replaced by the block segments and offsets held in rm_.
    const Regs c = caller_;
    caller_ = rm_;
    caller_.ds = c.ds;
    caller_.es = c.es;
    caller_.si = c.si;
    caller_.di = c.di;
    caller_.setCarry(rm_.carry());
  }
  Regs& caller() { return caller_; }

 private:
  Driver& d_;
  Regs& caller_;
  Regs rm_;
};

void registerProgramCallback(Driver& d, Regs& r) {
  Translation t(d, r);
  // BX:CX of 0:0 withdraws the program's callback. While the driver's own registration is still
  // on, the call never reaches the shell, so the driver keeps getting notices through the shared
  // callback.
  if (r.bx == 0 && r.cx == 0) {
    d.programCallback = FarPtr{};
    d.notifyFlags = static_cast<uint16_t>(d.notifyFlags & ~kNotifyProgram);
    if (d.notifyFlags != 0) return;  // the driver's own registration stays with the shell
  } else {
    // The program's address is kept for realModeCallback. The shell is given the driver's
    // real-mode callback instead, because the shell calls real-mode code.
    d.programCallback = FarPtr{r.bx, r.cx};
    d.notifyFlags |= kNotifyProgram;
    t.rm().bx = d.realModeCallback.seg;
    t.rm().cx = d.realModeCallback.off;
  }
  t.issue();
  // The caller gets its own BX and CX back, not the substituted callback address.
  const uint16_t bx = r.bx, cx = r.cx;
  t.finish();
  r.bx = bx;
  r.cx = cx;
}

void realModeCallback(Driver& d, Regs& r) {
  const uint16_t cx = r.cx;
  // A program's callback takes precedence; the driver posts a notice only when no program is
  // registered. The shell's CX is passed on either way, and CX = 0 is returned to the shell.
  if (d.notifyFlags & kNotifyProgram) {
    Regs p;
    p.cx = cx;
    d.dos.callEntry(d.programCallback, p);
  } else if (d.notifyFlags & kNotifyDriver) {
    postNotice(d, cx);
  }
  r.cx = 0;
}

}  // namespace

bool allocateTransferBlocks(Driver& d) {
  constexpr uint16_t paragraphs = kTransferBlockSize / 16;
  if (!d.dos.dpmiAllocDosMemory(paragraphs, d.blockASeg, d.blockASel)) return false;
  // Frees the first block when the second fails, so a refusal leaves no conventional memory
  // allocated.
  if (!d.dos.dpmiAllocDosMemory(paragraphs, d.blockBSeg, d.blockBSel)) {
    d.dos.dpmiFreeDosMemory(d.blockASel);
    d.blockASeg = d.blockASel = 0;
    return false;
  }
  return true;
}

void startTranslation(Driver& d) {
  d.translationMode = true;
  // Saved before the hook is set, so translationHandler can chain every non-shell function to it.
  d.previousInt21 = d.dos.int21Vector();
  Driver* dp = &d;
  d.translationHandler = std::make_shared<const Handler>([dp](Regs& r) { translationHandler(*dp, r); });
  d.dos.setInt21Vector(d.translationHandler);
  // The callback's real-mode address goes into d.realModeCallback, which installNotification and
  // registerProgramCallback hand to the shell.
  d.dos.dpmiAllocCallback([dp](Regs& r) { realModeCallback(*dp, r); }, d.realModeCallback);
}

void translationHandler(Driver& d, Regs& r) {
  const uint8_t ah = r.ah();
  const uint8_t al = r.al();
  if (!shellFunction(ah)) {
    const Vector previous = d.previousInt21;
    if (previous) (*previous)(r);
    return;
  }
  // This catches DEh with DL = 05h from a program. The driver's own call, with DH = FCh, falls
  // through to the default case and reaches the shell unchanged.
  if (ah == 0xDE && r.dl() == 0x05 && r.dh() != kOwnRegistration) {
    registerProgramCallback(d, r);
    return;
  }
  Translation t(d, r);
  Regs& rm = t.rm();
  Regs& c = r;
  if (ah >= 0xE0 && ah <= 0xE3) {
    const uint8_t* lenIn = t.callerAt(c.ds, c.si, 2);
    const uint8_t* lenOut = t.callerAt(c.es, c.di, 2);
    // Both blocks start with a little-endian word giving the length of the bytes that follow:
    // bytes 10h 00h mean 16.
    const std::size_t l = lenIn ? static_cast<std::size_t>(lenIn[0] | lenIn[1] << 8) : 0;
    std::size_t m = lenOut ? static_cast<std::size_t>(lenOut[0] | lenOut[1] << 8) : 0;
    if (!lenIn || !lenOut || l > kBlockData) {
      // A request longer than a transfer block cannot reach the shell whole.
      r.setAl(0xFF);
      return;
    }
    // A reply room larger than a block is reported to the shell as kBlockData, written over block
    // B's length word after the copy.
    m = std::min(m, kBlockData);  // the shell is offered what a block holds
    t.in(t.a(), c.ds, c.si, l + 2);
    t.in(t.b(), c.es, c.di, m + 2);
    t.b()[0] = static_cast<uint8_t>(m);
    t.b()[1] = static_cast<uint8_t>(m >> 8);
    t.pointA(rm.ds, rm.si);
    t.pointB(rm.es, rm.di);
    t.issue();
    // A login request carries a password: it does not stay in conventional memory.
    std::memset(t.a(), 0, l + 2);
    // Only the shell's reply length, capped at a block, plus its length word goes back to ES:DI.
    const std::size_t answered = std::min<std::size_t>(t.b()[0] | t.b()[1] << 8, kBlockData);
    t.back(t.b(), c.es, c.di, answered + 2);
    t.finish();
    return;
  }
  if (sevenByteFunction(ah)) {
    t.in(t.a(), c.ds, c.dx, 7);
    t.pointA(rm.ds, rm.dx);
    t.issue();
    // Only the first byte of the 7-byte block returns to the caller.
    t.back(t.a(), c.ds, c.dx, 1);
    const uint16_t dx = c.dx;
    t.finish();
    // DX was pointed at offset 0 of block A and is given back as the caller had it.
    r.dx = dx;
    return;
  }
  bool ok = false;
  switch (ah) {
    case 0xB3:
      if (al == 0x02) {
        t.in(t.a(), c.ds, c.si, 24);
        t.pointA(rm.ds, rm.si);
      } else if (al == 0x03) {
        // The three pieces are packed into block A at offsets 0, 64 and 80, with SI, DX and DI
        // pointing at them. Any other AL goes to the shell with the caller's registers.
        t.in(t.a(), c.ds, c.si, 64);
        t.in(t.a(64), c.ds, c.dx, 16);
        t.in(t.a(80), c.ds, c.di, 16);
        t.pointA(rm.ds, rm.si);
        rm.dx = 64;
        rm.di = 80;
      }
      t.issue();
      {
        const uint16_t dx = c.dx;
        t.finish();
        r.dx = dx;
      }
      return;
    case 0xB4:
      t.in(t.a(), c.ds, c.si, 12);
      t.pointA(rm.ds, rm.si);
      t.issue();
      t.finish();
      return;
    case 0xB5:
      t.issue();
      t.finish();
      // B504h returns the mode byte's real-mode segment in ES, converted here to a selector. If
      // the conversion fails, ES keeps the segment.
      if (al == 0x04) r.es = t.selectorFor(rm.es, ok);
      return;
    case 0xB6: case 0xEB: case 0xEC: case 0xED:
      t.name(c.ds, c.dx);
      break;
    case 0xE9:
      if (al == 0x05) {
        t.name(c.ds, c.dx);
        break;
      }
      if (al == 0x01) {
        t.pointB(rm.ds, rm.dx);
        t.issue();
        t.back(t.b(), c.ds, c.dx, 16);
      } else if (al == 0x02) {
        t.in(t.a(), c.ds, c.dx, 16);
        t.pointA(rm.ds, rm.dx);
        t.issue();
      } else {
        t.issue();
      }
      {
        const uint16_t dx = c.dx;
        const bool restoreDx = al == 0x01 || al == 0x02;
        t.finish();
        if (restoreDx) r.dx = dx;
      }
      return;
    case 0xB8: {
      const uint16_t bx = c.bx;
      if (al == 0x00 || al == 0x02) {
        const std::size_t n = std::min<std::size_t>(c.cx, kTransferBlockSize);
        t.pointB(rm.es, rm.bx);
        t.issue();
        // Bytes 47–48 of the reply hold a segment, which is replaced by its selector. When the
        // caller's room reaches byte 52, bytes 51–52 get that same selector. Only n bytes are
        // copied back, so a short room truncates the flags.
        if (n >= 49) {
          const uint16_t seg = static_cast<uint16_t>(t.b(47)[0] | t.b(48)[0] << 8);
          const uint16_t sel = t.selectorFor(seg, ok);
          t.b(47)[0] = static_cast<uint8_t>(sel);
          t.b(48)[0] = static_cast<uint8_t>(sel >> 8);
          if (n >= 53) {
            t.b(51)[0] = static_cast<uint8_t>(sel);
            t.b(52)[0] = static_cast<uint8_t>(sel >> 8);
          }
        }
        t.back(t.b(), c.es, bx, n);
      } else if (al == 0x01 || al == 0x03) {
        const std::size_t n = std::min<std::size_t>(c.cx, kTransferBlockSize);
        t.in(t.a(), c.es, bx, n);
        t.pointA(rm.es, rm.bx);
        // The shell is never told more than 45 bytes: a caller's CX of 60 passes CX = 45 to the
        // shell, and the caller gets 60 back in CX afterwards.
        rm.cx = std::min<uint16_t>(c.cx, kCaptureShellLimit);
        t.issue();
      } else if (al == 0x08) {
        t.pointB(rm.es, rm.bx);
        t.issue();
        t.back(t.b(), c.es, bx, 12);
      } else if (al == 0x09) {
        t.in(t.a(), c.es, bx, 12);
        t.pointA(rm.es, rm.bx);
        t.issue();
      } else {
        t.issue();
      }
      // For these subfunctions BX was pointed at a block offset, so it is restored. For the
      // others, rm_ kept the caller's BX and the shell's answer stays.
      const bool replaced = al <= 0x03 || al == 0x08 || al == 0x09;
      const uint16_t cx = c.cx;
      t.finish();
      if (replaced) r.bx = bx;
      if (al == 0x01 || al == 0x03) r.cx = cx;
      return;
    }
    case 0xBA: {
      t.issue();
      t.finish();
      // Both returned segments are turned into selectors for the protected-mode caller.
      r.dx = t.selectorFor(rm.dx, ok);
      r.es = t.selectorFor(rm.es, ok);
      return;
    }
    case 0xC5: case 0xD0: case 0xD2: case 0xD4: {
      const uint16_t dx = c.dx;
      t.counted(c.ds, c.dx);
      t.pointA(rm.ds, rm.dx);
      t.issue();
      t.finish();
      // C5h (00h) hands its DX answer to the caller.
      if (!(ah == 0xC5 && al == 0x00)) r.dx = dx;
      return;
    }
    case 0xDA:
      t.pointB(rm.es, rm.di);
      t.issue();
      t.back(t.b(), c.es, c.di, 28);
      t.finish();
      return;
    case 0xE6:
      t.in(t.a(), c.ds, c.si, 7);
      t.in(t.b(), c.es, c.di, 7);
      t.pointA(rm.ds, rm.si);
      t.pointB(rm.es, rm.di);
      t.issue();
      t.finish();
      return;
    case 0xE7: {
      const uint16_t dx = c.dx;
      t.pointB(rm.ds, rm.dx);
      t.issue();
      t.back(t.b(), c.ds, c.dx, 7);
      t.finish();
      r.dx = dx;
      return;
    }
    case 0xEA:
      if (al != 0) {
        t.pointB(rm.es, rm.di);
        t.issue();
        // The 40 bytes match the environment area of the shell-version block.
        t.back(t.b(), c.es, c.di, 40);
      } else {
        t.issue();
      }
      t.finish();
      return;
    case 0xEF:
      t.issue();
      t.finish();
      // The table's address comes back in ES:SI.
      r.es = t.selectorFor(rm.es, ok);
      // finish kept the caller's SI, so the shell's SI is copied over here.
      r.si = rm.si;
      return;
    case 0xF2: {
      // CX is the request length and DX the reply room, each capped at a block. The shell sees the
      // capped values, while the caller gets its own uncapped DX back.
      const std::size_t in = std::min<std::size_t>(c.cx, kTransferBlockSize);
      const std::size_t out = std::min<std::size_t>(c.dx, kTransferBlockSize);
      const uint16_t dx = c.dx;
      t.in(t.a(), c.ds, c.si, in);
      t.in(t.b(), c.es, c.di, out);
      t.pointA(rm.ds, rm.si);
      t.pointB(rm.es, rm.di);
      rm.cx = static_cast<uint16_t>(in);
      rm.dx = static_cast<uint16_t>(out);
      t.issue();
      t.back(t.b(), c.es, c.di, out);
      t.finish();
      r.dx = dx;
      return;
    }
    case 0xF3:
      t.in(t.a(), c.es, c.di, 16);
      t.pointA(rm.es, rm.di);
      t.issue();
      t.finish();
      return;
    default:
      t.issue();
      t.finish();
      return;
  }
  // The name group: the name is in block A, DS:DX points to it.
  const uint16_t dx = c.dx;
  t.pointA(rm.ds, rm.dx);
  t.issue();
  t.finish();
  r.dx = dx;
}

// ---------------------------------------------------------------- notification

void postNotice(Driver& d, uint16_t cx) {
  // One notice per arming: the target is cleared before posting, and setBServer or enableDriver
  // must set it again. CX goes as the first message parameter and the instance word as the second.
  if (d.notifyWindow == 0) return;
  const Window w = d.notifyWindow;
  d.notifyWindow = 0;
  d.platform.postMessage(w, kNoticeMessage, cx, d.notifyWord);
}

void giveShellTime(Driver& d) { d.dos.giveShellTime(); }

void installNotification(Driver& d) {
  d.platform.shellTime(true);
  if (!d.translationMode) {
    // previousInt2F doubles as the installed mark, so repeated calls hook INT 2Fh only once.
    if (!d.previousInt2F) {
      d.previousInt2F = d.dos.int2FVector();
      Driver* dp = &d;
      d.multiplexHook = std::make_shared<const Handler>([dp](Regs& r) {
        // AX = 7A85h is answered here with a notice of 0 and is not chained; every other function
        // goes to the previous handler.
        if (r.ax == 0x7A85) {
          postNotice(*dp, 0);
          return;
        }
        const Vector previous = dp->previousInt2F;
        if (previous) (*previous)(r);
      });
      d.dos.setInt2FVector(d.multiplexHook);
    }
    if (d.enhancedMode) {
      Regs r;
      r.ax = 0;
      // The virtual device entry is called with AX = 0 to start notification; removeNotification
      // calls it with AX = 1.
      d.dos.callEntry(d.deviceEntry, r);
    }
    return;
  }
  d.notifyFlags |= kNotifyDriver;
  Regs r;
  r.ax = 0xDE00;
  // In translation mode brivaneRequest enters translationHandler, where DH = FCh keeps this call
  // from being taken as a program's registration.
  r.dx = 0xFC05;  // DH = FCh: the driver's own registration
  r.bx = d.realModeCallback.seg;
  r.cx = d.realModeCallback.off;
  brivaneRequest(d, r);
}

void removeNotification(Driver& d, bool careful) {
  // The shell's time goes with the notification, but not while a notification stays: a
  // foreign multiplex hook ahead of the driver's, or a program's own callback.
  if (d.enhancedMode) {
    d.platform.shellTime(false);
    Regs r;
    r.ax = 1;
    d.dos.callEntry(d.deviceEntry, r);
    return;
  }
  if (!d.translationMode) {
    if (!d.previousInt2F) return;
    // A careful removal leaves the hook in place when another handler has hooked INT 2Fh after the
    // driver, since restoring the old vector would cut that handler out.
    if (careful && d.dos.int2FVector() != d.multiplexHook) return;
    d.platform.shellTime(false);
    d.dos.setInt2FVector(d.previousInt2F);
    d.previousInt2F.reset();
    return;
  }
  d.notifyFlags = static_cast<uint16_t>(d.notifyFlags & ~kNotifyDriver);
  // A program that is still registered needs the shared callback, so the shell registration and
  // the shell time both stay.
  if (d.notifyFlags & kNotifyProgram) return;
  d.platform.shellTime(false);
  Regs r;
  r.ax = 0xDE00;
  r.dx = 0xFC05;
  brivaneRequest(d, r);
}

}  // namespace bvdrv
