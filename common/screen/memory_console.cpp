/*
 * Records each call of the screen layer for tests: clears are counted, written text appended, the
 * last form kept, and keys handed out in order from a scripted queue.
 */
#include "consoles.h"

namespace velm::screen {

void MemoryConsole::pressKeys(std::string_view keys) {
  for (char c : keys) keys_.push_back({static_cast<uint8_t>(c), 0});
}

void MemoryConsole::pressKey(int key, int pollsBefore) { keys_.push_back({key, pollsBefore}); }

void MemoryConsole::clearLines(uint8_t) { ++clears_; }

void MemoryConsole::writeLines(std::string_view text, uint8_t) { lines_ += text; }

void MemoryConsole::beginForm() { formOpen_ = true; }

void MemoryConsole::showForm(const Grid& grid, const CursorState& cursor) {
  shown_ = grid;
  shownCursor_ = cursor;
  ++formsShown_;
}

void MemoryConsole::endForm() { formOpen_ = false; }

int MemoryConsole::readKey() {
  if (keys_.empty()) return kNoKey;
  const int key = keys_.front().key;
  keys_.pop_front();
  ++keysRead_;
  return key;
}

bool MemoryConsole::keyWaiting() {
  if (keys_.empty()) return false;
  // A delayed key makes each poll count down once before it is reported, while readKey ignores the
  // count and takes it at once.
  if (keys_.front().pollsBefore > 0) {
    --keys_.front().pollsBefore;
    return false;
  }
  return true;
}

}  // namespace velm::screen
