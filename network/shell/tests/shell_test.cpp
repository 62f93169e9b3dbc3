// The workstation shell against fake servers: its tables, the register-level call and
// the C++ side the client library uses.
#include <gtest/gtest.h>

#include <cstring>

#include "fake_network.h"
#include "shell.h"
#include "shell_codes.h"
#include "shell_paths.h"

namespace brivane {
namespace {

using test::FakeNetwork;

// Every address built here shares all bytes but the tenth, which is `last`, so the three fixture
// servers order as FS2 (2), FS1 (5), FS3 (9), the order the attach test expects in the connection
// table.
std::vector<uint8_t> addr(uint8_t last) { return {0x7F, 0, 0, 1, 0, 0, 0, 0, 0, last, 0x04, 0x51}; }

// Each test gets a new fixture: a FakeNetwork with three servers at distinct addresses and a Shell
// bound to it. Only FS1 has a user, which the login and logout tests rely on.
struct ShellFixture : ::testing::Test {
  FakeNetwork net;
  Shell shell{net};
  ShellFixture() {
    net.servers["FS1"].address = addr(5);
    net.servers["FS2"].address = addr(2);
    net.servers["FS3"].address = addr(9);
    // Stored upper-case; the login tests expect lower-case "admin" and "secret" to succeed against
    // it, and "wrong" to fail with 89FFh.
    net.servers["FS1"].users["ADMIN"] = {0x01000002, "SECRET"};
  }
  // Fails the test with the server name on a non-kOk result but still returns `id`, which an
  // unsuccessful attach leaves at 0.
  uint8_t attach(const char* name) {
    uint8_t id = 0;
    EXPECT_EQ(shell.attach(name, id), kOk) << name;
    return id;
  }
  // Only AX and DX are set; the other registers keep the ShellRegs defaults, so helpers that need
  // BX or CX set them on the result.
  ShellRegs regs(uint16_t ax, uint16_t dx = 0) {
    ShellRegs r;
    r.ax = ax;
    r.dx = dx;
    return r;
  }
  // Runs one call with no buffers and hands back the registers as the shell left them, for
  // functions that answer in registers only.
  ShellRegs call(uint16_t ax, uint16_t dx = 0) {
    ShellRegs r = regs(ax, dx);
    ShellBuffers b;
    shell.call(r, b);
    return r;
  }
  // For functions that answer with a pointer into the shell's own memory; the pointer stays usable
  // after the call, since LoadCheckAnswers writes through one and reads the change back.
  uint8_t* callPointer(uint16_t ax) {
    ShellRegs r = regs(ax);
    ShellBuffers b;
    shell.call(r, b);
    return b.pointer;
  }
  // A register-level E0h..E3h call: returns AL and the bytes the caller got back.
  uint8_t shellCall(uint8_t function, std::vector<uint8_t> data, uint16_t room,
                    std::vector<uint8_t>& back) {
    // The request block starts with a little-endian length word of the data: {0x70, 1, 2} becomes
    // {3, 0, 0x70, 1, 2}.
    std::vector<uint8_t> in{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(data.size() >> 8)};
    in.insert(in.end(), data.begin(), data.end());
    // Eight 0xCC guard bytes lie past the room the shell is told of (outSize is 2 + room), so a
    // reply written beyond the room would show in `back`. The first word gives the room, e.g. 100
    // becomes {100, 0}.
    back.assign(2 + room + 8, 0xCC);
    back[0] = static_cast<uint8_t>(room);
    back[1] = static_cast<uint8_t>(room >> 8);
    // The function goes in AH with AL zero, e.g. E3h gives AX E300h; the result code comes back in
    // AL.
    ShellRegs r = regs(static_cast<uint16_t>(function << 8));
    ShellBuffers b;
    b.in = in.data();
    b.inSize = in.size();
    b.out = back.data();
    b.outSize = 2 + room;
    shell.call(r, b);
    return r.al();
  }
  // Both strings are passed with their terminators counted; BX carries the device type (4 for the
  // drive cases, 3 for printer ports here). AX is returned only when carry is set, so 0 means
  // success.
  uint16_t redirect(uint8_t type, const char* local, const char* remote) {
    ShellRegs r = regs(0x5F03);
    r.bx = type;
    ShellBuffers b;
    b.in = reinterpret_cast<const uint8_t*>(local);
    b.inSize = std::strlen(local) + 1;
    b.in2 = reinterpret_cast<const uint8_t*>(remote);
    b.in2Size = std::strlen(remote) + 1;
    shell.call(r, b);
    return r.carry ? r.ax : 0;
  }
  // Same error convention as redirect: AX when carry is set, otherwise 0.
  uint16_t cancel(const char* local) {
    ShellRegs r = regs(0x5F04);
    ShellBuffers b;
    b.in = reinterpret_cast<const uint8_t*>(local);
    b.inSize = std::strlen(local) + 1;
    shell.call(r, b);
    return r.carry ? r.ax : 0;
  }
};

// Ids go 1, 2, 3 in attach order, but each slot's order byte follows the server addresses. Slots
// are 32 bytes apart in the connection table and 48 in the name table.
TEST_F(ShellFixture, AttachFillsTheTablesInAddressOrder) {
  const uint8_t a = attach("fs1");
  const uint8_t b = attach("FS2");
  const uint8_t c = attach("FS3");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  const uint8_t* table = shell.connectionIdTable();
  const uint8_t* names = shell.serverNameTable();
  for (uint8_t id : {a, b, c}) {
    SCOPED_TRACE(static_cast<int>(id));
    // Slot n starts at (n - 1) * 32, so id 3 is at byte 64; its first byte FFh marks it in use.
    EXPECT_EQ(table[(id - 1) * 32], 0xFF);
  }
  // The 12-byte server address sits at offset 2 of the slot: slot 1 holds FS1's address, built
  // from 5.
  EXPECT_EQ(std::memcmp(table + 2, addr(5).data(), 12), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(names + 48)), "FS2");
  EXPECT_EQ(names[48 + 3], 0);
  // Orders follow the addresses: FS2 (2) < FS1 (5) < FS3 (9).
  EXPECT_EQ(table[32 + 1], 1);
  EXPECT_EQ(table[1], 2);
  EXPECT_EQ(table[64 + 1], 3);
  // The first attached server becomes primary.
  EXPECT_EQ(shell.primary(), a);
  // Attaching a name already attached returns its id and opens no second link to the server.
  uint8_t again = 0;
  EXPECT_EQ(shell.attach("FS2", again), kOk);
  EXPECT_EQ(again, b);
  EXPECT_EQ(net.servers["FS2"].openLinks, 1);
}

// On failure the shell writes 0 to the id, here replacing 9, and frees any slot it had taken.
TEST_F(ShellFixture, AttachFailures) {
  uint8_t id = 9;
  EXPECT_EQ(shell.attach("NOSUCH", id), kNoSuchServer);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(shell.connectionIdTable()[0], 0);  // the slot is free again
  EXPECT_EQ(shell.attach("", id), kInvalidParameter);
  // A 48-character name is refused, as is an empty one; name slots are 48 bytes apart.
  EXPECT_EQ(shell.attach(std::string(48, 'A'), id), kInvalidParameter);
  net.down = true;
  // While the network is down the attach fails as a lost connection rather than as an unknown
  // server.
  EXPECT_EQ(shell.attach("FS1", id), kConnectionLost);
  net.down = false;
  // Eight servers fill every slot of the table, so the ninth attach, FS1's, finds none free.
  for (int k = 0; k < 8; ++k) {
    const std::string name = "S" + std::to_string(k);
    net.servers[name];  // no address: the shell makes one up
    ASSERT_EQ(shell.attach(name, id), kOk);
  }
  EXPECT_EQ(shell.attach("FS1", id), kNoFreeConnection);
  // Slot 1 belongs to S0, whose address the shell made up because FakeNetwork gave it none.
  EXPECT_EQ(shell.connectionIdTable()[2], 0x7F);  // synthesised address on loopback
}

// CX is cleared before DCh is called with nothing attached, so a nonzero answer shows that the
// shell wrote it.
TEST_F(ShellFixture, LoadCheckAnswers) {
  ShellRegs r = regs(0xDC00);
  r.cx = 0;
  ShellBuffers b;
  shell.call(r, b);
  EXPECT_NE(r.cx, 0);
  attach("FS1");
  r = call(0xDC00);
  EXPECT_EQ(r.al(), 1);  // the server's own number of this connection
  // B506h answers AH 0 and AL at least 2.
  r = call(0xB506);
  EXPECT_EQ(r.ah(), 0);
  EXPECT_GE(r.al(), 2);
  // B504h hands back a pointer to a byte of the shell that holds 2; a write through it is seen by
  // the next B504h call.
  uint8_t* mode = callPointer(0xB504);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(*mode, 2);
  *mode = 4;
  EXPECT_EQ(*callPointer(0xB504), 4);
  // EA01h writes a NUL-terminated environment name into the out buffer and the shell version into
  // BH and CL; the 0xCC fill shows where writing stopped.
  std::vector<uint8_t> env(40, 0xCC);
  r = regs(0xEA01);
  b = ShellBuffers{};
  b.out = env.data();
  b.outSize = env.size();
  shell.call(r, b);
  EXPECT_EQ(r.bh(), kShellMajor);
  EXPECT_EQ(r.cl(), kShellRevision);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(env.data())), "MS-DOS");
  // EF02h, EF03h and EF04h return the shell's drive, connection and name tables themselves, the
  // same memory the accessor methods give.
  EXPECT_EQ(callPointer(0xEF02), shell.driveConnectionTable());
  EXPECT_EQ(callPointer(0xEF03), shell.connectionIdTable());
  EXPECT_EQ(callPointer(0xEF04), shell.serverNameTable());
}

