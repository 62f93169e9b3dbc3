/*
 * Checks names for the server. Object, property and volume names are checked by length and allowed
 * characters; DOS 8.3 file names and patterns by shape, characters and reserved device names. It
 * also matches names against wildcard patterns, and dosMatch builds on wildcardMatch by splitting
 * both sides at their first dot.
 */
#include "names.h"

#include <cstring>

namespace brivane {
namespace server {

std::string upperCase(std::string s) {
  for (char& c : s) {
    // Only ASCII a..z change; all other bytes, including those above 7Fh, stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

namespace {

bool plainNameChars(const std::string& s, bool allowWild) {
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
    // strchr would also find the terminating NUL, but a zero byte is already refused by the
    // control-character test above.
    if (std::strchr("/\\:,;", c)) return false;
    if (!allowWild && (c == '*' || c == '?')) return false;
  }
  return true;
}

bool dosChars(const std::string& s, bool allowWild) {
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    // Unlike plain names, a space is also refused here.
    if (c <= 0x20 || c == 0x7F) return false;
    if (std::strchr("\"+,./:;<=>[\\]|", c)) return false;
    if (!allowWild && (c == '*' || c == '?')) return false;
  }
  return true;
}

bool isDeviceName(const std::string& base) {
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* d : kDevices) {
    if (base == d) return true;
  }
  // COM1..COM9 and LPT1..LPT9 are reserved, but COM0 and COM10 are not.
  if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
      base[3] >= '1' && base[3] <= '9') {
    return true;
  }
  return false;
}

bool dosForm(const std::string& name, bool allowWild) {
  if (name.empty() || name == "." || name == "..") return false;
  // Only the first dot splits, so "A.B.C" gets extension "B.C", which dosChars then refuses for
  // its dot.
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // A trailing dot, as in "FILE.", is refused.
  if (dot != std::string::npos && ext.empty()) return false;
  if (!dosChars(base, allowWild) || !dosChars(ext, allowWild)) return false;
  // Device names are compared upper-cased, so "con.txt" is refused as well.
  return !isDeviceName(upperCase(base));
}

}  // namespace

bool validObjectName(const std::string& name) {
  // At most 47 characters, with no wildcards.
  return !name.empty() && name.size() <= 47 && plainNameChars(name, false);
}

bool validPropertyName(const std::string& name) {
  return !name.empty() && name.size() <= 15 && plainNameChars(name, false);
}

bool validNamePattern(const std::string& pattern, size_t maxLength) {
  // Patterns may contain * and ?; the length limit is chosen by the caller.
  return !pattern.empty() && pattern.size() <= maxLength && plainNameChars(pattern, true);
}

bool validVolumeName(const std::string& name) {
  if (name.empty() || name.size() > 15) return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool validDosName(const std::string& name) { return dosForm(name, false); }

bool validDosPattern(const std::string& pattern) {
  if (pattern == "*" || pattern == "*.*") return true;
  return dosForm(pattern, true);
}

bool wildcardMatch(const std::string& pattern, const std::string& text) {
  // Iterative match with one backtrack point for the last "*".
  size_t p = 0, t = 0, star = std::string::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string::npos) {
      // On a mismatch after a star, the star takes one more character of text and matching resumes
      // just after it; "A*C" against "ABXC" backtracks twice.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool dosMatch(const std::string& pattern, const std::string& name) {
  // Both forms match every name, with or without a dot.
  if (pattern == "*" || pattern == "*.*") return true;
  size_t pd = pattern.find('.');
  size_t nd = name.find('.');
  std::string pb = pattern.substr(0, pd), pe = pd == std::string::npos ? "" : pattern.substr(pd + 1);
  std::string nb = name.substr(0, nd), ne = nd == std::string::npos ? "" : name.substr(nd + 1);
  // A pattern without a dot matches against the whole name, dots included, so "F*" matches
  // "FILE.TXT".
  if (pd == std::string::npos) return wildcardMatch(pattern, name);
  // Otherwise base and extension match separately; an extension pattern of "*" matches any
  // extension, even none, so "FILE.*" matches "FILE".
  return wildcardMatch(pb, nb) && (pe == "*" || wildcardMatch(pe, ne));
}

}  // namespace server
}  // namespace brivane
