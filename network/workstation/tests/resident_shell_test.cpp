// The resident shell process of a workstation (bvshell) against a real network in a
// data folder: started on first use, shared by two programs (here two links of this
// process, each as a program has one), its tables one memory for all, and its end when
// the last program has gone.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "bvcalls.h"
#include "network.h"
#include "resident_shell.h"
#include "shell_codes.h"
#include "caller_block.h"
#include "workstation.h"
#include "workstation_dos.h"

namespace brivane {
namespace {

namespace fs = std::filesystem;

fs::path freshFolder(const std::string& tag) {
  std::random_device rd;
  return fs::temp_directory_path() / ("resident-" + tag + "-" + std::to_string(rd()) + std::to_string(rd()));
}

// The pid in SHELL.PORT, 0 when there is no such file.
long shellPid(const fs::path& ws) {
  std::ifstream in(ws / kShellPortFile);
  long port = 0, pid = 0;
  std::string token;
  return in >> port >> token >> pid ? pid : 0;
}

// Waits (boundedly) until the shell process of `pid` has ended.
bool ended(long pid) {
  for (int i = 0; i < 200; ++i) {
    if (kill(static_cast<pid_t>(pid), 0) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class ResidentShellTest : public ::testing::Test {
 protected:
  fs::path net, ws;
  long pid = 0;

  void SetUp() override {
    net = freshFolder("net");
    ws = freshFolder("ws");
    server::InitOptions o;
    o.server = "FS1";
    o.supervisorPassword = "SECRET";
    o.queues = {"LASER"};
    std::string error;
    ASSERT_TRUE(server::initServer(net, o, &error)) << error;
    const char* bin = std::getenv("VELM_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    setenv("BRIVANE_SHELL_PROGRAM", (fs::path(bin) / "bvshell").c_str(), 1);
    setenv("BRIVANE_NET", ("dir:" + net.string()).c_str(), 1);
    setenv("BRIVANE_WORKSTATION", (ws.string() + "-settings.ini").c_str(), 1);
    setenv("BRIVANE_SHELL_IDLE", "0", 1);
    unsetenv("BRIVANE_SERVER");
  }
  void TearDown() override {
    // Nothing may stay running: a shell still there is ended here, and the test fails.
    if (pid != 0 && !ended(pid)) {
      kill(static_cast<pid_t>(pid), SIGTERM);
      ADD_FAILURE() << "the shell process was still running";
    }
    std::error_code ec;
    fs::remove_all(net, ec);
    fs::remove_all(ws, ec);
  }
  std::unique_ptr<ShellAccess> program() {
    std::string error;
    auto s = connectResidentShell(ws.string(), error);
    EXPECT_TRUE(s) << error;
    return s;
  }
};

TEST_F(ResidentShellTest, TwoProgramsShareOneShellAndItsTables) {
  ASSERT_FALSE(fs::exists(ws / kShellPortFile));
  auto first = program();
  ASSERT_TRUE(first);
  pid = shellPid(ws);
  ASSERT_NE(pid, 0) << "started on first use";

  uint8_t id = 0;
  ASSERT_EQ(first->attach("FS1", id), kOk);
  ASSERT_EQ(first->login(id, "SUPERVISOR", "SECRET"), kOk);

  auto second = program();
  ASSERT_TRUE(second);
  EXPECT_EQ(shellPid(ws), pid) << "the second program reaches the same shell";
  EXPECT_EQ(second->findServer("fs1"), id);
  EXPECT_EQ(second->loggedInUser(id), "SUPERVISOR");
  EXPECT_EQ(second->primary(), id);

  // A drive the second program maps is in the first one's drive table at once.
  ASSERT_EQ(second->mapDrive(5, id, 0, "SYS:"), kOk);
  EXPECT_EQ(first->driveConnectionTable()[5], id);
  uint8_t got = 0;
  std::string path;
  EXPECT_EQ(first->drivePath(5, got, path), kOk);
  EXPECT_EQ(path, "SYS:");

  // The tables are the shell's own memory: a slot one program fills in place is the one
  // the shell attaches when another asks (as the driver fills a slot before F100h).
  uint8_t* entry = first->connectionIdTable() + 1 * kConnectionEntrySize;
  entry[kEntryInUse] = 0xFF;
  std::memcpy(first->serverNameTable() + 1 * kServerNameSize, "FS1", 3);
  ShellRegs r;
  r.ax = 0xF100;
  r.dx = 2;
  ShellBuffers b;
  second->call(r, b);
  EXPECT_EQ(r.al(), 0) << "the shell attaches the slot filled in its memory";
  EXPECT_EQ(first->connectionIds(), (std::vector<uint8_t>{id, 2}));

  // The far pointers of EF03h and B504h lead into the one memory.
  r = ShellRegs{};
  r.ax = 0xEF03;
  second->call(r, b);
  EXPECT_EQ(b.pointer, second->connectionIdTable());
  r = ShellRegs{};
  r.ax = 0xB504;
  second->call(r, b);
  ASSERT_NE(b.pointer, nullptr);
  EXPECT_EQ(*b.pointer, kShellModeByte);
  *b.pointer = 4;
  EXPECT_EQ(first->tables().modeByte, 4);
}

TEST_F(ResidentShellTest, TheDosOfAProgramReachesTheResidentShell) {
  auto shell = program();
  ASSERT_TRUE(shell);
  pid = shellPid(ws);
  uint8_t id = 0;
  ASSERT_EQ(shell->attach("FS1", id), kOk);
  dos::WorkstationDos machine(shell.get(), dos::MachineSettings(dos::Mode::real));
  dos::Regs r;
  r.ax = 0xEF04;
  machine.int21(r);
  const uint8_t* names = machine.resolve(dos::FarPtr{r.es, r.si}, 8 * kServerNameSize);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(names + (id - 1) * kServerNameSize)), "FS1");
  r = dos::Regs{};
  r.ax = 0xDC00;
  machine.int21(r);
  EXPECT_NE(r.cx, 0) << "a shell is loaded";
  // A request block and its reply room in the program's memory travel by their length
  // words: GetServerInfo with 128 bytes of room.
  dos::CallerBlock request(machine, 3), reply(machine, 130);
  ASSERT_TRUE(request.ok() && reply.ok());
  request.data()[0] = 1;
  request.data()[2] = 0x11;
  reply.data()[0] = 128;
  r = dos::Regs{};
  r.ax = 0xE300;
  r.ds = request.ptr().seg;
  r.si = request.ptr().off;
  r.es = reply.ptr().seg;
  r.di = reply.ptr().off;
  machine.int21(r);
  EXPECT_EQ(r.al(), 0);
  EXPECT_EQ(reply.data()[0], 128);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data() + 2)), "FS1");
}

TEST_F(ResidentShellTest, AProgramsTimeBringsTheServersMessagesToItsCallback) {
  auto listener = program();
  auto other = program();
  ASSERT_TRUE(listener && other);
  pid = shellPid(ws);
  uint8_t id = 0;
  ASSERT_EQ(listener->attach("FS1", id), kOk);
  std::vector<uint16_t> heard;
  ShellRegs r;
  r.ax = 0xDE00;
  r.dx = 0x05;
  ShellBuffers b;
  b.callback = [&](uint16_t cx) { heard.push_back(cx); };
  listener->call(r, b);

  // The server keeps a message for the workstation's connection.
  std::string error;
  auto network = server::Network::open(net, &error);
  ASSERT_TRUE(network) << error;
  auto sender = network->connect("FS1");
  ASSERT_TRUE(sender);
  std::vector<uint8_t> reply;
  const std::vector<uint8_t> login{21, 0, 0x14, 0, 1, 10, 'S', 'U', 'P', 'E', 'R', 'V', 'I', 'S', 'O', 'R', 6,
                                   'S', 'E', 'C', 'R', 'E', 'T'};
  ASSERT_EQ(sender->request(0xE3, login, reply), 0);
  ShellRegs dc;
  dc.ax = 0xDC00;
  ShellBuffers none;
  listener->call(dc, none);
  const std::vector<uint8_t> send{9, 0, 0x00, 1, dc.al(), 5, 'H', 'E', 'L', 'L', 'O'};
  ASSERT_EQ(sender->request(0xE1, send, reply), 0);
  ASSERT_EQ(reply, std::vector<uint8_t>{0});

  // The other program gives the shell time: the registered program hears of it with the
  // answer to its next call, the other one does not.
  other->pollMessages();
  EXPECT_TRUE(heard.empty());
  listener->pollMessages();
  EXPECT_EQ(heard, std::vector<uint16_t>{1});
  std::vector<uint8_t> in{1, 0, 0x01}, out(62, 0);
  out[0] = 60;
  ShellRegs get;
  get.ax = 0xE100;
  ShellBuffers gb;
  gb.in = in.data();
  gb.inSize = in.size();
  gb.out = out.data();
  gb.outSize = out.size();
  other->call(get, gb);
  EXPECT_EQ(get.al(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + 3), out[2]), "HELLO");
}

