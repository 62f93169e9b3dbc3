/*
 * Looks up texts by number in a table compiled from strings_table.inc, or through an installed
 * TextSource function instead. loadText cuts every result to kMaxTextLength.
 */
#include "texts.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velm {
namespace {

const StringEntry kStrings[] = {
#include "strings_table.inc"
};

TextSource& source() {
  static TextSource s;
  return s;
}

}  // namespace

const StringEntry* compiledStringsBegin() { return std::begin(kStrings); }
const StringEntry* compiledStringsEnd() { return std::end(kStrings); }

std::string compiledText(int id) {
  // The binary search needs the table sorted by id ascending; an id not found gives an empty
  // string.
  auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                             [](const StringEntry& e, int v) { return e.id < v; });
  if (it == std::end(kStrings) || it->id != id) return {};
  return it->text;
}

void setTextSource(TextSource s) { source() = std::move(s); }
void resetTextSource() { source() = nullptr; }

std::string loadText(int id) {
  // After resetTextSource the source is null, and lookups fall back to the compiled table.
  std::string text = source() ? source()(id) : compiledText(id);
  if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
  return text;
}

}  // namespace velm