// F000h sets the preferred server from DL and F001h reads it (0: none). F004h and F005h set and
// read the primary, and F002h reads the default server.
TEST_F(ShellFixture, PreferredDefaultPrimary) {
  const uint8_t a = attach("FS1");
  const uint8_t b = attach("FS2");
  EXPECT_EQ(call(0xF001).al(), 0);
  EXPECT_EQ(call(0xF002).al(), a);
  EXPECT_EQ(call(0xF005).al(), a);
  call(0xF000, b);
  EXPECT_EQ(call(0xF001).al(), b);
  // Makes FS2 the primary, which F002h then answers once the preferred server is cleared and the
  // current drive is local.
  call(0xF004, b);
  EXPECT_EQ(call(0xF005).al(), b);
  call(0xF000, 0);
  EXPECT_EQ(call(0xF002).al(), b);  // the primary, while the current drive is local
  // Drive index 5 is F:. Once it is current and mapped to FS1, F002h answers FS1 even though the
  // primary is FS2.
  ASSERT_EQ(shell.mapDrive(5, a, 0, "SYS:PUBLIC"), kOk);
  shell.setCurrentDrive(5);
  EXPECT_EQ(call(0xF002).al(), a);  // the current drive's server
}

// F2h carries the server function in AL, the request length in CX and the reply length in DX. The
// shell prefixes the request with CX as a length word, so {0x40, 7, 8} reaches the server as {3,
// 0, 0x40, 7, 8}.
TEST_F(ShellFixture, RawRequestsCarryRegisterLengthsAndCopyFileIsRefused) {
  attach("FS1");
  const std::vector<uint8_t> in{0x40, 7, 8};
  std::vector<uint8_t> out(8, 0xCC);
  ShellRegs r = regs(0xF2E2);  // AL: the server function
  r.cx = 3;
  r.dx = 4;
  ShellBuffers b;
  b.in = in.data();
  b.inSize = in.size();
  b.out = out.data();
  b.outSize = out.size();
  shell.call(r, b);
  EXPECT_EQ(r.al(), 0);
  ASSERT_EQ(net.servers["FS1"].seen.size(), 1u);
  EXPECT_EQ(net.servers["FS1"].function[0], 0xE2);
  EXPECT_EQ(net.servers["FS1"].seen[0], (std::vector<uint8_t>{3, 0, 0x40, 7, 8}));
  // DX bytes of the reply come back, nothing beyond them.
  EXPECT_EQ(out, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0xCC, 0xCC, 0xCC, 0xCC}));
  // Lengths beyond the caller's buffers are refused without a request.
  r = regs(0xF2E2);
  // CX 9 exceeds the 3 input bytes, so the call answers FFh and FS1 has still seen only one
  // request.
  r.cx = 9;
  shell.call(r, b);
  EXPECT_EQ(r.al(), 0xFF);
  EXPECT_EQ(net.servers["FS1"].seen.size(), 1u);

  // F3h is answered with kUnsupported.
  r = regs(0xF300);
  shell.call(r, b);
  EXPECT_EQ(r.al(), kUnsupported);
}

