// The code of VELMRES.DLL: only the start-up and exit entries of a Windows library.
// The library holds resources and keeps no state.
#include <windows.h>

namespace {
// The exit kinds a library's exit entry is told.
constexpr int kWepFreeDll = 0;     // the library is freed while the process goes on
constexpr int kWepSystemExit = 1;  // the process ends
}  // namespace

extern "C" {

// Start-up: nothing to set up; 1 tells the loader that the library may stay.
int WINAPI LIBMAIN(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine) {
  (void)instance;
  (void)dataSegment;
  (void)heapSize;
  (void)commandLine;
  return 1;
}

// Exit: nothing to release.
int WINAPI WEP(int exitType) {
  (void)exitType;
  return 1;
}

// The loader's entry hands over to the two entries above when a process loads and frees
// the library, as the start-up code of a Windows library does.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    return LIBMAIN(instance, 0, 0, nullptr) != 0;
  }
  if (reason == DLL_PROCESS_DETACH) WEP(reserved != nullptr ? kWepSystemExit : kWepFreeDll);
  return TRUE;
}

}  // extern "C"
