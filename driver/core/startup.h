// Loading the driver (the shell check, the settings start-up, the refusal), its three
// life-cycle exports, and the routines every dialog of the driver uses.
#pragma once

#include <cstdint>
#include <string>

#include "driver.h"

namespace bvdrv {

// Results of the shell check.
enum ShellCheck : uint16_t {
  kShellUsable = 0,
  kNoShell = 1,
  kShellTooOld = 2,
  kNoConventionalMemory = 3,
  kNoVirtualDevice = 4,
};

// The profile files, in the Windows directory.
std::string winIniPath(Driver& d);
std::string systemIniPath(Driver& d);
std::string driverIniPath(Driver& d);

// The boolean rule of the driver's settings.
bool readIniBoolean(const std::string& section, const std::string& key, bool def,
                    const std::string& path);
// The rule on a value as read (empty = absent).
bool iniBoolean(const std::string& value, bool def);

uint16_t checkShell(Driver& d);
void startSettings(Driver& d, uintptr_t instance);
// The refusal: the NOLOAD dialog with the text for `result`, unless NetWarn is 0.
void refuseLoad(Driver& d, uint16_t result);
// The load entry: true when the driver stays loaded.
bool loadDriver(Driver& d, uintptr_t instance);

void enableDriver(Driver& d);
void disableDriver(Driver& d);
void wepDriver(Driver& d);

// The broadcast window of the pop-up program: registered for the next notice (the
// instance handle as the word), with the notification installed when messages are on.
void setBServer(Driver& d, Window window);
void clearBServer(Driver& d);

// The message box of the driver: caption "Brivane Error" (error = 1) or "Brivane
// Warning" (0); the focus window owns it when `owner` is 0.
int showDriverMessage(Driver& d, Window owner, int error, uint32_t style, uint16_t stringId);

// Where CenterWindow puts a window of `size` on a screen of `screen`, over `other` (a
// rectangle: left, top, right, bottom) or, with none, in the middle of the screen.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
void centerPosition(int32_t screenWidth, int32_t screenHeight, const Rect& window,
                    const Rect* other, int32_t& x, int32_t& y);

}  // namespace bvdrv