// With no preferred server set, requests go to the default server, here FS1 as the primary.
TEST_F(ShellFixture, RequestsGoToThePreferredElseDefaultServer) {
  attach("FS1");
  const uint8_t b = attach("FS2");
  std::vector<uint8_t> back;
  // For E3h the server saw only 0x70, without the length word or the bytes after it. The reply's
  // length word became 2, and its first byte is 0x70.
  EXPECT_EQ(shellCall(0xE3, {0x70, 1, 2}, 100, back), 0);
  ASSERT_EQ(net.servers["FS1"].seen.size(), 1u);
  EXPECT_EQ(net.servers["FS1"].seen[0], (std::vector<uint8_t>{0x70}));
  EXPECT_EQ(back[0], 2);  // length word of what came back
  EXPECT_EQ(back[2], 0x70);
  // Preferring FS2 sends the next request there; for E2h the length word goes along, as {2, 0,
  // 0x40, 9}.
  call(0xF000, b);
  EXPECT_EQ(shellCall(0xE2, {0x40, 9}, 100, back), 0);
  ASSERT_EQ(net.servers["FS2"].seen.size(), 1u);
  EXPECT_EQ(net.servers["FS2"].seen[0], (std::vector<uint8_t>{2, 0, 0x40, 9}));
  EXPECT_EQ(back[0], 6);
  // A reply room of 2 gets exactly two bytes after the length word.
  EXPECT_EQ(shellCall(0xE2, {0x41}, 2, back), 0);
  EXPECT_EQ(back[0], 2);
  EXPECT_EQ(back[2], 0x11);
  EXPECT_EQ(back[3], 0x22);
  // back[4] is the first byte beyond the room and still holds the 0xCC fill.
  EXPECT_EQ(back[4], 0xCC);
  // A length word larger than the block is refused without a request.
  std::vector<uint8_t> in{9, 0, 0x40};
  // A length word of 9 comes with only one data byte; FS2's count of requests stays at 2.
  ShellRegs r = regs(0xE200);
  ShellBuffers bufs;
  bufs.in = in.data();
  bufs.inSize = in.size();
  bufs.out = back.data();
  bufs.outSize = 10;
  shell.call(r, bufs);
  EXPECT_NE(r.al(), 0);
  EXPECT_EQ(net.servers["FS2"].seen.size(), 2u);
}

