// The translation handler in standard mode against the workstation DOS: for each row of
// the buffer table, what reaches the real-mode shell and what comes back to the caller.
#include <cstring>

#include "caller_block.h"
#include "driver_fixture.h"
#include "shellcalls.h"
#include "startup.h"
#include "translate.h"

namespace bvdrv {
namespace {

using brivane::dos::CallerBlock;
using brivane::dos::Handler;
using test::Workstation;

// Tests how the driver translates INT 21h requests in standard mode. Each test builds a Standard
// fixture, usually installs a recording handler as the real-mode INT 21h vector, and fills the
// caller block with a known pattern. It then calls brivaneRequest and checks what the handler
// received, what came back into the caller's memory and which registers were restored. Pair names
// the segment:offset register pair a function uses, and pairOf reads that pair from a Regs.
// BufferTable runs sixteen functions through one loop. The other tests cover a byte cap, a name
// cut, DX handling, request blocks, returned tables, pass-through functions and callback
// registration.
enum Pair { NONE, DS_SI, DS_DX, DS_DI, ES_BX, ES_DI };

// NONE, or any value without a case, yields a default FarPtr; callers only use the result when the
// row's pair is not NONE.
FarPtr pairOf(const Regs& r, Pair p) {
  switch (p) {
    case DS_SI: return {r.ds, r.si};
    case DS_DX: return {r.ds, r.dx};
    case DS_DI: return {r.ds, r.di};
    case ES_BX: return {r.es, r.bx};
    case ES_DI: return {r.es, r.di};
    case NONE: break;
  }
  return {};
}

// Offsets inside the 2048-byte caller block. Inputs sit at 0x100 and replies at 0x400, so the
// largest input here (600 bytes plus a terminator, ending at 0x359) never reaches the reply area,
// and 0x400 plus 64 stays inside the block.
constexpr uint16_t kIn = 0x100;
constexpr uint16_t kOut = 0x400;
// The handler writes 64 of these bytes at the reply pointer, whatever the row's outBytes is.
constexpr uint8_t kAnswer = 0xA5;

// A standard-mode workstation with the driver loaded; a stand-in for the shell in real
// mode records what arrives and answers kAnswer bytes at the row's reply pointer.
struct Standard {
  Workstation w{Mode::standard};
  // The block lives in the workstation DOS memory; regs() loads its segment into both DS and ES.
  CallerBlock caller{*w.dos, 2048};
  // Registers exactly as they reached the real-mode handler, after translation.
  Regs seen;
  // Copy of the inBytes read at the input pair in real-mode memory; it stays empty when the
  // pointer does not resolve.
  std::vector<uint8_t> arrived;
  int calls = 0;

