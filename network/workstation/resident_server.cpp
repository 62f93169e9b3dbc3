// The shell process of a workstation: one shell over the mapped tables, one thread per
// connected program, one call at a time. It ends when it has had no program for the idle
// time.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "frame.h"
#include "net_config.h"
#include "resident_platform.h"
#include "resident_shell.h"
#include "resident_wire.h"
#include "settings.h"
#include "shell.h"
#include "shell_codes.h"
#include "socket.h"
#include "workstation.h"

namespace brivane {
namespace {

using resident::Op;
using resident::Reader;
using resident::Writer;

// Bounds each accept wait, so the idle check in runResidentShell runs about every 100 ms even when
// no one connects.
constexpr int kAcceptPollMs = 100;
constexpr int kHelloTimeoutMs = 5000;

std::string inFolder(const std::string& folder, const char* file) {
  // The separator follows the folder's own style: Z:\w gives Z:\w\SHELL.PORT, while /tmp/w gives
  // /tmp/w/SHELL.PORT.
  const char sep = folder.find('\\') != std::string::npos ? '\\' : '/';
  return folder + sep + file;
}

// A connected program: its broadcast registration and the signals waiting for it.
struct Program {
  // Set and cleared by the program's own registering call; only registered programs receive
  // broadcast signals.
  bool registered = false;
  std::vector<uint16_t> signals;
};

class ShellProcess {
 public:
  ShellProcess(Shell& shell, uint8_t* tables, std::string token)
      : shell_(shell), tables_(tables), token_(std::move(token)) {
    // The shell's broadcast signal goes to every program that registered for it.
    ShellRegs r;
    r.ax = 0xDE00;
    r.dx = 0x05;
    ShellBuffers b;
    // The callback runs inside shell_ calls; within this class, later shell_ calls are made only
    // in answerFrame with mutex_ held, the same lock that guards programs_.
    b.callback = [this](uint16_t cx) {
      for (Program* p : programs_) {
        if (p->registered) p->signals.push_back(cx);
      }
    };
    shell_.call(r, b);
  }

  void serve(Socket socket) {
    // Lives on this thread's stack; its address is in programs_ only between the push below and
    // the removal at the end, both under mutex_.
    Program program;
    std::vector<uint8_t> frame;
    // The first frame must be the greeting with the workstation's token.
    if (recvFrame(socket, frame, kHelloTimeoutMs) != NetStatus::ok || !greeted(frame)) {
      sendFrame(socket, {0}, kHelloTimeoutMs);
      return;
    }
    if (sendFrame(socket, {resident::kWelcome}, kHelloTimeoutMs) != NetStatus::ok) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      programs_.push_back(&program);
    }
    // No timeout: a connected program may stay quiet as long as it likes; a receive error or a
    // closed connection ends the loop.
    while (recvFrame(socket, frame, -1) == NetStatus::ok) {
      std::vector<uint8_t> answer;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Each call is handled under mutex_, so programs are served one at a time; the answer is
        // sent after the lock is released, so a slow receiver does not hold up the others.
        if (!answerFrame(program, frame, answer)) break;
      }
      if (sendFrame(socket, answer, kFrameTimeoutMs) != NetStatus::ok) break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    programs_.remove(&program);
  }

 private:
  bool greeted(const std::vector<uint8_t>& frame) const {
    Reader rd(frame);
    if (static_cast<Op>(rd.u8()) != Op::hello) return false;
    // At most 64 bytes are read; a longer or malformed token leaves the reader failed and the
    // greeting refused.
    const std::string token = rd.text(64);
    if (!rd.ok() || token.size() != token_.size()) return false;
    // Compared whole, whatever the first difference.
    unsigned diff = 0;
    for (std::size_t i = 0; i < token.size(); ++i) diff |= static_cast<unsigned>(token[i] ^ token_[i]);
    return diff == 0;
  }

