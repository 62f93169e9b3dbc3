// A program's side of the resident shell: every call is one frame to the shell process
// and one back; the tables are read and written in the mapped file, as the driver reads
// and writes the shell's memory.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "frame.h"
#include "net_config.h"
#include "resident_platform.h"
#include "resident_shell.h"
#include "resident_wire.h"
#include "shell_codes.h"
#include "socket.h"

namespace brivane {
namespace {

using resident::Op;
using resident::Reader;
using resident::Writer;

// Each connect attempt waits up to 2 s, while the whole wait for a shell, including starting one,
// is bounded by 20 s.
constexpr int kConnectTimeoutMs = 2000;
constexpr int kStartTimeoutMs = 20000;
// A call waits as long as the shell's request to a server may take.
constexpr int kCallTimeoutMs = 120000;

// The separator follows the folder's own style, so a folder holding any backslash gets a backslash
// before the file name, and any other folder gets a slash.
std::string inFolder(const std::string& folder, const char* file) {
  const char sep = folder.find('\\') != std::string::npos ? '\\' : '/';
  return folder + sep + file;
}

// A missing or unreadable file yields an empty string, which the callers take as "not there yet".
std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Every exchange with the shell goes through one mutex, so each answer frame is read by the caller
// that sent the request.
class ResidentShell : public ShellAccess {
 public:
  ResidentShell(Socket socket, std::unique_ptr<resident::SharedFile> tables)
      : socket_(std::move(socket)), file_(std::move(tables)) {}

  void call(ShellRegs& r, ShellBuffers& b) override {
    const uint8_t ah = r.ah();
    b.pointer = nullptr;
    // Splitting happens only when the caller really holds CX bytes; otherwise the write goes as a
    // single frame, cut to the buffer limit.
    if (ah == 0x40 && r.cx > resident::kMaxCallBuffer && b.in && b.inSize >= r.cx) {
      // A long write travels in pieces, each a write of its own.
      const uint16_t total = r.cx;
      // With a limit of N bytes, a write of 2N+1 bytes goes out as pieces of N, N and 1.
      for (std::size_t done = 0; done < total;) {
        ShellRegs piece = r;
        piece.cx = static_cast<uint16_t>(std::min<std::size_t>(resident::kMaxCallBuffer, total - done));
        ShellBuffers part;
        part.in = b.in + done;
        part.inSize = piece.cx;
        // Each piece is no longer than the limit, so this nested call takes the single-frame path
        // below.
        call(piece, part);
        // A failing piece hands its registers to the caller; the pieces before it stay written.
        if (piece.carry) {
          r = piece;
          return;
        }
        done += piece.cx;
      }
      // A complete write reports the whole count in AX, whatever counts the pieces returned.
      r.ax = total;
      r.carry = false;
      return;
    }
    Writer w(Op::call);
    w.u16(r.ax).u16(r.bx).u16(r.cx).u16(r.dx);
    // All three buffers are first capped at the frame limit, then narrowed below for the calls
    // whose length is known.
    std::size_t inSize = std::min(b.inSize, resident::kMaxCallBuffer);
    const std::size_t in2Size = std::min(b.in2Size, resident::kMaxCallBuffer);
    std::size_t outSize = std::min(b.outSize, resident::kMaxCallBuffer);
    // Only the bytes the call uses travel: the blocks by their length words, F2h by CX
    // and DX (the caller's buffer reaches to the end of its segment).
    auto word = [](const uint8_t* p) { return static_cast<std::size_t>(p[0] | (p[1] << 8)); };
    // A block's first word is its length, little-endian; a word of 0x0010 sends 2 + 16 = 18 bytes.
    if (ah >= 0xE0 && ah <= 0xE3) {
      if (b.in && inSize >= 2) inSize = std::min(inSize, 2 + word(b.in));
      if (b.out && outSize >= 2) outSize = std::min(outSize, 2 + word(b.out));
    } else if (ah == 0xF2) {
      inSize = std::min<std::size_t>(inSize, r.cx);
      outSize = std::min<std::size_t>(outSize, r.dx);
    } else if (ah == 0x40) {
      inSize = std::min<std::size_t>(inSize, r.cx);  // a write's data
    } else if (ah == 0x3D) {
      inSize = std::min<std::size_t>(inSize, 128);  // a DOS path with its terminator
    }
    // Each buffer goes as a presence byte and then its bytes; this order must match the order in
    // which the shell reads them.
    w.u8(b.in ? 1 : 0).bytes(b.in, b.in ? inSize : 0);
    w.u8(b.in2 ? 1 : 0).bytes(b.in2, b.in2 ? in2Size : 0);
    w.u8(b.out ? 1 : 0).bytes(b.out, b.out ? outSize : 0);
    // Only a registration (AH DEh, DL 05h) replaces the stored callback, and a registration
    // without one clears it; the shell only learns whether there is one.
    const bool registration = ah == 0xDE && r.dl() == 0x05;
    if (registration) callback_ = b.callback;
    w.u8(registration && b.callback ? 1 : 0);
    std::vector<uint8_t> answer;
    std::vector<uint16_t> signals;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The lock covers just the round trip, so the callbacks below run unlocked and may call the
      // shell again without blocking on the mutex.
      if (!roundTrip(w, answer)) {
        // The shell is gone: the call fails as one to a missing shell would.
        r.setAl(kUnsupported);
        // For AH 5Fh a lost shell also sets carry with the DOS invalid-parameter code.
        if (ah == 0x5F) {
          r.carry = true;
          r.ax = kDosInvalidParameter;
        }
        return;
      }
    }
    // The answer holds the four registers, the carry byte, the table offset, the out bytes and
    // then the queued signals, in that order.
    Reader rd(answer);
    r.ax = rd.u16();
    r.bx = rd.u16();
    r.cx = rd.u16();
    r.dx = rd.u16();
    r.carry = rd.u8() != 0;
    const uint32_t pointer = rd.u32();
    const auto out = rd.bytes();
    const uint16_t count = rd.u16();
    for (uint16_t k = 0; k < count && rd.ok(); ++k) signals.push_back(rd.u16());
    // On a short answer no bytes are copied out and the pointer stays null.
    if (!rd.ok()) return;
    // The copy never exceeds the size that was sent, which the caller's buffer already holds.
    if (b.out && !out.empty()) std::memcpy(b.out, out.data(), std::min(out.size(), outSize));
    // The shell answers with an offset into the mapped tables, and it becomes an address only when
    // it lies inside them.
    if (pointer != resident::kNoPointer && pointer < kShellTablesSize) {
      b.pointer = file_->data() + pointer;
    }
    // Broadcast signals that came while this program was away reach its callback now.
    for (uint16_t cx : signals) {
      if (callback_) callback_(cx);
    }
  }

