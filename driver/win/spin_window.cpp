// The spin control "VrelScroll" (SCROLLWNDPROC): one `SpinControl` (spin_control.h) per
// window, its notices to the parent, the press, hold and release of its halves, its
// painting, and the registration of its class while a dialog that uses it runs.
#include "spin_window.h"

#include <algorithm>
#include <memory>
#include <string>

#include "brivane_main.h"
#include "spin_control.h"

namespace bvdrv {
namespace win {
namespace {

// SpinClassScope registers this name and unregisters it only when it was the one that registered
// it.
constexpr char kSpinClass[] = "VrelScroll";
constexpr UINT kSpinClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;  // 400Bh
constexpr WORD kSpinCommandConnected = 1;  // WM_COMMAND codes of 0401h and 0403h
// Sent by sendCommand in the high word of WM_COMMAND: Parent to the notify parent and Connected to
// the other window on kSpinConnect, Range to the parent on kSpinSetRange.
constexpr WORD kSpinCommandParent = 2;
constexpr WORD kSpinCommandRange = 3;

// One control: the window it notifies, its value rules, and the output to its parent.
struct SpinWindow : SpinOutput {
  // The style and window text go to SpinControl, which keeps the value and range rules; self and
  // parent stay fixed for the window's life.
  SpinWindow(HWND w, HWND p, uint32_t style, const std::string& text)
      : self(w), parent(p), spin(style, text) {}
  // Chooses WM_VSCROLL or WM_HSCROLL from the style. The code goes in the low word and the value's
  // 16 bits in the high word, so a value of -1 travels as 0xFFFF. The handle goes in lParam, as
  // scroll bar notices do.
  void scrollNotice(uint16_t code, int16_t value) override {
    const UINT message = (spin.style() & kSpinVertical) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageA(parent, message, MAKEWPARAM(code, static_cast<WORD>(value)), reinterpret_cast<LPARAM>(self));
  }
  void beep() override { MessageBeep(0); }

  HWND self;
  HWND parent;
  SpinControl spin;
};

// Reads the one LONG_PTR of window extra bytes. It is null before WM_CREATE and after
// WM_NCDESTROY.
SpinWindow* spinOf(HWND w) { return reinterpret_cast<SpinWindow*>(GetWindowLongPtrA(w, 0)); }

// The half a point falls in: false the first (upper or left), true the second.
bool secondHalf(HWND w, const SpinWindow& s, POINT p) {
  RECT rc;
  GetClientRect(w, &rc);
  // A point on the midpoint belongs to the second half: with a client height of 21, bottom/2 is 10
  // and y = 10 counts as second.
  return (s.spin.style() & kSpinVertical) ? p.y >= rc.bottom / 2 : p.x >= rc.right / 2;
}

// Splits at the same midpoint as secondHalf. With height 21, the first half covers top 0 to bottom
// 10 and the second top 10 to bottom 21, so the halves do not overlap.
RECT halfRect(HWND w, const SpinWindow& s, bool second) {
  RECT rc;
  GetClientRect(w, &rc);
  if (s.spin.style() & kSpinVertical) {
    if (second) rc.top = rc.bottom / 2;
    else rc.bottom = rc.bottom / 2;
  } else {
    if (second) rc.left = rc.right / 2;
    else rc.right = rc.right / 2;
  }
  return rc;
}

// The control id goes in the low word, the code in the high word and the spin's handle in lParam.
void sendCommand(HWND to, HWND spin, WORD code) {
  SendMessageA(to, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(spin), code), reinterpret_cast<LPARAM>(spin));
}

// A half: the face, its edges, and its arrow (up, down, left or right) as a filled polygon.
void paintHalf(HDC dc, const RECT& r, bool second, bool vertical, bool pressed, bool disabled) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = SelectObject(dc, shadow);
  // Pressed draws only the shadow on the left and top, so the half looks sunk. Otherwise the
  // shadow goes right and bottom with a white highlight on the left and top, so it looks raised.
  if (pressed) {
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right, r.top);
  } else {
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.right - 1, r.top - 1);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, r.left, r.bottom - 2, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
  }
  const int shift = pressed ? 1 : 0;
  const int cx = (r.left + r.right) / 2 + shift;
  const int cy = (r.top + r.bottom) / 2 + shift;
  // The arrow size is a quarter of the half's shorter side, at least 2: a 40 by 20 half gives a =
  // 5 and a 10 by 8 half gives 2.
  const int a = std::max<int>(2, std::min<int>(r.right - r.left, r.bottom - r.top) / 4);
  POINT p[3];
  if (vertical) {
    const int dir = second ? 1 : -1;  // down or up
    // Traced with cx = cy = 0, a = 4 and the second half (dir 1): tip (0, 3), base (-4, -2) and
    // (4, -2), an arrow pointing down. With dir -1 the tip is (0, -3), pointing up.
    p[0] = {cx, cy + dir * a / 2 + dir};
    p[1] = {cx - a, cy - dir * a / 2};
    p[2] = {cx + a, cy - dir * a / 2};
  } else {
    const int dir = second ? 1 : -1;  // right or left
    p[0] = {cx + dir * a / 2 + dir, cy};
    p[1] = {cx - dir * a / 2, cy - a};
    p[2] = {cx - dir * a / 2, cy + a};
  }
  SelectObject(dc, GetStockObject(disabled ? WHITE_PEN : BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(disabled ? WHITE_BRUSH : BLACK_BRUSH));
  Polygon(dc, p, 3);
  // The old pen and brush are put back before the shadow pen is deleted, since GDI objects should
  // not be deleted while selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(shadow);
}

