// VELMRES.DLL as the management program holds it: loaded by file name at start-up, freed
// at exit, and the source of every text by number.
#pragma once

#include <windows.h>

#include <string>

namespace velm::win {

constexpr const char kResourceLibraryName[] = "VELMRES.DLL";

// Owns one loaded resource library. Loading by file name finds it next to the program
// first (the system's library search order).
class ResourceLibrary {
 public:
  explicit ResourceLibrary(const char* fileName = kResourceLibraryName);
  ~ResourceLibrary();
  ResourceLibrary(const ResourceLibrary&) = delete;
  ResourceLibrary& operator=(const ResourceLibrary&) = delete;

  bool loaded() const { return module_ != nullptr; }
  // Null when the library could not be loaded; then loadError() holds the system's code.
  HMODULE handle() const { return module_; }
  DWORD loadError() const { return error_; }

  // Text number `id` of the library's string table; an unknown number (or a library
  // that is not loaded) gives an empty text.
  std::string text(int id) const;

 private:
  HMODULE module_ = nullptr;
  DWORD error_ = 0;
};

// While it lives, velm::loadText takes its texts from `library`, which must outlive it;
// on destruction the compiled-in table serves again.
class LibraryTextSource {
 public:
  explicit LibraryTextSource(const ResourceLibrary& library);
  ~LibraryTextSource();
  LibraryTextSource(const LibraryTextSource&) = delete;
  LibraryTextSource& operator=(const LibraryTextSource&) = delete;
};

}  // namespace velm::win
