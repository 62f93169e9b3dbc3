// The template dialogs without windows: the template list (DLG_TEMPL) with its working
// copy, its sorted list and the mapping from list positions to the templates of the
// file, the duplicate dialog (DLG_DUPTEMPL) and the template selection (DLG_SELTEMPL).
// The dialogs these open (the restriction pages, the duplicate dialog) are passed in as
// functions, so that the Win32 procedures and the tests run the same steps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "state.h"
#include "templfile.h"

namespace velm::forms {

// 1 when a template of the file has exactly the title `NewTemplName` (letter case
// included), 0 when none has, -1 when the file cannot be opened ("Error opening file ...
// while duplicating template").
int16_t isDupTempl(MessageBoxes* boxes, const std::string& NewTemplName, const std::string& filename,
                   const TemplIndex& lfileinfo, int16_t nTotTempl);

// hiliteTempl: the list position of the template whose record starts at `filePos` (its
// title read from the file), -1 when it is not in the list or the file cannot be opened
// ("... while hiliting template").
int hiliteTempl(MessageBoxes* boxes, const SortedTitleList& box, const std::string& filename,
                int32_t filePos);

// A dialog opened from the template dialogs: 1 OK, anything else Cancel.
using SubDialog = std::function<int()>;

// DLG_TEMPL while it is open.
class TemplateListForm {
 public:
  explicit TemplateListForm(VelmoranState& state) : state_(state) {}

  // Opening on `FileName`: the working copy made (and converted from the old layout when
  // the user agrees) and listed. False when the dialog ends at once with 0 (no file, a
  // copy that cannot be made, a conversion declined or failed).
  bool open();

  // The titles in list order; `order(p)` the file template list position p shows.
  const std::vector<std::string>& titles() const { return list_.items(); }
  int16_t order(int p) const { return index_[static_cast<std::size_t>(p)].order; }
  int16_t count() const { return nTotTempl_; }
  // The list position to select after the last change, -1 for none.
  int selected() const { return selected_; }
  const std::string& workingCopy() const { return tfilename_; }
  const TemplIndex& index() const { return index_; }

  // The list position of the template titled `text` (letter case ignored), -1 when none.
  int findTitle(const std::string& text) const;

  // Edit: the template at list position `p` through the restriction pages; OK writes it
  // back as the same template.
  void editEntry(int p, const SubDialog& pages);
  // Edit with the typed text: the template of that title, or a new template of that
  // title (upper-cased, at most 47 characters) appended on OK. An empty text does
  // nothing.
  void editTyped(const std::string& text, const SubDialog& pages);
  // Delete, after "Are you sure ...?". True when the combo's edit field is to be emptied
  // (the last template went).
  bool deleteEntry(int p);
  // Duplicate: the template read into `gchange`, the duplicate dialog (which gives it its
  // new title), and on OK the copy appended.
  void duplicateEntry(int p, const SubDialog& duplicateDialog);

  // Close: 1 the working copy is to be saved, 0 it was discarded, -1 stay open.
  int close();

 private:
  void reload();
  void written();
  VelmoranState& state_;
  std::string opened_;  // the file the dialog opened
  std::string tfilename_;
  TemplIndex index_{};
  int16_t nTotTempl_ = 0;
  SortedTitleList list_;
  int selected_ = -1;
};

// DLG_DUPTEMPL's OK with the typed title: 1 when `gchange` took it as its title (the
// dialog ends with 1), 0 after "You must give the template a name." or "Template by that
// name already exists." (the dialog stays).
int duplicateOk(VelmoranState& state, const std::string& typed, const TemplateListForm& list);

// DLG_SELTEMPL while it is open, on the loaded template file. The record the pages were
// editing is kept, and given back on Cancel.
class SelectTemplateForm {
 public:
  explicit SelectTemplateForm(VelmoranState& state) : state_(state) {}
  // False when no template file is loaded ("You must load or create templates first.",
  // the dialog ends with 1 and changes nothing).
  bool open();
  const std::vector<std::string>& titles() const { return list_.items(); }
  // Reads the template at list position `p` into `gchange`, keeping the title of the
  // record being edited. False when nothing was read.
  bool take(int p);
  // Cancel: `gchange` as the dialog found it.
  void cancel();

 private:
  VelmoranState& state_;
  CHANGES kept_{};
  TemplIndex index_{};
  int16_t count_ = 0;
  SortedTitleList list_;
};

}  // namespace velm::forms
