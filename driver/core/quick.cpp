/*
 * Decides what the keyboard hook, the QUICK menu and the HOTKEY dialog do, reading and setting
 * hot-key and menu-place fields of Driver. Only applyHotKeyChoice goes further, installing a hook
 * and writing the profile.
 */
#include "quick.h"

#include "profile.h"
#include "startup.h"

namespace bvdrv {

namespace {
constexpr int kHookNoRemove = 3;  // the key is only looked at, not taken from the queue
constexpr uint32_t kKeyReleased = 0x80000000u;
}  // namespace

KeyAction keyboardFilterAction(const Driver& d, int code, uint16_t virtualKey, uint32_t keyData) {
  if (code < 0 || code == kHookNoRemove) return KeyAction::kPassToNextHook;
  // A suspended, unset or different key, or a menu already open, lets the key through, so a second
  // menu never opens on top of the first.
  if (d.hotKeySuspended || d.hotKey == 0 || virtualKey != d.hotKey || d.quickMenuOpen) {
    return KeyAction::kLetThrough;
  }
  if (keyData & kKeyReleased) return KeyAction::kLetThrough;
  return KeyAction::kOpenQuickMenu;
}

bool quickMenuUsesRememberedPlace(const Driver& d) {
  // -1 in either coordinate means no place has been remembered.
  return d.quickShown && d.quickX != -1 && d.quickY != -1;
}

void rememberQuickMenuPlace(Driver& d, int32_t clientX, int32_t clientY, int32_t frameWidth,
                            int32_t frameHeight, int32_t captionHeight) {
  // Frame from client area: client at (200, 150), frame 4 by 4, caption 18 gives (195, 128).
  d.quickX = clientX - (frameWidth + 1);
  d.quickY = clientY - (frameHeight + captionHeight);
}

int hotKeyButton(uint16_t key) {
  // F1 (112) maps to 155 and F12 (123) to 166.
  if (key < kVkF1 || key > kVkF12) return 0;
  return key + kHotKeyButtonOffset;
}

uint16_t hotKeyOfButton(int id) {
  if (id < kHotKeyFirstButton || id > kHotKeyLastButton) return 0;
  return static_cast<uint16_t>(id - kHotKeyButtonOffset);
}

bool applyHotKeyChoice(Driver& d, const HotKeyChoice& choice) {
  if (choice.disable) {
    // Only the suspension is set; the key and the profile stay as they were.
    d.hotKeySuspended = true;
    return true;
  }
  d.hotKey = choice.key;
  // The hook is installed once, and only for a nonzero key.
  if (d.hotKey != 0 && !d.keyboardHook) d.keyboardHook = d.platform.installKeyboardHook();
  return velm::writeProfileString("Options", "BrivaneHotKey", std::to_string(choice.key),
                                  driverIniPath(d));
}

}  // namespace bvdrv
