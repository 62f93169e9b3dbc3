/*
 * Backs the restriction-entry dialogs. GroupsForm and VolumesForm keep working lists built from
 * the server's names and the record, and write CHANGES only in apply. The home-directory functions
 * check or create the typed path on the server connection `gconn` before recording it. The
 * login-script and batch-file dialogs share one accept routine, which picks the record's path
 * buffer and flag by dialog. Names are compared without regard to case throughout. Typed paths are
 * cut to 79 characters and upper-cased before use.
 */
#include "entry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "bindfunc.h"
#include "bvcalls.h"
#include "errmsg_run.h"
#include "fileio.h"
#include "texts.h"
#include "wadapted.h"

namespace velm::forms {
namespace {

// The template pages' menu number: entryHelpContext maps it to topic 301 and every other number to
// 601.
constexpr int16_t kMenuTemplates = 1000;
constexpr std::size_t kPathFieldLimit = 79;
constexpr uint8_t kHomeRightsMask = 0;

template <std::size_t N>
void copyName(char (&dest)[N], const std::string& src) {
  // snprintf with size N cuts a longer name and always ends it with a terminator, so a fixed char
  // field of the record is never written past its end.
  std::snprintf(dest, N, "%s", src.c_str());
}

std::string upperCut(const std::string& field) {
  // Keeps at most the first 79 characters before upper-casing; a shorter field is taken whole.
  std::string text = field.substr(0, std::min(field.size(), kPathFieldLimit));
  lowToUp(text);
  return text;
}

}  // namespace

int entryHelpContext(int16_t menuNumber) { return menuNumber == kMenuTemplates ? 301 : 601; }

bool sameName(const std::string& a, const std::string& b) {
  // The sizes are compared first so std::equal never reads past the end of b; e.g. "Staff" matches
  // "STAFF" but not "Staffs".
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// ---- groups

void GroupsForm::open(const CHANGES& c, std::vector<std::string> serverGroups) {
  available_ = std::move(serverGroups);
  chosen_.clear();
  for (int k = 0; k < kMaxGroups; ++k) {
    const std::string name = c.group[k];
    if (name.empty()) continue;
    // The whole name: a group the server no longer has stays out even when another
    // group's name begins with it.
    auto found = std::find_if(available_.begin(), available_.end(),
                              [&](const std::string& g) { return sameName(g, name); });
    if (found == available_.end()) continue;
    chosen_.push_back(name);
    // Erasing the match keeps one group from showing in both lists at once.
    available_.erase(found);
  }
}

Notice GroupsForm::insert(const std::string& name) {
  // The count is checked before duplicates, so with ten chosen the maximum notice is given even
  // for a name already chosen.
  if (chosen_.size() >= static_cast<std::size_t>(kMaxGroups))
    return {loadText(IDS_MAXIMUM) + std::to_string(kMaxGroups) + loadText(IDS_GROUPS_BELONGED_1205),
            MbIcon::Information};
  for (const std::string& g : chosen_)
    if (sameName(g, name)) return {name + loadText(IDS_ALREADY_IN_GROUPS_BELONG), MbIcon::Information};
  std::string upper = name;
  lowToUp(upper);
  // The chosen list stores the upper-cased name, while the available entry is found
  // case-insensitively by the name as given.
  chosen_.push_back(upper);
  auto found = std::find_if(available_.begin(), available_.end(),
                            [&](const std::string& g) { return sameName(g, name); });
  if (found != available_.end()) available_.erase(found);
  return {};
}

void GroupsForm::remove(const std::string& name) {
  std::string upper = name;
  lowToUp(upper);
  auto found = std::find_if(chosen_.begin(), chosen_.end(),
                            [&](const std::string& g) { return sameName(g, upper); });
  if (found == chosen_.end()) return;
  chosen_.erase(found);
  // The name goes back to the end of the available list in upper case, not to its old place.
  available_.push_back(upper);
}

void GroupsForm::addAvailable(const std::string& name) {
  if (!name.empty()) available_.push_back(name);
}

void GroupsForm::apply(CHANGES& c, bool removeOthers) const {
  for (int k = 0; k < kMaxGroups; ++k)
    copyName(c.group[k], static_cast<std::size_t>(k) < chosen_.size() ? chosen_[static_cast<std::size_t>(k)] : "");
  c.numGroups = static_cast<int16_t>(std::min(chosen_.size(), static_cast<std::size_t>(kMaxGroups)));
  c.overwriteGroups = removeOthers ? 1 : 0;
  // fgroups is set to 1 even when the working list is empty, so every OK marks the groups as
  // changed.
  c.fgroups = 1;
}

// ---- volumes

void VolumesForm::open(const CHANGES& c, std::vector<std::string> serverVolumes) {
  volumes_ = std::move(serverVolumes);
  // Volumes past kMaxVolumes are dropped, so the working vectors never hold more entries than the
  // record's arrays.
  if (volumes_.size() > static_cast<std::size_t>(kMaxVolumes)) volumes_.resize(kMaxVolumes);
  limits_.assign(volumes_.size(), kNoLimit);
  changed_.assign(volumes_.size(), false);
  // The record's volumes end at the first empty name. Each is matched to a server volume without
  // regard to case; one the server lacks is ignored.
  for (int k = 0; k < kMaxVolumes && c.volName[k][0] != '\0'; ++k) {
    for (std::size_t v = 0; v < volumes_.size(); ++v) {
      if (!sameName(volumes_[v], c.volName[k])) continue;
      limits_[v] = c.volLimit[k];
      changed_[v] = true;
      break;
    }
  }
}

void VolumesForm::setLimit(std::size_t k, uint32_t limit) {
  // at() throws std::out_of_range for an index past the volume list rather than writing outside
  // it.
  limits_.at(k) = limit;
  changed_.at(k) = true;
}

void VolumesForm::apply(CHANGES& c, bool removeOthers) const {
  c.overwriteVolumes = removeOthers ? 1 : 0;
  int16_t n = 0;
  // Only volumes marked changed are packed, in server order, into places 0 to n-1; e.g. changed
  // volumes 0 and 2 land in places 0 and 1.
  for (std::size_t v = 0; v < volumes_.size(); ++v) {
    if (!changed_[v]) continue;
    copyName(c.volName[n], volumes_[v]);
    c.volLimit[n] = limits_[v];
    c.volFlags[n] = limits_[v] == kNoLimit ? 1 : 0;
    ++n;
  }
  c.numVolumes = n;
  // Unused places are reset to an empty name with no limit and flag 1.
  for (int k = n; k < kMaxVolumes; ++k) {
    c.volName[k][0] = '\0';
    c.volLimit[k] = kNoLimit;
    c.volFlags[k] = 1;
  }
  c.fvolumes = n > 0 ? 1 : 0;
}

std::string volumeLimitCaption(const std::string& volume) {
  return loadText(IDS_VOLUME_RESTRICTIONS) + volume;
}

LimitFieldCheck checkLimitField(const std::string& text) {
  if (!onlyDigitsAndMinus(text)) return {true, {loadText(IDS_YOU_CAN_ONLY_ENTER_NUMBERS), MbIcon::Information}};
  // A limit is never negative: the range the field takes is the answer to a "-".
  if (text.find('-') != std::string::npos || fieldNumber(text) > kLimitMax)
    return {true, {rangeText(0, kLimitMax), MbIcon::Information}};
  return {};
}

std::optional<uint32_t> acceptLimit(bool limited, const std::string& field, Notice& notice) {
  notice = {};
  // An unticked box gives kNoLimit whatever the field holds.
  if (!limited) return kNoLimit;
  if (field.empty()) {
    notice = {loadText(IDS_YOU_MUST_ENTER_AMOUNT_VOLUME), MbIcon::Exclamation};
    return std::nullopt;
  }
  // The field's number is converted as it stands; the bound on typed values comes from
  // checkLimitField as the field changes.
  return static_cast<uint32_t>(fieldNumber(field));
}

// ---- home directory base

HomeResult acceptHome(VelmoranState& state, const std::string& field) {
  CHANGES& c = state.gchange;
  // An empty field clears the base and its flag and is accepted without any server call.
  if (field.empty()) {
    c.dirHome[0] = '\0';
    c.fdirHome = 0;
    return {HomeStep::Accepted, {}};
  }
  const std::string path = upperCut(field);
  uint8_t handle = 0;
  // Existence is tested by allocating a temporary directory handle on the connection; on success
  // the handle is released at once and the path is recorded.
  const uint16_t rc = BVALLOCTEMPORARYDIRECTORYHANDLE(state.gconn, 0, path.c_str(), &handle, nullptr);
  if (rc == 0) {
    BVDEALLOCATEDIRECTORYHANDLE(state.gconn, handle);
    copyName(c.dirHome, path);
    c.fdirHome = 1;
    return {HomeStep::Accepted, {}};
  }
  // Only kBadPath leads to the create question; any other code is logged and reported as Failed.
  if (rc == kBadPath)
    return {HomeStep::AskCreate,
            {loadText(IDS_DIRECTORY_DOES_NOT_EXIST_CREATE), MbIcon::Question, IDS_CREATE_DIRECTORY,
             MbButtons::YesNo}};
  const std::string text = loadText(IDS_ERROR_SCANNING_FOR_THAT_DIRECTORY);
  // The text and the numeric code go to the error log first; the returned notice then asks whether
  // to view that log.
  runProcessError(state, text);
  errorCodes(state, rc);
  return {HomeStep::Failed, errorLogQuestion(text)};
}

HomeResult createHome(VelmoranState& state, const std::string& field) {
  const std::string path = upperCut(field);
  // The field is cut and upper-cased the same way as in acceptHome, so the directory made is the
  // path that was tested.
  const uint16_t rc = BVCREATEDIRECTORY(state.gconn, 0, path.c_str(), kHomeRightsMask);
  if (rc != 0) {
    const std::string text = loadText(IDS_ERROR_TRYING_CREATE_DIRECTORY);
    runProcessError(state, text);
    errorCodes(state, rc);
    return {HomeStep::Failed, errorLogQuestion(text)};
  }
  copyName(state.gchange.dirHome, path);
  state.gchange.fdirHome = 1;
  return {HomeStep::Accepted,
          {loadText(IDS_DIRECTORY_CREATED_SUCCESSFULLY), MbIcon::Information, IDS_CREATE_DIRECTORY}};
}

void prepareHomeBrowse(MainWindowState& main, const std::string& field) {
  // The typed field becomes FileName so Browse starts from it; DefExt "." makes AddExt append no
  // extension.
  main.io.helpNumber = kPathEntryHelp;
  main.state.FileName = field;
  main.io.newtitle = loadText(IDS_ENTER_PATH_HOME_DIRECTORY);
  main.io.DefSpec = "*.*";
  main.io.DefExt = ".";
}

// ---- login script and batch file

namespace {

struct PathFields {
  char* path;
  int16_t* flag;
};
// The login fields for LoginScript, the batch fields for any other dialog.
PathFields fieldsOf(CHANGES& c, PathDialog dialog) {
  if (dialog == PathDialog::LoginScript) return {c.dirLogin, &c.fdirLogin};
  return {c.dirBatch, &c.fdirBatch};
}

std::string openFailure(FileOpen r, const std::string& name) {
  // openExisting reports an absent file as Missing, for which fileOpenMessage has no text, so it
  // is mapped to NotFound to get the "does not exist" message.
  return fileOpenMessage(r == FileOpen::Missing ? FileOpen::NotFound : r, name, name);
}

}  // namespace

bool acceptPath(VelmoranState& state, PathDialog dialog, const std::string& field, Notice& notice) {
  notice = {};
  const PathFields f = fieldsOf(state.gchange, dialog);
  if (field.empty()) {
    f.path[0] = '\0';
    *f.flag = 0;
    return true;
  }
  const std::string name = upperCut(field);
  const FileOpen r = openExisting(name);
  if (r != FileOpen::Ok) {
    notice = {openFailure(r, name), MbIcon::Exclamation};
    return false;
  }
  // kPathSize bounds the write into the record's path buffer.
  std::snprintf(f.path, kPathSize, "%s", name.c_str());
  *f.flag = 1;
  return true;
}

std::string recordedPath(const VelmoranState& state, PathDialog dialog) {
  return dialog == PathDialog::LoginScript ? state.gchange.dirLogin : state.gchange.dirBatch;
}

void preparePathBrowse(MainWindowState& main, PathDialog dialog) {
  const bool login = dialog == PathDialog::LoginScript;
  main.io.helpNumber = kPathEntryHelp;
  main.io.append = 0;
  main.state.FileName.clear();
  main.io.newtitle = loadText(login ? IDS_IDENTIFY_LOGIN_SCRIPT : IDS_IDENTIFY_BATCH_FILE);
  // The batch dialog lists "*.bat" and appends ".bat" to a name without a dot; the login dialog
  // lists everything and appends nothing.
  main.io.DefSpec = login ? "*.*" : "*.bat";
  main.io.DefExt = login ? "." : ".bat";
}

}  // namespace velm::forms