// An E3h request at the register-level call: AL and the reply's bytes.
uint8_t bindery(ShellAccess& shell, const std::vector<uint8_t>& request, uint16_t room,
                std::vector<uint8_t>& reply) {
  std::vector<uint8_t> in{static_cast<uint8_t>(request.size()), static_cast<uint8_t>(request.size() >> 8)};
  in.insert(in.end(), request.begin(), request.end());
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
  shell.call(r, b);
  reply.assign(out.begin() + 2, out.begin() + 2 + (out[0] | out[1] << 8));
  return r.al();
}

TEST_F(ResidentShellTest, AJobFileHandleOfTheResidentShellTakesALongWrite) {
  auto shell = program();
  ASSERT_TRUE(shell);
  pid = shellPid(ws);
  uint8_t id = 0;
  ASSERT_EQ(shell->attach("FS1", id), kOk);
  ASSERT_EQ(shell->login(id, "SUPERVISOR", "SECRET"), kOk);
  std::vector<uint8_t> reply;
  ASSERT_EQ(bindery(*shell, {0x35, 0x00, 0x03, 5, 'L', 'A', 'S', 'E', 'R'}, 56, reply), 0);
  const std::vector<uint8_t> queue(reply.begin(), reply.begin() + 4);
  std::vector<uint8_t> create{0x68, queue[0], queue[1], queue[2], queue[3]};
  create.resize(5 + 256, 0);
  ASSERT_EQ(bindery(*shell, create, 261, reply), 0);
  ASSERT_GE(reply.size(), 24u);
  const uint8_t jobHi = reply[22], jobLo = reply[23];

  dos::WorkstationDos machine(shell.get(), dos::MachineSettings(dos::Mode::real));
  dos::CallerBlock name(machine, 5), data(machine, 40000);
  std::memcpy(name.data(), "NETQ", 5);
  dos::Regs r;
  r.ax = 0x3D02;
  r.ds = name.ptr().seg;
  r.dx = name.ptr().off;
  machine.int21(r);
  ASSERT_FALSE(r.carry());
  const uint16_t handle = r.ax;
  std::memset(data.data(), 'p', 40000);
  r = dos::Regs{};
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = 40000;  // more than one call of the link carries
  r.ds = data.ptr().seg;
  r.dx = data.ptr().off;
  machine.int21(r);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(r.ax, 40000);
  r = dos::Regs{};
  r.ax = 0x3E00;
  r.bx = handle;
  machine.int21(r);
  EXPECT_FALSE(r.carry());
  ASSERT_EQ(bindery(*shell, {0x78, queue[0], queue[1], queue[2], queue[3], jobHi, jobLo}, 10, reply), 0);
  ASSERT_GE(reply.size(), 10u);
  EXPECT_EQ(reply[6] << 24 | reply[7] << 16 | reply[8] << 8 | reply[9], 40000);
}

