// The directory dialog (DLG_MYIO as HOMEDIALOGMSGPROC) without its window: the volumes of
// the server in use, the subdirectories of the current path, the path a selection or a
// double click makes, and the OK check. It lists through the client library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state.h"

namespace velm::forms {

class HomeDirectoryForm {
 public:
  explicit HomeDirectoryForm(VelmoranState& state) : state_(state) {}

  // Opening: the volumes (0 upward until one is missing, at most 10); with `startPath`
  // set, it becomes the current path and its subdirectories are listed. The code of a
  // failed listing (already in the error log), else 0.
  uint16_t open(const std::string& startPath);

  const std::vector<std::string>& volumes() const { return volumes_; }
  const std::vector<std::string>& directories() const { return directories_; }
  const std::string& currentPath() const { return current_; }
  // The current path as 104 shows it (shortened).
  std::string shownPath() const;

  // What a selection puts into field 101.
  std::string volumeField(std::size_t k) const;
  std::string directoryField(const std::string& name) const;
  // A double click: the volume ("VOL:") or the subdirectory becomes the current path
  // and is listed. The listing's code as open().
  uint16_t openVolume(std::size_t k);
  uint16_t openDirectory(const std::string& name);

  // OK: the field upper-cased into `FileName` (true), or false with text 616 in
  // `message` when it is empty.
  bool accept(const std::string& field, std::string& message);

 private:
  uint16_t list(const std::string& path);

  VelmoranState& state_;
  std::vector<std::string> volumes_;
  std::vector<std::string> directories_;
  std::string current_;
};

// The Yes/No question after a failed listing: text 224 and text 205.
std::string listingErrorQuestion();

}  // namespace velm::forms
