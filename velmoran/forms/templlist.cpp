/*
 * Holds the template list and template selection windows without their windows. TemplateListForm
 * works on a working copy: open copies the chosen file to a fresh name in the current directory,
 * runs convertTemplOld on it and loads its titles; editing, adding, duplicating and deleting read
 * and write that copy through the file positions in index_ and the record gchange, and reload or
 * written refresh the list and the count. close compares the copy with the file opened to decide
 * whether to offer saving. SelectTemplateForm reads the loaded template file and copies one
 * template's settings into gchange. When state.messageBoxes is null, boxesOf gives the helpers a
 * box that shows nothing.
 */
#include "templlist.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "errmsg.h"
#include "msgbox.h"
#include "rawfile.h"
#include "strings_ids.h"
#include "texts.h"

namespace velm::forms {
namespace {

// The boxes of a program without any: every question gets its cautious answer.
class QuietBoxes : public MessageBoxes {
 public:
  // Shows nothing and returns what cautiousAnswer gives for those buttons.
  MbAnswer show(const std::string&, const std::string&, MbIcon, MbButtons buttons) override {
    return cautiousAnswer(buttons);
  }
};

// The quiet boxes are static so the reference stays valid after the call; the direct messageBox
// calls still pass the pointer itself.
MessageBoxes& boxesOf(VelmoranState& state) {
  static QuietBoxes quiet;
  return state.messageBoxes != nullptr ? *state.messageBoxes : quiet;
}

// The open-failure text with the caller's context (2500 open, 2502 select, 2508 duplicate check),
// shown under the error caption.
void showOpenFailure(MessageBoxes* boxes, const std::string& filename, int context) {
  std::string text;
  getMBError(text, kMbErrorOpeningFile, context, filename);
  messageBox(boxes, text, IDS_ERROR, MbIcon::Information);
}

std::string upper(std::string text) {
  // Each char goes through unsigned char, because std::toupper is undefined for negative values
  // other than EOF.
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

bool sameNoCase(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// Every text field of the record can stand in the template file.
bool recordTexts(const CHANGES& t) {
  // Walks the record's field table; only text fields are checked, each of their `count` entries.
  for (const ChangesField* f = changesFieldsBegin(); f != changesFieldsEnd(); ++f) {
    if (f->kind != FieldKind::Text) continue;
    for (int i = 0; i < f->count; ++i)
      if (!isTemplText(fieldText(t, *f, i))) return false;
  }
  return true;
}

// A fresh name in the current directory for the working copy, created empty so that no
// other program takes it; the full path.
std::string freshWorkingCopy() {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[16];
    // Five hex digits from 20 random bits, as in "~VT0A3F1.TMP"; the snprintf bound keeps it
    // inside the 16-byte buffer.
    std::snprintf(name, sizeof name, "~VT%05X.TMP", static_cast<unsigned>(random() & 0xFFFFF));
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(name, ec);
    // A name that already exists, or whose path fails, is skipped for another try.
    if (ec || std::filesystem::exists(path, ec)) continue;
    RawFile file(path.string(), RawFile::Mode::CreateNew);
    if (file.isOpen()) return path.string();
  }
  // After 100 failed tries the empty name tells open that no working copy could be made.
  return std::string();
}

}  // namespace

// Returns -1 when the file cannot be opened (after its box), 1 when a template already has exactly
// that title, else 0.
int16_t isDupTempl(MessageBoxes* boxes, const std::string& NewTemplName, const std::string& filename,
                   const TemplIndex& lfileinfo, int16_t nTotTempl) {
  RawFile file(filename, RawFile::Mode::Read);
  if (!file.isOpen()) {
    showOpenFailure(boxes, filename, 2508);
    return -1;
  }
  // The count is kept within 0..kMaxTemplates before it indexes lfileinfo.
  const int total = std::clamp<int>(nTotTempl, 0, kMaxTemplates);
  for (int k = 0; k < total; ++k) {
    char buf[kTemplTitleRead];
    const int64_t n = file.readAt(lfileinfo[static_cast<std::size_t>(k)].filePos, buf, sizeof buf);
    // A read at or past the end stops the search as if no title matched.
    if (n <= 0) break;
    // The comparison is exact, so callers upper-case the title first.
    if (getTemplTitle(std::string(buf, static_cast<std::size_t>(n))) == NewTemplName) return 1;
  }
  return 0;
}

// The list position of the title stored at filePos; -1 when the file will not open, the read gives
// nothing, or no entry matches.
int hiliteTempl(MessageBoxes* boxes, const SortedTitleList& box, const std::string& filename,
                int32_t filePos) {
  RawFile file(filename, RawFile::Mode::Read);
  if (!file.isOpen()) {
    showOpenFailure(boxes, filename, 2502);
    return -1;
  }
  char buf[kTemplTitleRead];
  const int64_t n = file.readAt(filePos, buf, sizeof buf);
  if (n <= 0) return -1;
  const std::string title = getTemplTitle(std::string(buf, static_cast<std::size_t>(n)));
  // The entry of exactly this title: one that only begins with it is another template.
  const std::vector<std::string>& items = box.items();
  for (std::size_t p = 0; p < items.size(); ++p)
    if (items[p] == title) return static_cast<int>(p);
  return -1;
}

// ---- The template list

bool TemplateListForm::open() {
  TEMPL_DATA& tdata = state_.tdata;
  // No file chosen: the list does not open, and no box is shown.
  if (state_.FileName.empty()) return false;
  tdata.fOldTempl = 0;
  std::snprintf(tdata.TemplFilename, sizeof tdata.TemplFilename, "%s", state_.FileName.c_str());
  nTotTempl_ = 0;
  initCHANGES(&state_.gchange);
  // Kept for close, which compares the working copy with this file.
  opened_ = state_.FileName;
  tfilename_ = freshWorkingCopy();
  // The box names the original when no copy name was made, else the copy that could not be filled.
  if (tfilename_.empty() || duplicateFile(tfilename_, state_.FileName) != 1) {
    showOpenFailure(state_.messageBoxes, tfilename_.empty() ? state_.FileName : tfilename_, 2500);
    // The empty file freshWorkingCopy created is removed, so a failed open leaves nothing behind.
    if (!tfilename_.empty()) std::filesystem::remove(tfilename_);
    tfilename_.clear();
    return false;
  }
  tdata.ptfilename = tfilename_;
  // When conversion fails the copy is removed and both names are cleared, so no list is shown for
  // it.
  if (convertTemplOld(boxesOf(state_), tdata, tfilename_, &nTotTempl_, index_) != 0) {
    std::error_code ignored;
    std::filesystem::remove(tfilename_, ignored);
    tdata.ptfilename.clear();
    tfilename_.clear();
    return false;
  }
  reload();
  return true;
}

void TemplateListForm::reload() {
  list_.clear();
  loadTempl(boxesOf(state_), list_, tfilename_, &nTotTempl_, index_);
  // The count is also published to tdata, where other windows read it.
  state_.tdata.nTotalTempl = nTotTempl_;
}

// After a write: the list again, the template written selected.
void TemplateListForm::written() {
  reload();
  const int16_t loc = state_.tdata.curLocInFile;
  // A location outside 0..count leaves nothing selected.
  selected_ = loc >= 0 && loc < nTotTempl_
                  ? hiliteTempl(state_.messageBoxes, list_, tfilename_,
                                index_[static_cast<std::size_t>(loc)].filePos)
                  : -1;
}

// First entry equal to the text with letter case ignored; -1 when none is.
int TemplateListForm::findTitle(const std::string& text) const {
  const std::vector<std::string>& items = list_.items();
  for (std::size_t p = 0; p < items.size(); ++p)
    if (sameNoCase(items[p], text)) return static_cast<int>(p);
  return -1;
}

void TemplateListForm::editEntry(int p, const SubDialog& pages) {
  if (p < 0 || p >= nTotTempl_) return;
  // p is a list position; order maps it to the template's number in the file, which index_ is kept
  // by.
  const int16_t number = order(p);
  initCHANGES(&state_.gchange);
  if (readTempl(boxesOf(state_), tfilename_, index_[static_cast<std::size_t>(number)].filePos,
                &state_.gchange) != 0)
    return;
  // Only a page run ending with 1 (OK) goes on to be written.
  if (pages() != 1) return;
  // A record with text the file cannot hold is not written; the edits stay only in gchange.
  if (!recordTexts(state_.gchange)) {
    messageBox(state_.messageBoxes, IDS_TEMPLATE_TEXT_INVALID, IDS_ERROR, MbIcon::Exclamation);
    return;
  }
  // Written under its own number, so the template read is replaced.
  if (writeTempl(boxesOf(state_), state_.tdata, tfilename_, state_.gchange, index_, number,
                 &nTotTempl_, kTemplOpenExisting) == 0)
    written();
}

void TemplateListForm::editTyped(const std::string& text, const SubDialog& pages) {
  // The template of exactly that title (letter case ignored). A template whose title
  // only begins with the text is another one: "STAFF" typed beside "STAFF2" makes STAFF.
  const int p = findTitle(text);
  if (p >= 0) {
    editEntry(p, pages);
    return;
  }
  // An empty text with no matching title does nothing.
  if (text.empty()) return;
  // Cut to kTitleSize - 1 so the title and its terminator fit gchange.title.
  const std::string title = upper(text).substr(0, kTitleSize - 1);
  if (!isTemplTitle(title)) {
    messageBox(state_.messageBoxes, IDS_TEMPLATE_NAME_INVALID, IDS_ERROR, MbIcon::Exclamation);
    return;
  }
  initCHANGES(&state_.gchange);
  std::snprintf(state_.gchange.title, sizeof state_.gchange.title, "%s", title.c_str());
  if (pages() != 1) return;
  if (!recordTexts(state_.gchange)) {
    messageBox(state_.messageBoxes, IDS_TEMPLATE_TEXT_INVALID, IDS_ERROR, MbIcon::Exclamation);
    return;
  }
  // Written under the number after the last one, as a new template.
  if (writeTempl(boxesOf(state_), state_.tdata, tfilename_, state_.gchange, index_, nTotTempl_,
                 &nTotTempl_, kTemplOpenExisting) == 0)
    written();
}

bool TemplateListForm::deleteEntry(int p) {
  if (p < 0 || p >= nTotTempl_) return false;
  // Only Yes deletes; No and Cancel keep the template.
  if (messageBox(state_.messageBoxes, IDS_ARE_YOU_SURE_YOU_WANT_2620, IDS_WARNING,
                 MbIcon::Question, MbButtons::YesNoCancel) != MbAnswer::Yes)
    return false;
  const int16_t before = nTotTempl_;
  deleteTempl(boxesOf(state_), tfilename_, index_, order(p), nTotTempl_);
  reload();
  selected_ = -1;
  // p below the count means at least one template was listed, so true only when the one deleted
  // was the last.
  return before <= 1;
}

void TemplateListForm::duplicateEntry(int p, const SubDialog& duplicateDialog) {
  if (p < 0 || p >= nTotTempl_) return;
  initCHANGES(&state_.gchange);
  if (readTempl(boxesOf(state_), tfilename_, index_[static_cast<std::size_t>(order(p))].filePos,
                &state_.gchange) != 0)
    return;
  // The duplicate dialog gives the copy its title through duplicateOk; anything but 1 writes
  // nothing.
  if (duplicateDialog() != 1) return;
  if (writeTempl(boxesOf(state_), state_.tdata, tfilename_, state_.gchange, index_, nTotTempl_,
                 &nTotTempl_, kTemplOpenExisting) == 0)
    written();
}

int TemplateListForm::close() {
  TEMPL_DATA& tdata = state_.tdata;
  // Set before any answer; only No on a converted file takes it back.
  tdata.fTemplLoaded = 1;
  std::error_code ignored;
  // An unchanged copy is removed with no question, and nothing is to be saved.
  if (compareFile(tfilename_, opened_) == 1) {
    std::filesystem::remove(tfilename_, ignored);
    tdata.ptfilename.clear();
    return 0;
  }
  const int question = tdata.fOldTempl == 1 ? IDS_YOU_MUST_SAVE_CONVERTED_TEMPLATES
                                            : IDS_TEMPLATE_FILE_HAS_CHANGED_SAVE;
  switch (messageBox(state_.messageBoxes, question, IDS_SAVE, MbIcon::Question,
                     MbButtons::YesNoCancel)) {
    // Yes keeps the working copy and its name in ptfilename for the save.
    case MbAnswer::Yes: return 1;  // the main window saves the working copy
    case MbAnswer::No:
      std::filesystem::remove(tfilename_, ignored);
      tdata.ptfilename.clear();
      // A converted file left unsaved is still of the old layout on disk, so it no longer counts
      // as loaded.
      if (tdata.fOldTempl == 1) tdata.fTemplLoaded = 0;
      return 0;
    // Cancel, or any other answer, keeps the copy and the list open.
    default: return -1;
  }
}

int duplicateOk(VelmoranState& state, const std::string& typed, const TemplateListForm& list) {
  // The text is cut to 127 characters and upper-cased before any check.
  const std::string title = upper(typed.substr(0, 127));
  if (title.empty()) {
    messageBox(state.messageBoxes, IDS_YOU_MUST_GIVE_TEMPLATE_NAME, IDS_ERROR, MbIcon::Exclamation);
    return 0;
  }
  // Unlike editTyped, a title too long for the record is refused instead of cut.
  if (title.size() >= kTitleSize || !isTemplTitle(title)) {
    messageBox(state.messageBoxes, IDS_TEMPLATE_NAME_INVALID, IDS_ERROR, MbIcon::Exclamation);
    return 0;
  }
  const int16_t dup =
      isDupTempl(state.messageBoxes, title, list.workingCopy(), list.index(), list.count());
  if (dup == 0) {
    std::snprintf(state.gchange.title, sizeof state.gchange.title, "%s", title.c_str());
    return 1;
  }
  // -1 already showed the open failure, so only a real duplicate gets this box.
  if (dup == 1)
    messageBox(state.messageBoxes, IDS_TEMPLATE_BY_THAT_NAME_ALREADY, IDS_ERROR,
               MbIcon::Exclamation);
  return 0;
}

// ---- The template selection

bool SelectTemplateForm::open() {
  // Saved before the loaded check, so cancel restores the record even after a refused open.
  kept_ = state_.gchange;
  if (state_.tdata.fTemplLoaded == 0) {
    messageBox(state_.messageBoxes, IDS_YOU_MUST_LOAD_CREATE_TEMPLATES, IDS_ERROR, MbIcon::Stop);
    return false;
  }
  list_.clear();
  // Titles come from the loaded file itself, not from a working copy.
  loadTempl(boxesOf(state_), list_, state_.tdata.TemplFilename, &count_, index_);
  return true;
}

bool SelectTemplateForm::take(int p) {
  if (p < 0 || p >= count_) return false;
  // Read into a local record so a failed read leaves gchange as it was.
  CHANGES read;
  initCHANGES(&read);
  if (readTempl(boxesOf(state_), state_.tdata.TemplFilename,
                index_[static_cast<std::size_t>(index_[static_cast<std::size_t>(p)].order)].filePos,
                &read) != 0)
    return false;
  // The settings are taken; the record keeps its own title (a template being edited
  // stays that template).
  std::memcpy(read.title, kept_.title, sizeof read.title);
  state_.gchange = read;
  return true;
}

// Puts back the record exactly as it was when the selection opened.
void SelectTemplateForm::cancel() { state_.gchange = kept_; }

}  // namespace velm::forms
