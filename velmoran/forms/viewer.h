// The report viewer's logic (DLG_VIEWLIST and DLG_GOTOPAGE without their windows): which
// file belongs to the command that opened the viewer, the file read once into blocks of
// 60000 bytes, the heading repeated on every page, the pages of 17 or 19 lines, the
// paging buttons' states, and the page-number check. The viewer only reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velm::forms {

constexpr int32_t kViewerBlockSize = 60000;
constexpr int kViewerMaxBlocks = 10;  // 600,000 bytes
constexpr int kViewerMaxPages = 1000;
constexpr int16_t kLinesWithHeading = 17;
constexpr int16_t kLinesWithoutHeading = 19;

// The file the viewer shows for the command `menuItem` (`chosen` is the file dialog's
// choice, for View > A File) and whether its first two lines are a heading.
struct ViewedFile {
  std::string name;
  int16_t hasheader = 0;
};
ViewedFile viewedFileFor(int16_t menuItem, const std::string& chosen);

// How opening went; all but Shown, Cut and TooManyPages close the viewer at once.
enum class ViewerOpen {
  Shown,
  Cut,           // larger than 10 blocks: its first 600,000 bytes are shown
  NotFound,      // name + " file does not exist."
  TooManyFiles,  // "Too many open files."
  Denied,        // "Permission Denied opening " + name (a read-only file too)
  OpenFailed,    // "Error opening file."
  Empty,         // the name alone
  NoMemory,      // "Not enough memory."
  ReadFailed,    // "Error Reading Temporary File."
  TooManyPages,  // "Out of Memory -- only 1000 screens": the viewer stays, without text
};

// The message box text of an outcome (empty for Shown).
std::string viewerMessage(ViewerOpen outcome, const std::string& name);

// Which paging buttons are enabled.
struct PageButtons {
  bool prev = false, next = false, beg = false, end = false, go = false;
  friend bool operator==(const PageButtons& a, const PageButtons& b) {
    return a.prev == b.prev && a.next == b.next && a.beg == b.beg && a.end == b.end &&
           a.go == b.go;
  }
};

class ReportViewer {
 public:
  // Reads `name` (opened for reading and writing, as the system does, so a read-only file
  // is refused) and counts its pages.
  ViewerOpen open(const std::string& name, int16_t hasheader);
  // The same on bytes already in memory (the file's content); for tests and benchmarks.
  ViewerOpen openBytes(const std::string& bytes, int16_t hasheader);

  int16_t pageCount() const { return numscr_; }
  int16_t page() const { return whichscr_; }
  // The display text: the heading followed by the page shown ("" after TooManyPages).
  const std::string& text() const { return display_; }
  // "k/n" for page k of n.
  std::string indicator() const;
  PageButtons buttons() const;

  // The page moves; each returns false when nothing changed (no redraw).
  bool prev();
  bool next();
  bool begin();
  bool end();
  bool goTo(int16_t pageNumber);  // 1 .. pageCount()

  // The byte where page k starts, and the text's end after the last page.
  const std::vector<int32_t>& pageStarts() const { return scrpos_; }
  int32_t headerLength() const { return headerlen_; }
  int16_t linesPerPage() const { return numlines_; }

 private:
  ViewerOpen paginate(int16_t hasheader);
  void show(int16_t k);
  char byteAt(int32_t n) const;

  std::vector<std::vector<char>> blocks_;  // 60001 bytes each: the data and a NUL
  int32_t size_ = 0;                        // bytes held
  int32_t textEnd_ = 0;                     // the first NUL, or the size
  int32_t headerlen_ = 0;
  int16_t numlines_ = kLinesWithoutHeading;
  std::vector<int32_t> scrpos_;
  int16_t numscr_ = 0;
  int16_t whichscr_ = 0;
  int32_t longestpage_ = 0;
  bool paged_ = false;
  std::string display_;
};

// DLG_GOTOPAGE's OK: the field as a decimal number (as the run-time's atoi reads it).
// Returns the page, or 0 with `message` set to "Value must be between 1 and <endPage>
// inclusive." when the field is empty or the number is out of range.
int checkPageNumber(const std::string& field, int16_t endPage, std::string& message);

}  // namespace velm::forms