TEST_F(ShellFixture, RequestsWithoutAnAttachedServerAnswerFFh) {
  // FFh as for a server that cannot be reached: the driver maps it to its own "cannot
  // attach" and "network error", never to a WNet code below 81 as 01h (8801h) would be.
  std::vector<uint8_t> back;
  // FFh comes back with the reply length word set to 0.
  EXPECT_EQ(shellCall(0xE3, {0x3D, 0, 4}, 100, back), 0xFF);
  EXPECT_EQ(back[0], 0);  // no reply bytes
  // F2h fails the same way when CX and DX fit the buffers, so the FFh comes from the missing
  // server and not from the lengths.
  ShellRegs r = regs(0xF217);
  std::vector<uint8_t> in{0x11}, out(4, 0xCC);
  ShellBuffers b;
  b.in = in.data();
  b.inSize = in.size();
  b.out = out.data();
  b.outSize = out.size();
  r.cx = 1;
  r.dx = 4;
  shell.call(r, b);
  EXPECT_EQ(r.al(), 0xFF);
}

// 89FFh answers a wrong password and 89FCh an unknown user. Only the right pair logs in, and the
// link then holds the user name upper-case.
TEST_F(ShellFixture, KeyedLoginAndReloginAfterALostLink) {
  const uint8_t a = attach("FS1");
  EXPECT_EQ(shell.login(a, "admin", "wrong"), 0x89FF);
  EXPECT_EQ(shell.login(a, "nobody", "x"), 0x89FC);
  ASSERT_EQ(shell.login(a, "admin", "secret"), kOk);
  EXPECT_EQ(net.lastLink["FS1"]->user_, "ADMIN");
  EXPECT_EQ(shell.loggedInUser(a), "ADMIN");
  std::array<uint8_t, 16> digest{};
  // A keyed login keeps a 16-byte digest per connection, which later logs in again without the
  // password.
  ASSERT_TRUE(shell.loginDigest(a, digest));
  // The daemon dies: the next request fails at once; the one after reconnects and the
  // new connection is logged in again from the kept digest.
  *net.lastLink["FS1"]->deadFlag() = true;
  // With the link marked dead and the network down, the first request fails with kConnectionLost.
  // The second, with the network back, reconnects and logs in as ADMIN again while FS1 still
  // counts one open link.
  net.down = true;
  Block reply;
  EXPECT_EQ(shell.request(a, 0xE3, {1, 0, 0x70}, reply), kConnectionLost);
  net.down = false;
  EXPECT_EQ(shell.request(a, 0xE3, {1, 0, 0x70}, reply), kOk);
  EXPECT_EQ(net.lastLink["FS1"]->user_, "ADMIN");
  EXPECT_EQ(net.servers["FS1"].openLinks, 1);
  // A session resumes from the digest alone.
  Shell other(net);
  // A second shell on the same network attaches and logs in with only the name and the digest; one
  // flipped bit in the digest gives 89FFh.
  uint8_t id = 0;
  ASSERT_EQ(other.attach("FS1", id), kOk);
  EXPECT_EQ(other.loginWithDigest(id, "ADMIN", digest.data()), kOk);
  EXPECT_EQ(net.lastLink["FS1"]->user_, "ADMIN");
  digest[0] ^= 1;
  EXPECT_EQ(other.loginWithDigest(id, "ADMIN", digest.data()), 0x89FF);
}

