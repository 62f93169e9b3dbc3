// Text-mode files as the system writes and reads them, byte-identical in both builds:
// on writing every line feed becomes carriage return and line feed; on reading every
// carriage return is dropped and a Ctrl-Z ends the data. Linux has no text mode, so
// files are opened in binary and the translation is done here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace velm {

constexpr char kCtrlZ = 26;

// An open file, closed when the owner goes away.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens `name` with a stdio mode ("rb", "wb", "ab", "r+b"); null when it fails.
FilePtr openFile(const std::string& name, const char* mode);

// Writes `text` with every line feed turned into carriage return and line feed.
// Returns false when the write failed.
bool writeText(std::FILE* file, std::string_view text);

// Text files a run appends to line after line, each kept open from its first line to the
// end of the run: every line is written and flushed at once, as a file opened for it
// alone would have it, without opening and closing the file for each line. A file whose
// write failed is opened anew for the next line.
class AppendedFiles {
 public:
  // Appends `text` in text mode to `name`, created when missing; false when it failed.
  bool append(const std::string& name, std::string_view text);

 private:
  std::map<std::string, FilePtr> files_;
};

// Reads a file by the text-mode rules: carriage returns are dropped, and a Ctrl-Z or
// the real end of the file ends the data.
class TextReader {
 public:
  explicit TextReader(std::FILE* file) : file_(file) {}
  // The next character (0..255), or EOF at the end of the data.
  int get();
  // True when the data ended because a read failed rather than at the end.
  bool failed() const { return failed_; }

 private:
  std::FILE* file_;
  bool ended_ = false;
  bool failed_ = false;
};

// 1 when the file can be opened for reading, else 0.
int16_t checkIfFileExists(const std::string& filename);

// Writes `string` to `filename` in text mode: `type` 1 creates the file (an existing
// one is emptied first) and writes from its start; any other `type` appends to the end
// of the file, creating it when missing. Returns 1 when written, 0 when the file could
// not be opened or written.
int16_t printTextString(std::string_view string, const std::string& filename, int type);

// Reads characters up to and including the next line feed: 1 when one was found, -1 at
// the end of the data.
int16_t gotoNextLine(TextReader& fptr);

}  // namespace velm
