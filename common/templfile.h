// The template file: index, read, write, replace, delete and convert its records. The
// layout itself (both the current one and the old one) is described in templfmt.h.
//
// Every operation opens the file it is given by name, works and closes it again; those
// given an open RawFile ("handle") leave it open. Messages go to the MessageBoxes given
// (the dialog or the window that owns template messages), captioned "Error" with the
// information icon.
//
// Writers never rewrite the file in place: they work on a copy next to it and put the
// copy in its place in one step (replaceFile), so a failed or interrupted write leaves
// the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rawfile.h"
#include "templfmt.h"
#include "templrec.h"
#include "ui.h"

namespace velm {

// writeTempl `openFlag`: the file must exist (any other value creates a missing file).
constexpr int kTemplOpenExisting = 2048;

// ---- The sorted title list of the template dialogs, reached through this interface so
// that the filling rule stays portable. A Windows list or combo box with the sort style
// implements it with its add-string and find-string messages.
class TemplList {
 public:
  virtual ~TemplList() = default;
  // Adds `title` at its sorted place.
  virtual void addString(const std::string& title) = 0;
  // The first entry, searching from the top, whose text begins with `prefix`, letter case
  // ignored; -1 when none does.
  virtual int findString(const std::string& prefix) const = 0;
};

// The list as the dialog sorts it, held in memory: alphabetical with letter case ignored
// (character codes otherwise), an equal title going before those already there.
class SortedTitleList : public TemplList {
 public:
  void addString(const std::string& title) override;
  int findString(const std::string& prefix) const override;
  const std::vector<std::string>& items() const { return items_; }
  void clear() { items_.clear(); }

 private:
  std::vector<std::string> items_;
};

// The title at the head of a record's text: cut at the first "~", or, when there is
// none, at the first "!"; a line feed or a zero byte ends it as well.
std::string getTemplTitle(const std::string& srchText);

// 1 when the file begins with the version mark of `version` ("13~") followed by a line
// feed or nothing, else 0 (the old layout).
int16_t checkTemplVersion(RawFile& handle, int16_t version);

// Indexes the file from its start: for every line feed, the position behind it becomes
// the next filePos, for at most 100 entries. Returns the count.
int16_t fillTemplPos(TemplIndex& lfileinfo, RawFile& handle);

// Fills `box` with the titles of the indexed templates and builds the order column, so
// that list position p shows file template lfileinfo[p].order.
void fillTemplList(TemplList& box, TemplIndex& lfileinfo, int16_t totTempl, RawFile& handle);

// Opens the file, indexes it into `lfileinfo` and *pTotTempl, and fills `box`. An open
// failure shows "Error opening file <name> while loading templates" and changes nothing.
void loadTempl(MessageBoxes& boxes, TemplList& box, const std::string& filename, int16_t* pTotTempl,
               TemplIndex& lfileinfo);

// Reads the current-layout record whose title starts at `filePos` into *pTempl. Fields
// the record text does not reach keep their values: callers clear the record first.
// Does nothing when the handle is not open.
void readTemplRaw(RawFile& handle, int32_t filePos, CHANGES* pTempl);

// readTemplRaw on the file by name: 0 when it was read, 2 when the file cannot be opened
// ("... while reading template") or `filePos` is negative ("Error reading template -
// Invalid file location (pos)").
int16_t readTempl(MessageBoxes& boxes, const std::string& filename, int32_t filePos,
                  CHANGES* pTempl);

// Builds the record text of `Templ` (line feed, fields, "!") into `lbuff`, at most
// kTemplRecordMax bytes; with `fwriteIt` not 0 also writes it at the handle's current
// position. False when the write failed.
bool writeTemplRaw(const CHANGES& Templ, RawFile* handle, std::string& lbuff, int16_t fwriteIt);

// Stores `Templ` as template number `locInFile` of the file: replaces that template when
// it exists, appends when `locInFile` is at or beyond the count. Afterwards `lfileinfo`,
// *ptotTempl and tdata.nTotalTempl hold the new index and count, tdata.curLocInFile the
// number written. Returns 0, or 2 when nothing was written: the file cannot be opened
// ("... while writing template"), a text field of `Templ` holds "~", "!" or a line feed
// (callers check with isTemplText), or, with "Error writing template - Invalid template
// location (n)", `locInFile` is negative, the file is not empty and not of the current
// layout, or an append would make a 101st template.
int16_t writeTempl(MessageBoxes& boxes, TEMPL_DATA& tdata, const std::string& filename,
                   const CHANGES& Templ, TemplIndex& lfileinfo, int16_t locInFile,
                   int16_t* ptotTempl, int openFlag);

// Replaces record `templNumber` of the open file by the record text `lbuff` and moves the
// rest of the file behind it (whatever the two lengths), then cuts the file behind the
// last byte. The old record reaches from the line feed before it to the next line feed
// (or the end of the file). Returns 1, or 0 on an invalid number or a failed read or write.
int16_t expandTempl(RawFile& handle, const char* lbuff, std::size_t lbuffsize,
                    const TemplIndex& lfileinfo, int16_t templNumber, int16_t totTempl);

// Makes `filename` an empty template file: exactly the version mark "13~". An existing
// file is rewritten like every rewrite (refused when the user may not write it, keeping
// its mode and owner). Returns 0, or 2 after "... while creating new template". Sets
// tdata.TemplFilename.
int16_t newTempl(MessageBoxes& boxes, TEMPL_DATA& tdata, const std::string& filename);

// Removes template `templNum`: 1 when a record was removed, 0 otherwise (open failure
// "... while deleting template", an invalid number "Error deleting template - Invalid
// template location (n)", an invalid position, a failed write). Sets the entry's filePos
// to 0; callers index the file again.
int16_t deleteTempl(MessageBoxes& boxes, const std::string& filename, TemplIndex& lfileinfo,
                    int16_t templNum, int16_t totTempl);

// Makes `gchange` the template titled `templName` (compared exactly, letter case
// included): 1 when it holds it on return (without reading when it already did), 0 when
// no indexed template has that title, -1 on a read error.
int16_t findTemplMatch(RawFile& handle, const std::string& templName, const TemplIndex& lfileinfo,
                       int16_t totTempl, CHANGES& gchange);

// Copies `srcfilename` over `destfilename`: 1, or 0 when a file cannot be opened or the
// copy cannot be written.
int16_t duplicateFile(const std::string& destfilename, const std::string& srcfilename);

// 1 when both files exist and hold the same bytes, letter case ignored; else 0.
int16_t compareFile(const std::string& fname1, const std::string& fname2);

// Converts an old-layout file to the current layout after asking "Convert template file
// to v1.3?" (OK / Cancel). Every old record is converted; the index takes the first 100. Returns 0
// when the file is of the current layout or was converted (then `lfileinfo` and *pTotTempl index
// the new file), 2 when the user declined or a file could not be opened or written (the file is
// then unchanged). Sets tdata.fOldTempl once the file is found to be old.
int16_t convertTemplOld(MessageBoxes& boxes, TEMPL_DATA& tdata, const std::string& filename,
                        int16_t* pTotTempl, TemplIndex& lfileinfo);

}  // namespace velm