  // One call: false when the frame is malformed (the program is dropped).
  bool answerFrame(Program& program, const std::vector<uint8_t>& frame,
                   std::vector<uint8_t>& answer) {
    Reader rd(frame);
    const auto op = static_cast<Op>(rd.u8());
    Writer w;
    switch (op) {
      case Op::call: {
        ShellRegs r;
        // A call frame carries ax, bx, cx and dx, then three buffers (in, in2, out), each a
        // presence byte and a length-prefixed block of at most kMaxCallBuffer bytes, then the
        // registering flag.
        r.ax = rd.u16();
        r.bx = rd.u16();
        r.cx = rd.u16();
        r.dx = rd.u16();
        const bool hasIn = rd.u8() != 0;
        auto in = rd.bytes(resident::kMaxCallBuffer);
        const bool hasIn2 = rd.u8() != 0;
        auto in2 = rd.bytes(resident::kMaxCallBuffer);
        const bool hasOut = rd.u8() != 0;
        auto out = rd.bytes(resident::kMaxCallBuffer);
        const bool registering = rd.u8() != 0;
        if (!rd.ok()) return false;
        uint32_t pointer = resident::kNoPointer;
        // This registration is not passed to shell_: the constructor registered the shell once,
        // and here only this program's flag changes, with the registers answered as they were
        // sent.
        if (r.ah() == 0xDE && r.dl() == 0x05) {
          // Each program registers for itself; the shell's own callback fans out.
          program.registered = registering;
        } else {
          ShellBuffers b;
          if (hasIn) {
            b.in = in.data();
            b.inSize = in.size();
          }
          if (hasIn2) {
            b.in2 = in2.data();
            b.in2Size = in2.size();
          }
          // The out block the program sent becomes the buffer the shell writes into, and is sent
          // back whole in the answer.
          if (hasOut) {
            b.out = out.data();
            b.outSize = out.size();
          }
          shell_.call(r, b);
          // The shell's pointer is an address in this process's mapping, which each program maps
          // at its own address, so it travels as an offset: tables_ + 0x40 is sent as 0x40, and a
          // pointer outside the tables as kNoPointer.
          if (b.pointer >= tables_ && b.pointer < tables_ + kShellTablesSize) {
            pointer = static_cast<uint32_t>(b.pointer - tables_);
          }
        }
        // The answer holds the four registers, the carry byte, the pointer and the out block, then
        // the count and values of the signals queued for this program, which are cleared once
        // written.
        w.u16(r.ax).u16(r.bx).u16(r.cx).u16(r.dx).u8(r.carry ? 1 : 0).u32(pointer).bytes(out);
        w.u16(static_cast<uint16_t>(program.signals.size()));
        for (uint16_t cx : program.signals) w.u16(cx);
        program.signals.clear();
        break;
      }
      case Op::pollMessages: {
        shell_.pollMessages();
        w.u16(static_cast<uint16_t>(program.signals.size()));
        for (uint16_t cx : program.signals) w.u16(cx);
        program.signals.clear();
        break;
      }
      case Op::attach: {
        const std::string server = rd.text();
        if (!rd.ok()) return false;
        uint8_t id = 0;
        const uint16_t code = shell_.attach(server, id);
        w.u16(code).u8(id);
        break;
      }
      case Op::detach:
      case Op::logout:
      case Op::setPreferred:
      case Op::setPrimary:
      case Op::unmapDrive:
      case Op::setCurrentDrive: {
        const uint8_t v = rd.u8();
        if (!rd.ok()) return false;
        // setPreferred, setPrimary and setCurrentDrive give no code, so their answer is always
        // kOk.
        uint16_t code = kOk;
        if (op == Op::detach) code = shell_.detach(v);
        else if (op == Op::logout) code = shell_.logout(v);
        else if (op == Op::setPreferred) shell_.setPreferred(v);
        else if (op == Op::setPrimary) shell_.setPrimary(v);
        else if (op == Op::unmapDrive) code = shell_.unmapDrive(v);
        else shell_.setCurrentDrive(v);
        w.u16(code);
        break;
      }
      case Op::login: {
        const uint8_t id = rd.u8();
        const std::string user = rd.text();
        const std::string password = rd.text();
        if (!rd.ok()) return false;
        w.u16(shell_.login(id, user, password));
        break;
      }
      case Op::loginWithDigest: {
        const uint8_t id = rd.u8();
        const std::string user = rd.text();
        const auto digest = rd.bytes(16);
        // bytes(16) only caps the length, so a digest shorter than 16 bytes is refused here.
        if (!rd.ok() || digest.size() != 16) return false;
        w.u16(shell_.loginWithDigest(id, user, digest.data()));
        break;
      }
      case Op::loginDigest: {
        const uint8_t id = rd.u8();
        if (!rd.ok()) return false;
        std::array<uint8_t, 16> digest{};
        const bool found = shell_.loginDigest(id, digest);
        // When nothing is found, the found byte is 0 and an empty block follows, so the answer
        // always carries a length field.
        w.u8(found ? 1 : 0).bytes(digest.data(), found ? digest.size() : 0);
        break;
      }
      case Op::loggedInUser: {
        const uint8_t id = rd.u8();
        if (!rd.ok()) return false;
        w.text(shell_.loggedInUser(id));
        break;
      }
      case Op::connections:
        w.u8(shell_.preferred()).u8(shell_.primary()).u8(shell_.defaultConnection());
        w.u8(shell_.effectiveConnection());
        break;
      case Op::request: {
        const uint8_t id = rd.u8();
        const uint8_t function = rd.u8();
        const auto block = rd.bytes(kMaxFrame);
        if (!rd.ok()) return false;
        Block reply;
        const uint16_t code = shell_.request(id, function, block, reply);
        w.u16(code).bytes(reply);
        break;
      }
      case Op::mapDrive: {
        const uint8_t drive = rd.u8();
        const uint8_t id = rd.u8();
        const uint8_t base = rd.u8();
        const std::string path = rd.text();
        const bool temporary = rd.u8() != 0;
        if (!rd.ok()) return false;
        w.u16(shell_.mapDrive(drive, id, base, path, temporary));
        break;
      }
      case Op::drivePath: {
        const uint8_t drive = rd.u8();
        if (!rd.ok()) return false;
        uint8_t id = 0;
        std::string path;
        const uint16_t code = shell_.drivePath(drive, id, path);
        w.u16(code).u8(id).text(path);
        break;
      }
      case Op::allocTempHandle: {
        const uint8_t id = rd.u8();
        const uint8_t base = rd.u8();
        const std::string path = rd.text();
        if (!rd.ok()) return false;
        uint8_t handle = 0;
        uint8_t rights = 0;
        const uint16_t code = shell_.allocTempHandle(id, base, path, handle, rights);
        w.u16(code).u8(handle).u8(rights);
        break;
      }
      case Op::freeHandle: {
        const uint8_t id = rd.u8();
        const uint8_t handle = rd.u8();
        if (!rd.ok()) return false;
        w.u16(shell_.freeHandle(id, handle));
        break;
      }
      default:
        return false;
    }
    answer = w.frame();
    return true;
  }

