/*
 * Holds the loaded driver module for entry lookups, and escapes answer text onto one line.
 */
#include "host_driver.h"

namespace nethost {
namespace {
// Null until setDriverModule runs in main.
HMODULE loaded = nullptr;
}  // namespace

HMODULE driverModule() { return loaded; }
void setDriverModule(HMODULE module) { loaded = module; }

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

}  // namespace nethost
