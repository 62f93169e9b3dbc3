/*
 * Keeps a profile in INI form as a list of lines, each with its own text and line ending, so a
 * save writes every untouched line back byte for byte. parseLine sorts each line into a section
 * header, a key, or neither. Lookups compare section and key names without regard to ASCII case
 * and use the first match. setString edits a line in place or inserts a new one, and save writes
 * to a fresh file in the same directory before replacing the old one. The free functions load,
 * read or change, and save the file anew on each call.
 */
#include "profile.h"

#include "rawfile.h"

namespace velm {
namespace {

constexpr std::size_t npos = std::string::npos;
// Lines this code adds end in CR LF, whatever endings the file already has.
const char kNewLineEnd[] = "\r\n";
// The integer reader takes the value into a buffer of this many characters with its zero.
constexpr std::size_t kIntBuffer = 30;

// Blanks as the profile reader skips them; Ctrl-Z (end of a DOS text) counts as one.
bool isBlank(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r') || ch == '\x1a'; }

std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

char upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool equalNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// The size counts a terminating zero, as a C buffer does, so at most size - 1 characters are kept;
// size 5 turns "HELLO!" into "HELL", and size 0 gives an empty string.
std::string cut(std::string s, std::size_t size) {
  if (size == 0) return {};
  if (s.size() > size - 1) s.resize(size - 1);
  return s;
}

// Quotes are removed only when the same kind stands at both ends: "abc' stays as it is, and a lone
// quote is kept.
std::string unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != npos; }

}  // namespace

// A blank line, a ';' comment, or a '[' line without ']' keeps the default kind and only carries
// its text back on save. A key line without '=' has no value.
ProfileFile::Line ProfileFile::parseLine(std::string text, std::string end) {
  Line line;
  line.text = std::move(text);
  line.end = std::move(end);
  std::string t = trim(line.text);
  if (t.empty() || t[0] == ';') return line;
  if (t[0] == '[') {
    std::size_t close = t.find(']');
    if (close != npos) {
      line.kind = Kind::Section;
      line.name = trim(t.substr(1, close - 1));
    }
    return line;
  }
  line.kind = Kind::Key;
  std::size_t eq = t.find('=');
  line.name = trim(t.substr(0, eq));
  if (eq != npos) {
    line.hasValue = true;
    line.value = trim(t.substr(eq + 1));
  }
  return line;
}

void ProfileFile::parse(const std::string& text) {
  lines_.clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t lf = text.find('\n', pos);
    if (lf == npos) {
      lines_.push_back(parseLine(text.substr(pos), ""));
      break;
    }
    // The line ending is recorded so that text() rebuilds the file exactly; a last line without a
    // line feed gets an empty ending.
    bool crlf = lf > pos && text[lf - 1] == '\r';
    std::size_t contentEnd = crlf ? lf - 1 : lf;
    lines_.push_back(parseLine(text.substr(pos, contentEnd - pos), crlf ? "\r\n" : "\n"));
    pos = lf + 1;
  }
}

bool ProfileFile::load(const std::string& path) {
  lines_.clear();
  // A missing file counts as an empty profile and succeeds, so writeProfileString can create the
  // file.
  if (!fileExists(path)) return true;
  RawFile file(path, RawFile::Mode::Read);
  if (!file.isOpen()) return false;
  int64_t size = file.size();
  if (size < 0) return false;
  std::string text(static_cast<std::size_t>(size), '\0');
  // A short read fails the load.
  if (file.readAt(0, text.data(), text.size()) != size) return false;
  parse(text);
  return true;
}

std::string ProfileFile::text() const {
  std::string out;
  for (const Line& line : lines_) out += line.text + line.end;
  return out;
}

bool ProfileFile::save(const std::string& path) const {
  // A file the user may not write is not replaced by the rename either.
  if (fileExists(path) && !RawFile(path, RawFile::Mode::ReadWrite).isOpen()) return false;
  RawFile file;
  // On any failure below, the staged file is removed and the old file stays as it was.
  std::string staged = createFreshFile(directoryOf(path), file);
  if (staged.empty()) return false;
  std::string bytes = text();
  // The data is synced before the replace, so the new file has its bytes on disk when it takes the
  // old one's place.
  bool ok = file.write(bytes.data(), bytes.size()) && file.sync();
  file.close();
  ok = ok && replaceFile(staged, path);
  if (!ok) removeFile(staged);
  return ok;
}

std::size_t ProfileFile::findSection(const std::string& section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::Section && equalNoCase(lines_[i].name, section)) return i;
  return npos;
}

// Returns the index of the next section header, or the line count when the section runs to the end
// of the file.
std::size_t ProfileFile::sectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
  return i;
}