// B302h takes the connection in CX and a 24-byte block. Calls go out with CX 0101h, 0, 9 and the
// real id, and the digest read back is the block's first 16 bytes, 1 through 16.
TEST_F(ShellFixture, SetLoginDigestKeepsItForItsConnectionOnly) {
  const uint8_t a = attach("FS1");
  std::vector<uint8_t> block(24);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i + 1);
  for (uint16_t cx : {uint16_t{0x0101}, uint16_t{0}, uint16_t{9}, uint16_t{a}}) {
    ShellRegs r = regs(0xB302);
    r.cx = cx;
    ShellBuffers b;
    b.in = block.data();
    b.inSize = block.size();
    shell.call(r, b);
  }
  std::array<uint8_t, 16> digest{};
  ASSERT_TRUE(shell.loginDigest(a, digest));
  EXPECT_EQ(digest[0], 1);
  EXPECT_EQ(digest[15], 16);
}

// With `keyed` false the server offers no key: the password login still succeeds, but no digest is
// kept, so loginDigest returns false.
TEST_F(ShellFixture, PlainLoginWhenTheServerOffersNoKey) {
  net.servers["FS1"].keyed = false;
  const uint8_t a = attach("FS1");
  EXPECT_EQ(shell.login(a, "admin", "secret"), kOk);
  EXPECT_EQ(net.lastLink["FS1"]->user_, "ADMIN");
  std::array<uint8_t, 16> digest{};
  EXPECT_FALSE(shell.loginDigest(a, digest));
}

// Each accepted spelling maps F: (index 5) to FS1 with the same stored path. A server that is not
// attached, a directory FS1 lacks, or ".." above the volume root gives kDosNetworkNameNotFound.
TEST_F(ShellFixture, DriveRedirection) {
  const uint8_t a = attach("FS1");
  attach("FS2");
  struct Case {
    const char* remote;
    uint16_t result;
  } cases[] = {
      {"FS1/SYS:USERS\\JDOE", 0},
      {"\\\\FS1\\SYS\\USERS\\JDOE", 0},
      {"sys:users/jdoe", 0},            // on the default server
      {"FS1/SYS:NOWHERE", kDosNetworkNameNotFound},
      {"FS9/SYS:USERS", kDosNetworkNameNotFound},  // not attached
      {"FS1/SYS:USERS\\..\\..", kDosNetworkNameNotFound},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.remote);
    EXPECT_EQ(redirect(4, "f:", k.remote), k.result);
    if (k.result != 0) continue;
    // While the drive is mapped, E900h for index 5 answers with AH bit 0 set and AL nonzero; after
    // cancelling it answers AX 0.
    ShellRegs r = call(0xE900, 5);
    EXPECT_EQ(r.ah() & 1, 1);
    EXPECT_NE(r.al(), 0);
    EXPECT_EQ(shell.driveConnectionTable()[5], a);
    // Drive letters compare case-insensitively, so mapping "F:" after "f:" is a duplicate.
    EXPECT_EQ(redirect(4, "F:", "FS1/SYS:PUBLIC"), kDosDuplicateRedirection);
    uint8_t id = 0;
    std::string path;
    // The path is kept with the volume upper-cased and slashes as separators, the same for every
    // accepted spelling.
    EXPECT_EQ(shell.drivePath(5, id, path), kOk);
    EXPECT_EQ(path, "SYS:USERS/JDOE");
    EXPECT_EQ(cancel("F:"), 0);
    EXPECT_EQ(shell.driveConnectionTable()[5], 0);
    EXPECT_EQ(call(0xE900, 5).ax, 0);
    EXPECT_TRUE(net.lastLink["FS1"]->handles_.empty());  // the handle was freed
  }
  // Cancelling F: a second time finds no redirection, and "1:" is not a drive letter.
  EXPECT_EQ(cancel("F:"), kDosRedirectionNotFound);
  EXPECT_EQ(redirect(4, "1:", "FS1/SYS:"), kDosInvalidDrive);
}

// BX counts drives from 1 here (7 is G:), while the drive table counts from 0, so G: is entry 6.
TEST_F(ShellFixture, RootDepth) {
  attach("FS1");
  ShellRegs r = regs(0xE905);
  r.bx = 7;  // G:
  const char path[] = "FS1/SYS:USERS\\JDOE";
  ShellBuffers b;
  b.in = reinterpret_cast<const uint8_t*>(path);
  b.inSize = sizeof path;
  shell.call(r, b);
  EXPECT_FALSE(r.carry);
  r = regs(0xE907);
  r.bx = 7;
  b = ShellBuffers{};
  shell.call(r, b);
  // Depth 2, from the two directories USERS and JDOE.
  EXPECT_EQ(r.al(), 2);
  // After E906h the depth query answers FFh, yet the drive mapping stays.
  r = regs(0xE906);
  r.bx = 7;
  shell.call(r, b);
  r = regs(0xE907);
  r.bx = 7;
  shell.call(r, b);
  EXPECT_EQ(r.al(), 0xFF);
  EXPECT_NE(shell.driveConnectionTable()[6], 0);  // still mapped
}