TEST_F(ResidentShellTest, TheClientLibraryOfAProgramSharesTheResidentShell) {
  auto driverSide = program();
  ASSERT_TRUE(driverSide);
  pid = shellPid(ws);
  uint8_t id = 0;
  ASSERT_EQ(driverSide->attach("FS1", id), kOk);
  ASSERT_EQ(driverSide->login(id, "SUPERVISOR", "SECRET"), kOk);
  // The management program's BVCALLSINIT finds the workstation's shell, attached and
  // logged in by the other program.
  setCurrentWorkstation(nullptr);
  setenv("BRIVANE_SHELL", ws.c_str(), 1);
  EXPECT_EQ(BVCALLSINIT(nullptr, nullptr), kOk);
  unsetenv("BRIVANE_SHELL");
  uint16_t conn = 0;
  ASSERT_EQ(BVGETPRIMARYCONNECTIONID(&conn), kOk);
  EXPECT_EQ(conn, id);
  char name[48] = {};
  EXPECT_EQ(BVGETFILESERVERNAME(conn, name), kOk);
  EXPECT_STREQ(name, "FS1");
  uint32_t object = 0;
  EXPECT_EQ(BVGETOBJECTID(conn, "SUPERVISOR", 0x0100, &object), kOk);
  EXPECT_EQ(BVSETDRIVEBASE(7, conn, 0, "SYS:", 0), kOk);
  EXPECT_EQ(driverSide->driveConnectionTable()[6], id) << "G: mapped through the library";
  // Requests held in a batch travel through the resident shell as well.
  ASSERT_EQ(BVBEGINREQUESTBATCH(conn), kOk);
  EXPECT_EQ(BVCREATEOBJECT(conn, "BATCHED", 0x0100, 0, 0x31), kOk);
  uint16_t done = 0;
  EXPECT_EQ(BVSENDREQUESTBATCH(conn, &done), kOk);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(BVGETOBJECTID(conn, "BATCHED", 0x0100, &object), kOk);
  setCurrentWorkstation(nullptr);
  driverSide.reset();
  EXPECT_TRUE(ended(pid));
}