  // This fetches the signals queued for this program when it is making no calls, and hands each to
  // the registered callback.
  void pollMessages() override {
    std::vector<uint8_t> a;
    if (!ask(Writer(Op::pollMessages), a)) return;
    Reader rd(a);
    const uint16_t count = rd.u16();
    std::vector<uint16_t> signals;
    for (uint16_t k = 0; k < count && rd.ok(); ++k) signals.push_back(rd.u16());
    if (!rd.ok()) return;
    for (uint16_t cx : signals) {
      if (callback_) callback_(cx);
    }
  }

  // The id is cleared first, so a lost shell or a short answer leaves 0 with kConnectionLost.
  uint16_t attach(const std::string& server, uint8_t& id) override {
    id = 0;
    std::vector<uint8_t> a;
    if (!ask(Writer(Op::attach).text(server), a)) return kConnectionLost;
    Reader rd(a);
    const uint16_t code = rd.u16();
    id = rd.u8();
    return rd.ok() ? code : kConnectionLost;
  }
  uint16_t detach(uint8_t id) override { return codeOf(Writer(Op::detach).u8(id)); }
  uint16_t logout(uint8_t id) override { return codeOf(Writer(Op::logout).u8(id)); }
  uint16_t login(uint8_t id, const std::string& user, const std::string& password) override {
    return codeOf(Writer(Op::login).u8(id).text(user).text(password));
  }
  uint16_t loginWithDigest(uint8_t id, const std::string& user,
                           const uint8_t* digest16) override {
    return codeOf(Writer(Op::loginWithDigest).u8(id).text(user).bytes(digest16, 16));
  }
  // A digest is returned only when the shell says it has one and sends all 16 bytes.
  bool loginDigest(uint8_t id, std::array<uint8_t, 16>& digest) const override {
    std::vector<uint8_t> a;
    if (!ask(Writer(Op::loginDigest).u8(id), a)) return false;
    Reader rd(a);
    const bool found = rd.u8() != 0;
    const auto d = rd.bytes(16);
    if (!rd.ok() || !found || d.size() != 16) return false;
    std::copy(d.begin(), d.end(), digest.begin());
    return true;
  }
  std::string loggedInUser(uint8_t id) const override {
    std::vector<uint8_t> a;
    if (!ask(Writer(Op::loggedInUser).u8(id), a)) return {};
    Reader rd(a);
    const std::string user = rd.text();
    return rd.ok() ? user : std::string();
  }

