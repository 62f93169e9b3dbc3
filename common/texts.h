// Texts by number: every text the management program shows or writes comes from the
// string table of the resource library, loaded by number.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velm {

// The longest text a caller's buffer takes; longer texts are cut.
constexpr std::size_t kMaxTextLength = 127;

// Loads text number `id`; an id that is not in the table gives an empty text.
std::string loadText(int id);

// Where loadText takes its texts from. By default the table compiled in from the one
// source of the string table; the Windows program installs LoadString on VELMRES.DLL.
using TextSource = std::function<std::string(int id)>;
void setTextSource(TextSource source);
void resetTextSource();

// The compiled-in table, ids ascending.
struct StringEntry {
  int id;
  const char* text;
};
const StringEntry* compiledStringsBegin();
const StringEntry* compiledStringsEnd();
std::string compiledText(int id);

}  // namespace velm