std::size_t ProfileFile::findKey(const std::string& section, const std::string& key) const {
  std::size_t header = findSection(section);
  if (header == npos) return npos;
  // Only the first section with this name is searched.
  for (std::size_t i = header + 1, end = sectionEnd(header); i < end; ++i)
    if (lines_[i].kind == Kind::Key && equalNoCase(lines_[i].name, key)) return i;
  return npos;
}

std::optional<std::string> ProfileFile::value(const std::string& section,
                                              const std::string& key) const {
  std::size_t i = findKey(section, key);
  if (i == npos || !lines_[i].hasValue) return std::nullopt;
  return unquote(lines_[i].value);
}

std::string ProfileFile::getString(const std::string& section, const std::string& key,
                                   const std::string& def, std::size_t size) const {
  // A value that is found is only unquoted and cut; trailing spaces are stripped from the default
  // alone.
  if (auto v = value(section, key)) return cut(*v, size);
  std::string d = def;
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return cut(d, size);
}

int32_t ProfileFile::getInt(const std::string& section, const std::string& key, int32_t def) const {
  // The value goes through a 30-character buffer, so at most 29 characters are read as the number.
  std::string v = getString(section, key, "", kIntBuffer);
  if (v.empty()) return def;
  std::size_t i = 0;
  while (i < v.size() && static_cast<unsigned char>(v[i]) <= ' ') ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  uint32_t total = 0;
  // Digits are read up to the first non-digit: "12ab" gives 12, and "abc" gives 0, not the
  // default. Overflow wraps modulo 2^32, so "4294967295" gives -1.
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
    total = total * 10u + static_cast<uint32_t>(v[i] - '0');
  if (negative) total = 0u - total;
  return static_cast<int32_t>(total);
}

bool ProfileFile::setString(const std::string& section, const std::string& key,
                            const std::string& value) {
  // A name or value that would break the line structure, or a section name holding ']', is refused
  // and the file is left unchanged.
  if (trim(section).empty() || trim(key).empty() || hasLineBreak(section) || hasLineBreak(key) ||
      hasLineBreak(value) || section.find(']') != npos)
    return false;
  std::size_t at = findKey(section, key);
  if (at != npos) {
    // The key keeps the spelling it has in the file.
    lines_[at] = parseLine(lines_[at].name + "=" + value, lines_[at].end);
    return true;
  }
  Line entry = parseLine(trim(key) + "=" + value, kNewLineEnd);
  std::size_t header = findSection(section);
  if (header != npos) {
    // The new key goes after the section's last key, or straight after the header when it has
    // none; comments after the last key stay after it.
    std::size_t after = header;
    for (std::size_t i = header + 1, end = sectionEnd(header); i < end; ++i)
      if (lines_[i].kind == Kind::Key) after = i;
    // A last line without an ending gets CR LF, so the new key does not join it.
    if (lines_[after].end.empty()) lines_[after].end = kNewLineEnd;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1), entry);
    return true;
  }
  if (!lines_.empty()) {
    if (lines_.back().end.empty()) lines_.back().end = kNewLineEnd;
    // A blank line separates the new section from text before it.
    if (!trim(lines_.back().text).empty()) lines_.push_back(parseLine("", kNewLineEnd));
  }
  lines_.push_back(parseLine("[" + trim(section) + "]", kNewLineEnd));
  lines_.push_back(entry);
  return true;
}

void ProfileFile::deleteKey(const std::string& section, const std::string& key) {
  std::size_t at = findKey(section, key);
  // Only the first matching key is removed.
  if (at != npos) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

void ProfileFile::deleteSection(const std::string& section) {
  std::size_t header = findSection(section);
  if (header == npos) return;
  // The section is removed from its header up to the next header, including its comments and blank
  // lines.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
               lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(header)));
}

std::vector<std::string> ProfileFile::sectionNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_)
    if (line.kind == Kind::Section) names.push_back(line.name);
  return names;
}

std::vector<std::string> ProfileFile::keyNames(const std::string& section) const {
  std::vector<std::string> names;
  std::size_t header = findSection(section);
  if (header == npos) return names;
  for (std::size_t i = header + 1, end = sectionEnd(header); i < end; ++i)
    if (lines_[i].kind == Kind::Key) names.push_back(lines_[i].name);
  return names;
}

std::string readProfileString(const std::string& section, const std::string& key,
                              const std::string& def, std::size_t size, const std::string& path) {
  ProfileFile file;
  // A failed load leaves the profile empty, so the default comes back.
  file.load(path);
  return file.getString(section, key, def, size);
}

int32_t readProfileInt(const std::string& section, const std::string& key, int32_t def,
                       const std::string& path) {
  ProfileFile file;
  file.load(path);
  return file.getInt(section, key, def);
}

bool writeProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& path) {
  ProfileFile file;
  // A file that cannot be read is never saved over, because the short circuit stops first.
  return file.load(path) && file.setString(section, key, value) && file.save(path);
}

}  // namespace velm