// E901h copies 16 bytes of the search-drive list, and an empty list begins with FFh. E902h
// replaces the list with the caller's 16 bytes, here 25, 24 and the FFh end mark.
TEST_F(ShellFixture, SearchDrives) {
  std::vector<uint8_t> v(16, 0);
  ShellRegs r = regs(0xE901);
  ShellBuffers b;
  b.out = v.data();
  b.outSize = v.size();
  shell.call(r, b);
  EXPECT_EQ(v[0], 0xFF);
  std::vector<uint8_t> set{25, 24, 0xFF};
  set.resize(16, 0);
  r = regs(0xE902);
  b = ShellBuffers{};
  b.in = set.data();
  b.inSize = set.size();
  shell.call(r, b);
  r = regs(0xE901);
  b = ShellBuffers{};
  b.out = v.data();
  b.outSize = v.size();
  shell.call(r, b);
  EXPECT_EQ(v[0], 25);
  EXPECT_EQ(v[1], 24);
  EXPECT_EQ(v[2], 0xFF);
}

// B802h copies a port's capture flags (port in DH, length in CX) into the 63-byte buffer. Each
// port starts at one copy, tab size 8, not captured.
TEST_F(ShellFixture, CaptureFlagsBannerAndQueue) {
  const uint8_t a = attach("FS1");
  std::vector<uint8_t> flags(63, 0);
  auto get = [&](uint8_t port) {
    ShellRegs r = regs(0xB802);
    r.dx = static_cast<uint16_t>(port << 8);
    r.cx = 63;
    ShellBuffers b;
    b.out = flags.data();
    b.outSize = flags.size();
    shell.call(r, b);
    return r.al();
  };
  ASSERT_EQ(get(1), 0);
  EXPECT_EQ(flags[kCaptureCopies], 1);
  EXPECT_EQ(flags[kCaptureTabSize], 8);
  EXPECT_EQ(flags[kCaptureCaptured], 0);
  // Setting takes the options part only, whatever CX says.
  std::vector<uint8_t> set(63, 3);
  // DH 1 selects port 1. CX 60 is ignored, and the captured byte stays 0 even though the buffer
  // carries 3 there.
  ShellRegs r = regs(0xB803);
  r.dx = 0x0100;
  r.cx = 60;
  ShellBuffers b;
  b.in = set.data();
  b.inSize = set.size();
  shell.call(r, b);
  get(1);
  EXPECT_EQ(flags[kCaptureCopies], 3);
  EXPECT_EQ(flags[kCaptureCaptured], 0);
  get(0);
  EXPECT_EQ(flags[kCaptureCopies], 1);  // other ports untouched
  // Printer redirection (type 3) of LPT1 captures port 0 to FS1 and records a queue id from the
  // server.
  EXPECT_EQ(redirect(3, "LPT1", "FS1/LASER"), 0);
  get(0);
  EXPECT_NE(flags[kCaptureCaptured], 0);
  EXPECT_EQ(flags[kCaptureConnection], a);
  EXPECT_NE(flags[kCaptureQueueSet], 0);
  EXPECT_EQ(flags[kCaptureQueueId], 0x00);
  EXPECT_EQ(flags[kCaptureQueueId + 1], 0xAB);
  // "LPT1:" with a colon is the same device, so it is a duplicate; a queue FS1 lacks is not found.
  EXPECT_EQ(redirect(3, "LPT1:", "FS1/LASER"), kDosDuplicateRedirection);
  EXPECT_EQ(redirect(3, "LPT2", "FS1/NOQUEUE"), kDosNetworkNameNotFound);
  // B806h sets port 2's queue id from BX:CX, BX first: 1234h and 5678h give bytes 12 34 56 78, of
  // which the first and the last are checked.
  r = regs(0xB806);
  r.dx = 0x0200;
  r.bx = 0x1234;
  r.cx = 0x5678;
  b = ShellBuffers{};
  shell.call(r, b);
  get(2);
  EXPECT_EQ(flags[kCaptureQueueId], 0x12);
  EXPECT_EQ(flags[kCaptureQueueId + 3], 0x78);
  // Cancelling with lower-case "lpt1" ends the capture, and a second cancel finds none.
  EXPECT_EQ(cancel("lpt1"), 0);
  get(0);
  EXPECT_EQ(flags[kCaptureCaptured], 0);
  EXPECT_EQ(cancel("LPT1"), kDosRedirectionNotFound);
  // B809h stores a 12-byte banner, and B808h returns it.
  const char banner[12] = "JDOE";
  r = regs(0xB809);
  b = ShellBuffers{};
  b.in = reinterpret_cast<const uint8_t*>(banner);
  b.inSize = 12;
  shell.call(r, b);
  char back[12] = {};
  r = regs(0xB808);
  b = ShellBuffers{};
  b.out = reinterpret_cast<uint8_t*>(back);
  b.outSize = 12;
  shell.call(r, b);
  EXPECT_STREQ(back, "JDOE");
}

