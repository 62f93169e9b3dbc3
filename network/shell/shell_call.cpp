// The register-level call: one entry that dispatches on AH (and AL), with the registers
// and buffers the driver passes and the answers it relies on.
#include <algorithm>
#include <cstring>

#include "shell.h"
#include "shell_codes.h"
#include "shell_paths.h"

namespace brivane {
namespace {

// The AL of AH B3h that stores a connection's login digest.
constexpr uint8_t kSetLoginDigest = 0x02;
// E1h 01h asks for a broadcast message; callRequest answers it from the held messages before
// asking a server.
constexpr uint8_t kBroadcastServices = 0xE1;
constexpr uint8_t kGetBroadcastMessage = 0x01;
// The 40-byte environment area of EA01h: OS name, OS version, hardware, short name.
constexpr char kEnvironment[] = "MS-DOS\0V6.22\0IBM_PC\0IBM\0";

// Reads at most size bytes and stops at the first zero; a null pointer gives an empty string, so
// absent buffers can be passed straight in.
std::string zeroTerminated(const uint8_t* p, std::size_t size) {
  if (p == nullptr) return {};
  const auto* c = reinterpret_cast<const char*>(p);
  return std::string(c, strnlen(c, size));
}

// Little-endian: bytes 34h 12h give 1234h.
uint16_t readWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Keeps only the low 16 bits of v, low byte first.
void writeWord(uint8_t* p, std::size_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The DOS-style answer of the redirection calls: carry set and AX holding the error.
void fail(ShellRegs& r, uint16_t dosError) {
  r.carry = true;
  r.ax = dosError;
}

// "LPT1".."LPT3" (any case, optional colon) -> 0..2, else -1.
int portOf(const std::string& name) {
  // Upper-cases, then drops one trailing colon: "lpt2:" becomes "LPT2" and gives 1.
  std::string n = upperCase(name);
  if (!n.empty() && n.back() == ':') n.pop_back();
  if (n.size() == 4 && n.compare(0, 3, "LPT") == 0 && n[3] >= '1' && n[3] <= '3') {
    return n[3] - '1';
  }
  return -1;
}

// "F:" -> 5, else -1.
int driveOf(const std::string& name) {
  // Only a letter and a colon qualify: "f:" gives 5, while "F" and "F:\" give -1.
  if (name.size() != 2 || name[1] != ':') return -1;
  const char c = upperCase(name)[0];
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

}  // namespace

// Carry and the returned pointer are cleared first, so a subfunction that answers nothing leaves
// carry clear and no pointer; an AH not listed leaves the registers as they came in.
void Shell::call(ShellRegs& r, ShellBuffers& b) {
  r.carry = false;
  b.pointer = nullptr;
  switch (r.ah()) {
    case 0xB3:
      // The digest is stored only for an id in use and a buffer of at least kLoginDigestSize
      // bytes, digest and key together; it is marked present so that a lost link can log in again
      // from it. Anything else is ignored without an error.
      if (r.al() == kSetLoginDigest && r.cx <= kConnections &&
          inUse(static_cast<uint8_t>(r.cx)) && b.in &&
          b.inSize >= kLoginDigestSize) {
        Connection& c = conns_[r.cx - 1];
        std::memcpy(c.digest.data(), b.in, kLoginDigestSize);
        c.haveDigest = true;
      }
      break;
    case 0xB5:
      if (r.al() == 0x04) {
        // The pointer leads to the mode byte itself, so the caller reads and writes it in place.
        b.pointer = &modeByte_;
      } else if (r.al() == 0x06) {
        r.ax = kShellRevision;  // AH 0: a current shell
      }
      break;
    case 0xB8:
      callPrinting(r, b);
      break;
    case 0xDC: {
      const uint8_t id = effectiveConnection();
      uint8_t n = 0;
      // The server's own number of the connection, when one was kept, is preferred over the id;
      // with no attached connection n stays 0.
      if (inUse(id)) n = entry(id)[kEntryServerConn] ? entry(id)[kEntryServerConn] : id;
      r.setAl(n);
      // CL, CH: the number in two ASCII digits, never 0 while a shell is loaded.
      r.cx = static_cast<uint16_t>(('0' + n / 10 % 10) | (('0' + n % 10) << 8));
      break;
    }
    case 0xDE:
      callBroadcast(r, b);
      break;
    case 0xE0:
    case 0xE1:
    case 0xE2:
    case 0xE3:
      callRequest(r, b);
      break;
    case 0xE9:
      callDirectories(r, b);
      break;
    case 0xEA:
      r.ax = 0;  // MS-DOS
      r.bx = static_cast<uint16_t>((kShellMajor << 8) | kShellMinor);
      r.cx = static_cast<uint16_t>((kShellKind << 8) | kShellRevision);
      if (r.al() == 0 || b.out) {
        if (b.out && b.outSize > 0) {
          // The area is zeroed up to kEnvironmentSize and the zero-separated strings are copied
          // over it, each step capped at outSize.
          std::memset(b.out, 0, std::min(b.outSize, kEnvironmentSize));
          std::memcpy(b.out, kEnvironment, std::min(b.outSize, sizeof kEnvironment));
        }
      }
      break;
    case 0xEF:
      switch (r.al()) {
        // Each subfunction hands out a pointer to the live table, not a copy, so the caller's
        // writes change the shell's state.
        case 0x00: b.pointer = driveHandle_.data(); break;
        case 0x01: b.pointer = driveFlags_.data(); break;
        case 0x02: b.pointer = driveConn_.data(); break;
        case 0x03: b.pointer = connTable_.data(); break;
        case 0x04: b.pointer = nameTable_.data(); break;
        default: break;
      }
      break;
    case 0xF0:
    case 0xF1:
      callConnections(r, b);
      break;
    case 0xF2:
      callRawRequest(r, b);
      break;
    case 0xF3:
      // The server-side file copy works on open server files; this workstation reaches
      // file data through the host file system and holds no server file handles.
      r.setAl(kUnsupported);
      break;
    case 0x5F:
      callRedirection(r, b);
      break;
    case 0x3D:
    case 0x3E:
    case 0x40:
      callJobFile(r, b);
      break;
    default:
      break;
  }
}

void Shell::callConnections(ShellRegs& r, ShellBuffers&) {
  // DL carries the id for every subfunction; the queries report 0 when the id they hold is no
  // longer in use.
  const uint8_t id = r.dl();
  if (r.ah() == 0xF0) {
    switch (r.al()) {
      case 0x00: preferred_ = id <= kConnections ? id : 0; break;
      case 0x01: r.setAl(inUse(preferred_) ? preferred_ : 0); break;
      case 0x02: r.setAl(defaultConnection()); break;
      case 0x04: setPrimary(id); break;
      case 0x05: r.setAl(inUse(primary_) ? primary_ : 0); break;
      default: break;
    }
    return;
  }
  switch (r.al()) {
    case 0x00: {  // attach the slot the caller filled
      // The caller must already have filled the entry and the name and marked the slot in use;
      // this step only opens the link.
      if (!validId(id) || !inUse(id) || serverName(id).empty()) {
        r.setAl(0xFF);
        break;
      }
      if (conns_[id - 1].link) {
        r.setAl(0xF8);  // already attached
        break;
      }
      // A failed open drops the whole slot, so a retry has to fill it again; the code goes back
      // through completionByte.
      const uint16_t code = openLink(id);
      if (code != kOk) {
        dropConnection(id);
        r.setAl(completionByte(code));
        break;
      }
      // After connecting, the server's own connection number is kept, the slots are ranked by
      // address, and this connection becomes primary if the current primary is not in use.
      noteServerConnection(id);
      rankByAddress();
      if (!inUse(primary_)) primary_ = id;
      r.setAl(0);
      break;
    }
    case 0x01:
      r.setAl(inUse(id) ? completionByte(detach(id)) : 0xFF);
      break;
    case 0x02:
      r.setAl(inUse(id) ? completionByte(logout(id)) : 0xFF);
      break;
    default:
      break;
  }
}

void Shell::callRequest(ShellRegs& r, ShellBuffers& b) {
  // Both buffers start with a length word: the request length comes from the in word, and the
  // reply room from the out word.
  if (!b.in || b.inSize < 2 || !b.out || b.outSize < 2) {
    r.setAl(0xFF);
    return;
  }
  const std::size_t length = readWord(b.in);
  // The stated length must fit the buffer: a length of 10 needs inSize of at least 12.
  if (length + 2 > b.inSize) {
    r.setAl(0xFF);
    return;
  }
  // The room is also capped by the buffer: an out word of 100 with an outSize of 50 gives 48.
  const std::size_t room = std::min<std::size_t>(readWord(b.out), b.outSize - 2);
  // The block goes to the server as the caller built it, length word included.
  const Block block(b.in, b.in + 2 + length);
  Block reply;
  uint16_t code = kOk;
  const uint8_t function = r.ah();
  // Only while messages are held; otherwise E1h 01h goes to the server like any other request, and
  // the held reply is a length byte followed by the text.
  if (function == kBroadcastServices && length > 0 && block[2] == kGetBroadcastMessage &&
      !waiting_.empty()) {
    // Messages the shell holds are answered here, oldest first.
    const std::string m = waiting_.front();
    waiting_.pop_front();
    reply.push_back(static_cast<uint8_t>(m.size()));
    reply.insert(reply.end(), m.begin(), m.end());
  } else if (!inUse(effectiveConnection())) {
    code = kConnectionLost;  // no server to send it to: FFh, as for one out of reach
  } else {
    const uint8_t id = effectiveConnection();
    code = request(id, function, block, reply);
    // A login through the shell is remembered, so that a lost link logs in again.
    // (Offsets count from the subfunction, two bytes into the block.)
    if (code == kOk && function == 0xE3 && inUse(id) && length > 0) {
      const uint8_t* p = block.data() + 2;
      if (p[0] == 0x18 && length >= 12 && length >= 12u + p[11]) {
        conns_[id - 1].user.assign(p + 12, p + 12 + p[11]);
      } else if (p[0] == 0x14 && length >= 4 && length >= 4u + p[3]) {
        conns_[id - 1].user.assign(p + 4, p + 4 + p[3]);
        // A plain login clears the flag, so the kept digest is not used again for this user.
        conns_[id - 1].haveDigest = false;
      } else if (p[0] == 0x68) {
        noteCreatedJob(id, p, length, reply);
      }
    } else if (code == kOk && function == 0xE2 && length > 0) {
      // Only a successful E2h request reaches noteTemporaryDrive, with the connection the request
      // went to.
      noteTemporaryDrive(id, block.data() + 2, length, reply);
    }
  }
  // A reply larger than the room is cut, and the length word gives the count that was actually
  // copied.
  const std::size_t n = std::min(reply.size(), room);
  writeWord(b.out, n);
  if (n) std::memcpy(b.out + 2, reply.data(), n);
  r.setAl(completionByte(code));
}

void Shell::callRawRequest(ShellRegs& r, ShellBuffers& b) {
  // AL names the server function; CX bytes of request (no length word) and DX bytes of
  // room for the reply, which comes back without a length word either.
  if (r.cx > b.inSize || r.dx > b.outSize || (r.cx > 0 && !b.in) || (r.dx > 0 && !b.out)) {
    r.setAl(0xFF);
    return;
  }
  Block block;
  block.reserve(2u + r.cx);
  // The length word is built from CX: CX = 0105h gives bytes 05h 01h followed by 261 request
  // bytes.
  block.push_back(static_cast<uint8_t>(r.cx & 0xFF));
  block.push_back(static_cast<uint8_t>(r.cx >> 8));
  if (r.cx > 0) block.insert(block.end(), b.in, b.in + r.cx);
  Block reply;
  const uint8_t id = effectiveConnection();
  // With no attached effective connection nothing is sent, and the answer is kConnectionLost.
  const uint16_t code = inUse(id) ? request(id, r.al(), block, reply) : kConnectionLost;
  const std::size_t n = std::min<std::size_t>(reply.size(), r.dx);
  if (n) std::memcpy(b.out, reply.data(), n);
  r.setAl(completionByte(code));
}

void Shell::callDirectories(ShellRegs& r, ShellBuffers& b) {
  switch (r.al()) {
    case 0x00: {
      const uint16_t drive = r.dx;
      if (drive < kDrives && driveConn_[drive] != 0) {
        // AH becomes 03h for a temporary drive and 01h for any other mapped drive, with AL the
        // drive's handle; an unmapped or out-of-range drive gives AX 0.
        const uint8_t flags = driveFlags_[drive] == kDriveTemporary ? 0x03 : 0x01;
        r.ax = static_cast<uint16_t>((flags << 8) | driveHandle_[drive]);
      } else {
        r.ax = 0;
      }
      break;
    }
    case 0x01:
      if (b.out) std::memcpy(b.out, searchDrives_.data(), std::min(b.outSize, kSearchVectorSize));
      break;
    case 0x02:
      // The whole vector is first reset to FFh and the input is copied up to its first FFh, so the
      // list always ends at FFh; the call needs a full kSearchVectorSize buffer.
      if (b.in && b.inSize >= kSearchVectorSize) {
        searchDrives_.fill(0xFF);
        for (std::size_t i = 0; i < kSearchVectorSize && b.in[i] != 0xFF; ++i) {
          searchDrives_[i] = b.in[i];
        }
      }
      break;
    case 0x05: {  // a drive mapped with its root at the path
      // BL 0 means the current drive, otherwise drive BL - 1: BL 6 gives drive 5 (F:).
      const uint8_t drive = r.bl() == 0 ? currentDrive_ : static_cast<uint8_t>(r.bl() - 1);
      NetworkPath p;
      if (drive >= kDrives || !splitNetworkPath(zeroTerminated(b.in, b.inSize), p)) {
        r.setAl(0x03);
        r.carry = true;
        break;
      }
      // With no server named, the drive's own connection is used if it has one, otherwise the
      // effective connection.
      uint8_t id = p.server.empty() ? (driveConn_[drive] ? driveConn_[drive] : effectiveConnection())
                                    : findServer(p.server);
      if (!inUse(id)) {
        r.setAl(0x0F);
        r.carry = true;
        break;
      }
      // An existing mapping is removed first, since mapDrive refuses a drive that is already
      // mapped.
      if (driveConn_[drive] != 0) unmapDrive(drive);
      const uint16_t code = mapDrive(drive, id, 0, volumePath(p));
      if (code != kOk) {
        r.setAl(0x03);
        r.carry = true;
        break;
      }
      // The root depth is the depth of the mapped path, so the path itself becomes the drive's
      // root.
      drives_[drive].rootDepth = static_cast<uint8_t>(directoryDepth(drives_[drive].path));
      r.setAl(0);
      break;
    }
    case 0x06: {
      const uint8_t drive = r.bl() == 0 ? currentDrive_ : static_cast<uint8_t>(r.bl() - 1);
      // Passes FFh, the value driveRootDepth reports when no root is set.
      setDriveRoot(drive, 0xFF);
      break;
    }
    case 0x07: {
      const uint8_t drive = r.bl() == 0 ? currentDrive_ : static_cast<uint8_t>(r.bl() - 1);
      r.setAl(driveRootDepth(drive));
      break;
    }
    default:
      break;
  }
}

void Shell::callPrinting(ShellRegs& r, ShellBuffers& b) {
  const uint8_t sub = r.al();
  // Subfunctions 00h, 01h, 08h and 09h act on the default port; all others take the port from DH.
  const int port = (sub == 0x00 || sub == 0x01 || sub == 0x08 || sub == 0x09) ? defaultPort_
                                                                               : r.dh();
  if (port < 0 || port >= kPrinterPorts) {
    r.setAl(0xFF);
    return;
  }
  auto& flags = capture_[static_cast<std::size_t>(port)];
  switch (sub) {
    case 0x00:
    case 0x02:
      if (b.out) std::memcpy(b.out, flags.data(), std::min<std::size_t>({r.cx, b.outSize, kCaptureFlagsSize}));
      r.setAl(0);
      break;
    case 0x01:
    case 0x03:
      // Only the first kCaptureSettable bytes can be written; the rest of the flags stay under the
      // shell's control.
      if (b.in) std::memcpy(flags.data(), b.in, std::min<std::size_t>({r.cx, b.inSize, kCaptureSettable}));
      r.setAl(0);
      break;
    case 0x04:
      defaultPort_ = static_cast<uint8_t>(port);
      r.setAl(0);
      break;
    case 0x05:
      r.setAl(defaultPort_);
      break;
    case 0x06: {
      // A connection already set in the flags is kept, otherwise the effective one is used; the
      // queue id comes from BH, BL, CH and CL, in that order.
      const uint8_t id = flags[kCaptureConnection] ? flags[kCaptureConnection] : effectiveConnection();
      if (!inUse(id)) {
        r.setAl(0xFF);
        break;
      }
      flags[kCaptureConnection] = id;
      flags[kCaptureQueueSet] = 0xFF;
      flags[kCaptureQueueId] = r.bh();
      flags[kCaptureQueueId + 1] = r.bl();
      flags[kCaptureQueueId + 2] = r.ch();
      flags[kCaptureQueueId + 3] = r.cl();
      r.setAl(0);
      break;
    }
    case 0x08:
      if (b.out) std::memcpy(b.out, banner_[static_cast<std::size_t>(port)].data(), std::min(b.outSize, kBannerSize));
      r.setAl(0);
      break;
    case 0x09:
      if (b.in) {
        auto& banner = banner_[static_cast<std::size_t>(port)];
        // The banner is cleared first, so a shorter banner leaves zeros after it.
        banner.fill(0);
        std::memcpy(banner.data(), b.in, std::min(b.inSize, kBannerSize));
      }
      r.setAl(0);
      break;
    default:
      r.setAl(0xFF);
      break;
  }
}

void Shell::callBroadcast(ShellRegs& r, ShellBuffers& b) {
  const uint8_t dl = r.dl();
  // DL 0..3 sets the mode, 4 reads it and 5 registers the callback from the buffers; any other
  // value does nothing.
  if (dl <= 3) {
    broadcastMode_ = dl;
  } else if (dl == 4) {
    r.setAl(broadcastMode_);
  } else if (dl == 5) {
    broadcastCallback_ = b.callback;
  }
}

void Shell::callRedirection(ShellRegs& r, ShellBuffers& b) {
  // For 5F03h, BL 4 redirects a drive and BL 3 a printer port; the remote name comes from the
  // second buffer.
  const std::string local = zeroTerminated(b.in, b.inSize);
  if (r.al() == 0x03) {
    const std::string remote = zeroTerminated(b.in2, b.in2Size);
    if (r.bl() == 4) {
      const int drive = driveOf(local);
      NetworkPath p;
      if (drive < 0) return fail(r, kDosInvalidDrive);
      if (!splitNetworkPath(remote, p)) return fail(r, kDosNetworkNameNotFound);
      const uint8_t id = p.server.empty() ? effectiveConnection() : findServer(p.server);
      if (!inUse(id)) return fail(r, kDosNetworkNameNotFound);
      const auto letter = static_cast<uint8_t>(drive);
      const bool inPrefix = prefixDrives_.active();
      // A drive the prefix has already (its own C:, Z:, another's link) stays as it is.
      if (inPrefix && prefixHasDrive(prefixDrives_.prefix, letter)) {
        return fail(r, kDosDuplicateRedirection);
      }
      // The duplicate code from mapDrive is passed on as it is; any other failure is reported as
      // network name not found.
      const uint16_t code = mapDrive(letter, id, 0, volumePath(p));
      if (code == kDosDuplicateRedirection) return fail(r, code);
      if (code != kOk) return fail(r, kDosNetworkNameNotFound);
      if (inPrefix) {
        std::filesystem::path folder;
        // With a prefix active, the new mapping must also be linked into the prefix; if either
        // step fails, the mapping is undone so that the shell and the prefix stay in step.
        if (!hostFolderOf(prefixDrives_.network, serverName(id), volumePath(p), folder) ||
            !linkPrefixDrive(prefixDrives_.prefix, letter, folder)) {
          unmapDrive(letter);
          return fail(r, kDosNetworkNameNotFound);
        }
        prefixLinked_[letter] = true;
      }
      r.ax = 0;
      return;
    }
    if (r.bl() == 3) {
      const int port = portOf(local);
      if (port < 0) return fail(r, kDosInvalidDrive);
      if (capture_[static_cast<std::size_t>(port)][kCaptureCaptured]) {
        return fail(r, kDosDuplicateRedirection);
      }
      // Leading separators are skipped, and the first separator after them splits server from
      // queue: "\\fs1\print" gives FS1 and PRINT, "print" gives the effective connection and
      // PRINT, and "\\a\b\c" gives queue "B\C".
      std::string text = upperCase(remote);
      std::size_t start = 0;
      while (start < text.size() && (text[start] == '\\' || text[start] == '/')) ++start;
      const auto sep = text.find_first_of("\\/", start);
      std::string server;
      std::string queue;
      if (sep == std::string::npos) {
        queue = text.substr(start);
      } else {
        server = text.substr(start, sep - start);
        queue = text.substr(sep + 1);
      }
      const uint8_t id = server.empty() ? effectiveConnection() : findServer(server);
      if (queue.empty() || !inUse(id)) return fail(r, kDosNetworkNameNotFound);
      if (capturePort(port, id, queue) != kOk) return fail(r, kDosNetworkNameNotFound);
      r.ax = 0;
      return;
    }
    // Device types other than 3 and 4 are refused.
    return fail(r, kDosInvalidParameter);
  }
  if (r.al() == 0x04) {
    // 5F04h tries a drive name first, then a printer port; a port that is not captured counts as
    // not redirected. An AL other than 03h or 04h returns with the registers unchanged.
    const int drive = driveOf(local);
    if (drive >= 0) {
      if (unmapDrive(static_cast<uint8_t>(drive)) != kOk) return fail(r, kDosRedirectionNotFound);
      r.ax = 0;
      return;
    }
    const int port = portOf(local);
    if (port < 0 || !capture_[static_cast<std::size_t>(port)][kCaptureCaptured]) {
      return fail(r, kDosRedirectionNotFound);
    }
    endCapture(port);
    r.ax = 0;
    return;
  }
}

}  // namespace brivane
