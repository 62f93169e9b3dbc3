// Small helpers of the verifier: the delimiter argument, upper-casing, and files in
// the DOS text mode (carriage returns dropped and Ctrl-Z ending the data on reading,
// every line feed written as CR LF), done by hand so both builds read and write the
// same bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace velm::mirtex {

// Delimiter codes of the user list reader.
constexpr int16_t kDelimTab = -1;
constexpr int16_t kDelimComma = -2;

// The delimiter code of the command line's second argument: "-t"/"-T" TAB, "-c"/"-C"
// comma; any other text is read as a decimal number (leading blanks, a sign, then
// digits, wrapping as a 16-bit value), so text without digits gives 0.
int16_t decodeDelimiter(std::string_view argument);

// Upper-cases the ASCII letters a-z of `text`; other bytes stay as they are.
void upperCase(char* text);

// Copies at most `keep` bytes of `text` into `dest` and ends it with NUL (`dest` holds
// keep + 1 bytes).
void copyField(char* dest, std::string_view text, std::size_t keep);

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` for reading; null when it cannot be opened.
File openForReading(const std::string& path);

// A file read in text mode, one character at a time, through a buffer.
class TextReader {
 public:
  explicit TextReader(File file) : file_(std::move(file)) {}
  // The next character (0..255), or EOF at the end of the data: the end of the file or
  // a Ctrl-Z. Carriage returns are dropped; so are NUL bytes, which no user list holds.
  int get();

 private:
  bool fill();

  File file_;
  unsigned char buffer_[4096];
  std::size_t length_ = 0;
  std::size_t position_ = 0;
  bool ended_ = false;
};

// Appends `text` to the file `path` in text mode (each "\n" written as CR LF); the file
// is created when missing. False when it cannot be opened or written.
bool appendTextMode(const std::string& path, std::string_view text);

}  // namespace velm::mirtex