// DE00h with DL 5 registers the callback, DL 3 and 0 set the mode, and DL 4 reads the mode back in
// AL. Mode 3 holds a message without a notice; mode 0 signals it through the callback.
TEST_F(ShellFixture, BroadcastModeAndWaitingMessages) {
  attach("FS1");
  int notices = 0;
  ShellRegs r = regs(0xDE00, 5);
  ShellBuffers b;
  b.callback = [&](uint16_t) { ++notices; };
  shell.call(r, b);
  call(0xDE00, 3);
  EXPECT_EQ(call(0xDE00, 4).al(), 3);
  shell.deliverBroadcast("HELD");
  EXPECT_EQ(notices, 0);
  call(0xDE00, 0);
  shell.deliverBroadcast("SHOWN");
  EXPECT_EQ(notices, 1);
  std::vector<uint8_t> back;
  // E1h subfunction 01h returns one waiting message, oldest first, with its length at back[2] and
  // its text from back[3].
  EXPECT_EQ(shellCall(0xE1, {0x01}, 60, back), 0);
  EXPECT_EQ(std::string(back.begin() + 3, back.begin() + 3 + back[2]), "HELD");
  EXPECT_EQ(shellCall(0xE1, {0x01}, 60, back), 0);
  EXPECT_EQ(std::string(back.begin() + 3, back.begin() + 3 + back[2]), "SHOWN");
  EXPECT_EQ(shell.waitingMessages(), 0u);
}

// Modes 0 and 1 call back once per message taken in, with CX 1 then 2; modes 2 and 3 keep the
// messages but call nothing. In every mode, polling removes the messages from the server.
TEST_F(ShellFixture, MessagesOfTheServersAreTakenInAndSignalledAsTheModeSays) {
  struct Case {
    uint8_t mode;
    bool signalled;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    FakeNetwork n;
    n.servers["FS1"].address = addr(5);
    Shell s{n};
    uint8_t id = 0;
    ASSERT_EQ(s.attach("FS1", id), kOk);
    std::vector<uint16_t> signals;
    ShellRegs r = regs(0xDE00, 5);
    ShellBuffers b;
    b.callback = [&](uint16_t cx) { signals.push_back(cx); };
    s.call(r, b);
    ShellRegs m = regs(0xDE00, c.mode);
    ShellBuffers none;
    s.call(m, none);
    s.pollMessages();
    EXPECT_TRUE(signals.empty()) << "nothing waits on the server";
    n.servers["FS1"].messages = {"ONE", "TWO"};
    s.pollMessages();
    EXPECT_EQ(s.waitingMessages(), 2u) << "held or delivered, the shell keeps them";
    EXPECT_TRUE(n.servers["FS1"].messages.empty());
    const std::vector<uint16_t> want = c.signalled ? std::vector<uint16_t>{1, 2} : std::vector<uint16_t>();
    EXPECT_EQ(signals, want);
  }
}

// A poll takes at most kMaxHeldMessages, and the rest stay on the server; each message read frees
// room for one more at the next poll.
TEST_F(ShellFixture, MessagesBeyondWhatTheShellHoldsStayOnTheServer) {
  attach("FS1");
  std::deque<std::string>& onServer = net.servers["FS1"].messages;
  for (std::size_t i = 0; i < Shell::kMaxHeldMessages + 2; ++i) onServer.push_back("M" + std::to_string(i));
  shell.pollMessages();
  EXPECT_EQ(shell.waitingMessages(), Shell::kMaxHeldMessages);
  EXPECT_EQ(onServer.size(), 2u);
  std::vector<uint8_t> back;
  EXPECT_EQ(shellCall(0xE1, {0x01}, 60, back), 0);
  EXPECT_EQ(std::string(back.begin() + 3, back.begin() + 3 + back[2]), "M0");
  shell.pollMessages();
  EXPECT_EQ(shell.waitingMessages(), Shell::kMaxHeldMessages);
  EXPECT_EQ(onServer.size(), 1u);
}

