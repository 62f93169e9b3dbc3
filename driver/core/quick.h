// The hot key, the QUICK menu's position and the HOTKEY dialog: the decisions, kept apart
// from the Win32 procedures that carry them out (win/quick_dialogs.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "driver.h"

namespace bvdrv {

constexpr uint16_t kVkF1 = 112;
constexpr uint16_t kVkF12 = 123;
constexpr int kHotKeyFirstButton = 155;  // F1; F12 is 166 (id = key + 43)
constexpr int kHotKeyLastButton = 166;
constexpr int kHotKeyDisable = 168;
constexpr int kHotKeyButtonOffset = 43;

// Help contexts of the QUICK menu and the HOTKEY dialog.
constexpr uint32_t kHelpQuick = 4100;
constexpr uint32_t kHelpHotKey = 4110;

// The command the File Manager is sent after MAP changed a drive: refresh its windows.
constexpr uint32_t kFileManagerRefresh = 1003;
constexpr uint32_t kFileManagerRefreshParam = 0x10000;

// What KEYBOARDFILTERFUNC does with a key.
enum class KeyAction {
  kPassToNextHook,  // code below 0, or 3: the next hook's answer is returned
  kLetThrough,      // return 0: the key goes on
  kOpenQuickMenu,   // run QUICK modally, then return 1: the key is swallowed
};

// `keyData` is the hook's lParam: bit 31 set for a key being released. Only the press
// opens the menu, so that releasing the hot key after closing the menu does not open it
// again.
KeyAction keyboardFilterAction(const Driver& d, int code, uint16_t virtualKey, uint32_t keyData);

// The QUICK menu's place: the remembered one (none until it has been moved), and whether
// it has been shown before. The first showing is centred; later ones go to the remembered
// place when there is one.
bool quickMenuUsesRememberedPlace(const Driver& d);
// Moving the dialog: its client area is at (clientX, clientY); the dialog's frame and
// caption sizes come from the system metrics.
void rememberQuickMenuPlace(Driver& d, int32_t clientX, int32_t clientY, int32_t frameWidth,
                            int32_t frameHeight, int32_t captionHeight);

// The HOTKEY dialog's state: the key its radio buttons select (0 = none) and whether
// "&Disable HotKey" is ticked.
struct HotKeyChoice {
  uint16_t key = 0;
  bool disable = false;
};

// The radio button of a key (0 when the key is not F1..F12), and the key of a button.
int hotKeyButton(uint16_t key);
uint16_t hotKeyOfButton(int id);

// OK: with "&Disable HotKey" the hot key is suspended until Windows restarts and nothing
// is written; otherwise the chosen key becomes the hot key and is written in decimal to
// BRIVANE.INI, Options, BrivaneHotKey. A hot key chosen while no keyboard hook is
// installed (none was set at load) installs it, so that the key works at once. False when
// BRIVANE.INI could not be written (the key still works until Windows restarts).
bool applyHotKeyChoice(Driver& d, const HotKeyChoice& choice);

}  // namespace bvdrv
