// Command strings come from menus, dialogs and the command line: whatever they hold, the
// parser keeps its limits and the dispatcher returns.
#include <cstddef>
#include <cstdint>
#include <string>

#include "state.h"
#include "tempint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string src(reinterpret_cast<const char*>(data), size);
  velm::RunCommandWords words;
  velm::readFileArgs(src, words);
  if (words.routine.size() > velm::kRoutineLimit) __builtin_trap();
  for (const std::string* w : {&words.group, &words.filename, &words.x1, &words.x2,
                               &words.x3, &words.x4, &words.x5, &words.x6}) {
    if (w->size() > velm::kWordLimit) __builtin_trap();
    if (w->find_first_of(" \n") != std::string::npos) __builtin_trap();
    velm::commandNumber(*w);
  }
  // No run is installed: every code either reports or does nothing.
  velm::VelmoranState state;
  const int32_t result = velm::WINmassMode(state, src);
  if (result != 0 && result != 1) __builtin_trap();
  return 0;
}
