// The workstation DOS in each processor mode: memory, the multiplex answers, the shell
// reached through INT 21h with far pointers, DPMI, and the broadcast signal.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "caller_block.h"
#include "fake_network.h"
#include "shell.h"
#include "workstation_dos.h"

namespace brivane {
namespace dos {
namespace {

// A 12-byte network address that differs only in byte 9, so each test server can be given its own.
std::vector<uint8_t> addr(uint8_t last) { return {0x7F, 0, 0, 1, 0, 0, 0, 0, 0, last, 0x04, 0x51}; }

// Member order matters: the fake network is built before the shell that uses it, and the shell
// before the DOS that gets its address.
struct Machine {
  test::FakeNetwork net;
  Shell shell{net};
  WorkstationDos dos;
  explicit Machine(Mode mode, bool device = true) : dos(&shell, MachineSettings{mode, device}) {
    net.servers["FS1"].address = addr(5);
    uint8_t id = 0;
    EXPECT_EQ(shell.attach("FS1", id), 0);
  }
};

// Traced values: a = 0x1000 and b = 0x1004. After a is freed, the 2-paragraph block fits at 0x1000
// before b. The 0xFFFF request is larger than all of conventional memory.
TEST(DosMemory, BlocksSelectorsAndResidentMemory) {
  Memory m;
  uint16_t a = 0, b = 0;
  ASSERT_TRUE(m.allocate(4, a));
  ASSERT_TRUE(m.allocate(4, b));
  EXPECT_EQ(b, a + 4);
  EXPECT_TRUE(m.release(a));
  uint16_t c = 0;
  ASSERT_TRUE(m.allocate(2, c));
  EXPECT_EQ(c, a) << "first fit reuses the freed block";
  EXPECT_FALSE(m.allocate(0xFFFF, c));

  // A real-mode address and a selector for the same segment reach the same bytes.
  m.real(b, 3, 1)[0] = 0x5A;
  // The first descriptor taken, so index 16, selector 0x87.
  const uint16_t sel = m.selectorForSegment(b);
  ASSERT_NE(sel, 0);
  EXPECT_EQ(m.prot(sel, 3, 1)[0], 0x5A);
  // The cached selector comes back; no second slot is taken.
  EXPECT_EQ(m.selectorForSegment(b), sel);

  // Caller memory behind a selector; the selector read as a segment is other memory.
  uint8_t own[32] = {};
  const uint16_t hs = m.selectorForHost(own, sizeof own);
  ASSERT_NE(hs, 0);
  EXPECT_EQ(m.prot(hs, 4, 1), own + 4);
  EXPECT_EQ(m.prot(hs, 30, 4), nullptr) << "beyond the limit";
  // Read as a segment, 0x8F points into the arena at linear 0x8F4, not into `own`.
  EXPECT_NE(m.real(hs, 4, 1), own + 4);
  EXPECT_LT(hs, Memory::kFirstFreeSegment);
  EXPECT_TRUE(m.freeSelector(hs));
  // Once freed, the slot is unused and descriptor() rejects the selector.
  EXPECT_EQ(m.prot(hs, 0, 1), nullptr);

  // Resident memory gets a segment of its own.
  uint8_t table[48] = {};
  // The first mapping, so segment 0xC000.
  const uint16_t rs = m.mapResident(table, sizeof table);
  EXPECT_EQ(m.real(rs, 47, 1), table + 47);
  // 47 + 2 runs one byte past the 48-byte table.
  EXPECT_EQ(m.real(rs, 47, 2), nullptr);
  FarPtr where;
  ASSERT_TRUE(m.realAddress(table + 10, where));
  EXPECT_EQ(m.real(where.seg, where.off, 1), table + 10);
}

// AX = 1686h is returned unchanged only in real mode, where there is no DPMI. AL from 1600h is 3
// only in enhanced mode. 1684h hands out the device entry only when the device is loaded.
TEST(WorkstationDos, MultiplexAnswersPerMode) {
  struct Case {
    Mode mode;
    bool device;
    uint16_t ax1686;
    uint8_t al1600;
    FarPtr entry;
  } cases[] = {
      {Mode::real, true, 0x1686, 0, {}},
      {Mode::standard, true, 0, 0, {}},
      {Mode::enhanced, true, 0, 3, WorkstationDos::kVirtualDeviceEntry},
      {Mode::enhanced, false, 0, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(modeName(c.mode)) + (c.device ? " with device" : " without device"));
    Machine m(c.mode, c.device);
    Regs r;
    r.ax = 0x1686;
    m.dos.int2F(r);
    EXPECT_EQ(r.ax, c.ax1686);
    r = Regs{};
    r.ax = 0x1600;
    m.dos.int2F(r);
    EXPECT_EQ(r.al(), c.al1600);
    r = Regs{};
    r.ax = 0x1684;
    r.bx = 0x001A;
    // ES:DI start out nonzero, so the 0:0 expected in the other cases shows that the call cleared
    // them.
    r.es = 0x1234;
    r.di = 0x5678;
    m.dos.int2F(r);
    EXPECT_EQ((FarPtr{r.es, r.di}), c.entry);
  }
}

// E2h with a request and a reply block in caller memory; returns AL, fills `reply`.
uint8_t request(WorkstationDos& dos, CallerBlock& req, CallerBlock& rep) {
  // The two leading bytes are the request's length, low byte first.
  const uint8_t block[] = {2, 0, 0x06, 0x01};  // GetVolumeName of volume 1
  std::memcpy(req.data(), block, sizeof block);
  // Gives the reply room as 17, low byte first, so an unchanged 17 later means that no reply was
  // written.
  rep.data()[0] = 17;
  rep.data()[1] = 0;
  Regs r;
  r.ax = 0xE200;
  // The offsets are forced to 0, so this relies on each block starting at offset 0 of its segment
  // or selector.
  r.ds = req.ptr().seg;
  r.si = 0;
  r.es = rep.ptr().seg;
  r.di = 0;
  dos.int21(r);
  return r.al();
}

// In standard mode an E2h issued with protected-mode pointers is not translated to real mode. The
// request then never reaches the server, and the reply block keeps its 17.
TEST(WorkstationDos, ShellBuffersReachTheShellExceptUntranslatedInStandardMode) {
  struct Case {
    Mode mode;
    bool reaches;
  } cases[] = {{Mode::real, true}, {Mode::standard, false}, {Mode::enhanced, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(modeName(c.mode));
    Machine m(c.mode);
    CallerBlock req(m.dos, 64), rep(m.dos, 64);
    ASSERT_TRUE(req.ok() && rep.ok());
    request(m.dos, req, rep);
    const auto& seen = m.net.servers["FS1"].seen;
    // Reached only if the last request the fake server saw is exactly the 4-byte block that was
    // sent.
    const bool reached = !seen.empty() && seen.back() == std::vector<uint8_t>({2, 0, 0x06, 0x01});
    EXPECT_EQ(reached, c.reaches);
    if (c.reaches) {
      // The reply's length word was rewritten, from 17 to 6.
      EXPECT_EQ(rep.data()[0], 6);
      EXPECT_EQ(rep.data()[2], 0x11);
    } else {
      EXPECT_EQ(rep.data()[0], 17) << "the caller's reply block is not the shell's";
    }
  }
}

TEST(WorkstationDos, StandardModeRealCallThroughConventionalBlocks) {
  Machine m(Mode::standard);
  uint16_t segA = 0, selA = 0, segB = 0, selB = 0;
  // 36 paragraphs = 576 bytes each; the segment is for the real-mode call and the selector for the
  // program's own access to the same bytes.
  ASSERT_TRUE(m.dos.dpmiAllocDosMemory(36, segA, selA));
  ASSERT_TRUE(m.dos.dpmiAllocDosMemory(36, segB, selB));
  const uint8_t block[] = {2, 0, 0x06, 0x01};
  std::memcpy(m.dos.memory().prot(selA, 0, 4), block, 4);
  m.dos.memory().prot(selB, 0, 2)[0] = 17;
  Regs rm;
  rm.ax = 0xE200;
  rm.ds = segA;
  rm.es = segB;
  // The real-mode registers carry the segments, so the shell reaches both blocks with no
  // translation.
  ASSERT_TRUE(m.dos.dpmiSimulateRealInt(0x21, rm));
  EXPECT_EQ(rm.al(), 0);
  EXPECT_EQ(m.dos.memory().prot(selB, 0, 3)[2], 0x11);
  EXPECT_TRUE(m.dos.dpmiFreeDosMemory(selA));
  EXPECT_TRUE(m.dos.dpmiFreeDosMemory(selB));
  Machine r(Mode::real);
  // rm still holds machine m's segments, but real mode refuses the DPMI call before using them.
  EXPECT_FALSE(r.dos.dpmiSimulateRealInt(0x21, rm)) << "no DPMI in real mode";
}

// EF04h returns ES:SI to a table of 8 entries of 48 bytes each; entry 0 holds the attached
// server's name.
TEST(WorkstationDos, TablesAreTheShellsOwnMemory) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(modeName(mode));
    Machine m(mode);
    Regs r;
    r.ax = 0xEF04;
    if (mode == Mode::standard) {
      ASSERT_TRUE(m.dos.dpmiSimulateRealInt(0x21, r));
      // Real mode hands back a segment, which is turned into a selector in place before resolving.
      ASSERT_TRUE(m.dos.dpmiSegmentToDescriptor(r.es, r.es));
    } else {
      m.dos.int21(r);
    }
    uint8_t* names = m.dos.resolve(FarPtr{r.es, r.si}, 8 * 48);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(names), "FS1");
    // Writes entry 1 through the resolved pointer; the shell sees the change, so the pointer
    // reaches the shell's own table and not a copy.
    names[48] = 'X';  // the driver writes the table in place
    EXPECT_EQ(m.shell.serverNameTable()[48], 'X');
  }
}

// With no shell loaded, the DCh call leaves AX and CX as they were.
TEST(WorkstationDos, NoShellLeavesTheRegisters) {
  WorkstationDos dos(nullptr, MachineSettings{Mode::real, false});
  Regs r;
  r.ax = 0xDC00;
  r.cx = 0;
  dos.int21(r);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.ax, 0xDC00);
}

