// The block codec and the login scramblers, the same in both builds: the known answers
// below are what every server and driver must compute.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "login_digest.h"
#include "protocol.h"

namespace brivane {
namespace protocol {
namespace {

// The body is 1+2+4+(1+4)+4+2 = 18 bytes, so the block is 20 bytes with the length word 18, 0.
// Reading the fields back in the same order must land exactly at the end.
TEST(BlockWriter, NumbersHighByteFirstAndLengthWordLowByteFirst) {
  BlockWriter w;
  w.u8(0x35).u16(0x0102).u32(0x0A0B0C0D).name("JDOE").fixed("AB", 4).u16le(0x0304);
  std::vector<uint8_t> block = w.finish();
  ASSERT_EQ(20u, block.size());
  EXPECT_EQ(18, block[0]);
  EXPECT_EQ(0, block[1]);
  BlockReader r = BlockReader::request(block);
  EXPECT_EQ(0x35, r.u8());
  EXPECT_EQ(0x0102, r.u16());
  EXPECT_EQ(0x0A0B0C0Du, r.u32());
  EXPECT_EQ("JDOE", r.name());
  EXPECT_EQ("AB", r.fixed(4));
  EXPECT_EQ(0x0304, r.u16le());
  EXPECT_TRUE(r.atEnd());
}

// Each case reads one byte after request(), and only "exact" has a length word that matches its
// one body byte. The last part shows that a name whose length byte (5) is larger than the two
// bytes left fails the reader, that later reads stay zero and that atEnd stays false.
TEST(BlockReader, EveryReadChecksWhatIsLeft) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    bool ok;
  } cases[] = {
      {"empty", {}, false},
      {"one byte", {1}, false},
      {"length too long", {3, 0, 1}, false},
      {"length too short", {1, 0, 1, 2}, false},
      {"exact", {1, 0, 7}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    BlockReader r = BlockReader::request(k.block);
    r.u8();
    EXPECT_EQ(k.ok, r.ok());
  }
  std::vector<uint8_t> shortName = {5, 'A', 'B'};
  BlockReader r(shortName);
  EXPECT_EQ("", r.name());
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(0u, r.u32());  // a failed reader yields zero
  EXPECT_FALSE(r.atEnd());
}

// Uses one fixed object id and login key. For each password, the 16-byte server digest and the
// 8-byte proof that EncryptWithKey makes from that digest must equal the listed bytes.
TEST(LoginDigest, KnownAnswers) {
  const uint8_t id[4] = {0x00, 0x01, 0x00, 0x05};
  const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    std::string password;
    uint8_t digest[16];
    uint8_t proof[8];
  } cases[] = {
      {"",
       {0x2D, 0x4B, 0x9E, 0x3C, 0x66, 0x98, 0x1B, 0xA6, 0x20, 0x60, 0x55, 0x48, 0xFE, 0x09, 0x2A, 0x97},
       {0x39, 0x44, 0x3A, 0xC5, 0xBF, 0x2C, 0xB5, 0xCC}},
      {"SECRET",
       {0x7D, 0x4E, 0xA6, 0x3A, 0xF6, 0xFE, 0xCD, 0x52, 0xF4, 0x13, 0xD6, 0x1E, 0xDD, 0xBF, 0xBD, 0x02},
       {0xDE, 0x6F, 0x3F, 0x2F, 0x67, 0x8E, 0xE9, 0x09}},
      {"A-MUCH-LONGER-PASSWORD-OF-MORE-THAN-32-CHARS",
       {0x41, 0xF2, 0x76, 0xDF, 0x5D, 0xDC, 0x76, 0xA5, 0xEA, 0xD7, 0xA4, 0x1C, 0xF7, 0x7B, 0x6E, 0x1C},
       {0x7A, 0xB0, 0xE5, 0x2D, 0x8A, 0xDA, 0x12, 0xB5}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.password);
    uint8_t d[16], p[8];
    ServerDigest(id, reinterpret_cast<const uint8_t*>(k.password.data()), k.password.size(), d);
    EXPECT_EQ(std::vector<uint8_t>(k.digest, k.digest + 16), std::vector<uint8_t>(d, d + 16));
    EncryptWithKey(key, d, p);
    EXPECT_EQ(std::vector<uint8_t>(k.proof, k.proof + 8), std::vector<uint8_t>(p, p + 8));
  }
}

}  // namespace
}  // namespace protocol
}  // namespace brivane