  // Each getter makes its own round trip for the four connection bytes and picks one by index.
  uint8_t preferred() const override { return connections(0); }
  uint8_t primary() const override { return connections(1); }
  uint8_t defaultConnection() const override { return connections(2); }
  uint8_t effectiveConnection() const override { return connections(3); }
  // The shell's answer code is dropped here.
  void setPreferred(uint8_t id) override { codeOf(Writer(Op::setPreferred).u8(id)); }
  void setPrimary(uint8_t id) override { codeOf(Writer(Op::setPrimary).u8(id)); }

  // The reply stays empty on any failure, and the shell's code is returned otherwise.
  uint16_t request(uint8_t id, uint8_t function, const Block& block, Block& reply) override {
    reply.clear();
    std::vector<uint8_t> a;
    if (!ask(Writer(Op::request).u8(id).u8(function).bytes(block), a)) return kConnectionLost;
    Reader rd(a);
    const uint16_t code = rd.u16();
    reply = rd.bytes();
    if (!rd.ok()) {
      reply.clear();
      return kConnectionLost;
    }
    return code;
  }

  uint16_t mapDrive(uint8_t drive, uint8_t id, uint8_t base, const std::string& path,
                    bool temporary) override {
    return codeOf(Writer(Op::mapDrive).u8(drive).u8(id).u8(base).text(path).u8(temporary ? 1 : 0));
  }
  uint16_t unmapDrive(uint8_t drive) override { return codeOf(Writer(Op::unmapDrive).u8(drive)); }
  // The outputs change only after the whole answer has been read.
  uint16_t drivePath(uint8_t drive, uint8_t& id, std::string& path) override {
    id = 0;
    path.clear();
    std::vector<uint8_t> a;
    if (!ask(Writer(Op::drivePath).u8(drive), a)) return kConnectionLost;
    Reader rd(a);
    const uint16_t code = rd.u16();
    const uint8_t gotId = rd.u8();
    const std::string gotPath = rd.text();
    if (!rd.ok()) return kConnectionLost;
    id = gotId;
    path = gotPath;
    return code;
  }
  void setCurrentDrive(uint8_t drive) override { codeOf(Writer(Op::setCurrentDrive).u8(drive)); }
  uint16_t allocTempHandle(uint8_t id, uint8_t base, const std::string& path, uint8_t& handle,
                           uint8_t& rights) override {
    handle = 0;
    rights = 0;
    std::vector<uint8_t> a;
    if (!ask(Writer(Op::allocTempHandle).u8(id).u8(base).text(path), a)) return kConnectionLost;
    Reader rd(a);
    const uint16_t code = rd.u16();
    const uint8_t h = rd.u8();
    const uint8_t rr = rd.u8();
    if (!rd.ok()) return kConnectionLost;
    handle = h;
    rights = rr;
    return code;
  }
  uint16_t freeHandle(uint8_t id, uint8_t handle) override {
    return codeOf(Writer(Op::freeHandle).u8(id).u8(handle));
  }

  // The tables are read straight from the mapped file, with no frame to the shell.
  ShellTables& tables() override { return *reinterpret_cast<ShellTables*>(file_->data()); }
  const ShellTables& tables() const override {
    return *reinterpret_cast<const ShellTables*>(file_->data());
  }

  // The greeting: the token of SHELL.PORT, so that only the workstation's own programs
  // (those that may read the folder) reach its logged-in connections.
  bool hello(const std::string& token) {
    // The greeting succeeds only on a single kWelcome byte.
    std::vector<uint8_t> a;
    if (!ask(Writer(Op::hello).text(token), a)) return false;
    return a.size() == 1 && a[0] == resident::kWelcome;
  }