TEST_F(ResidentShellTest, EndsWhenItsLastProgramHasGoneAndOneServesAFolder) {
  auto first = program();
  ASSERT_TRUE(first);
  pid = shellPid(ws);
  auto second = program();
  ASSERT_TRUE(second);
  // A second shell for the same workstation leaves the first to serve.
  EXPECT_EQ(runResidentShell(ws.string(), 0), 0);
  EXPECT_EQ(shellPid(ws), pid);
  first.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(kill(static_cast<pid_t>(pid), 0), 0) << "one program is still there";
  uint8_t id = 0;
  EXPECT_EQ(second->attach("FS1", id), kOk);
  second.reset();
  EXPECT_TRUE(ended(pid));
  EXPECT_FALSE(fs::exists(ws / kShellPortFile));
}

TEST_F(ResidentShellTest, AProgramWithoutTheTokenIsRefused) {
  auto shell = program();
  ASSERT_TRUE(shell);
  pid = shellPid(ws);
  // SHELL.PORT is the owner's alone; a wrong token gets no shell.
  EXPECT_EQ(fs::status(ws / kShellPortFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream in(ws / kShellPortFile);
  long port = 0;
  in >> port;
  fs::path fake = freshFolder("fake");
  fs::create_directories(fake);
  fs::copy_file(ws / kShellTablesFile, fake / kShellTablesFile);
  std::ofstream(fake / kShellPortFile) << port << " " << std::string(32, '0') << " " << pid << "\n";
  // The fake folder's own shell could be started; with no program it ends at once.
  setenv("BRIVANE_SHELL_PROGRAM", "/nonexistent/bvshell", 1);
  std::string error;
  EXPECT_FALSE(connectResidentShell(fake.string(), error));
  std::error_code ec;
  fs::remove_all(fake, ec);
  shell.reset();
  EXPECT_TRUE(ended(pid));
}

TEST_F(ResidentShellTest, TheWorkstationFolderIsTheUsersAlone) {
  // A folder open to others is closed; a link is not taken.
  fs::create_directories(ws);
  fs::permissions(ws, fs::perms::all);
  auto shell = program();
  ASSERT_TRUE(shell);
  pid = shellPid(ws);
  EXPECT_EQ(fs::status(ws).permissions() & fs::perms::all, fs::perms::owner_all);
  shell.reset();
  EXPECT_TRUE(ended(pid));
  const fs::path link = ws.string() + "-link";
  fs::create_directory_symlink(ws, link);
  std::string error;
  EXPECT_FALSE(connectResidentShell(link.string(), error));
  EXPECT_NE(error.find("link"), std::string::npos) << error;
  fs::remove(link);
}

TEST_F(ResidentShellTest, AShellThatCannotStartSaysWhy) {
  setenv("BRIVANE_NET", "bogus:", 1);
  std::string error;
  EXPECT_FALSE(connectResidentShell(ws.string(), error));
  EXPECT_NE(error.find("did not start"), std::string::npos) << error;
}

}  // namespace
}  // namespace brivane