TEST(WorkstationDos, BroadcastSignalPerMode) {
  // Real mode: the multiplex call 7A85h through the program's INT 2Fh chain.
  {
    Machine m(Mode::real);
    int seen = 0;
    // The previous handler is kept so that every call other than 7A85h is passed down the chain.
    const Vector previous = m.dos.int2FVector();
    m.dos.setInt2FVector(std::make_shared<const Handler>([&](Regs& r) {
      if (r.ax == 0x7A85) ++seen;
      else (*previous)(r);
    }));
    m.shell.deliverBroadcast("hello");
    EXPECT_EQ(seen, 1);
  }
  // Enhanced mode: only while the virtual device was told to signal (entry AX = 0).
  {
    Machine m(Mode::enhanced);
    int seen = 0;
    // Counts only 7A85h calls; all others are swallowed.
    m.dos.setInt2FVector(std::make_shared<const Handler>([&](Regs& r) { seen += r.ax == 0x7A85; }));
    m.shell.deliverBroadcast("one");
    EXPECT_EQ(seen, 0);
    Regs e;
    e.ax = 0;
    m.dos.callEntry(WorkstationDos::kVirtualDeviceEntry, e);
    m.shell.deliverBroadcast("two");
    EXPECT_EQ(seen, 1);
    e.ax = 1;
    m.dos.callEntry(WorkstationDos::kVirtualDeviceEntry, e);
    m.shell.deliverBroadcast("three");
    EXPECT_EQ(seen, 1);
  }
  // Standard mode: the real-mode callback registered with DEh DL = 05h.
  {
    Machine m(Mode::standard);
    uint16_t cx = 0xFFFF;
    FarPtr cb;
    // The callback records CX and clears it, so CX holds what the shell passed on its last
    // delivery.
    ASSERT_TRUE(m.dos.dpmiAllocCallback([&](Regs& r) { cx = r.cx; r.cx = 0; }, cb));
    Regs r;
    r.ax = 0xDE00;
    r.dx = 0x05;
    // BX:CX carries the real-mode callback address from the DPMI allocation.
    r.bx = cb.seg;
    r.cx = cb.off;
    ASSERT_TRUE(m.dos.dpmiSimulateRealInt(0x21, r));
    m.shell.deliverBroadcast("a");
    m.shell.deliverBroadcast("b");
    // Two deliveries have been made, so the last callback saw CX = 2.
    EXPECT_EQ(cx, 2) << "the shell hands over the number of waiting messages";
    r = Regs{};
    r.ax = 0xDE00;
    r.dx = 0x0003;  // messages held: no signal
    ASSERT_TRUE(m.dos.dpmiSimulateRealInt(0x21, r));
    // Reset to a value the callback cannot leave, so an unchanged 0xFFFF shows it was never
    // called.
    cx = 0xFFFF;
    m.shell.deliverBroadcast("c");
    EXPECT_EQ(cx, 0xFFFF);
  }
}

