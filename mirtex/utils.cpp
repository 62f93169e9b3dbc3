#include "utils.h"

#include <cstring>

namespace velm::mirtex {

int16_t decodeDelimiter(std::string_view argument) {
  if (argument == "-t" || argument == "-T") return kDelimTab;
  if (argument == "-c" || argument == "-C") return kDelimComma;
  std::size_t i = 0;
  while (i < argument.size() && (argument[i] == ' ' || argument[i] == '\t')) ++i;
  bool negative = false;
  if (i < argument.size() && (argument[i] == '-' || argument[i] == '+'))
    negative = argument[i++] == '-';
  uint16_t value = 0;  // wraps as the 16-bit number the code is kept in
  for (; i < argument.size() && argument[i] >= '0' && argument[i] <= '9'; ++i)
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(argument[i] - '0'));
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

void upperCase(char* text) {
  for (; *text != '\0'; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

void copyField(char* dest, std::string_view text, std::size_t keep) {
  const std::size_t length = text.size() < keep ? text.size() : keep;
  std::memcpy(dest, text.data(), length);
  dest[length] = '\0';
}

File openForReading(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

bool TextReader::fill() {
  if (ended_) return false;
  length_ = std::fread(buffer_, 1, sizeof buffer_, file_.get());
  position_ = 0;
  if (length_ == 0) ended_ = true;
  return length_ > 0;
}

int TextReader::get() {
  for (;;) {
    if (position_ >= length_ && !fill()) return EOF;
    const unsigned char c = buffer_[position_++];
    if (c == '\r' || c == '\0') continue;
    if (c == 0x1A) {
      ended_ = true;
      length_ = position_ = 0;
      return EOF;
    }
    return c;
  }
}

bool appendTextMode(const std::string& path, std::string_view text) {
  File file(std::fopen(path.c_str(), "ab"));
  if (!file) return false;
  std::string bytes;
  bytes.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  return std::fclose(file.release()) == 0 && written;
}

}  // namespace velm::mirtex
