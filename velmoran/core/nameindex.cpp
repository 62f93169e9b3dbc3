/*
 * Answers line lookups on text files that may grow while a run reads them: the number of the first
 * line equal to a text, the text of a numbered line, and whether a line's first column begins with
 * a key, all compared upper-cased except the numbered line's text. GrowingTextFile remembers how
 * far its file was read and hands each index only the lines completed since the last call, holding
 * the unfinished last line apart. Each index adds those lines to its own store and clears that
 * store when the file shrank or cannot be read. TextLookups keeps one index of each kind per file
 * name, built on first use; the scan functions instead read the whole file on every call.
 */
#include "nameindex.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "textfile.h"
#include "wgeneral.h"

namespace velm {
namespace {

std::string upper(std::string text) {
  lower_to_upper_case(text);
  return text;
}

bool endsFirstColumn(char ch) { return ch == '\t' || ch == ' ' || ch == ','; }

// `line` begins with `key` followed by the line's end or a first-column end.
bool beginsWithColumn(const std::string& line, const std::string& key) {
  // The key must fill the line or stop at a column end: key "AB" matches "AB" and "AB,1" but not
  // "ABC".
  return line.compare(0, key.size(), key) == 0 &&
         (line.size() == key.size() || (line.size() > key.size() && endsFirstColumn(line[key.size()])));
}

// Every line of a file by the text-mode rules, upper-cased; empty when it is missing.
bool readAllLines(const std::string& file, std::vector<std::string>& lines) {
  FilePtr handle = openFile(file, "rb");
  if (!handle) return false;
  TextReader reader(handle.get());
  std::string line;
  for (int ch = reader.get(); ch != EOF; ch = reader.get()) {
    if (ch == '\n') {
      lines.push_back(upper(line));
      line.clear();
    } else {
      line += static_cast<char>(ch);
    }
  }
  lines.push_back(upper(line));  // the text after the last line feed is the last line
  return true;
}

}  // namespace

void GrowingTextFile::reset() {
  offset_ = 0;
  ended_ = false;
  pending_.clear();
}

bool GrowingTextFile::readNewBytes(std::string& bytes, bool& restarted) {
  std::error_code error;
  uint64_t size = std::filesystem::file_size(path_, error);
  // A file shorter than the read offset has been rewritten, so reading starts again at byte 0 and
  // the caller is told to drop what it built.
  if (!error && size < offset_) {
    reset();
    restarted = true;
  }
  // Nothing new, or a Ctrl-Z was already met: no read is made, and the file still counts as
  // present.
  if (!error && (size == offset_ || ended_)) return true;
  FilePtr file = error ? nullptr : openFile(path_, "rb");
  if (!file || std::fseek(file.get(), static_cast<long>(offset_), SEEK_SET) != 0) {
    // Missing or unreadable: whatever comes next is read from the start.
    reset();
    restarted = true;
    return false;
  }
  char chunk[8192];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
    bytes.append(chunk, got);
  // The offset advances by the bytes appended here, which holds because catchUp passes an empty
  // `bytes`.
  offset_ += bytes.size();
  return true;
}

bool GrowingTextFile::catchUp(std::vector<std::string>& completed, bool& restarted) {
  restarted = false;
  std::string bytes;
  if (!readNewBytes(bytes, restarted)) return false;
  for (char ch : bytes) {
    if (ended_) break;
    // Bytes after a Ctrl-Z still advance the offset but never become text, and later calls read
    // nothing at all.
    if (ch == kCtrlZ) {
      ended_ = true;
    } else if (ch == '\n') {
      completed.push_back(std::move(pending_));
      pending_.clear();
    } else if (ch != '\r') {
      pending_ += ch;
    }
  }
  return true;
}

int32_t LineNumberIndex::find(const std::string& text) {
  std::vector<std::string> completed;
  bool restarted = false;
  bool exists = file_.catchUp(completed, restarted);
  if (restarted || !exists) {
    firstLine_.clear();
    lines_ = 0;
  }
  if (!exists) return 0;
  // emplace keeps an existing key, so a repeated line maps to its first number: lines A, B, A give
  // A → 1.
  for (std::string& line : completed) firstLine_.emplace(upper(std::move(line)), ++lines_);
  std::string key = upper(text);
  auto found = firstLine_.find(key);
  if (found != firstLine_.end()) return found->second;
  // The unfinished last line counts as line lines_ + 1 when no completed line matched.
  return upper(file_.pendingLine()) == key ? lines_ + 1 : 0;
}

bool LineTextIndex::line(int32_t number, std::string& text) {
  std::vector<std::string> completed;
  bool restarted = false;
  bool exists = file_.catchUp(completed, restarted);
  if (restarted || !exists) lines_.clear();
  for (std::string& line : completed) lines_.push_back(std::move(line));
  if (!exists || number < 1) return false;
  auto index = static_cast<std::size_t>(number - 1);
  if (index < lines_.size()) {
    text = lines_[index];
    return true;
  }
  // One past the completed lines is the unfinished tail, which may be empty.
  if (index == lines_.size()) {
    text = file_.pendingLine();
    return true;
  }
  return false;
}

namespace {

std::string firstWord(const std::string& text) {
  return text.substr(0, text.find_first_of("\t ,"));
}

}  // namespace

void FirstColumnIndex::add(std::string line) {
  // A key holds at most kMaxFirstColumnKey characters: the character after it is the
  // last one a match needs to see.
  line.resize(std::min(line.size(), kMaxFirstColumnKey + 1));
  std::string word = firstWord(line);
  heads_[word].push_back(std::move(line));
}

bool FirstColumnIndex::find(const std::string& key) {
  // A longer key cannot be decided from the cut heads, so the whole file is scanned.
  if (key.size() > kMaxFirstColumnKey) return scanForLineBeginningWith(path_, key);
  std::vector<std::string> completed;
  bool restarted = false;
  bool exists = file_.catchUp(completed, restarted);
  if (restarted || !exists) heads_.clear();
  if (!exists) return false;
  for (std::string& line : completed) add(upper(std::move(line)));
  std::string wanted = upper(key);
  // The pending line is not filed yet, so it is compared whole.
  if (beginsWithColumn(upper(file_.pendingLine()), wanted)) return true;
  auto filed = heads_.find(firstWord(wanted));
  if (filed == heads_.end()) return false;
  // A key that is one word matches every line filed under it.
  if (firstWord(wanted).size() == wanted.size()) return true;
  for (const std::string& head : filed->second)
    if (beginsWithColumn(head, wanted)) return true;
  return false;
}

int32_t TextLookups::lineEqualTo(const std::string& file, const std::string& text) {
  // try_emplace builds the file's index from its name only on first use; later calls reuse it with
  // its read offset.
  return lineNumbers_.try_emplace(file, file).first->second.find(text);
}

bool TextLookups::lineText(const std::string& file, int32_t number, std::string& text) {
  return lineTexts_.try_emplace(file, file).first->second.line(number, text);
}

bool TextLookups::lineBeginsWith(const std::string& file, const std::string& key) {
  return firstColumns_.try_emplace(file, file).first->second.find(key);
}

// Dropping the indexes makes the next lookup read each file from its start.
void TextLookups::forgetAll() {
  lineNumbers_.clear();
  lineTexts_.clear();
  firstColumns_.clear();
}

int32_t scanForLineEqualTo(const std::string& file, const std::string& text) {
  std::vector<std::string> lines;
  if (!readAllLines(file, lines)) return 0;
  std::string key = upper(text);
  // Numbers are 1-based; 0 means the file is missing or no line equals the text.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == key) return static_cast<int32_t>(i + 1);
  return 0;
}

bool scanForLineBeginningWith(const std::string& file, const std::string& key) {
  std::vector<std::string> lines;
  if (!readAllLines(file, lines)) return false;
  std::string wanted = upper(key);
  for (const std::string& line : lines)
    if (beginsWithColumn(line, wanted)) return true;
  return false;
}

}  // namespace velm