void paintSpin(HWND w, SpinWindow& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT rc;
  GetClientRect(w, &rc);
  const bool vertical = (s.spin.style() & kSpinVertical) != 0;
  const uint16_t state = s.spin.state();
  const bool disabled = (state & kSpinDisabled) != 0;
  // A half looks pressed only while kSpinLeftHalf is clear, so dragging off the pressed half
  // raises it again.
  const bool over = (state & kSpinLeftHalf) == 0;
  for (bool second : {false, true}) {
    RECT half = halfRect(w, s, second);
    // Inset by one pixel so the frame and middle line drawn afterwards are not painted over.
    InflateRect(&half, -1, -1);
    const bool pressed = over && (state & (second ? kSpinDownPressed : kSpinUpPressed)) != 0;
    paintHalf(dc, half, second, vertical, pressed, disabled);
  }
  // The frame and the black line between the halves.
  FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  if (vertical) {
    MoveToEx(dc, rc.left, rc.bottom / 2, nullptr);
    LineTo(dc, rc.right, rc.bottom / 2);
  } else {
    MoveToEx(dc, rc.right / 2, rc.top, nullptr);
    LineTo(dc, rc.right / 2, rc.bottom);
  }
  SelectObject(dc, old);
  EndPaint(w, &ps);
}

void spinPress(HWND w, SpinWindow& s, LPARAM lParam) {
  if (s.spin.state() & kSpinDisabled) return;
  // The short casts keep coordinates left of or above the window negative.
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  s.spin.press(secondHalf(w, s, p), s);
  // Capture keeps the button-up and moves coming here when the pointer leaves; the first timer
  // waits the initial delay before repeating starts.
  SendMessageA(s.parent, kSpinPressed, reinterpret_cast<WPARAM>(w), 0);
  InvalidateRect(w, nullptr, FALSE);
  SetCapture(w);
  SetTimer(w, kSpinFirstTimer, kSpinFirstDelayMs, nullptr);
}

void spinRelease(HWND w, SpinWindow& s) {
  // Both timers are killed, since either may be running at this point.
  if (!s.spin.pressed()) return;
  KillTimer(w, kSpinFirstTimer);
  KillTimer(w, kSpinRepeatTimer);
  ReleaseCapture();
  s.spin.release();
  SendMessageA(s.parent, kSpinReleased, reinterpret_cast<WPARAM>(w), 0);
  InvalidateRect(w, nullptr, FALSE);
}

void spinMove(HWND w, SpinWindow& s, LPARAM lParam) {
  if (!s.spin.pressed()) return;
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  // Tracks the half that was pressed and repaints only when pointerOver reports a change.
  const RECT half = halfRect(w, s, (s.spin.state() & kSpinDownPressed) != 0);
  if (s.spin.pointerOver(PtInRect(&half, p) != 0)) InvalidateRect(w, nullptr, FALSE);
}

void spinTimer(HWND w, SpinWindow& s, WPARAM timer) {
  // When tick answers true, the first timer is replaced by the repeat timer.
  if (s.spin.tick(static_cast<uint32_t>(timer), s)) {
    KillTimer(w, kSpinFirstTimer);
    SetTimer(w, kSpinRepeatTimer, kSpinRepeatMs, nullptr);
  }
}

