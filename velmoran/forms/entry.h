// The restriction-entry dialogs without their windows: the groups an account belongs to
// (DLG_EN_GROUP), its volume space limits (DLG_EN_VOL with DLG_VRESTR), the home
// directory base (DLG_EN_HOME), the login script (DLG_EN_PATH) and the batch file
// (DLG_EN_BATCH). Each works on a copy and writes the change record `gchange` only on OK.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commandtable.h"
#include "notice.h"
#include "state.h"

namespace velm::forms {

// Help of the groups, volumes, limit and new-group dialogs: the template pages' topic
// (menuNumber 1000) or the modify commands' (4000).
int entryHelpContext(int16_t menuNumber);
// Help of the home directory, login script and batch file dialogs.
constexpr int kPathEntryHelp = 301;

// Names compare without regard to letter case.
bool sameName(const std::string& a, const std::string& b);

// ---- DLG_EN_GROUP

class GroupsForm {
 public:
  // Opening: `serverGroups` as the group scan gives them; the record's groups that the
  // server still has become the working list (in their order) and leave the available
  // list; a group the server no longer has is dropped.
  void open(const CHANGES& c, std::vector<std::string> serverGroups);

  const std::vector<std::string>& chosen() const { return chosen_; }        // list 110
  const std::vector<std::string>& available() const { return available_; }  // list 201

  // Insert of an available group: refused with "Maximum of 10 Groups Belonged To" when
  // ten are chosen, or "<name> Already in 'Groups Belong To'"; else the name, upper-cased,
  // moves to the working list. An empty notice when it moved.
  Notice insert(const std::string& name);
  // Delete of a chosen group: later entries move up one place; the name is available
  // again.
  void remove(const std::string& name);
  // A group made by the new-group dialog becomes available.
  void addAvailable(const std::string& name);

  // OK: the working list into `group` (places past its length empty), `numGroups`,
  // `overwriteGroups` (the box "Remove Other Groups Belonged To"), `fgroups` 1.
  void apply(CHANGES& c, bool removeOthers) const;

 private:
  std::vector<std::string> chosen_;
  std::vector<std::string> available_;
};

// ---- DLG_EN_VOL, DLG_VRESTR

// The limit that stands for none (kilobytes).
constexpr uint32_t kNoLimit = kNoVolumeLimit;
constexpr int32_t kLimitMax = 0x3FFFFFFF;  // the largest limit that can be typed

class VolumesForm {
 public:
  // Opening: the server's volumes (0 upward); each volume the record names takes its
  // limit over and takes part; the others have no limit and do not.
  void open(const CHANGES& c, std::vector<std::string> serverVolumes);

  const std::vector<std::string>& volumes() const { return volumes_; }
  uint32_t limit(std::size_t k) const { return limits_.at(k); }
  bool changed(std::size_t k) const { return changed_.at(k); }
  // The limit dialog's OK: the volume takes part with this limit (kNoLimit: none).
  void setLimit(std::size_t k, uint32_t limit);

  // OK: `overwriteVolumes`; every volume that takes part, in volume-number order, into
  // the next place of `volName`/`volLimit` with `volFlags` 1 for no limit; the rest of
  // the places empty with no limit; `numVolumes`, and `fvolumes` 1 when there are any.
  void apply(CHANGES& c, bool removeOthers) const;

 private:
  std::vector<std::string> volumes_;
  std::vector<uint32_t> limits_;
  std::vector<bool> changed_;
};

// The limit dialog's caption: "Volume Restrictions - " and the volume's name.
std::string volumeLimitCaption(const std::string& volume);
// The field's check after each change: `cleared` empties it (with the notice).
struct LimitFieldCheck {
  bool cleared = false;
  Notice notice;
};
LimitFieldCheck checkLimitField(const std::string& text);
// The limit dialog's OK: with the box ticked the field's number (an empty field is
// refused with text 1403), else no limit. Nothing when refused.
std::optional<uint32_t> acceptLimit(bool limited, const std::string& field, Notice& notice);

// ---- DLG_EN_HOME

enum class HomeStep {
  Accepted,   // `dirHome`/`fdirHome` written; the dialog closes (with the notice, if any)
  AskCreate,  // the directory does not exist: the notice asks whether to make it
  Failed,     // the error log says why; the notice asks whether to view it
};
struct HomeResult {
  HomeStep step;
  Notice notice;
};
// OK: an empty field clears the base; otherwise the path (upper-cased, 79 characters)
// must be a directory of the server in use.
HomeResult acceptHome(VelmoranState& state, const std::string& field);
// Yes to "Directory does not exist.  Create?": the directory is made on the server.
HomeResult createHome(VelmoranState& state, const std::string& field);
// The directory dialog's inputs for Browse.
void prepareHomeBrowse(MainWindowState& main, const std::string& field);

// ---- DLG_EN_PATH, DLG_EN_BATCH

enum class PathDialog { LoginScript, BatchFile };

// OK: an empty field clears the record's path; otherwise the file (upper-cased, 79
// characters) must open for reading and writing. True when the dialog may close; else
// `notice` holds the warning.
bool acceptPath(VelmoranState& state, PathDialog dialog, const std::string& field,
                Notice& notice);
// The record's path of the dialog ("" when not set).
std::string recordedPath(const VelmoranState& state, PathDialog dialog);

// The file dialog's inputs for Browse (title, pattern and extension of the dialog).
void preparePathBrowse(MainWindowState& main, PathDialog dialog);

}  // namespace velm::forms
