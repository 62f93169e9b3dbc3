// Blocks that do not parse are answered with A1h and change nothing; unknown requests
// with A2h. Every known request is also cut short at every length.
#include <cstdlib>
#include <fstream>

#include "fixture.h"
#include "seed_requests.h"

namespace brivane {
namespace testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a block by putting the body's size before it as a two-byte length word, low byte first.
// For example, a 3-byte body becomes {3, 0, b0, b1, b2}. Only the low 16 bits of the size are
// kept.
Bytes withLength(Bytes body) {
  Bytes b(body.size() + 2);
  b[0] = static_cast<uint8_t>(body.size());
  b[1] = static_cast<uint8_t>(body.size() >> 8);
  std::copy(body.begin(), body.end(), b.begin() + 2);
  return b;
}

// Each case is one request block with the code it must draw. Most are hand-built frames whose
// length word, or the bytes after it, disagree with what the parser needs. The last three are
// built with BlockWriter, so their framing matches and only their content is at fault.
TEST_F(ServerTest, MalformedBlocks) {
  Client c = supervisor();
  struct Case {
    const char* what;
    uint8_t function;
    Bytes block;
    uint16_t code;
  } cases[] = {
      {"empty", 0xE3, {}, code::kMalformedRequest},
      {"half a length word", 0xE3, {1}, code::kMalformedRequest},
      {"no subfunction", 0xE3, {0, 0}, code::kMalformedRequest},
      {"length longer than the block", 0xE3, {5, 0, 0x11}, code::kMalformedRequest},
      {"length shorter than the block", 0xE3, {1, 0, 0x11, 0}, code::kMalformedRequest},
      {"unknown function", 0x77, withLength({0x11}), code::kUnknownRequest},
      {"unknown subfunction", 0xE3, withLength({0xFE}), code::kUnknownRequest},
      {"name runs past the end", 0xE3, withLength({0x35, 0, 1, 10, 'J', 'D'}), code::kMalformedRequest},
      {"bytes after the last field", 0xE3, withLength({0x11, 0}), code::kMalformedRequest},
      {"short property value", 0xF2,
       [] {
         BlockWriter w;
         // BlockWriter frames this block itself. The case name says the fault lies in the value
         // that follows the fields, not in the length word.
         w.u8(svc::kWritePropertyValue).u16(kUser).name("JDOE").u8(1).u8(0).name("X").zeros(127);
         return w.finish();
       }(),
       code::kMalformedRequest},
      {"job data longer than allowed", 0xF2,
       [] {
         BlockWriter w;
         // The declared data length of 5000 matches the 5000 zero bytes that follow it. The
         // refusal can therefore only come from a limit on job data size.
         w.u8(svc::kWriteQueueJobData).u32(1).u16(1).u32(0).u16(5000).zeros(5000);
         return w.finish();
       }(),
       code::kMalformedRequest},
      {"scan directory without its reserved bytes", 0xE2,
       [] {
         BlockWriter w;
         // The block ends right after the name, so the parser must find the bytes it expects after
         // the name missing.
         w.u8(dq::kScanDirectory).u8(1).u16(0).name("*");
         return w.finish();
       }(),
       code::kMalformedRequest},
  };
  // All cases share one supervisor connection. A refused block must therefore leave nothing behind
  // that would change the result of a later case.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Req r{k.function, k.block};
    EXPECT_EQ(k.code, c.call(r));
    // A refusal carries no reply bytes at all, not even a partial one.
    EXPECT_TRUE(c.reply.empty());
  }
}

// The seeds are framed like withLength output. Every proper prefix of a seed's body is sent twice,
// once with a matching length word and once with the seed's own length word. The whole body plus
// one trailing zero byte is also sent. All of these must draw kMalformedRequest.
TEST_F(ServerTest, EveryRequestCutShortIsRefusedWhole) {
  Client admin = supervisor();
  ASSERT_EQ(0, admin.createUser("JDOE", "pw"));
  auto seeds = seedRequests(admin.idOf("JDOE"), admin.idOf("LASER", kQueue));
  Client c = supervisor();
  for (const Req& seed : seeds) {
    // This drops the two-byte length word so that the cuts are taken over the body alone.
    Bytes body(seed.block.begin() + 2, seed.block.end());
    // n stops one short of the body size, so the full, valid body is never sent. n = 0 sends an
    // empty body.
    for (size_t n = 0; n < body.size(); ++n) {
      SCOPED_TRACE("function " + std::to_string(seed.function) + " sub " + std::to_string(body[0]) +
                   " cut at " + std::to_string(n));
      Bytes cut(body.begin(), body.begin() + static_cast<long>(n));
      EXPECT_EQ(code::kMalformedRequest, c.call(Req{seed.function, withLength(cut)}));
      // The same bytes under the original length word.
      Bytes lying = seed.block;
      // This keeps the original length word but only n body bytes. For example, with a 10-byte
      // body and n = 4, the word still says 10 while 4 bytes follow.
      lying.resize(n + 2);
      EXPECT_EQ(code::kMalformedRequest, c.call(Req{seed.function, lying}));
    }
    Bytes longer = body;
    longer.push_back(0);
    EXPECT_EQ(code::kMalformedRequest, c.call(Req{seed.function, withLength(longer)}));
  }
  // Nothing of all that reached the database.
  EXPECT_EQ(code::kNoSuchObject, c.call(req::objectId("NEWONE", kUser)));
  EXPECT_EQ(code::kNoSuchProperty, c.call(req::readValue("JDOE", kUser, 1, "NOTES")));
}

// Every seed, sent whole and in order on one supervisor connection, must parse and be known. Other
// failure codes are allowed. JDOE is put in EVERYONE before the seeds are built from the ids of
// JDOE and LASER.
TEST_F(ServerTest, SeedRequestsAllParse) {
  Client admin = supervisor();
  ASSERT_EQ(0, admin.createUser("JDOE", "pw"));
  ASSERT_EQ(0, admin.addToGroup("JDOE", "EVERYONE"));
  auto seeds = seedRequests(admin.idOf("JDOE"), admin.idOf("LASER", kQueue));
  // Corpus files are written only when this variable is set, because getenv returns null when it
  // is unset.
  const char* corpus = std::getenv("BRIVANE_WRITE_CORPUS");
  for (size_t i = 0; i < seeds.size(); ++i) {
    // The seeds run in sequence on the same connection, so each seed sees the effects of the ones
    // before it.
    uint16_t rc = admin.call(seeds[i]);
    EXPECT_NE(code::kMalformedRequest, rc) << "seed " << i;
    EXPECT_NE(code::kUnknownRequest, rc) << "seed " << i;
    if (corpus) {
      // The fuzzer's input: the function byte, then the block.
      std::ofstream out(std::string(corpus) + "/seed-" + std::to_string(i), std::ios::binary);
      out.put(static_cast<char>(seeds[i].function));
      out.write(reinterpret_cast<const char*>(seeds[i].block.data()),
                static_cast<std::streamsize>(seeds[i].block.size()));
    }
  }
}

}  // namespace
}  // namespace testing
}  // namespace brivane
