// Fast line look-ups in the working files that grow during an adding run (fullname.inf,
// username.inf, CREATED.RPT). Each file is read once, incrementally: a look-up first
// reads whatever was appended since the last one and adds it to an index in memory, so
// a run over tens of thousands of people never rescans a file, and the answers are
// exactly those of reading the file line by line (text mode: carriage returns dropped,
// a Ctrl-Z ends the data, a line feed ends a line, the text after the last line feed is
// the last line; letters compared without regard to ASCII case).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace velm {

// The longest first-column key CREATED.RPT look-ups can ask for: a username.
constexpr std::size_t kMaxFirstColumnKey = 48;

// A text file that is only ever appended to, read from where the last read stopped.
// A file that got shorter (deleted and written anew) is read again from its start; an
// owner that replaces a file by one at least as long calls reset().
class GrowingTextFile {
 public:
  explicit GrowingTextFile(std::string path) : path_(std::move(path)) {}
  // Reads what was added and puts every line it completes into `completed`. Sets
  // `restarted` when the file was read again from its start (the caller drops its index
  // then). Returns false when the file does not exist.
  bool catchUp(std::vector<std::string>& completed, bool& restarted);
  // The last line: the text after the last line feed (empty when the file ends with one).
  const std::string& pendingLine() const { return pending_; }
  // Forgets what was read.
  void reset();

 private:
  bool readNewBytes(std::string& bytes, bool& restarted);

  std::string path_;
  uint64_t offset_ = 0;
  bool ended_ = false;  // a Ctrl-Z was read: nothing after it counts
  std::string pending_;
};

// For fullname.inf: the number of the first line equal to a text.
class LineNumberIndex {
 public:
  explicit LineNumberIndex(std::string path) : file_(std::move(path)) {}
  // 1-based number of the first line equal to `text`, 0 when none or the file is missing.
  int32_t find(const std::string& text);

 private:
  GrowingTextFile file_;
  std::unordered_map<std::string, int32_t> firstLine_;
  int32_t lines_ = 0;
};

// For username.inf: the text of a line by number.
class LineTextIndex {
 public:
  explicit LineTextIndex(std::string path) : file_(std::move(path)) {}
  // Line `number` (1-based) as stored; false when there is no such line or no file.
  bool line(int32_t number, std::string& text);

 private:
  GrowingTextFile file_;
  std::vector<std::string> lines_;
};

// For CREATED.RPT: is there a line that begins with a key followed by a TAB, a blank, a
// comma, or the line's end? Lines are filed under their first word (the text before the
// first TAB, blank or comma); a key without such characters is answered by its word
// alone, a key with them by the heads of the lines filed under its first word.
class FirstColumnIndex {
 public:
  explicit FirstColumnIndex(std::string path) : path_(path), file_(std::move(path)) {}
  bool find(const std::string& key);

 private:
  void add(std::string line);

  std::string path_;
  GrowingTextFile file_;
  // First word -> the first kMaxFirstColumnKey + 1 characters of each line filed there.
  std::unordered_map<std::string, std::vector<std::string>> heads_;
};

// The indexes of one run, one per file name and kind of look-up.
class TextLookups {
 public:
  int32_t lineEqualTo(const std::string& file, const std::string& text);
  bool lineText(const std::string& file, int32_t number, std::string& text);
  bool lineBeginsWith(const std::string& file, const std::string& key);
  // Drops every index (the run deleted or recreated its files).
  void forgetAll();

 private:
  std::map<std::string, LineNumberIndex> lineNumbers_;
  std::map<std::string, LineTextIndex> lineTexts_;
  std::map<std::string, FirstColumnIndex> firstColumns_;
};

// The line-by-line rules themselves, reading the whole file each time: what the indexes
// must answer. Used for keys longer than an index holds, and by tests.
int32_t scanForLineEqualTo(const std::string& file, const std::string& text);
bool scanForLineBeginningWith(const std::string& file, const std::string& key);

}  // namespace velm