// 0401h..0406h.
LRESULT spinMessage(HWND w, SpinWindow& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // wParam is the other window. The parent is told before the other window, and the result packs
    // the low words of the parent's and the other window's handles.
    case kSpinConnect: {
      HWND other = reinterpret_cast<HWND>(wParam);
      sendCommand(s.parent, w, kSpinCommandParent);
      sendCommand(other, w, kSpinCommandConnected);
      return MAKELRESULT(LOWORD(reinterpret_cast<UINT_PTR>(s.parent)), LOWORD(wParam));
    }
    case kSpinGetNotify:
      return reinterpret_cast<LRESULT>(s.parent);
    case kSpinSetRange: {
      sendCommand(s.parent, w, kSpinCommandRange);
      // The low and high words of lParam become signed bounds, and wParam equal to
      // kSpinNoEndNotice sets setRange's flag. The previous range is returned.
      const uint32_t old = s.spin.setRange(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)),
                                           wParam == kSpinNoEndNotice, s);
      InvalidateRect(w, nullptr, FALSE);
      return static_cast<LRESULT>(old);
    }
    case kSpinGetRange:
      return static_cast<LRESULT>(s.spin.range());
    case kSpinSetValue:
      return s.spin.setValue(static_cast<int16_t>(wParam), s);
    case kSpinGetValue:
      return s.spin.value();
    default:
      return 0;
  }
}

}  // namespace

SpinClassScope::SpinClassScope() {
  WNDCLASSA wc{};
  wc.style = kSpinClassStyle;
  wc.lpfnWndProc = SCROLLWNDPROC;
  // Room for the one SpinWindow pointer that SCROLLWNDPROC keeps at offset 0.
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // COLOR_BTNFACE + 1 follows the rule for giving a system colour as a class brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kSpinClass;
  owner_ = RegisterClassA(&wc) != 0;
  // A class that already exists counts as ok_ but not owner_, so this scope's destructor leaves it
  // registered.
  ok_ = owner_ || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

SpinClassScope::~SpinClassScope() {
  if (owner_) UnregisterClassA(kSpinClass, instance());
}

}  // namespace win
}  // namespace bvdrv

using namespace bvdrv;
using namespace bvdrv::win;

// WM_CREATE builds the SpinWindow and hands its ownership to the window slot. WM_NCDESTROY takes
// it back, clears the slot and deletes it when the block ends. Messages before WM_CREATE find a
// null slot and go to DefWindowProcA.
extern "C" LRESULT CALLBACK SCROLLWNDPROC(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto s = std::make_unique<SpinWindow>(w, cs->hwndParent, static_cast<uint32_t>(cs->style),
                                          cs->lpszName ? cs->lpszName : "");
    SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(s.release()));
    return 0;
  }
  if (message == WM_NCDESTROY) {
    std::unique_ptr<SpinWindow> gone(spinOf(w));
    SetWindowLongPtrA(w, 0, 0);
    return DefWindowProcA(w, message, wParam, lParam);
  }
  SpinWindow* s = spinOf(w);
  if (!s) return DefWindowProcA(w, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: paintSpin(w, *s); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: spinPress(w, *s, lParam); return 0;
    case WM_MOUSEMOVE: spinMove(w, *s, lParam); return 0;
    case WM_LBUTTONUP: spinRelease(w, *s); return 0;
    case WM_CAPTURECHANGED:
      // A press ends when capture passes to any window but this one.
      if (reinterpret_cast<HWND>(lParam) != w) spinRelease(w, *s);
      return 0;
    case WM_TIMER: spinTimer(w, *s, wParam); return 0;
    case WM_ENABLE:
      // WM_ENABLE with FALSE in wParam marks the control disabled; spinPress then ignores clicks.
      s->spin.setDisabled(wParam == FALSE);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_SHOWWINDOW:
      // Unlike the other cases, this one breaks so DefWindowProcA still handles the message.
      s->spin.setHidden(wParam == FALSE);
      InvalidateRect(w, nullptr, FALSE);
      break;
    default:
      // Only messages from kSpinConnect to kSpinGetValue reach spinMessage.
      if (message >= kSpinConnect && message <= kSpinGetValue) return spinMessage(w, *s, message, wParam, lParam);
      break;
  }
  return DefWindowProcA(w, message, wParam, lParam);
}