  Shell& shell_;
  uint8_t* tables_;
  std::string token_;
  std::mutex mutex_;
  std::list<Program*> programs_;
};

// SHELL.ERR tells whoever started the shell why it failed, since a detached shell's stderr goes to
// /dev/null natively; a failure to write it is ignored.
void writeError(const std::string& folder, const std::string& why) {
  std::string ignored;
  resident::writePrivateFile(inFolder(folder, kShellErrorFile), why + "\n", ignored);
  std::fprintf(stderr, "bvshell: %s\n", why.c_str());
}

}  // namespace

int runResidentShell(const std::string& folder, int idleSeconds) {
  std::string error;
  if (!resident::makeFolder(folder, error)) {
    // Only stderr here: SHELL.ERR needs the folder that could not be made.
    std::fprintf(stderr, "bvshell: %s\n", error.c_str());
    return 1;
  }
  // One shell per workstation: a second one leaves the first to serve.
  if (!resident::takeLock(inFolder(folder, kShellLockFile))) return 0;

  resident::SharedFile tables;
  // create clears the tables, so each shell process starts from empty tables, after the lock has
  // made it the only shell of the folder.
  if (!tables.open(inFolder(folder, kShellTablesFile), kShellTablesSize, true, error)) {
    writeError(folder, error);
    return 1;
  }
  // Loaded as a workstation is: the network of BRIVANE_NET, the servers and logins of
  // the workstation settings, and BRIVANE_SERVER.
  WorkstationSettings settings;
  if (!loadWorkstationSettings(hostPathForProgram(workstationSettingsPath()), settings, error)) {
    writeError(folder, error);
    return 1;
  }
  if (const char* server = std::getenv("BRIVANE_SERVER")) {
    if (*server) settings.servers.insert(settings.servers.begin(), server);
  }
  auto workstation = startWorkstation(netConfigFromEnvironment(), settings, error,
                                      reinterpret_cast<ShellTables*>(tables.data()));
  if (!workstation) {
    writeError(folder, error);
    return 1;
  }

  Socket listener;
  uint16_t port = 0;
  // Port 0 lets the system choose a free port, which is then published in SHELL.PORT.
  if (Socket::listenOn("127.0.0.1", 0, listener, port) != NetStatus::ok) {
    writeError(folder, "cannot listen on the loopback address");
    return 1;
  }
  const std::string token = resident::randomToken();
  // The process object and the token exist before SHELL.PORT is written, so a program that reads
  // the file can connect and greet at once.
  ShellProcess process(*workstation->shell, tables.data(), token);
  const std::string portFile = inFolder(folder, kShellPortFile);
  if (!resident::writePrivateFile(portFile, std::to_string(port) + " " + token + " " +
                                                std::to_string(resident::processId()) + "\n",
                                  error)) {
    writeError(folder, error);
    return 1;
  }

  std::atomic<int> connected{0};
  std::list<std::thread> threads;
  using Clock = std::chrono::steady_clock;
  auto lastSeen = Clock::now();
  for (;;) {
    Socket client;
    const NetStatus s = listener.accept(kAcceptPollMs, client);
    if (s == NetStatus::ok) {
      ++connected;
      // Each thread takes its socket by move and refers to process and connected, which outlive it
      // because every thread is joined below before they go out of scope.
      threads.emplace_back([&process, &connected, c = std::move(client)]() mutable {
        process.serve(std::move(c));
        --connected;
      });
      continue;
    }
    if (s == NetStatus::failed) resident::sleepMs(kAcceptPollMs);  // no busy loop on errors
    // While any program is connected the idle clock restarts; with idleSeconds 10 the loop ends
    // about 10 s after the last program left, or after start if none came, and with 0 at the first
    // poll with no program.
    if (connected > 0) {
      lastSeen = Clock::now();
    } else if (Clock::now() - lastSeen >= std::chrono::seconds(idleSeconds)) {
      break;
    }
  }
  // No program is connected: every thread has ended or is ending.
  listener.close();
  std::remove(portFile.c_str());
  for (auto& t : threads) t.join();
  return 0;
}

}  // namespace brivane