TEST(WorkstationDos, CallerBlocksPerMode) {
  for (Mode mode : {Mode::real, Mode::standard}) {
    SCOPED_TRACE(modeName(mode));
    Machine m(mode);
    CallerBlock b(m.dos, 100);
    ASSERT_TRUE(b.ok());
    // In both modes the far pointer 10 bytes in resolves to the block's own byte 10, and at least
    // the remaining 90 bytes are reachable.
    EXPECT_EQ(m.dos.resolve(b.ptr(10), 1), b.data() + 10);
    EXPECT_EQ(m.dos.room(b.ptr(10)) >= 90u, true);
  }
}

}  // namespace
}  // namespace dos
}  // namespace brivane

namespace brivane {
namespace dos {
namespace {

namespace fs = std::filesystem;

// Issues a DOS call with a path in caller memory; returns AX with the carry as -1 * AX.
int pathCall(WorkstationDos& dos, uint16_t ax, const std::string& path) {
  CallerBlock b(dos, 256);
  // Copies the terminating zero with the path.
  std::memcpy(b.data(), path.c_str(), path.size() + 1);
  Regs r;
  r.ax = ax;
  r.ds = b.ptr().seg;
  r.dx = b.ptr().off;
  dos.int21(r);
  // Success gives 0 whatever AX holds; a failure gives minus the DOS error in AX.
  return r.carry() ? -static_cast<int>(r.ax) : 0;
}

std::string currentDir(WorkstationDos& dos, uint8_t drivePlusOne) {
  CallerBlock b(dos, 64);
  Regs r;
  r.ax = 0x4700;
  // DL 0 means the current drive, 1 A:, 3 C:, and so on.
  r.dx = drivePlusOne;
  r.ds = b.ptr().seg;
  r.si = b.ptr().off;
  dos.int21(r);
  // The error code is folded into the string so the test can compare it with an expected one.
  if (r.carry()) return "<error " + std::to_string(r.ax) + ">";
  return reinterpret_cast<const char*>(b.data());
}

TEST(WorkstationDos, DirectoriesOnLocalDrivesInEachMode) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(modeName(mode));
    const fs::path root = fs::temp_directory_path() / ("dos_dirs_" + std::string(modeName(mode)));
    fs::remove_all(root);
    fs::create_directories(root / "WINDOWS");
    test::FakeNetwork net;
    Shell shell(net);
    MachineSettings settings(mode);
    settings.localDrives['C'] = root.string();
    WorkstationDos dos(&shell, settings);

