/*
 * Prints text to one stream and reads keys from another, a line at a time. fetchLine keeps a
 * read-ahead line in pending_, so keyWaiting can look ahead and readKey then uses that same line.
 */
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
  // A last line with no newline still counts; only EOF with nothing read ends the input, and
  // ended_ stops later calls from reading again.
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

}  // namespace velm::screen
