// Profile files (the Windows initialisation-file kind: "[SECTION]" lines and "KEY=value"
// lines), read and written with the observable behaviour of the Windows profile
// functions, the same in both builds:
//  - sections and keys are found without regard to letter case (ASCII), the first of a
//    name counting; keys before the first section and lines starting with ";" are not keys;
//  - names and values lose their surrounding blanks and TABs, a value its enclosing pair of
//    quotes ('...' or "...");
//  - a missing key gives the default (which loses its trailing blanks); a key line without
//    "=" counts as missing; "KEY=" gives the empty text;
//  - texts are cut to the caller's room minus one;
//  - integers: blanks, a sign, decimal digits up to the first other character, wrapping in
//    32 bits; an empty or missing value gives the default;
//  - a write changes the one key's line in place and keeps every other line, comments and
//    line ends included; a new key goes behind the last key of its section, a new section
//    at the end of the file after a blank line; new lines end in CR LF;
//  - the file is replaced in one step, so a failed write leaves the old file.
// Nothing here knows of any program: the management program keeps its settings with it and
// the network driver reads and repairs WIN.INI, SYSTEM.INI and its own file with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velm {

class ProfileFile {
 public:
  ProfileFile() = default;
  explicit ProfileFile(const std::string& text) { parse(text); }

  // Reads the file at `path`; a missing file reads as empty. False on a read error.
  bool load(const std::string& path);
  // Writes the whole text to `path` (creating the file), replacing it in one step.
  bool save(const std::string& path) const;
  // The file's bytes as they would be written.
  std::string text() const;

  // The value of `key` in `section`, blanks and quotes removed; nothing when missing.
  std::optional<std::string> value(const std::string& section, const std::string& key) const;
  // The value, or `def`, cut to `size` - 1 characters (size 0 gives the empty text).
  std::string getString(const std::string& section, const std::string& key, const std::string& def,
                        std::size_t size) const;
  int32_t getInt(const std::string& section, const std::string& key, int32_t def) const;

  // Sets `key` in `section` to `value`, creating the section or the key as needed. False
  // (and no change) for an empty section or key name, or a carriage return or line feed
  // in any of the three, or "]" in the section name.
  bool setString(const std::string& section, const std::string& key, const std::string& value);
  // Removes the key's line; removes the section's header and every line up to the next one.
  void deleteKey(const std::string& section, const std::string& key);
  void deleteSection(const std::string& section);

  std::vector<std::string> sectionNames() const;
  std::vector<std::string> keyNames(const std::string& section) const;

 private:
  enum class Kind { Other, Section, Key };
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n", or "" for a last line without one
    Kind kind = Kind::Other;
    std::string name;  // section or key name, blanks removed
    bool hasValue = false;
    std::string value;  // blanks removed, quotes kept
  };

  void parse(const std::string& text);
  static Line parseLine(std::string text, std::string end);
  // The index of the first header of `section`, or npos.
  std::size_t findSection(const std::string& section) const;
  // The first key line of `section`, or npos.
  std::size_t findKey(const std::string& section, const std::string& key) const;
  // One past the last line that belongs to the section whose header is at `header`.
  std::size_t sectionEnd(std::size_t header) const;

  std::vector<Line> lines_;
};

// The Windows-style calls on a file by its full path: each reads the file afresh, and a
// write saves it at once.
std::string readProfileString(const std::string& section, const std::string& key,
                              const std::string& def, std::size_t size, const std::string& path);
int32_t readProfileInt(const std::string& section, const std::string& key, int32_t def,
                       const std::string& path);
bool writeProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& path);

}  // namespace velm
