// The run-time library's pseudo-random generator, in our own code so that both builds
// draw the same numbers for the same seed: the classic linear congruential generator of
// the C run-time (state * 214013 + 2531011, bits 16..30 of the state), 0..32767.
#pragma once

#include <cstdint>

namespace velm {

class CRand {
 public:
  static constexpr int16_t kRandMax = 32767;

  // srand: a new sequence; the same seed gives the same sequence.
  void seed(uint32_t value) { state_ = value; }
  // A seed nobody can recompute, from the operating system's random source (the
  // adding run's start; a seed from the clock would give two runs started in the same
  // second the same passwords). False, and the generator unchanged, when the source
  // cannot be read.
  bool seedFromSystem();
  // rand: the next value, 0..32767.
  int16_t next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int16_t>((state_ >> 16) & 0x7FFFu);
  }

 private:
  uint32_t state_ = 1;  // an unseeded generator behaves as after seed(1)
};

}  // namespace velm