 private:
  // Callers hold mutex_. A failed send or receive closes the socket, so every later call fails at
  // once on the validity check.
  bool roundTrip(const Writer& w, std::vector<uint8_t>& answer) const {
    if (!socket_.valid()) return false;
    if (sendFrame(socket_, w.frame(), kCallTimeoutMs) != NetStatus::ok ||
        recvFrame(socket_, answer, kCallTimeoutMs) != NetStatus::ok) {
      socket_.close();
      return false;
    }
    return true;
  }
  bool ask(const Writer& w, std::vector<uint8_t>& answer) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return roundTrip(w, answer);
  }
  uint16_t codeOf(const Writer& w) {
    std::vector<uint8_t> a;
    if (!ask(w, a)) return kConnectionLost;
    Reader rd(a);
    const uint16_t code = rd.u16();
    return rd.ok() ? code : kConnectionLost;
  }
  // An answer of fewer than four bytes, or none, gives connection 0.
  uint8_t connections(int which) const {
    std::vector<uint8_t> a;
    if (!ask(Writer(Op::connections), a) || a.size() < 4) return 0;
    return a[static_cast<std::size_t>(which)];
  }

  // It is mutable so that the const getters can lock it and use the socket.
  mutable std::mutex mutex_;
  mutable Socket socket_;
  std::unique_ptr<resident::SharedFile> file_;
  BroadcastCallback callback_;
};

// The shell's address in SHELL.PORT; false while there is none.
bool readPortFile(const std::string& folder, uint16_t& port, std::string& token) {
  // SHELL.PORT holds a port, a 32-character token and a number, and all three must parse; a port
  // of 0 or above 65535 is refused.
  std::istringstream in(readText(inFolder(folder, kShellPortFile)));
  unsigned long p = 0;
  unsigned long pid = 0;
  if (!(in >> p >> token >> pid) || p == 0 || p > 65535 || token.size() != 32) return false;
  port = static_cast<uint16_t>(p);
  return true;
}

// BRIVANE_SHELL_PROGRAM, when set and not empty, overrides the shell's default place beside this
// program's module.
std::string shellProgram() {
  if (const char* p = std::getenv("BRIVANE_SHELL_PROGRAM")) {
    if (*p) return hostPathForProgram(p);
  }
  const std::string dir = resident::moduleFolder();
  const char sep = dir.find('\\') != std::string::npos ? '\\' : '/';
  return dir + sep + resident::shellProgramName();
}

}  // namespace

// An unset or empty BRIVANE_SHELL gives an empty folder.
std::string residentShellFolder() {
  const char* v = std::getenv("BRIVANE_SHELL");
  return v && *v ? hostPathForProgram(v) : std::string();
}

// The loop first tries the shell named in SHELL.PORT, and starts one only if none answers. It then
// polls until the shell answers, writes an error or the 20 s run out.
std::unique_ptr<ShellAccess> connectResidentShell(const std::string& folder,
                                                  std::string& error) {
  if (!resident::makeFolder(folder, error)) return nullptr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  // At most one shell is started per call; after that, the loop waits for it.
  bool started = false;
  while (std::chrono::steady_clock::now() < deadline) {
    uint16_t port = 0;
    std::string token;
    if (readPortFile(folder, port, token)) {
      Socket s;
      auto file = std::make_unique<resident::SharedFile>();
      std::string mapError;
      // The shell makes its tables before it writes SHELL.PORT.
      if (Socket::connectTo("127.0.0.1", port, kConnectTimeoutMs, s) == NetStatus::ok &&
          file->open(inFolder(folder, kShellTablesFile), kShellTablesSize, false, mapError)) {
        auto shell = std::make_unique<ResidentShell>(std::move(s), std::move(file));
        if (shell->hello(token)) return shell;
      }
    }
    if (started) {
      // Once a start was made, any text in the error file ends the wait with that text.
      const std::string why = readText(inFolder(folder, kShellErrorFile));
      if (!why.empty()) {
        error = "the workstation shell did not start: " + why;
        return nullptr;
      }
    } else {
      // No shell answers: start one (a second start while another starts ends at once).
      std::remove(inFolder(folder, kShellErrorFile).c_str());
      if (!resident::startDetached(shellProgram(), {folder}, error)) return nullptr;
      started = true;
    }
    // Polling every 50 ms gives about 400 tries within the start timeout.
    resident::sleepMs(50);
  }
  // This is reached when the deadline passes with no answer and no error text.
  error = "the workstation shell in " + folder + " does not answer";
  return nullptr;
}

}  // namespace brivane
