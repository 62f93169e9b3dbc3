// The value rules of the spin control "VrelScroll": the range and value a control starts
// with, a step up or down (held at the ends), setting the range and the value, and the
// press, hold and release of its two halves. The Win32 window procedure (SCROLLWNDPROC)
// keeps one `SpinControl` per window and turns its answers into messages and painting.
#pragma once

#include <cstdint>
#include <string>

namespace bvdrv {

// Window style bits.
constexpr uint32_t kSpinVertical = 0x0001;     // halves above each other, else side by side
constexpr uint32_t kSpinNoEndNotice = 0x0004;  // no scroll notice when a step hits an end
constexpr uint32_t kSpinTextRange = 0x0008;    // the window text is "minimum,maximum,value"

// State bits.
constexpr uint16_t kSpinDisabled = 0x0001;
constexpr uint16_t kSpinHidden = 0x0002;
constexpr uint16_t kSpinLeftHalf = 0x0004;  // the pointer has left the pressed half
constexpr uint16_t kSpinUpPressed = 0x0008;
constexpr uint16_t kSpinDownPressed = 0x0010;

// Messages (the first user message 0400h plus n) and the notices to the parent.
constexpr uint32_t kSpinConnect = 0x0401;
constexpr uint32_t kSpinGetNotify = 0x0402;
constexpr uint32_t kSpinSetRange = 0x0403;
constexpr uint32_t kSpinGetRange = 0x0404;
constexpr uint32_t kSpinSetValue = 0x0405;
constexpr uint32_t kSpinGetValue = 0x0406;
constexpr uint32_t kSpinPressed = 0x0407;
constexpr uint32_t kSpinReleased = 0x0408;

// Scroll notice codes.
constexpr uint16_t kSpinStepUp = 0;
constexpr uint16_t kSpinStepDown = 1;
constexpr uint16_t kSpinSet = 5;

// The two timers of a held half: the first waits, the second repeats.
constexpr uint32_t kSpinFirstTimer = 500;
constexpr uint32_t kSpinFirstDelayMs = 400;
constexpr uint32_t kSpinRepeatTimer = 501;
constexpr uint32_t kSpinRepeatMs = 50;

// What the control tells its parent and the user.
class SpinOutput {
 public:
  virtual ~SpinOutput() = default;
  // WM_VSCROLL (vertical style) or WM_HSCROLL with the code and the value.
  virtual void scrollNotice(uint16_t code, int16_t value) = 0;
  virtual void beep() = 0;
};

class SpinControl {
 public:
  // Creation: with kSpinTextRange and a text of three decimal numbers, that range and
  // value (a value not strictly inside the range becomes the middle); else 0, 9, 5.
  SpinControl(uint32_t style, const std::string& text);

  int16_t minimum() const { return minimum_; }
  int16_t maximum() const { return maximum_; }
  int16_t value() const { return value_; }
  uint16_t state() const { return state_; }
  uint32_t style() const { return style_; }

  // 0403h: the new range (wParam 4 adds kSpinNoEndNotice); a value not strictly inside it
  // becomes the middle, with a scroll notice. Answers the old range (minimum low word).
  uint32_t setRange(int16_t minimum, int16_t maximum, bool noEndNotice, SpinOutput& out);
  uint32_t range() const;
  // 0405h: -1 and nothing changed for a value outside the range; else the notice (code
  // 5), the value stored and the old value answered.
  int32_t setValue(int16_t value, SpinOutput& out);

  // One step in the direction of the pressed half: held at the ends with a beep; the
  // notice unless an end was hit under kSpinNoEndNotice.
  void step(SpinOutput& out);
  // A press on the first (upper or left) or the second half: the state and one step.
  void press(bool secondHalf, SpinOutput& out);
  // A timer tick while pressed: one step unless the pointer has left the pressed half.
  // True when the tick was the first timer's, which the repeating one replaces.
  bool tick(uint32_t timer, SpinOutput& out);
  // The pointer over the pressed half or not: true when the state changed (redraw).
  bool pointerOver(bool insidePressedHalf);
  void release();
  bool pressed() const { return (state_ & (kSpinUpPressed | kSpinDownPressed)) != 0; }
  // Enabling and hiding (states 1 and 2).
  void setDisabled(bool disabled);
  void setHidden(bool hidden);

 private:
  uint32_t style_;
  int16_t minimum_ = 0;
  int16_t maximum_ = 9;
  int16_t value_ = 5;
  uint16_t state_ = 0;
};

// "min,max,value": true with the three numbers when the text holds exactly three
// decimal numbers separated by commas.
bool parseSpinText(const std::string& text, int16_t& minimum, int16_t& maximum, int16_t& value);

}  // namespace bvdrv