    Regs r;
    r.ax = 0x1900;
    dos.int21(r);
    // AL counts drives from 0 = A:, so 2 is C:, the only local drive configured.
    EXPECT_EQ(r.al(), 2) << "C: is current";
    EXPECT_EQ(currentDir(dos, 0), "");
    EXPECT_EQ(pathCall(dos, 0x3B00, "C:\\WINDOWS"), 0);
    EXPECT_EQ(currentDir(dos, 3), "WINDOWS");
    EXPECT_EQ(pathCall(dos, 0x3900, "SYSTEM"), 0) << "relative to the current directory";
    EXPECT_TRUE(fs::is_directory(root / "WINDOWS" / "SYSTEM"));
    // The standard DOS error codes follow: 5 access denied, 3 path not found, 16 removing the
    // current directory, 15 invalid drive.
    EXPECT_EQ(pathCall(dos, 0x3900, "SYSTEM"), -5) << "exists";
    EXPECT_EQ(pathCall(dos, 0x3900, "\\NO\\SUCH"), -3);
    // Traced from WINDOWS: into SYSTEM, up to WINDOWS, up to the root, then down into
    // WINDOWS\SYSTEM.
    EXPECT_EQ(pathCall(dos, 0x3B00, "SYSTEM\\..\\..\\WINDOWS\\SYSTEM"), 0);
    EXPECT_EQ(currentDir(dos, 0), "WINDOWS\\SYSTEM");
    EXPECT_EQ(pathCall(dos, 0x3A00, "C:\\WINDOWS\\SYSTEM"), -16) << "the current directory";
    EXPECT_EQ(pathCall(dos, 0x3B00, ".."), 0);
    // After moving up to WINDOWS, SYSTEM is no longer current and can be removed.
    EXPECT_EQ(pathCall(dos, 0x3A00, "SYSTEM"), 0);
    EXPECT_FALSE(fs::exists(root / "WINDOWS" / "SYSTEM"));
    EXPECT_EQ(pathCall(dos, 0x3B00, "\\..\\"), -3) << "nothing above the root";
    EXPECT_EQ(pathCall(dos, 0x3B00, "Q:\\"), -15);
    // Drive 17 is Q:, which is not configured.
    EXPECT_EQ(currentDir(dos, 17), "<error 15>");
    fs::remove_all(root);
  }
}

}  // namespace
}  // namespace dos
}  // namespace brivane

