/*
 * Wraps one loaded library whose string table supplies texts, and lets loadText read from that
 * library while a LibraryTextSource lives.
 */
#include "resource_library.h"

#include "texts.h"

namespace velm::win {
namespace {

// Room for any text of the table; loadText keeps at most kMaxTextLength of it.
constexpr int kTextBuffer = 1024;

}  // namespace

ResourceLibrary::ResourceLibrary(const char* fileName) : module_(LoadLibraryA(fileName)) {
  // The error code is saved at once, before any other call can overwrite it.
  if (module_ == nullptr) error_ = GetLastError();
}

ResourceLibrary::~ResourceLibrary() {
  if (module_ != nullptr) FreeLibrary(module_);
}

std::string ResourceLibrary::text(int id) const {
  // LoadStringA takes a 16-bit identifier, so an id outside 0..65535 gives an empty text.
  if (module_ == nullptr || id < 0 || id > 0xFFFF) return {};
  char buffer[kTextBuffer];
  const int length = LoadStringA(module_, static_cast<UINT>(id), buffer, kTextBuffer);
  // A length of zero means the string table has no such entry.
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

LibraryTextSource::LibraryTextSource(const ResourceLibrary& library) {
  const ResourceLibrary* source = &library;
  setTextSource([source](int id) { return source->text(id); });
}

LibraryTextSource::~LibraryTextSource() { resetTextSource(); }

}  // namespace velm::win
