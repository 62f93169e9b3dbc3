/*
 * Maps menu commands to report files and shows a file one page at a time. open, or openBytes for
 * bytes already in memory, loads up to ten 60000-byte blocks. paginate then finds the text's end,
 * the heading's length and every page's start, and show builds the display text from the heading
 * and one page. Page moves call show only when the page changes, and they refuse while paged_ is
 * false.
 */
#include "viewer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "errmsg.h"
#include "resource.h"
#include "strings_ids.h"
#include "texts.h"

namespace velm::forms {
namespace {

// Deleter for unique_ptr, so the file is closed on every return from open, early ones included.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

ViewedFile viewedFileFor(int16_t menuItem, const std::string& chosen) {
  switch (menuItem) {
    case IDM_ERRORREPORT: return {"ERRORLOG.RPT", 0};
    case IDM_ADD_LIST:
    case IDM_ADD_INDIVIDUAL:
    case IDM_VIEW_CREATED: return {"CREATED.RPT", 1};
    case IDM_VIEW_BATCH: return {"PELLIXOR.RPT", 0};
    case IDM_VIEW_NOTCREATED: return {"NOTCREAT.RPT", 1};
    case IDM_VIEW_MODIFIED: return {"MODIFIED.RPT", 1};
    case IDM_DEL_LIST:
    case IDM_DEL_GROUP:
    case IDM_DEL_DISABLED:
    case IDM_DEL_EXPIRED:
    case IDM_VIEW_DELETED: return {"DELETED.RPT", 1};
    case IDM_VIEW_NOTDELETED: return {"NOTDELET.RPT", 1};
    case IDM_DEL_DIRECTORIES:
    case IDM_VIEW_DELDIRS: return {"DELDIRS.TXT", 0};
    case IDM_VIEW_FILE: return {chosen, 0};
    default: return {"PASSIT.FIL", 1};  // Modify/List Report and the modify and list runs
  }
}

std::string viewerMessage(ViewerOpen outcome, const std::string& name) {
  switch (outcome) {
    case ViewerOpen::Shown: return std::string();
    case ViewerOpen::Cut: return name + loadText(IDS_VIEW_CUT);
    case ViewerOpen::NotFound: return name + loadText(IDS_SUFFIX_FILE_DOES_NOT_EXIST);
    case ViewerOpen::TooManyFiles: return loadText(IDS_TOO_MANY_OPEN_FILES);
    case ViewerOpen::Denied: return loadText(IDS_PERMISSION_DENIED_OPENING) + name;
    case ViewerOpen::OpenFailed: return loadText(IDS_ERROR_OPENING_FILE);
    case ViewerOpen::Empty: return name;
    case ViewerOpen::NoMemory: return loadText(IDS_NOT_ENOUGH_MEMORY);
    case ViewerOpen::ReadFailed: return loadText(IDS_ERROR_READING_TEMPORARY_FILE);
    case ViewerOpen::TooManyPages: return loadText(IDS_OUT_MEMORY_ONLY_1000_SCREENS);
  }
  return std::string();
}

ViewerOpen ReportViewer::open(const std::string& name, int16_t hasheader) {
  // errno is cleared so that the switch below sees only what this fopen set.
  errno = 0;
  // Opened for writing too, as the system opens it: a read-only file is refused.
  File file(std::fopen(name.c_str(), "r+b"));
  // Failures return before any member is touched, so an earlier file's pages stay in place.
  if (!file) {
    switch (errno) {
      case ENOENT: return ViewerOpen::NotFound;
      case EMFILE:
      case ENFILE: return ViewerOpen::TooManyFiles;
      case EACCES:
      case EPERM:
      case EROFS: return ViewerOpen::Denied;
      default: return ViewerOpen::OpenFailed;
    }
  }
  // The size comes from seeking to the end and reading the position. A failed seek or a negative
  // position counts as a read failure.
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return ViewerOpen::ReadFailed;
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return ViewerOpen::ReadFailed;
  if (size == 0) return ViewerOpen::Empty;
  // Rounded up to whole blocks: 160000 bytes need 3, and 600001 bytes need 11, which is cut to 10
  // and reported as Cut.
  long numstr = size / kViewerBlockSize + (size % kViewerBlockSize != 0 ? 1 : 0);
  const bool cut = numstr > kViewerMaxBlocks;
  if (cut) numstr = kViewerMaxBlocks;
  try {
    blocks_.clear();
    // All blocks are allocated before any reading, so a lack of memory shows as NoMemory with
    // nothing read.
    for (long k = 0; k < numstr; ++k) blocks_.emplace_back(kViewerBlockSize + 1, '\0');
  } catch (const std::bad_alloc&) {
    blocks_.clear();
    return ViewerOpen::NoMemory;
  }
  size_ = 0;
  for (auto& block : blocks_) {
    // A read shorter than a block means the file ended. size_ counts only the bytes actually read,
    // so paginate never looks past them.
    const std::size_t got = std::fread(block.data(), 1, kViewerBlockSize, file.get());
    if (std::ferror(file.get())) {
      blocks_.clear();
      return ViewerOpen::ReadFailed;
    }
    block[got] = '\0';
    size_ += static_cast<int32_t>(got);
    if (got < static_cast<std::size_t>(kViewerBlockSize)) break;  // a short read ends reading
  }
  file.reset();
  const ViewerOpen paged = paginate(hasheader);
  // Cut is reported only when pagination succeeded; a pagination failure is returned instead.
  return paged == ViewerOpen::Shown && cut ? ViewerOpen::Cut : paged;
}

ViewerOpen ReportViewer::openBytes(const std::string& bytes, int16_t hasheader) {
  if (bytes.empty()) return ViewerOpen::Empty;
  const std::size_t limit = static_cast<std::size_t>(kViewerBlockSize) * kViewerMaxBlocks;
  const bool cut = bytes.size() > limit;
  const std::size_t held = cut ? limit : bytes.size();
  blocks_.clear();
  for (std::size_t at = 0; at < held; at += kViewerBlockSize) {
    std::vector<char> block(kViewerBlockSize + 1, '\0');
    const std::size_t n = std::min<std::size_t>(kViewerBlockSize, held - at);
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
              bytes.begin() + static_cast<std::ptrdiff_t>(at + n), block.begin());
    blocks_.push_back(std::move(block));
  }
  size_ = static_cast<int32_t>(held);
  const ViewerOpen paged = paginate(hasheader);
  return paged == ViewerOpen::Shown && cut ? ViewerOpen::Cut : paged;
}

// Splits a byte position into block and offset, so position 75999 is block 1, offset 15999.
char ReportViewer::byteAt(int32_t n) const {
  return blocks_[static_cast<std::size_t>(n / kViewerBlockSize)]
                [static_cast<std::size_t>(n % kViewerBlockSize)];
}

ViewerOpen ReportViewer::paginate(int16_t hasheader) {
  // A NUL ends the text.
  textEnd_ = 0;
  while (textEnd_ < size_ && byteAt(textEnd_) != '\0') ++textEnd_;
  // The heading is everything up to and including the second line feed. With kHeading's two CRLF
  // lines, that is its whole length.
  headerlen_ = 0;
  numlines_ = kLinesWithoutHeading;
  if (hasheader == 1) {
    int feeds = 0;
    int32_t n = 0;
    for (; n < textEnd_ && feeds < 2; ++n)
      if (byteAt(n) == '\n') ++feeds;
    if (feeds == 2) {
      headerlen_ = n;
      numlines_ = kLinesWithHeading;
    } else {
      numlines_ = kLinesWithHeading;  // fewer than two lines: one page, shown whole
    }
  }
  scrpos_.clear();
  numscr_ = 0;
  whichscr_ = 0;
  longestpage_ = 0;
  paged_ = false;
  display_.clear();
  int32_t start = headerlen_;
  // Each page takes bytes until numlines_ line feeds or the text's end. A last line without a line
  // feed still closes a page, and text that ends exactly on a page's last feed adds no empty page.
  while (start < textEnd_) {
    // The check comes before a page is added, so exactly 1000 pages pass and only a 1001st fails,
    // leaving paged_ false and no display text.
    if (numscr_ == kViewerMaxPages) {
      scrpos_.clear();
      numscr_ = 0;
      return ViewerOpen::TooManyPages;
    }
    int32_t n = start;
    int lines = 0;
    while (n < textEnd_ && lines < numlines_)
      if (byteAt(n++) == '\n') ++lines;
    scrpos_.push_back(start);
    longestpage_ = std::max(longestpage_, n - start);
    ++numscr_;
    start = n;
  }
  if (numscr_ == 0) {  // the heading alone: one empty page
    scrpos_.push_back(headerlen_);
    numscr_ = 1;
  }
  // This closing entry at the text's end gives scrpos_ one more entry than there are pages, so
  // page k always runs from scrpos_[k] to scrpos_[k + 1].
  scrpos_.push_back(textEnd_);
  try {
    // Reserves room for the heading plus the longest page, so that a lack of memory is reported
    // here as NoMemory.
    display_.reserve(static_cast<std::size_t>(headerlen_ + longestpage_ + 1));
  } catch (const std::bad_alloc&) {
    blocks_.clear();
    return ViewerOpen::NoMemory;
  }
  paged_ = true;
  show(0);
  return ViewerOpen::Shown;
}

void ReportViewer::show(int16_t k) {
  whichscr_ = k;
  display_.clear();
  for (int32_t n = 0; n < headerlen_; ++n) display_ += byteAt(n);
  const std::size_t index = static_cast<std::size_t>(k);
  for (int32_t n = scrpos_[index]; n < scrpos_[index + 1]; ++n) display_ += byteAt(n);
}

std::string ReportViewer::indicator() const {
  if (!paged_) return std::string();
  return std::to_string(whichscr_ + 1) + "/" + std::to_string(numscr_);
}

PageButtons ReportViewer::buttons() const {
  PageButtons b;
  if (!paged_ || numscr_ <= 1) return b;
  b.prev = b.beg = whichscr_ > 0;
  b.next = b.end = whichscr_ < numscr_ - 1;
  b.go = true;
  return b;
}

bool ReportViewer::prev() {
  if (!paged_ || whichscr_ == 0) return false;
  show(static_cast<int16_t>(whichscr_ - 1));
  return true;
}

bool ReportViewer::next() {
  if (!paged_ || whichscr_ >= numscr_ - 1) return false;
  show(static_cast<int16_t>(whichscr_ + 1));
  return true;
}

bool ReportViewer::begin() {
  if (!paged_ || whichscr_ == 0) return false;
  show(0);
  return true;
}

bool ReportViewer::end() {
  if (!paged_ || whichscr_ == numscr_ - 1) return false;
  show(static_cast<int16_t>(numscr_ - 1));
  return true;
}

bool ReportViewer::goTo(int16_t pageNumber) {
  if (!paged_ || pageNumber < 1 || pageNumber > numscr_) return false;
  show(static_cast<int16_t>(pageNumber - 1));
  return true;
}

int checkPageNumber(const std::string& field, int16_t endPage, std::string& message) {
  // As atoi: leading blanks, a sign, digits; anything else ends the number.
  std::size_t i = field.find_first_not_of(" \t");
  long value = 0;
  bool negative = false;
  // A single sign is taken after the blanks, so "-3" becomes -3 and fails the range check.
  if (i != std::string::npos && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  for (; i != std::string::npos && i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
    // Stops adding digits once the value passes 100000, so a long digit string cannot overflow and
    // still fails the range check.
    if (value > 100000) break;  // far beyond any page count
  }
  if (negative) value = -value;
  // An empty or all-blank field reads as 0 and fails here. With endPage 3, "4" fails and " 3"
  // passes.
  if (field.empty() || value <= 0 || value > endPage) {
    message = errorHandlerText(kErrValueRange, 1, endPage);
    return 0;
  }
  message.clear();
  return static_cast<int>(value);
}

}  // namespace velm::forms
