/*
 * Implements the value rules declared for the spin control. The constructor can take an optional
 * "min,max,value" text through parseSpinText. setRange and setValue change the range and the
 * value. press, tick, pointerOver and release drive the pressed state that step reads to move the
 * value by one. Every notice and beep goes out through the SpinOutput passed into each call, so
 * the control holds no link to a window.
 */
#include "spin_control.h"

#include <cctype>
#include <cstdlib>

namespace bvdrv {
namespace {

// Sums in 32 bits so two large ends cannot overflow: 32000 and 32000 give 64000 / 2 = 32000. The
// division truncates toward zero, so -3 and 0 give -1.
int16_t middle(int16_t a, int16_t b) { return static_cast<int16_t>((int32_t{a} + b) / 2); }

bool strictlyInside(int16_t v, int16_t lo, int16_t hi) { return v > lo && v < hi; }

// Each end is packed as its 16-bit pattern: -1 and 5 pack to 0005FFFFh.
uint32_t packRange(int16_t lo, int16_t hi) {
  return static_cast<uint32_t>(static_cast<uint16_t>(lo)) |
         static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16;
}

// A decimal number of the 16-bit range, optionally signed.
bool parseNumber(const std::string& s, int16_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // A lone sign or an empty field is not a number.
  if (i == s.size()) return false;
  int32_t n = 0;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    n = n * 10 + (s[i] - '0');
    // 32768 is let through here so that "-32768" can be read; the check after the loop rejects it
    // when positive. Checking after each digit keeps n from overflowing on a long digit string.
    if (n > 32768) return false;
  }
  if (negative) n = -n;
  if (n > 32767) return false;
  out = static_cast<int16_t>(n);
  return true;
}

}  // namespace

bool parseSpinText(const std::string& text, int16_t& minimum, int16_t& maximum, int16_t& value) {
  const std::size_t a = text.find(',');
  if (a == std::string::npos) return false;
  const std::size_t b = text.find(',', a + 1);
  // Exactly two commas are required; a third one fails the text. Fields are not trimmed, so a
  // space makes parseNumber fail.
  if (b == std::string::npos || text.find(',', b + 1) != std::string::npos) return false;
  int16_t lo = 0, hi = 0, v = 0;
  if (!parseNumber(text.substr(0, a), lo) || !parseNumber(text.substr(a + 1, b - a - 1), hi) ||
      !parseNumber(text.substr(b + 1), v)) {
    return false;
  }
  minimum = lo;
  maximum = hi;
  value = v;
  return true;
}

SpinControl::SpinControl(uint32_t style, const std::string& text) : style_(style) {
  int16_t lo = 0, hi = 0, v = 0;
  if ((style & kSpinTextRange) != 0 && parseSpinText(text, lo, hi, v)) {
    minimum_ = lo;
    maximum_ = hi;
    // The ends themselves count as outside: "0,10,0" starts at 5.
    value_ = strictlyInside(v, lo, hi) ? v : middle(lo, hi);
  }
}

uint32_t SpinControl::range() const { return packRange(minimum_, maximum_); }

uint32_t SpinControl::setRange(int16_t minimum, int16_t maximum, bool noEndNotice, SpinOutput& out) {
  const uint32_t old = range();
  if (noEndNotice) style_ |= kSpinNoEndNotice;
  minimum_ = minimum;
  maximum_ = maximum;
  // A value sitting on a new end also moves. Range 0..9 with value 9 becomes 4 (middle(0, 9) = 4)
  // and sends a kSpinSet notice.
  if (!strictlyInside(value_, minimum_, maximum_)) {
    value_ = middle(minimum_, maximum_);
    out.scrollNotice(kSpinSet, value_);
  }
  return old;
}

int32_t SpinControl::setValue(int16_t value, SpinOutput& out) {
  // Unlike setRange, this accepts the ends: setValue(9) in 0..9 stores 9.
  if (value < minimum_ || value > maximum_) return -1;
  out.scrollNotice(kSpinSet, value);
  const int16_t old = value_;
  value_ = value;
  return old;
}

void SpinControl::step(SpinOutput& out) {
  const bool up = (state_ & kSpinUpPressed) != 0;
  // With nothing pressed there is no step and no notice. Up wins if both bits were set, though
  // press only ever sets one.
  if (!up && (state_ & kSpinDownPressed) == 0) return;
  bool atEnd = false;
  if (up) {
    // ">=" also pulls a value lying above the maximum back down to it.
    if (value_ >= maximum_) {
      value_ = maximum_;
      atEnd = true;
    } else {
      ++value_;
    }
  } else {
    if (value_ <= minimum_) {
      value_ = minimum_;
      atEnd = true;
    } else {
      --value_;
    }
  }
  if (atEnd) out.beep();
  // The beep sounds at an end even when the notice is suppressed.
  if (atEnd && (style_ & kSpinNoEndNotice) != 0) return;
  out.scrollNotice(up ? kSpinStepUp : kSpinStepDown, value_);
}

void SpinControl::press(bool secondHalf, SpinOutput& out) {
  // Clears any earlier direction and the left-half mark before setting the new direction, so a new
  // press always starts inside its half.
  state_ = static_cast<uint16_t>((state_ & ~(kSpinLeftHalf | kSpinUpPressed | kSpinDownPressed)) |
                                 (secondHalf ? kSpinDownPressed : kSpinUpPressed));
  step(out);
}

bool SpinControl::tick(uint32_t timer, SpinOutput& out) {
  if (!pressed()) return false;
  if ((state_ & kSpinLeftHalf) == 0) step(out);
  // Both timers step. The true answer tells the window procedure to swap the first timer for the
  // repeating one, even when the pointer was outside and no step was taken.
  return timer == kSpinFirstTimer;
}

bool SpinControl::pointerOver(bool inside) {
  if (!pressed()) return false;
  const uint16_t before = state_;
  if (inside) state_ = static_cast<uint16_t>(state_ & ~kSpinLeftHalf);
  else state_ = static_cast<uint16_t>(state_ | kSpinLeftHalf);
  // Only a change of the left-half bit counts, so staying on the same side reports nothing.
  return before != state_;
}

void SpinControl::release() {
  state_ = static_cast<uint16_t>(state_ & ~(kSpinLeftHalf | kSpinUpPressed | kSpinDownPressed));
}

void SpinControl::setDisabled(bool disabled) {
  if (disabled) state_ = static_cast<uint16_t>(state_ | kSpinDisabled);
  else state_ = static_cast<uint16_t>(state_ & ~kSpinDisabled);
}

void SpinControl::setHidden(bool hidden) {
  if (hidden) state_ = static_cast<uint16_t>(state_ | kSpinHidden);
  else state_ = static_cast<uint16_t>(state_ & ~kSpinHidden);
}

}  // namespace bvdrv
