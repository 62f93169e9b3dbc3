#include "consoles.h"

namespace velm::screen {

PlainConsole::PlainConsole(std::FILE* out, std::FILE* in) : out_(out), in_(in) {}

void PlainConsole::writeLines(std::string_view text, uint8_t) {
  const std::string shown = detail::plainText(text);
  std::fwrite(shown.data(), 1, shown.size(), out_);
  // A script reading the output sees a prompt before the program waits for its key.
  std::fflush(out_);
}

bool PlainConsole::fetchLine() {
  if (hasPending_) return true;
  if (ended_) return false;
  pending_.clear();
  int c;
  while ((c = std::fgetc(in_)) != EOF && c != '\n') pending_ += static_cast<char>(c);
  if (c == EOF && pending_.empty()) {
    ended_ = true;
    return false;
  }
  if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
  hasPending_ = true;
  return true;
}

int PlainConsole::readKey() {
  std::fflush(out_);
  if (!fetchLine()) return kNoKey;
  hasPending_ = false;
  return pending_.empty() ? '\r' : static_cast<uint8_t>(pending_.front());
}

bool PlainConsole::keyWaiting() {
  if (hasPending_) return true;
  if (ended_ || !detail::inputReady(in_)) return false;
  return fetchLine();
}

// --- memory ---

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
  if (keys_.front().pollsBefore > 0) {
    --keys_.front().pollsBefore;
    return false;
  }
  return true;
}

}  // namespace velm::screen