  Standard() {
    // Instance value 1; a refused load is reported with EXPECT, so the test continues.
    EXPECT_TRUE(loadDriver(*w.driver, 1));
    // Each byte becomes (i*7+1) with bit 0 set, so no byte is zero and each offset has a
    // predictable value; offset 0x404 gives 7197 truncated to 29, then 29|1 = 29.
    for (std::size_t i = 0; i < caller.size(); ++i) caller.data()[i] = static_cast<uint8_t>(i * 7 + 1) | 1;
  }
  // Replaces the real-mode INT 21h vector. memory().real returns null for a range it cannot map,
  // and then nothing is copied or written.
  void standIn(Pair in, std::size_t inBytes, Pair out) {
    auto& dos = *w.dos;
    // The handler captures this and the workstation's dos object, so it must only run while this
    // Standard exists.
    w.dos->setRealInt21(std::make_shared<const Handler>([this, &dos, in, inBytes, out](Regs& r) {
      ++calls;
      seen = r;
      arrived.clear();
      if (in != NONE) {
        const FarPtr p = pairOf(r, in);
        if (const uint8_t* m = dos.memory().real(p.seg, p.off, inBytes)) arrived.assign(m, m + inBytes);
      }
      if (out != NONE) {
        const FarPtr p = pairOf(r, out);
        // A fixed 64 bytes are written so the checks can see whether the driver copies back more
        // than the row's count.
        if (uint8_t* m = dos.memory().real(p.seg, p.off, 64)) std::memset(m, kAnswer, 64);
      }
      r.setAl(0);
    }));
  }
  // SI, DX and DI all start at kIn, so any input pair reads the same pattern offset; BX is left
  // for each test to set.
  Regs regs(uint16_t ax) {
    Regs r;
    r.ax = ax;
    r.ds = r.es = caller.ptr().seg;
    r.si = r.dx = r.di = kIn;
    return r;
  }
};

// For each row: AX and CX, the pair that carries input on the shell side (in) and on the caller
// side (callerIn), the input length, and the same three fields for the reply; in every row the
// caller pair equals the shell pair.
TEST(Translation, BufferTable) {
  struct Row {
    const char* name;
    uint16_t ax;
    uint16_t cx;
    Pair in;
    Pair callerIn;
    std::size_t inBytes;
    Pair out;
    Pair callerOut;
    std::size_t outBytes;
  } rows[] = {
      {"B302 digest", 0xB302, 0, DS_SI, DS_SI, 24, NONE, NONE, 0},
      {"B4", 0xB400, 0, DS_SI, DS_SI, 12, NONE, NONE, 0},
      {"B800 capture flags", 0xB800, 40, NONE, NONE, 0, ES_BX, ES_BX, 40},
      {"B802 capture flags", 0xB802, 30, NONE, NONE, 0, ES_BX, ES_BX, 30},
      {"B803 set flags", 0xB803, 20, ES_BX, ES_BX, 20, NONE, NONE, 0},
      {"B808 banner", 0xB808, 0, NONE, NONE, 0, ES_BX, ES_BX, 12},
      {"B809 banner", 0xB809, 0, ES_BX, ES_BX, 12, NONE, NONE, 0},
      {"BF 7-byte group", 0xBF00, 0, DS_DX, DS_DX, 7, DS_DX, DS_DX, 1},
      {"E5 7-byte group", 0xE500, 0, DS_DX, DS_DX, 7, DS_DX, DS_DX, 1},
      {"DA", 0xDA00, 0, NONE, NONE, 0, ES_DI, ES_DI, 28},
      {"E6", 0xE600, 0, DS_SI, DS_SI, 7, NONE, NONE, 0},
      {"E7", 0xE700, 0, NONE, NONE, 0, DS_DX, DS_DX, 7},
      {"E901 search drives", 0xE901, 0, NONE, NONE, 0, DS_DX, DS_DX, 16},
      {"E902 search drives", 0xE902, 0, DS_DX, DS_DX, 16, NONE, NONE, 0},
      {"EA01 version", 0xEA01, 0, NONE, NONE, 0, ES_DI, ES_DI, 40},
      {"F3", 0xF300, 0, ES_DI, ES_DI, 16, NONE, NONE, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh workstation per row, so writes into caller memory from one row never reach the next.
    Standard s;
    s.standIn(row.in, row.inBytes, row.out);
    Regs r = s.regs(row.ax);
    r.cx = row.cx;
    // ES:BX inputs read from offset 0x100 like the other pairs.
    r.bx = kIn;
    // Only reply-only rows move the pointer to kOut; B800, for example, gets BX = 0x400 and must
    // see its 40 answer bytes at 0x400..0x427, while BF and E5 use DS:DX at kIn for both
    // directions.
    if (row.callerOut != NONE && row.callerIn == NONE) {
      // Replies land at the out offset of the caller.
      if (row.callerOut == ES_BX) r.bx = kOut;
      if (row.callerOut == ES_DI) r.di = kOut;
      if (row.callerOut == DS_DX) r.dx = kOut;
    }
    // Snapshots are taken before the call because the driver writes into both the registers and
    // the caller block.
    const Regs before = r;
    const std::vector<uint8_t> original(s.caller.data(), s.caller.data() + s.caller.size());
    brivaneRequest(*s.w.driver, r);
    // Exactly one real-mode call per translated request.
    ASSERT_EQ(s.calls, 1);
    if (row.in != NONE) {
      const FarPtr p = pairOf(before, row.callerIn);
      const uint8_t* want = original.data() + p.off;
      ASSERT_EQ(s.arrived.size(), row.inBytes);
      EXPECT_EQ(std::memcmp(s.arrived.data(), want, row.inBytes), 0) << "what reaches the shell";
      // At least one of DS and ES must differ from the caller's value as the shell sees it, which
      // shows that the buffer was moved into real-mode memory.
      EXPECT_NE(s.seen.ds == before.ds && s.seen.es == before.es, true) << "real-mode segments";
    }
    if (row.out != NONE) {
      const FarPtr p = pairOf(before, row.callerOut);
      const uint8_t* got = s.caller.data() + p.off;
      // Every byte up to outBytes must be the answer, and the byte just after must not be,
      // although the handler wrote 64; for BF and E5 only the single byte at kIn changes.
      for (std::size_t i = 0; i < row.outBytes; ++i) EXPECT_EQ(got[i], kAnswer) << "byte " << i;
      EXPECT_NE(got[row.outBytes], kAnswer) << "no more than the row's bytes come back";
    }
    // DX is not compared here, because reply-only rows change it and CountedStringsAndDx covers
    // it.
    EXPECT_EQ(r.ds, before.ds);
    EXPECT_EQ(r.es, before.es);
    EXPECT_EQ(r.si, before.si);
    EXPECT_EQ(r.di, before.di);
    EXPECT_EQ(r.bx, before.bx);
  }
}

// B801 with CX = 60: the shell sees CX = 45, all 60 bytes are still copied in, and the caller's CX
// comes back as 60.
TEST(Translation, CaptureFlagsTellTheShellAtMost45) {
  Standard s;
  s.standIn(ES_BX, 60, NONE);
  Regs r = s.regs(0xB801);
  r.cx = 60;
  r.bx = kIn;
  brivaneRequest(*s.w.driver, r);
  EXPECT_EQ(s.seen.cx, 45);
  EXPECT_EQ(std::memcmp(s.arrived.data(), s.caller.data() + kIn, 60), 0) << "60 bytes copied in";
  EXPECT_EQ(r.cx, 60);
}

TEST(Translation, NamesAreCutAt511Characters) {
  Standard s;
  s.standIn(DS_DX, 512, NONE);
  // 600 'N' bytes from 0x100, with the terminator at 0x358, inside the block; the shell must
  // receive 511 of them and a NUL.
  std::memset(s.caller.data() + kIn, 'N', 600);
  s.caller.data()[kIn + 600] = 0;
  Regs r = s.regs(0xEB00);
  brivaneRequest(*s.w.driver, r);
  ASSERT_EQ(s.arrived.size(), 512u);
  EXPECT_EQ(std::string(s.arrived.begin(), s.arrived.end() - 1), std::string(511, 'N'));
  EXPECT_EQ(s.arrived[511], 0);
  EXPECT_EQ(r.dx, kIn);
}

TEST(Translation, CountedStringsAndDx) {
  for (uint16_t ax : {uint16_t{0xC500}, uint16_t{0xD000}}) {
    SCOPED_TRACE(ax);
    Standard s;
    // The first byte is the count, so count 5 plus its own byte means 6 bytes must arrive.
    s.caller.data()[kIn] = 5;
    s.standIn(DS_DX, 6, NONE);
    // The stand-in answers DX = 1234h; C5h (00h) hands it on, D0h puts the caller's back.
    const auto previous = s.w.dos->realInt21Vector();
    // The wrapper runs the recording handler first, so arrived is still filled, and then
    // overwrites DX.
    s.w.dos->setRealInt21(std::make_shared<const Handler>([previous](Regs& r) {
      (*previous)(r);
      r.dx = 0x1234;
    }));
    Regs r = s.regs(ax);
    brivaneRequest(*s.w.driver, r);
    EXPECT_EQ(std::memcmp(s.arrived.data(), s.caller.data() + kIn, 6), 0);
    // C500 passes 0x1234 back to the caller, while D000 returns the caller's own 0x100.
    EXPECT_EQ(r.dx, ax == 0xC500 ? 0x1234 : kIn);
  }
}

TEST(Translation, RequestBlocksAgainstTheShell) {
  Standard s;  // the real shell behind
  // E3h 16h GetConnectionInfo with a reply room of 2: length word + 2 bytes come back.
  uint8_t* req = s.caller.data() + kIn;
  // The length word 2 is read little-endian from bytes 0 and 1, followed by the two request bytes
  // 0x16 and 1.
  req[0] = 2; req[1] = 0; req[2] = 0x16; req[3] = 1;
  uint8_t* rep = s.caller.data() + kOut;
  // The reply buffer declares 2 bytes of room in its own length word.
  rep[0] = 2; rep[1] = 0;
  Regs r = s.regs(0xE300);
  r.di = kOut;
  brivaneRequest(*s.w.driver, r);
  EXPECT_EQ(r.al(), 0);
  EXPECT_EQ(rep[0], 2);
  EXPECT_EQ(rep[1], 0);
  // Offset 0x404 must still hold its pattern value of 29, so only the length word and 2 data bytes
  // were written.
  EXPECT_EQ(rep[4], static_cast<uint8_t>((kOut + 4) * 7 + 1) | 1) << "exactly 4 bytes came back";

  // A request longer than a transfer block is refused here.
  req[0] = 0x40; req[1] = 0x02;
  // Length word 0x0240, which is 576 bytes; the driver answers AL = 0xFF without reaching the
  // shell.
  r = s.regs(0xE300);
  r.di = kOut;
  brivaneRequest(*s.w.driver, r);
  EXPECT_EQ(r.al(), 0xFF);
}

TEST(Translation, TablesComeBackAsSelectors) {
  Standard s;
  // The driver's own copy of the server name table, which must start with the name "FS1".
  uint8_t* names = getServerNameTable(*s.w.driver);
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(names), "FS1");
  // The caller's SI does not survive: the table's offset comes back in it.
  Regs r;
  r.ax = 0xEF04;
  r.si = 0x1234;
  brivaneRequest(*s.w.driver, r);
  // ES:SI returned by EF04 must resolve to the same memory as the driver's table.
  EXPECT_EQ(s.w.dos->resolve(FarPtr{r.es, r.si}, 1), names);
  const FarPtr mode = getShellModeByte(*s.w.driver);
  // The shell mode byte must be reachable through protected-mode memory.
  EXPECT_NE(s.w.dos->memory().prot(mode.seg, mode.off, 1), nullptr);
}

TEST(Translation, OtherFunctionsAreNotTouched) {
  // For these functions the request must go unchanged to previousInt21, not to the real-mode
  // shell.
  for (uint16_t ax : {uint16_t{0xB200}, uint16_t{0xF400}, uint16_t{0x3B00}}) {
    SCOPED_TRACE(ax);
    Standard s;
    Regs got;
    int calls = 0;
    s.w.driver->previousInt21 = std::make_shared<const Handler>([&](Regs& r) {
      got = r;
      ++calls;
    });
    Regs r = s.regs(ax);
    r.bx = 0x1111;
    brivaneRequest(*s.w.driver, r);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.ds, r.ds);
    // DS and SI arrive as the caller set them, with no translation into real-mode segments.
    EXPECT_EQ(got.si, kIn);
  }
}

// DE00 with DX = 5 registers BX:CX as the callback. A broadcast then reaches the program's
// callback with CX = 1, and nothing is posted. After BX = CX = 0 unregisters it, a broadcast posts
// kNoticeMessage with wParam 2 to window 77.
TEST(Translation, ProgramCallbackKeepsTheDriversRegistration) {
  Standard s;
  s.w.driver->notifyWindow = 77;
  installNotification(*s.w.driver);
  // A program registers its callback, then unregisters it.
  FarPtr program;
  uint16_t programCx = 0;
  ASSERT_TRUE(s.w.dos->dpmiAllocCallback([&](Regs& r) { programCx = r.cx; }, program));
  Regs r = s.regs(0xDE00);
  r.dx = 0x0005;
  r.bx = program.seg;
  r.cx = program.off;
  brivaneRequest(*s.w.driver, r);
  EXPECT_EQ(r.bx, program.seg) << "the caller's registers stay";
  s.w.shell->deliverBroadcast("for the program");
  EXPECT_EQ(programCx, 1);
  EXPECT_TRUE(s.w.platform.posted.empty());
  r = s.regs(0xDE00);
  r.dx = 0x0005;
  r.bx = r.cx = 0;
  brivaneRequest(*s.w.driver, r);
  s.w.shell->deliverBroadcast("for the driver");
  ASSERT_EQ(s.w.platform.posted.size(), 1u) << "the shell still calls the driver";
  EXPECT_EQ(s.w.platform.posted[0].window, 77u);
  EXPECT_EQ(s.w.platform.posted[0].message, kNoticeMessage);
  EXPECT_EQ(s.w.platform.posted[0].wParam, 2);
}

}  // namespace
}  // namespace bvdrv
