// The load entry: Windows (here the program that loads BRIVANE.DRV) runs it when the
// library is loaded. It checks the shell, reads the settings and refuses the load when
// the shell is missing or unusable.
#include "brivane_main.h"

#include <memory>

#include "process_machine.h"
#include "startup.h"
#include "win_platform.h"

namespace bvdrv {
namespace win {
namespace {

struct Loaded {
  HINSTANCE instance = nullptr;
  std::unique_ptr<WinPlatform> platform;
  std::unique_ptr<Driver> driver;
  bool wepDone = false;
};

Loaded& loaded() {
  static Loaded l;
  return l;
}

}  // namespace

HINSTANCE instance() { return loaded().instance; }
Driver* driver() { return loaded().driver.get(); }
void noteWep() { loaded().wepDone = true; }

void centerWindow(HWND window, HWND other) {
  RECT w{};
  GetWindowRect(window, &w);
  Rect r{w.left, w.top, w.right, w.bottom};
  Rect o;
  const Rect* over = nullptr;
  if (other) {
    RECT ow{};
    GetWindowRect(other, &ow);
    o = Rect{ow.left, ow.top, ow.right, ow.bottom};
    over = &o;
  }
  int32_t x = 0, y = 0;
  centerPosition(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), r, over, x, y);
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window, nullptr, TRUE);
}

}  // namespace win
}  // namespace bvdrv

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  using namespace bvdrv;
  using namespace bvdrv::win;
  Loaded& l = loaded();
  if (reason == DLL_PROCESS_ATTACH) {
    l.instance = instance;
    l.platform = std::make_unique<WinPlatform>(instance);
    auto d = std::make_unique<Driver>(brivane::dos::processWorkstation(), *l.platform);
    if (!loadDriver(*d, reinterpret_cast<uintptr_t>(instance))) return FALSE;
    l.driver = std::move(d);
  } else if (reason == DLL_PROCESS_DETACH) {
    // A program that frees the driver without WEP still leaves the shell as it found it.
    if (l.driver && !l.wepDone) wepDriver(*l.driver);
    l.driver.reset();
  }
  return TRUE;
}
