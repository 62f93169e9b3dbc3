/*
 * Drives the home-directory browse dialog. HomeDirectoryForm keeps the server's volume names, the
 * current path and the directories under it, refilling the directory list through getAllDirNames
 * whenever the path changes. VectorList lets the listing functions fill a plain string vector as
 * if it were a dialog list. accept records the chosen path, upper-cased, in FileName.
 */
#include "homedir.h"

#include "fileio.h"
#include "selection.h"
#include "strings_ids.h"
#include "texts.h"

namespace velm::forms {
namespace {

class VectorList : public DialogList {
 public:
  explicit VectorList(std::vector<std::string>& items) : items_(items) {}
  void addString(const std::string& name) override { items_.push_back(name); }
  // Selection is ignored; only the names are collected.
  void selectString(const std::string&) override {}

 private:
  std::vector<std::string>& items_;
};

bool endsPath(const std::string& p) {
  return !p.empty() && (p.back() == ':' || p.back() == '\\' || p.back() == '/');
}

}  // namespace

uint16_t HomeDirectoryForm::open(const std::string& startPath) {
  volumes_.clear();
  VectorList volumeList(volumes_);
  std::vector<std::string> kept;
  getAllVolumeNames(state_, volumeList, 0, kept);
  current_.clear();
  directories_.clear();
  // With no start path only the volumes are listed, and 0 is returned.
  if (startPath.empty()) return 0;
  current_ = startPath;
  return list(current_);
}

std::string HomeDirectoryForm::shownPath() const { return displayFilename(current_); }

std::string HomeDirectoryForm::volumeField(std::size_t k) const {
  return k < volumes_.size() ? volumes_[k] + ":" : std::string();
}

std::string HomeDirectoryForm::directoryField(const std::string& name) const {
  // A "\" is added only when the path does not already end in ":", "\" or "/"; e.g. "SYS:" and
  // "HOME" give "SYS:HOME", while "SYS:HOME" and "A" give "SYS:HOME\A".
  return current_ + (endsPath(current_) ? "" : "\\") + name;
}

uint16_t HomeDirectoryForm::openVolume(std::size_t k) {
  // An index past the volume list leaves the current path as it was and returns 0.
  if (k >= volumes_.size()) return 0;
  current_ = volumes_[k] + ":";
  return list(current_);
}

uint16_t HomeDirectoryForm::openDirectory(const std::string& name) {
  current_ = directoryField(name);
  return list(current_);
}

uint16_t HomeDirectoryForm::list(const std::string& path) {
  // Old entries are cleared first, so the list holds only the new path's directories; the
  // listing's return code goes back to the caller.
  directories_.clear();
  VectorList dirs(directories_);
  return getAllDirNames(state_, dirs, 0, path);
}

bool HomeDirectoryForm::accept(const std::string& field, std::string& message) {
  // An empty field is refused with a message and leaves FileName as it was.
  if (field.empty()) {
    message = loadText(IDS_NO_PATH_SPECIFIED);
    return false;
  }
  std::string name = field;
  lowToUp(name);
  state_.FileName = name;
  message.clear();
  return true;
}

std::string listingErrorQuestion() {
  return loadText(IDS_ERROR_READING_DIRECTORIES) + loadText(IDS_DO_YOU_WANT_VIEW_ERRORLOG);
}

}  // namespace velm::forms