#ifdef DOS_TESTS_LOCAL_SERVER
#include "network.h"
#include "resolver.h"
#include "workstation.h"

namespace brivane {
namespace dos {
namespace {

// Server FS1 in a fresh folder below the temporary directory, with a connector to it;
// the folder goes with the object.
struct DosNetwork {
  fs::path net;
  std::unique_ptr<ServerConnector> connector;
  // Removes the server's folder when the test ends, whether or not it passed.
  ~DosNetwork() { fs::remove_all(net); }
};
// The supervisor password the test server is created with and that logIn uses.
constexpr char kSupervisorPassword[] = "Dos-Test-Secret";

// Uses ASSERT in a void function, so each caller wraps the call in ASSERT_NO_FATAL_FAILURE to stop
// on failure.
void makeNetwork(const std::string& name, DosNetwork& n, std::vector<std::string> queues = {}) {
  n.net = fs::temp_directory_path() / name;
  // Clears any folder a previous run left, so each run starts from a new server.
  fs::remove_all(n.net);
  server::InitOptions init;
  init.server = "FS1";
  init.supervisorPassword = kSupervisorPassword;
  init.queues = std::move(queues);
  std::string error;
  ASSERT_TRUE(server::initServer(n.net, init, &error)) << error;
  n.connector = makeLocalConnector(n.net.string(), error);
  ASSERT_TRUE(n.connector) << error;
}

// Attaches `shell` to FS1 and logs in as SUPERVISOR; the connection in `id`.
void logIn(Shell& shell, uint8_t& id) {
  ASSERT_EQ(shell.attach("FS1", id), 0);
  ASSERT_EQ(shell.login(id, "SUPERVISOR", kSupervisorPassword), 0);
}

TEST(WorkstationDos, DirectoriesOnANetworkDrive) {
  DosNetwork n;
  ASSERT_NO_FATAL_FAILURE(makeNetwork("dos_dirs_network", n));
  Shell shell(*n.connector);
  uint8_t id = 0;
  ASSERT_NO_FATAL_FAILURE(logIn(shell, id));
  // Drive index 5 is F:, mapped to the root of SYS:.
  ASSERT_EQ(shell.mapDrive(5, id, 0, "SYS:"), 0);
  WorkstationDos dos(&shell, MachineSettings(Mode::standard));

  EXPECT_EQ(pathCall(dos, 0x3B00, "F:\\public"), 0);
  // DL = 6 asks for F:.
  EXPECT_EQ(currentDir(dos, 6), "public");
  EXPECT_EQ(pathCall(dos, 0x3900, "F:NEWDIR"), 0) << "relative to F:'s current directory";
  std::string host;
  // Finds the host directory behind the network path, to check the DOS call on the host file
  // system.
  ASSERT_EQ(resolveNetworkPath(shell, "SYS:PUBLIC\\NEWDIR", host), 0);
  EXPECT_TRUE(fs::is_directory(host));
  EXPECT_EQ(pathCall(dos, 0x3A00, "F:\\PUBLIC\\NEWDIR"), 0);
  EXPECT_FALSE(fs::exists(host));
  EXPECT_EQ(pathCall(dos, 0x3B00, "F:\\NOSUCH"), -3);
}

// An E3h request at the shell's register-level call (as real mode reaches it): AL, and
// the reply's bytes.
uint8_t bindery(Shell& shell, const std::vector<uint8_t>& request, uint16_t room,
                std::vector<uint8_t>& reply) {
  // The request goes in with a 2-byte length prefix, low byte first.
  std::vector<uint8_t> in{static_cast<uint8_t>(request.size()), static_cast<uint8_t>(request.size() >> 8)};
  in.insert(in.end(), request.begin(), request.end());
  // The reply buffer starts with its room; after the call those two bytes hold the reply's actual
  // length.
  std::vector<uint8_t> out(room + 2u, 0);
  out[0] = static_cast<uint8_t>(room);
  out[1] = static_cast<uint8_t>(room >> 8);
  ShellRegs r;
  r.ax = 0xE300;
  ShellBuffers b;
  b.in = in.data();
  b.inSize = in.size();
  b.out = out.data();
  b.outSize = out.size();
  // Calls the shell directly with host buffers, bypassing the DOS and its address translation.
  shell.call(r, b);
  reply.assign(out.begin() + 2, out.begin() + 2 + (out[0] | out[1] << 8));
  return r.al();
}

// INT 21h 3Dh / 40h / 3Eh: AX, or minus the DOS error when carry is set.
int fileCall(WorkstationDos& dos, uint16_t ax, uint16_t bx, const std::string& data) {
  CallerBlock b(dos, data.size() + 1);
  std::copy(data.begin(), data.end(), b.data());
  Regs r;
  r.ax = ax;
  r.bx = bx;
  // CX is the byte count for writes; opens and closes ignore it.
  r.cx = static_cast<uint16_t>(data.size());
  r.ds = b.ptr().seg;
  r.dx = b.ptr().off;
  dos.int21(r);
  // Success gives AX, a handle or a byte count; a failure gives minus the DOS error.
  return r.carry() ? -static_cast<int>(r.ax) : r.ax;
}

// INT 21h 3Fh: the bytes read (empty and false on an error, `error` set).
bool readCall(WorkstationDos& dos, uint16_t handle, uint16_t n, std::vector<uint8_t>& out, int& error) {
  CallerBlock b(dos, n);
  Regs r;
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = n;
  r.ds = b.ptr().seg;
  r.dx = b.ptr().off;
  dos.int21(r);
  out.clear();
  error = r.carry() ? r.ax : 0;
  if (r.carry()) return false;
  // On success AX is the number of bytes read, which may be fewer than requested.
  out.assign(b.data(), b.data() + r.ax);
  return true;
}

// INT 21h 42h: the new position, or minus the error.
int64_t seekCall(WorkstationDos& dos, uint16_t handle, uint8_t origin, int32_t offset) {
  Regs r;
  r.ax = static_cast<uint16_t>(0x4200 | origin);
  r.bx = handle;
  // The signed offset is split across CX:DX, high word first; the result comes back as DX:AX.
  r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
  r.dx = static_cast<uint16_t>(offset);
  dos.int21(r);
  return r.carry() ? -static_cast<int64_t>(r.ax) : (int64_t{r.dx} << 16 | r.ax);
}

TEST(WorkstationDos, FilesAreReadFromNetworkDrivesOnly) {
  DosNetwork n;
  ASSERT_NO_FATAL_FAILURE(makeNetwork("dos_file_reads", n));
  const fs::path& net = n.net;
  std::vector<uint8_t> data(300);
  // The byte pattern i * 7 mod 256 makes each read position checkable.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  std::ofstream(net / "FS1" / "volumes" / "SYS" / "PUBLIC" / "DATA.BIN", std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(modeName(mode));
    Shell shell(*n.connector);
    uint8_t id = 0;
    ASSERT_NO_FATAL_FAILURE(logIn(shell, id));
    ASSERT_EQ(shell.mapDrive(5, id, 0, "SYS:"), 0);
    WorkstationDos dos(&shell, MachineSettings(mode));
    struct Open {
      uint16_t ax;
      const char* name;
      int result;  // minus the DOS error
    } refused[] = {
        {0x3D02, "F:\\PUBLIC\\DATA.BIN", -5},  // the DOS writes no files of its own
        {0x3D01, "F:\\PUBLIC\\DATA.BIN", -5},
        {0x3D00, "F:\\PUBLIC\\NOSUCH.BIN", -2},
        {0x3D00, "F:\\PUBLIC", -2},  // a directory
        {0x3D00, "F:\\NODIR\\SUB\\X.BIN", -3},
        {0x3D00, "Q:\\X.BIN", -3},
    };
    for (const Open& o : refused) {
      SCOPED_TRACE(o.name);
      EXPECT_EQ(fileCall(dos, o.ax, 0, o.name), o.result);
    }
    // A lower-case name opens the same file in read-only mode 0.
    const int handle = fileCall(dos, 0x3D00, 0, "f:\\public\\data.bin");
    ASSERT_GT(handle, 0);
    const auto h = static_cast<uint16_t>(handle);
    std::vector<uint8_t> got;
    int err = 0;
    ASSERT_TRUE(readCall(dos, h, 100, got, err));
    EXPECT_EQ(got, std::vector<uint8_t>(data.begin(), data.begin() + 100));
    EXPECT_EQ(seekCall(dos, h, 0, 250), 250);
    ASSERT_TRUE(readCall(dos, h, 100, got, err));
    // From 250, a request for 100 returns only the 50 bytes up to the 300-byte end.
    EXPECT_EQ(got, std::vector<uint8_t>(data.begin() + 250, data.end())) << "cut at the end";
    ASSERT_TRUE(readCall(dos, h, 100, got, err));
    EXPECT_TRUE(got.empty()) << "nothing after the end";
    // 10 bytes back from the end of 300 is 290.
    EXPECT_EQ(seekCall(dos, h, 2, -10), 290);
    // From 290, going back 300 would give −10, which fails with error 12.
    EXPECT_EQ(seekCall(dos, h, 1, -300), -12) << "before the start";
    // A write on a handle opened read-only is refused with 5.
    EXPECT_EQ(fileCall(dos, 0x4000, h, "x"), -5);
    EXPECT_EQ(fileCall(dos, 0x3E00, h, ""), 0);
    // Closing again, and reading after the close, fail with 6, the invalid-handle error.
    EXPECT_EQ(fileCall(dos, 0x3E00, h, ""), -6);
    EXPECT_FALSE(readCall(dos, h, 10, got, err));
    EXPECT_EQ(err, 6);
  }
}

TEST(WorkstationDos, AllocTempDirHandleWithADriveLetterMakesThatTemporaryDrive) {
  DosNetwork n;
  ASSERT_NO_FATAL_FAILURE(makeNetwork("dos_temp_drive", n));
  const fs::path& net = n.net;
  std::ofstream(net / "FS1" / "volumes" / "SYS" / "PUBLIC" / "NOTE.TXT") << "hello";
  Shell shell(*n.connector);
  uint8_t id = 0;
  ASSERT_NO_FATAL_FAILURE(logIn(shell, id));
  WorkstationDos dos(&shell, MachineSettings(Mode::real));
  // Drive tables are indexed from A:, so '^' is entry 29.
  constexpr int kCaret = '^' - 'A';
  EXPECT_EQ(fileCall(dos, 0x3D00, 0, "^:NOTE.TXT"), -2) << "no such drive yet";
  // E2h 13h: source handle 0, drive "^", path SYS:PUBLIC; the reply holds the handle.
  const std::string path = "SYS:PUBLIC";
  CallerBlock request(dos, 64), reply(dos, 8);
  // Two bytes of length, subfunction 13h, source handle 0, the drive letter, then the path with
  // its length in front.
  std::vector<uint8_t> block{0, 0, 0x13, 0, '^', static_cast<uint8_t>(path.size())};
  block.insert(block.end(), path.begin(), path.end());
  // The length covers all but the two length bytes: 16 − 2 = 14.
  block[0] = static_cast<uint8_t>(block.size() - 2);
  std::copy(block.begin(), block.end(), request.data());
  // The reply room is 2, so the handle comes back at reply byte 2, after the length.
  reply.data()[0] = 2;
  Regs r;
  r.ax = 0xE200;
  r.ds = request.ptr().seg;
  r.si = request.ptr().off;
  r.es = reply.ptr().seg;
  r.di = reply.ptr().off;
  dos.int21(r);
  ASSERT_EQ(r.al(), 0);
  const uint8_t handle = reply.data()[2];
  EXPECT_EQ(shell.driveConnectionTable()[kCaret], id);
  EXPECT_EQ(shell.driveHandleTable()[kCaret], handle);
  const int file = fileCall(dos, 0x3D00, 0, "^:NOTE.TXT");
  ASSERT_GT(file, 0);
  std::vector<uint8_t> got;
  int err = 0;
  ASSERT_TRUE(readCall(dos, static_cast<uint16_t>(file), 16, got, err));
  EXPECT_EQ(std::string(got.begin(), got.end()), "hello");
  EXPECT_EQ(fileCall(dos, 0x3E00, static_cast<uint16_t>(file), ""), 0);
  // E2h 14h frees the handle and the drive with it.
  const std::vector<uint8_t> free{2, 0, 0x14, handle};
  std::copy(free.begin(), free.end(), request.data());
  reply.data()[0] = 0;
  reply.data()[1] = 0;
  // Reuses the same registers, so DS:SI and ES:DI still point at the two blocks, now holding the
  // free request.
  dos.int21(r);
  ASSERT_EQ(r.al(), 0);
  // Freeing the handle also clears the temporary drive's connection, so opening through ^: fails
  // again.
  EXPECT_EQ(shell.driveConnectionTable()[kCaret], 0);
  EXPECT_EQ(fileCall(dos, 0x3D00, 0, "^:NOTE.TXT"), -2);
}

TEST(WorkstationDos, AJobFileIsWrittenThroughTheHandleTheShellHandsOut) {
  DosNetwork n;
  ASSERT_NO_FATAL_FAILURE(makeNetwork("dos_job_file", n, {"LASER"}));
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(modeName(mode));
    Shell shell(*n.connector);
    uint8_t id = 0;
    ASSERT_NO_FATAL_FAILURE(logIn(shell, id));
    // Standard mode reaches the file calls through the DOS extender, which translates them.
    WorkstationDos dos(&shell, MachineSettings(mode));
    EXPECT_EQ(fileCall(dos, 0x3D02, 0, "NETQ"), -2) << "no job created yet";

    std::vector<uint8_t> reply;
    // Looks up the LASER queue; the first four reply bytes are its ID, used in the next request.
    ASSERT_EQ(bindery(shell, {0x35, 0x00, 0x03, 5, 'L', 'A', 'S', 'E', 'R'}, 56, reply), 0);
    std::vector<uint8_t> create{0x68, reply[0], reply[1], reply[2], reply[3]};
    std::vector<uint8_t> record(256, 0);
    // Bytes 6–15 of the 256-byte job record are set to 0xFF and byte 27 to 0x20 before the job is
    // created.
    std::fill(record.begin() + 6, record.begin() + 16, uint8_t{0xFF});
    record[27] = 0x20;
    create.insert(create.end(), record.begin(), record.end());
    const std::vector<uint8_t> queue(reply.begin(), reply.begin() + 4);
    ASSERT_EQ(bindery(shell, create, 261, reply), 0);
    ASSERT_GE(reply.size(), 24u);
    // Reply bytes 22 and 23 hold the new job's number.
    const uint8_t jobHi = reply[22], jobLo = reply[23];

    const int handle = fileCall(dos, 0x3D02, 0, "netq");
    ASSERT_GT(handle, 0);
    // Once the job's file is open, a second open of NETQ fails.
    EXPECT_EQ(fileCall(dos, 0x3D02, 0, "NETQ"), -2) << "the file of one job opens once";
    EXPECT_EQ(fileCall(dos, 0x3D02, 0, "OTHER"), -2);
    EXPECT_EQ(fileCall(dos, 0x4000, static_cast<uint16_t>(handle), "HELLO WORLD"), 11);
    const std::string big(5000, 'x');  // more than one request's worth
    // 5000 bytes are more than one request carries, so the write must be split and still report
    // the full count.
    EXPECT_EQ(fileCall(dos, 0x4000, static_cast<uint16_t>(handle), big), 5000);
    EXPECT_EQ(fileCall(dos, 0x3E00, static_cast<uint16_t>(handle), ""), 0);
    EXPECT_EQ(fileCall(dos, 0x4000, static_cast<uint16_t>(handle), "late"), -6);
    EXPECT_EQ(fileCall(dos, 0x3E00, static_cast<uint16_t>(handle), ""), -6);

    ASSERT_EQ(bindery(shell, {0x78, queue[0], queue[1], queue[2], queue[3], jobHi, jobLo}, 10, reply), 0);
    ASSERT_GE(reply.size(), 10u);
    // The job's reported size, big-endian, is the 11 + 5000 = 5011 bytes written through the
    // handle.
    EXPECT_EQ(reply[6] << 24 | reply[7] << 16 | reply[8] << 8 | reply[9], 5011);
  }
}

}  // namespace
}  // namespace dos
}  // namespace brivane
#endif
