/*
 * Splits the shell's network path forms into server, volume and directory. splitNetworkPath
 * upper-cases the text and picks the form from a leading double separator or the first colon. It
 * then checks the volume and hands the rest to normaliseDirectory, which normaliseRelative also
 * wraps.
 */
#include "shell_paths.h"

#include <vector>

namespace brivane {
namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

// Joins the directory components of `rest`; "." is dropped, ".." refused (a network
// path never climbs above its volume).
bool normaliseDirectory(const std::string& rest, std::string& out) {
  std::vector<std::string> parts;
  std::string cur;
  // Closes the component in cur: empty and "." ones vanish, so "A\.\\B\" gives "A\B", while ".."
  // aborts the whole path.
  auto flush = [&]() -> bool {
    if (cur.empty() || cur == ".") {
      cur.clear();
      return true;
    }
    if (cur == "..") return false;
    parts.push_back(cur);
    cur.clear();
    return true;
  };
  for (char c : rest) {
    if (isSep(c)) {
      if (!flush()) return false;
    } else {
      cur += c;
    }
  }
  if (!flush()) return false;
  out.clear();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  return true;
}

}  // namespace

// Only ASCII a-z change; every other byte passes through unchanged.
std::string upperCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

bool splitNetworkPath(const std::string& textIn, NetworkPath& out) {
  out = NetworkPath{};
  const std::string text = upperCase(textIn);
  if (text.empty()) return false;
  std::string rest;
  // UNC form: "\\FS1\SYS\A" gives FS1, SYS and "A"; the volume also ends at a colon, so
  // "\\FS1\SYS:A" splits the same.
  if (text.size() >= 2 && isSep(text[0]) && isSep(text[1])) {
    std::size_t i = 2;
    while (i < text.size() && !isSep(text[i])) ++i;
    out.server = text.substr(2, i - 2);
    if (out.server.empty()) return false;
    // A server with nothing after it gets SYS and an empty directory.
    if (i >= text.size()) {
      out.volume = "SYS";
      return true;
    }
    std::size_t j = ++i;
    while (j < text.size() && !isSep(text[j]) && text[j] != ':') ++j;
    out.volume = text.substr(i, j - i);
    rest = j < text.size() ? text.substr(j + 1) : std::string();
  } else {
    // Without a colon the whole text is a directory on SYS.
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
      out.volume = "SYS";
      rest = text;
    } else {
      const std::string head = text.substr(0, colon);
      std::size_t k = 0;
      while (k < head.size() && !isSep(head[k])) ++k;
      // A separator before the colon splits server from volume: "FS1/SYS:DIR" gives FS1, SYS, DIR,
      // and "/SYS:" is refused for its empty server.
      if (k < head.size()) {
        out.server = head.substr(0, k);
        out.volume = head.substr(k + 1);
        if (out.server.empty()) return false;
      } else {
        out.volume = head;
      }
      rest = text.substr(colon + 1);
    }
  }
  if (out.volume.empty() || out.volume.find(':') != std::string::npos) return false;
  // A head like "A/B/C:" leaves volume "B/C", refused here.
  for (char c : out.volume) {
    if (isSep(c)) return false;
  }
  return normaliseDirectory(rest, out.directory);
}

bool normaliseRelative(const std::string& rest, std::string& out) {
  return normaliseDirectory(rest, out);
}

std::string volumePath(const NetworkPath& p) { return p.volume + ":" + p.directory; }

int directoryDepth(const std::string& serverPath) {
  const auto colon = serverPath.find(':');
  std::string rest = colon == std::string::npos ? serverPath : serverPath.substr(colon + 1);
  int depth = 0;
  bool inName = false;
  // Counts runs of non-separators, so "SYS:A\\B\" is 2; a text without a colon is counted whole.
  for (char c : rest) {
    if (isSep(c)) {
      inName = false;
    } else if (!inName) {
      inName = true;
      ++depth;
    }
  }
  return depth;
}

}  // namespace brivane
