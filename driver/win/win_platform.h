// The Win32 side of the driver's platform: texts from the DLL's string table, message
// boxes, the NOLOAD dialog, the Windows directory (BRIVANE_WINDIR overrides it, as tests
// need their own), posted messages, the keyboard hook and the queue-watch timer.
#pragma once

#include <windows.h>

#include "driver.h"

namespace bvdrv {
namespace win {

class WinPlatform : public DriverPlatform {
 public:
  explicit WinPlatform(HINSTANCE instance) : instance_(instance) {}
  bool loadString(uint16_t id, std::string& text, std::size_t size) override;
  int messageBox(Window owner, const std::string& text, const std::string& caption,
                 uint32_t style) override;
  bool noLoadDialog(const std::string& text, bool& disableWarning) override;
  Window focusWindow() override;
  std::string windowsDirectory() override;
  std::string systemDirectory() override;
  void postMessage(Window window, uint32_t message, uint16_t wParam, uint32_t lParam) override;
  bool installKeyboardHook() override;
  void removeKeyboardHook() override;
  // The one queue-watch timer of the driver (id 1), calling TIMERPROC.
  uint16_t setTimer(uint32_t ms) override;
  bool killTimer(uint16_t id) override;
  void shellTime(bool on) override;

 private:
  HINSTANCE instance_;
  HHOOK hook_ = nullptr;
  UINT_PTR timer_ = 0;
  UINT_PTR shellTimer_ = 0;
};

}  // namespace win
}  // namespace bvdrv