// F102h logs out and drops only that connection's drives, keeping the attachment. F101h detaches,
// closes the link, clears the name slot and moves the primary to the other server.
TEST_F(ShellFixture, DetachAndLogout) {
  const uint8_t a = attach("FS1");
  const uint8_t b = attach("FS2");
  ASSERT_EQ(shell.login(a, "ADMIN", "SECRET"), kOk);
  ASSERT_EQ(shell.mapDrive(5, a, 0, "SYS:USERS"), kOk);
  ASSERT_EQ(shell.mapDrive(6, b, 0, "SYS:PUBLIC"), kOk);
  EXPECT_EQ(call(0xF102, a).al(), 0);  // logout: still attached, drives gone
  EXPECT_TRUE(shell.inUse(a));
  EXPECT_EQ(net.lastLink["FS1"]->user_, "");
  EXPECT_EQ(shell.driveConnectionTable()[5], 0);
  EXPECT_EQ(shell.driveConnectionTable()[6], b);
  EXPECT_EQ(call(0xF101, a).al(), 0);  // detach
  EXPECT_FALSE(shell.inUse(a));
  EXPECT_EQ(net.servers["FS1"].openLinks, 0);
  EXPECT_EQ(shell.primary(), b);
  EXPECT_EQ(shell.serverNameTable()[0], 0);
  // Detaching a slot that is already free answers FFh.
  EXPECT_EQ(call(0xF101, a).al(), 0xFF);
}

// F100h, with DL naming the slot, attaches from the table contents the caller wrote; findServer
// then finds the server under its name in any case.
TEST_F(ShellFixture, AttachASlotTheCallerFilled) {
  // The driver fills a free slot (in use, address, name) and asks the shell to attach it.
  uint8_t* e = shell.connectionIdTable() + 32;
  e[0] = 0xFF;
  std::memcpy(e + 2, addr(2).data(), 12);
  std::memcpy(shell.serverNameTable() + 48, "FS2", 3);
  net.servers["FS2"].nextConnection = 7;
  EXPECT_EQ(call(0xF100, 2).al(), 0);
  EXPECT_TRUE(shell.inUse(2));
  EXPECT_EQ(shell.findServer("fs2"), 2);
  // DCh then names the server's own number of the connection (the driver asks the
  // server about its user by it), not the slot.
  call(0xF000, 2);
  // FS2 was set to hand out connection number 7, so DCh answers 7 while the slot is 2.
  EXPECT_EQ(call(0xDC00).al(), 7);
  // A second F100h on the same slot answers F8h. One naming a server the network lacks answers FCh
  // and clears the in-use byte.
  EXPECT_EQ(call(0xF100, 2).al(), 0xF8);  // already attached
  e = shell.connectionIdTable() + 64;
  e[0] = 0xFF;
  std::memcpy(shell.serverNameTable() + 96, "GONE", 4);
  EXPECT_EQ(call(0xF100, 3).al(), 0xFC);
  EXPECT_EQ(shell.connectionIdTable()[64], 0);  // the slot is freed again
}

// Names and volumes come back upper-case. Directory parts use backslashes, with empty, trailing
// and "." parts dropped, and a missing volume becomes SYS. "..", an empty text, a leading colon
// and a leading slash are refused.
TEST(NetworkPaths, Split) {
  struct Case {
    const char* text;
    bool ok;
    const char* server;
    const char* volume;
    const char* dir;
  } cases[] = {
      {"FS1/SYS:USERS\\JDOE", true, "FS1", "SYS", "USERS\\JDOE"},
      {"fs1\\vol1:/a/b/", true, "FS1", "VOL1", "A\\B"},
      {"\\\\FS1\\SYS\\PUBLIC\\UTIL", true, "FS1", "SYS", "PUBLIC\\UTIL"},
      {"\\\\FS1", true, "FS1", "SYS", ""},
      {"SYS:", true, "", "SYS", ""},
      {"SYS:\\USERS\\\\JDOE", true, "", "SYS", "USERS\\JDOE"},
      {"PUBLIC", true, "", "SYS", "PUBLIC"},
      {"SYS:A\\.\\B", true, "", "SYS", "A\\B"},
      {"SYS:A\\..\\B", false, "", "", ""},
      {"", false, "", "", ""},
      {":X", false, "", "", ""},
      {"/SYS:X", false, "", "", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    NetworkPath p;
    ASSERT_EQ(splitNetworkPath(k.text, p), k.ok);
    if (!k.ok) continue;
    EXPECT_EQ(p.server, k.server);
    EXPECT_EQ(p.volume, k.volume);
    EXPECT_EQ(p.directory, k.dir);
  }
  // Depth counts the directory parts after the volume: none for "SYS:", two for "USERS/JDOE".
  EXPECT_EQ(directoryDepth("SYS:"), 0);
  EXPECT_EQ(directoryDepth("SYS:USERS/JDOE"), 2);
}

}  // namespace
}  // namespace brivane
