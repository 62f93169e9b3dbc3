/*
 * Dispatches a program's INT 21h and INT 2Fh calls for the configured processor mode. The
 * constructor builds the real-mode INT 21h handler and installs either protected-mode defaults or
 * real-mode forwarders as the program's vectors; each vector is a shared handler that a program
 * may replace. INT 21h calls are routed by AH to DOS memory, directory and file services, or
 * forwarded to the shell with the caller's buffers resolved to host memory through Memory, as
 * segment:offset or as selectors. The DPMI methods hand out selectors, conventional blocks and
 * real-mode callback addresses kept in realCode_, which callEntry runs. The shell calls back
 * through shellSignal, which goes to a program-registered callback or to INT 2Fh 7A85h.
 */
#include "workstation_dos.h"

#include <algorithm>
#include <cctype>

#include "shell.h"

namespace brivane {
namespace dos {
namespace {

constexpr uint16_t kDosInvalidFunction = 1;
constexpr uint16_t kDosNoMemory = 8;
constexpr uint16_t kDosBadBlock = 9;
constexpr uint16_t kCallbackSegment = 0xF100;

// Shell functions span AH B3h..F3h inclusive; callers test 5Fh and the file functions separately.
bool shellFunction(uint8_t ah) { return ah >= 0xB3 && ah <= 0xF3; }

// Open, write, close: the shell serves the job files it hands out ("NETQ"); the DOS its
// own files, opened for reading (read, seek).
bool fileFunction(uint8_t ah) {
  // 3Dh open, 3Eh close, 3Fh read, 40h write, 42h seek.
  return ah == 0x3D || ah == 0x3E || ah == 0x40 || ah == 0x3F || ah == 0x42;
}

bool directoryFunction(uint8_t ah) {
  // 19h get drive, 0Eh select drive, 39h make, 3Ah remove and 3Bh change directory, 47h get
  // current directory; all are answered by dosDirectories.
  return ah == 0x19 || ah == 0x0E || ah == 0x39 || ah == 0x3A || ah == 0x3B || ah == 0x47;
}

// The 7-byte group: one request byte block at DS:DX whose first byte comes back.
bool sevenByteFunction(uint8_t ah) {
  switch (ah) {
    // For these AH values shellInt21 maps DS:DX as both the input and the output buffer.
    case 0xBF: case 0xC0: case 0xC1: case 0xCA: case 0xCC: case 0xCE: case 0xE4: case 0xE5:
      return true;
    default:
      return false;
  }
}

// Each call makes a fresh shared_ptr, so two vectors compare equal only when one was copied from
// the other.
Vector vector(Handler h) { return std::make_shared<const Handler>(std::move(h)); }

}  // namespace

bool parseMode(const std::string& text, Mode& mode) {
  std::string t;
  // Lower-cases through unsigned char so that bytes above 7Fh never reach tolower as negative
  // values; "REAL" and "Real" both parse.
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // An unknown word returns false and leaves mode as it was.
  if (t == "real") mode = Mode::real;
  else if (t == "standard") mode = Mode::standard;
  else if (t == "enhanced") mode = Mode::enhanced;
  else return false;
  return true;
}

const char* modeName(Mode mode) {
  switch (mode) {
    case Mode::real: return "real";
    case Mode::standard: return "standard";
    case Mode::enhanced: return "enhanced";
  }
  // Reached only for a value outside the enum.
  return "";
}

WorkstationDos::WorkstationDos(ShellAccess* shell, const MachineSettings& settings)
    : shell_(shell), settings_(settings) {
  // The end of the real-mode INT 21h chain checks memory first, then directories, then the DOS's
  // own files. A file call that dosFiles declines falls to the shell along with the shell
  // functions and 5Fh; anything else fails with carry set and AX 1.
  realInt21_ = vector([this](Regs& r) {
    if (r.ah() == 0x48 || r.ah() == 0x49) {
      dosMemory(r);
    } else if (directoryFunction(r.ah())) {
      dosDirectories(r, Addressing::realSegments);
    } else if (fileFunction(r.ah()) && dosFiles(r, Addressing::realSegments)) {
      return;
    } else if (shellFunction(r.ah()) || r.ah() == 0x5F || fileFunction(r.ah())) {
      shellInt21(r, Addressing::realSegments);
    } else {
      r.setCarry(true);
      r.ax = kDosInvalidFunction;
    }
  });
  // In real mode the program's vectors only forward to the real-mode machine, so a replacement set
  // through setRealInt21 is seen by real-mode programs too.
  if (protectedMode()) {
    int21_ = vector([this](Regs& r) { protectedDefaultInt21(r); });
    int2F_ = vector([this](Regs& r) { protectedDefaultInt2F(r); });
  } else {
    int21_ = vector([this](Regs& r) { realInt21(r); });
    int2F_ = vector([this](Regs& r) { realInt2F(r); });
  }
  if (shell_) {
    // The shell's tables and mode byte are its own memory, reached from real mode.
    static const struct { uint16_t ax; std::size_t size; } tables[] = {
        {0xEF00, kDrives}, {0xEF01, kDrives}, {0xEF02, kDrives},
        {0xEF03, kConnections * kConnectionEntrySize},
        {0xEF04, kConnections * kServerNameSize}, {0xB504, 1}};
    for (const auto& t : tables) {
      ShellRegs sr;
      sr.ax = t.ax;
      ShellBuffers b;
      shell_->call(sr, b);
      // A null pointer from the shell leaves that table unmapped; otherwise the size listed beside
      // its AX is mapped.
      if (b.pointer) memory_.mapResident(b.pointer, t.size);
    }
    // The shell signals waiting messages to the DOS, which hands the signal on.
    ShellRegs sr;
    sr.ax = 0xDE00;
    sr.dx = 0x05;
    ShellBuffers b;
    // DEh with DL 05h registers the shell's signal; the shell's CX is handed to shellSignal.
    b.callback = [this](uint16_t cx) { shellSignal(cx); };
    shell_->call(sr, b);
  }
}

WorkstationDos::~WorkstationDos() {
  // Repeats the registration call with no callback, since the callback registered in the
  // constructor captures this.
  if (shell_) {
    ShellRegs sr;
    sr.ax = 0xDE00;
    sr.dx = 0x05;
    ShellBuffers b;
    shell_->call(sr, b);
  }
}

void WorkstationDos::int21(Regs& r) {
  // Copies the vector before calling it, so a handler that replaces int21_ while it runs stays
  // alive until it returns; the same holds for int2F and realInt21.
  const Vector v = int21_;
  (*v)(r);
}

void WorkstationDos::int2F(Regs& r) {
  const Vector v = int2F_;
  (*v)(r);
}

void WorkstationDos::realInt21(Regs& r) {
  const Vector v = realInt21_;
  (*v)(r);
}

void WorkstationDos::realInt2F(Regs& r) {
  switch (r.ax) {
    case 0x1686:  // AX stays non-zero: not in protected mode
      break;
    case 0x1600:
      // AL 0 reports that Windows is not running; AH is left as the caller set it.
      r.setAl(0);
      break;
    case 0x1684:
      // ES:DI 0:0 reports that there is no device entry.
      r.es = 0;
      r.di = 0;
      break;
    default:
      break;
  }
}

void WorkstationDos::protectedDefaultInt21(Regs& r) {
  if (settings_.mode == Mode::standard && shellFunction(r.ah())) {
    // The DOS extender knows nothing of the shell: the registers go to real mode as
    // they are, selectors and all.
    realInt21(r);
    return;
  }
  if (directoryFunction(r.ah())) {
    // The DOS extender translates the DOS calls.
    dosDirectories(r, Addressing::selectors);
    return;
  }
  // When dosFiles returns false, the call goes on to the shell below.
  if (fileFunction(r.ah()) && dosFiles(r, Addressing::selectors)) return;
  if (shellFunction(r.ah()) || r.ah() == 0x5F || fileFunction(r.ah())) {
    // Enhanced mode: the virtual device maps the caller's buffers; standard mode: the
    // DOS extender translates the DOS redirection and file calls.
    shellInt21(r, Addressing::selectors);
    return;
  }
  r.setCarry(true);
  r.ax = kDosInvalidFunction;
}

void WorkstationDos::protectedDefaultInt2F(Regs& r) {
  switch (r.ax) {
    case 0x1686:
      // AX 0 reports that the caller runs in protected mode.
      r.ax = 0;
      break;
    case 0x1600:
      // Enhanced mode answers its version (3.10); otherwise AL 0.
      r.ax = settings_.mode == Mode::enhanced ? 0x0A03 : static_cast<uint16_t>(r.ax & 0xFF00);
      break;
    case 0x1684:
      // Only device 001Ah, in enhanced mode with the device loaded, gets an entry; callEntry
      // recognizes the same address under the same conditions.
      if (settings_.mode == Mode::enhanced && settings_.virtualDevice && r.bx == 0x001A) {
        r.es = kVirtualDeviceEntry.seg;
        r.di = kVirtualDeviceEntry.off;
      } else {
        r.es = 0;
        r.di = 0;
      }
      break;
    default:
      break;
  }
}

uint8_t* WorkstationDos::address(Addressing how, uint16_t seg, uint16_t off, std::size_t len) {
  return how == Addressing::realSegments ? memory_.real(seg, off, len) : memory_.prot(seg, off, len);
}

std::size_t WorkstationDos::addressRoom(Addressing how, uint16_t seg, uint16_t off) {
  return how == Addressing::realSegments ? memory_.realRoom(seg, off) : memory_.protRoom(seg, off);
}

uint8_t* WorkstationDos::resolve(FarPtr p, std::size_t len) {
  // The addressing is taken from the workstation's mode, so in standard and enhanced mode a far
  // pointer is always read as a selector.
  return address(protectedMode() ? Addressing::selectors : Addressing::realSegments, p.seg, p.off,
                 len);
}

std::size_t WorkstationDos::room(FarPtr p) {
  return addressRoom(protectedMode() ? Addressing::selectors : Addressing::realSegments, p.seg,
                     p.off);
}

bool WorkstationDos::returnPointer(Addressing how, const uint8_t* p, uint16_t& seg, uint16_t& off) {
  FarPtr where;
  // Fails when Memory has no real-mode address for the pointer; seg and off are then left
  // untouched.
  if (!memory_.realAddress(p, where)) return false;
  if (how == Addressing::selectors) {
    // Paragraph-aligned segment, offset within it, seen through a selector.
    const uint16_t sel = memory_.selectorForSegment(where.seg);
    // Selector 0 means that no descriptor was available, so the pointer is not returned at all.
    if (sel == 0) return false;
    where.seg = sel;
  }
  seg = where.seg;
  off = where.off;
  return true;
}

void WorkstationDos::shellInt21(Regs& r, Addressing how) {
  // Without a shell, B3h..F3h return with the registers unchanged, while 5Fh and the file calls
  // fail with carry set and AX 1.
  if (!shell_) {
    // No shell: the shell functions fall through DOS untouched.
    if (r.ah() == 0x5F || fileFunction(r.ah())) {
      r.setCarry(true);
      r.ax = kDosInvalidFunction;
    }
    return;
  }
  const uint8_t ah = r.ah();
  const uint8_t al = r.al();
  // DEh DL 05h from the program is not forwarded to the shell: it records BX as segment and CX as
  // offset of the callback that shellSignal calls, replacing any earlier one.
  if (ah == 0xDE && r.dl() == 0x05) {
    // Broadcast callback registration: the real-mode address the shell will call.
    programCallback_ = FarPtr{r.bx, r.cx};
    return;
  }
  ShellRegs sr;
  sr.ax = r.ax;
  sr.bx = r.bx;
  sr.cx = r.cx;
  sr.dx = r.dx;
  ShellBuffers b;
  // Each buffer spans all the room from its address to the end of the mapped area, not a length
  // taken from the request; an address with no room gives a null buffer and size 0.
  auto in = [&](uint16_t seg, uint16_t off) {
    b.inSize = addressRoom(how, seg, off);
    b.in = b.inSize ? address(how, seg, off, b.inSize) : nullptr;
  };
  auto in2 = [&](uint16_t seg, uint16_t off) {
    b.in2Size = addressRoom(how, seg, off);
    b.in2 = b.in2Size ? address(how, seg, off, b.in2Size) : nullptr;
  };
  auto out = [&](uint16_t seg, uint16_t off) {
    b.outSize = addressRoom(how, seg, off);
    b.out = b.outSize ? address(how, seg, off, b.outSize) : nullptr;
  };
  // Request and reply pairs: DS:SI is the input and ES:DI the output.
  if (ah >= 0xE0 && ah <= 0xE3) {
    in(r.ds, r.si);
    out(r.es, r.di);
  } else if (sevenByteFunction(ah)) {
    in(r.ds, r.dx);
    out(r.ds, r.dx);
  } else {
    switch (ah) {
      case 0xB3: case 0xB4:
        in(r.ds, r.si);
        break;
      case 0xB6: case 0xC5: case 0xD0: case 0xD2: case 0xD4: case 0xEB: case 0xEC: case 0xED:
        in(r.ds, r.dx);
        break;
      case 0xB8:
        // B8h subfunctions 01h, 03h and 09h read ES:BX; every other subfunction fills it.
        if (al == 0x01 || al == 0x03 || al == 0x09) in(r.es, r.bx);
        else out(r.es, r.bx);
        break;
      case 0xDA: case 0xEA:
        out(r.es, r.di);
        break;
      case 0xE6:
        in(r.ds, r.si);
        in2(r.es, r.di);
        break;
      case 0xE7:
        out(r.ds, r.dx);
        break;
      case 0xE9:
        // E9h subfunction 01h fills DS:DX; the other subfunctions read it.
        if (al == 0x01) out(r.ds, r.dx);
        else in(r.ds, r.dx);
        break;
      case 0xF2:
        in(r.ds, r.si);
        out(r.es, r.di);
        break;
      case 0xF3:
        in(r.es, r.di);
        break;
      case 0x5F:
        in(r.ds, r.si);
        // 5F03h also passes ES:DI as a second input; the other 5Fh calls pass only DS:SI.
        if (al == 0x03) in2(r.es, r.di);
        break;
      // Open and write pass their name or data at DS:DX; close, read and seek pass no buffer here.
      case 0x3D: case 0x40:
        in(r.ds, r.dx);
        break;
      default:
        break;
    }
  }
  shell_->call(sr, b);
  // Only AX through DX come back from the shell; the segment and index registers keep their values
  // except where a pointer is returned below.
  r.ax = sr.ax;
  r.bx = sr.bx;
  r.cx = sr.cx;
  r.dx = sr.dx;
  // Carry is taken from the shell only for 5Fh and the file calls; for shell functions it keeps
  // the caller's value.
  if (ah == 0x5F || fileFunction(ah)) r.setCarry(sr.carry);
  if (b.pointer) {
    // EFh returns the shell's pointer in ES:SI and B5h returns it in ES:BX; if the pointer cannot
    // be expressed, those registers keep their previous values.
    if (ah == 0xEF) returnPointer(how, b.pointer, r.es, r.si);
    else if (ah == 0xB5) returnPointer(how, b.pointer, r.es, r.bx);
  }
}

void WorkstationDos::dosMemory(Regs& r) {
  if (r.ah() == 0x48) {
    // 48h asks for BX paragraphs: on success AX holds the new segment; on failure AX is 8 and BX
    // is 0.
    uint16_t seg = 0;
    if (memory_.allocate(r.bx, seg)) {
      r.ax = seg;
      r.setCarry(false);
    } else {
      r.ax = kDosNoMemory;
      r.bx = 0;
      r.setCarry(true);
    }
    return;
  }
  // 49h frees the block at ES; a segment that is not allocated gives AX 9.
  if (memory_.release(r.es)) {
    r.setCarry(false);
  } else {
    r.ax = kDosBadBlock;
    r.setCarry(true);
  }
}

// ---------------------------------------------------------------- DPMI

bool WorkstationDos::dpmiCreateSelector(uint8_t* base, std::size_t size, uint16_t& sel) {
  if (!protectedMode()) return false;
  sel = memory_.selectorForHost(base, size);
  return sel != 0;
}

bool WorkstationDos::dpmiFreeSelector(uint16_t sel) {
  return protectedMode() && memory_.freeSelector(sel);
}

bool WorkstationDos::dpmiSegmentToDescriptor(uint16_t seg, uint16_t& sel) {
  if (!protectedMode()) return false;
  sel = memory_.selectorForSegment(seg);
  return sel != 0;
}

bool WorkstationDos::dpmiAllocDosMemory(uint16_t paragraphs, uint16_t& seg, uint16_t& sel) {
  if (!protectedMode() || !memory_.allocate(paragraphs, seg)) return false;
  // The selector covers paragraphs × 16 bytes, so 20h paragraphs give 512 bytes. Without a
  // selector the block is released again, so nothing stays allocated.
  sel = memory_.selectorForBlock(seg, static_cast<std::size_t>(paragraphs) * 16);
  if (sel == 0) {
    memory_.release(seg);
    return false;
  }
  return true;
}

bool WorkstationDos::dpmiFreeDosMemory(uint16_t sel) {
  uint16_t seg = 0;
  if (!protectedMode() || !memory_.segmentOf(sel, seg)) return false;
  // The selector is freed whatever the outcome; the result reported is that of releasing the
  // segment.
  memory_.freeSelector(sel);
  return memory_.release(seg);
}

bool WorkstationDos::dpmiSimulateRealInt(uint8_t interrupt, Regs& realRegs) {
  if (!protectedMode()) return false;
  // Only 21h and 2Fh can be simulated. They run the real-mode handlers directly and skip the
  // program's protected-mode vectors.
  if (interrupt == 0x21) realInt21(realRegs);
  else if (interrupt == 0x2F) realInt2F(realRegs);
  else return false;
  return true;
}

bool WorkstationDos::dpmiAllocCallback(Handler procedure, FarPtr& address) {
  // At most 1000h callbacks over the life of this object: slot numbers are not reused after
  // dpmiFreeCallback.
  if (!protectedMode() || !procedure || nextCallback_ >= 0x1000) return false;
  // Each callback gets its own 16-byte slot in segment F100h, so the third one is F100:0020.
  address = FarPtr{kCallbackSegment, static_cast<uint16_t>(nextCallback_++ * 16)};
  // The key packs the segment high and the offset low, so F100:0020 becomes F1000020h; callEntry
  // and dpmiFreeCallback use the same packing.
  realCode_[static_cast<uint32_t>(address.seg) << 16 | address.off] = std::move(procedure);
  return true;
}

bool WorkstationDos::dpmiFreeCallback(FarPtr address) {
  // Works in any mode, and returns false for an address that was never handed out.
  return realCode_.erase(static_cast<uint32_t>(address.seg) << 16 | address.off) == 1;
}

void WorkstationDos::callEntry(FarPtr entry, Regs& r) {
  // Other AX values at the device entry are ignored; the entry only toggles whether shellSignal
  // raises 7A85h in enhanced mode.
  if (entry == kVirtualDeviceEntry && settings_.mode == Mode::enhanced && settings_.virtualDevice) {
    // The device's API: 0 starts raising the broadcast signal in Windows, 1 stops it.
    if (r.ax == 0) deviceNotifying_ = true;
    else if (r.ax == 1) deviceNotifying_ = false;
    return;
  }
  auto it = realCode_.find(static_cast<uint32_t>(entry.seg) << 16 | entry.off);
  if (it != realCode_.end()) {
    // The handler is copied out first, so a callback that frees its own address, erasing the map
    // entry, still runs to the end.
    const Handler h = it->second;
    h(r);
  }
}

void WorkstationDos::giveShellTime() {
  if (shell_) shell_->pollMessages();
}

void WorkstationDos::shellSignal(uint16_t cx) {
  // A registered program callback takes priority over the multiplex call in every mode and
  // receives the shell's CX.
  if (!programCallback_.null()) {
    Regs r;
    r.cx = cx;
    callEntry(programCallback_, r);
    return;
  }
  Regs r;
  // Otherwise INT 2Fh AX 7A85h carries CX. Real mode sends it through the program's vector;
  // enhanced mode does so only while the device has been told to notify; standard mode reaches
  // only realInt2F, which passes 7A85h over.
  r.ax = 0x7A85;
  r.cx = cx;
  switch (settings_.mode) {
    case Mode::real:
      int2F(r);
      break;
    case Mode::enhanced:
      if (deviceNotifying_) int2F(r);
      break;
    case Mode::standard:
      realInt2F(r);  // no one listens in real mode under standard-mode Windows
      break;
  }
}

}  // namespace dos
}  // namespace brivane
