// The loaded driver of this process: its instance, its state record and the Win32 side
// of its platform.
#pragma once

#include <windows.h>

#include "driver.h"

namespace bvdrv {
namespace win {

HINSTANCE instance();
// The driver's state; null when the load was refused.
Driver* driver();
// Marks WEP as done, so that the unload does not run it twice.
void noteWep();

// Places a dialog: centred on the screen, or over `other`.
void centerWindow(HWND window, HWND other);

}  // namespace win
}  // namespace bvdrv
