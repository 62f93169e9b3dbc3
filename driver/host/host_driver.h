// The driver as the host program holds it: the loaded module and its entry points by
// ordinal, as Windows and its callers find them.
#pragma once

#include <windows.h>

#include <string>

namespace nethost {

HMODULE driverModule();
void setDriverModule(HMODULE module);

template <typename F>
F entry(int ordinal) {
  return reinterpret_cast<F>(
      reinterpret_cast<void*>(GetProcAddress(driverModule(), MAKEINTRESOURCEA(ordinal))));
}

// A text on one answer line: line breaks, tabs and backslashes escaped.
std::string escape(const std::string& s);

}  // namespace nethost
