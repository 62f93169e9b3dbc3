/*
 * Checks CRand's generator: system seeds give differing draws, a seed of 1 or no seed gives a
 * fixed known sequence, and equal seeds give equal draws within 0 to kRandMax.
 */
#include "crand.h"

#include <gtest/gtest.h>

#include <vector>

namespace velm {
namespace {

TEST(CRand, SeedsFromTheSystemAreNotRepeated) {
  CRand a, b;
  ASSERT_TRUE(a.seedFromSystem());
  ASSERT_TRUE(b.seedFromSystem());
  std::vector<int16_t> drawnA, drawnB;
  for (int i = 0; i < 8; ++i) {
    drawnA.push_back(a.next());
    drawnB.push_back(b.next());
  }
  EXPECT_NE(drawnA, drawnB);  // equal seeds: one chance in 2^32
}

TEST(CRand, ClassicRunTimeSequence) {
  CRand random;
  random.seed(1);
  const int16_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int16_t value : expected) EXPECT_EQ(random.next(), value);

  CRand unseeded;  // behaves as seeded with 1
  EXPECT_EQ(unseeded.next(), 41);

  random.seed(12345);
  CRand same;
  same.seed(12345);
  // A thousand draws from two generators with the same seed must agree at each step.
  for (int i = 0; i < 1000; ++i) {
    int16_t value = random.next();
    ASSERT_EQ(value, same.next());
    ASSERT_GE(value, 0);
    ASSERT_LE(value, CRand::kRandMax);
  }
}

}  // namespace
}  // namespace velm
