#include "templfile.h"

#include <algorithm>
#include <cstring>

#include "errmsg.h"
#include "texts.h"
#include "strings_ids.h"

namespace velm {
namespace {

constexpr std::size_t kChunk = 2000;  // the unit every pass over a file reads in
// An old file is read whole to follow its records; nothing that size is a template file.
constexpr int64_t kOldFileMost = 16 * 1024 * 1024;

void showError(MessageBoxes& boxes, const std::string& text) {
  boxes.show(text, loadText(IDS_ERROR), MbIcon::Information, MbButtons::Ok);
}

void showOpenError(MessageBoxes& boxes, const std::string& filename, int context) {
  std::string text;
  getMBError(text, kMbErrorOpeningFile, context, filename);
  showError(boxes, text);
}

void showPositionError(MessageBoxes& boxes, int code, int errorClass, int32_t value) {
  std::string text;
  getMBError(text, errorClass, code, "", value);
  showError(boxes, text);
}

char upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool lessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(upper(x)) < static_cast<unsigned char>(upper(y));
  });
}

bool beginsNoCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (upper(text[i]) != upper(prefix[i])) return false;
  return true;
}

// Position of the first line feed at or after `from`, or -1; -2 on a read error.
int64_t nextLineFeed(RawFile& file, int64_t from) {
  char buf[kChunk];
  for (int64_t pos = from;;) {
    int64_t n = file.readAt(pos, buf, sizeof buf);
    if (n < 0) return -2;
    if (n == 0) return -1;
    const char* hit =
        static_cast<const char*>(std::memchr(buf, kTemplRecordStart, static_cast<std::size_t>(n)));
    if (hit) return pos + (hit - buf);
    pos += n;
  }
}

// Moves the bytes [from, end) of the file to start at `to`. Moving up goes from the back
// and moving down from the front, so no byte is overwritten before it has been read.
bool moveBytes(RawFile& file, int64_t from, int64_t end, int64_t to) {
  char buf[kChunk];
  if (to > from) {
    for (int64_t stop = end; stop > from;) {
      int64_t start = std::max(from, stop - static_cast<int64_t>(kChunk));
      auto n = static_cast<std::size_t>(stop - start);
      if (file.readAt(start, buf, n) != static_cast<int64_t>(n)) return false;
      if (!file.writeAt(start + (to - from), buf, n)) return false;
      stop = start;
    }
  } else if (to < from) {
    for (int64_t start = from; start < end;) {
      auto n = static_cast<std::size_t>(std::min<int64_t>(kChunk, end - start));
      if (file.readAt(start, buf, n) != static_cast<int64_t>(n)) return false;
      if (!file.writeAt(start - (from - to), buf, n)) return false;
      start += static_cast<int64_t>(n);
    }
  }
  return true;
}

bool copyAll(RawFile& from, RawFile& to) {
  char buf[kChunk];
  if (!from.seek(0) || !to.seek(0)) return false;
  for (;;) {
    int64_t n = from.read(buf, sizeof buf);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!to.write(buf, static_cast<std::size_t>(n))) return false;
  }
}

bool isCurrentOrEmpty(RawFile& file) {
  return file.size() == 0 || checkTemplVersion(file, kTemplVersion) == 1;
}

// A rewrite of a template file: a copy made next to it takes the changes and then takes
// its place in one step. Until commit() succeeds the file itself is never touched, so a
// failure at any point (disk full, a crash) leaves the old file whole; what is left
// behind at worst is a stray "~VTnnnnn.TMP" beside it.
class StagedRewrite {
 public:
  explicit StagedRewrite(std::string target) : target_(std::move(target)) {}
  ~StagedRewrite() { abandon(); }
  StagedRewrite(const StagedRewrite&) = delete;
  StagedRewrite& operator=(const StagedRewrite&) = delete;

  // Makes an empty file beside the target.
  bool create() {
    name_ = createFreshFile(directoryOf(target_), copy_, &tried_);
    return !name_.empty();
  }
  // Makes the copy of `original` (an open handle on the target).
  bool begin(RawFile& original) { return create() && copyAll(original, copy_); }
  RawFile& file() { return copy_; }
  // The copy's name, or the name that could not be created.
  const std::string& name() const { return name_.empty() ? tried_ : name_; }

  bool commit() {
    bool ok = copy_.sync();
    copy_.close();
    ok = ok && replaceFile(name_, target_);
    if (ok) name_.clear();
    return ok;
  }

  void abandon() {
    copy_.close();
    if (!name_.empty()) removeFile(name_);
    name_.clear();
  }

 private:
  std::string target_;
  std::string name_;
  std::string tried_;
  RawFile copy_;
};

void setTemplFilename(TEMPL_DATA& tdata, const std::string& filename) {
  std::size_t n = std::min(filename.size(), sizeof tdata.TemplFilename - 1);
  std::memset(tdata.TemplFilename, 0, sizeof tdata.TemplFilename);
  std::memcpy(tdata.TemplFilename, filename.data(), n);
}

bool hasTemplTexts(const CHANGES& t) {
  for (const ChangesField* f = changesFieldsBegin(); f != changesFieldsEnd(); ++f) {
    if (f->kind != FieldKind::Text) continue;
    for (int i = 0; i < f->count; ++i)
      if (!isTemplText(fieldText(t, *f, i))) return false;
  }
  return true;
}

}  // namespace

// ---- The sorted list

void SortedTitleList::addString(const std::string& title) {
  items_.insert(std::lower_bound(items_.begin(), items_.end(), title, lessNoCase), title);
}

int SortedTitleList::findString(const std::string& prefix) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (beginsNoCase(items_[i], prefix)) return static_cast<int>(i);
  return -1;
}

// ---- Indexing and listing

std::string getTemplTitle(const std::string& srchText) {
  std::size_t cut = srchText.find(kTemplFieldEnd);
  if (cut == std::string::npos) cut = srchText.find(kTemplRecordEnd);
  std::string title = srchText.substr(0, cut);
  return title.substr(0, title.find_first_of(std::string("\n\0", 2)));
}

int16_t checkTemplVersion(RawFile& handle, int16_t version) {
  char buf[kTemplVersionRead];
  int64_t n = handle.readAt(0, buf, sizeof buf);
  if (n <= 0) return 0;
  const char* tilde =
      static_cast<const char*>(std::memchr(buf, kTemplFieldEnd, static_cast<std::size_t>(n)));
  if (!tilde) return 0;
  return templTextToLong(std::string(static_cast<const char*>(buf), tilde)) == version ? 1 : 0;
}

int16_t fillTemplPos(TemplIndex& lfileinfo, RawFile& handle) {
  int16_t count = 0;
  char buf[kChunk];
  int64_t pos = 0;
  while (count < kMaxTemplates) {
    int64_t n = handle.readAt(pos, buf, sizeof buf);
    if (n <= 0) break;
    for (int64_t i = 0; i < n && count < kMaxTemplates; ++i) {
      if (buf[i] != kTemplRecordStart) continue;
      int64_t start = pos + i + 1;
      if (start > INT32_MAX) return count;
      lfileinfo[static_cast<std::size_t>(count++)].filePos = static_cast<int32_t>(start);
    }
    pos += n;
  }
  return count;
}

void fillTemplList(TemplList& box, TemplIndex& lfileinfo, int16_t totTempl, RawFile& handle) {
  const int total = std::clamp<int>(totTempl, 0, kMaxTemplates);
  for (int k = 0; k < total; ++k)
    lfileinfo[static_cast<std::size_t>(k)].order = static_cast<int16_t>(k);
  for (int k = 0; k < total; ++k) {
    char buf[kTemplTitleRead];
    int64_t n = handle.readAt(lfileinfo[static_cast<std::size_t>(k)].filePos, buf, sizeof buf);
    if (n <= 0) break;
    std::string title = getTemplTitle(std::string(buf, static_cast<std::size_t>(n)));
    box.addString(title);
    int p = box.findString(title);
    if (p < 0 || p >= k) continue;  // at the end of the list: order[k] is k already
    for (int i = k; i > p; --i)
      lfileinfo[static_cast<std::size_t>(i)].order =
          lfileinfo[static_cast<std::size_t>(i - 1)].order;
    lfileinfo[static_cast<std::size_t>(p)].order = static_cast<int16_t>(k);
  }
}

void loadTempl(MessageBoxes& boxes, TemplList& box, const std::string& filename, int16_t* pTotTempl,
               TemplIndex& lfileinfo) {
  RawFile file(filename, RawFile::Mode::ReadWrite);
  if (!file.isOpen()) {
    showOpenError(boxes, filename, 2500);
    return;
  }
  *pTotTempl = fillTemplPos(lfileinfo, file);
  fillTemplList(box, lfileinfo, *pTotTempl, file);
}

// ---- Reading

void readTemplRaw(RawFile& handle, int32_t filePos, CHANGES* pTempl) {
  if (!handle.isOpen() || filePos < 0) return;
  char buf[kTemplRecordMax];
  int64_t n = handle.readAt(filePos, buf, sizeof buf);
  if (n <= 0) return;
  parseTemplRecord(buf, static_cast<std::size_t>(n), pTempl);
}

int16_t readTempl(MessageBoxes& boxes, const std::string& filename, int32_t filePos,
                  CHANGES* pTempl) {
  RawFile file(filename, RawFile::Mode::Read);
  if (!file.isOpen()) {
    showOpenError(boxes, filename, 2506);
    return 2;
  }
  if (filePos < 0) {
    showPositionError(boxes, 2611, kMbErrorWithLong, filePos);
    return 2;
  }
  readTemplRaw(file, filePos, pTempl);
  return 0;
}

int16_t findTemplMatch(RawFile& handle, const std::string& templName, const TemplIndex& lfileinfo,
                       int16_t totTempl, CHANGES& gchange) {
  // Consecutive accounts of one template read it once.
  if (fieldText(gchange, *changesFieldsBegin()) == templName) return 1;
  const int total = std::clamp<int>(totTempl, 0, kMaxTemplates);
  for (int k = 0; k < total; ++k) {
    const int32_t pos = lfileinfo[static_cast<std::size_t>(k)].filePos;
    char buf[kTemplTitleRead];
    int64_t n = handle.readAt(pos, buf, sizeof buf);
    if (n < 0) return -1;
    if (n == 0) break;
    if (getTemplTitle(std::string(buf, static_cast<std::size_t>(n))) != templName) continue;
    initCHANGES(&gchange);
    readTemplRaw(handle, pos, &gchange);
    return 1;
  }
  return 0;
}

// ---- Writing

bool writeTemplRaw(const CHANGES& Templ, RawFile* handle, std::string& lbuff, int16_t fwriteIt) {
  lbuff = formatTemplRecord(Templ);
  // Texts are bounded by their room, so the widest record stays well below the limit.
  if (fwriteIt == 0) return true;
  return handle != nullptr && handle->write(lbuff.data(), lbuff.size());
}

int16_t expandTempl(RawFile& handle, const char* lbuff, std::size_t lbuffsize,
                    const TemplIndex& lfileinfo, int16_t templNumber, int16_t totTempl) {
  if (templNumber < 0 || templNumber >= totTempl || templNumber >= kMaxTemplates) return 0;
  const int64_t size = handle.size();
  const int64_t start = int64_t{lfileinfo[static_cast<std::size_t>(templNumber)].filePos} - 1;
  if (size < 0 || start < 0 || start >= size) return 0;
  // The old record ends where the next record's line feed is: found in the file itself,
  // so that a record after the hundredth is not taken for the end of the file.
  int64_t end = nextLineFeed(handle, start + 1);
  if (end == -2) return 0;
  if (end == -1) end = size;
  const auto newLength = static_cast<int64_t>(lbuffsize);
  const int64_t to = start + newLength;
  if (!moveBytes(handle, end, size, to)) return 0;
  if (!handle.writeAt(start, lbuff, lbuffsize)) return 0;
  return handle.truncate(to + (size - end)) ? 1 : 0;
}

int16_t writeTempl(MessageBoxes& boxes, TEMPL_DATA& tdata, const std::string& filename,
                   const CHANGES& Templ, TemplIndex& lfileinfo, int16_t locInFile,
                   int16_t* ptotTempl, int openFlag) {
  if (!hasTemplTexts(Templ)) return 2;
  std::string record;
  writeTemplRaw(Templ, nullptr, record, 0);

  RawFile original(filename, openFlag == kTemplOpenExisting ? RawFile::Mode::ReadWrite
                                                            : RawFile::Mode::OpenOrCreate);
  if (!original.isOpen()) {
    showOpenError(boxes, filename, 2503);
    return 2;
  }
  StagedRewrite stage(filename);
  if (!stage.begin(original)) {
    showOpenError(boxes, stage.name(), 2503);
    return 2;
  }
  original.close();
  RawFile& file = stage.file();

  // The index is taken from the file itself, so that a stale one cannot make the write
  // land inside another record.
  const int16_t count = fillTemplPos(lfileinfo, file);
  if (locInFile < 0 || !isCurrentOrEmpty(file) || (locInFile >= count && count >= kMaxTemplates)) {
    showPositionError(boxes, 2600, kMbErrorWithInt, locInFile);
    return 2;
  }
  int16_t written = 0;
  bool ok;
  if (count == 0) {
    // The version mark is written with the first record, so that a file created here
    // (empty until now) starts like every other template file.
    std::string text = std::string(kTemplVersionMark) + record;
    ok = file.writeAt(0, text.data(), text.size()) &&
         file.truncate(static_cast<int64_t>(text.size()));
    lfileinfo[0].order = 0;
  } else if (locInFile >= count) {
    int64_t end = file.size();
    ok = end >= 0 && file.writeAt(end, record.data(), record.size());
    lfileinfo[static_cast<std::size_t>(count)].order = count;
    written = count;
  } else {
    ok = expandTempl(file, record.data(), record.size(), lfileinfo, locInFile, count) == 1;
    written = locInFile;
  }
  if (!ok || !stage.commit()) {
    showOpenError(boxes, filename, 2503);
    return 2;
  }

  RawFile result(filename, RawFile::Mode::Read);
  *ptotTempl = fillTemplPos(lfileinfo, result);
  tdata.nTotalTempl = *ptotTempl;
  tdata.curLocInFile = written;
  return 0;
}

int16_t newTempl(MessageBoxes& boxes, TEMPL_DATA& tdata, const std::string& filename) {
  removeFile(filename);
  RawFile file(filename, RawFile::Mode::Truncate);
  if (!file.isOpen() || !file.write(kTemplVersionMark, kTemplVersionMarkSize)) {
    showOpenError(boxes, filename, 2504);
    return 2;
  }
  setTemplFilename(tdata, filename);
  return 0;
}

int16_t deleteTempl(MessageBoxes& boxes, const std::string& filename, TemplIndex& lfileinfo,
                    int16_t templNum, int16_t totTempl) {
  RawFile original(filename, RawFile::Mode::ReadWrite);
  if (!original.isOpen()) {
    showOpenError(boxes, filename, 2505);
    return 0;
  }
  TemplIndex fresh{};
  const int16_t count = fillTemplPos(fresh, original);
  if (templNum < 0 || templNum >= count || templNum >= totTempl) {
    showPositionError(boxes, 2601, kMbErrorWithInt, templNum);
    return 0;
  }
  StagedRewrite stage(filename);
  if (!stage.begin(original)) {
    showOpenError(boxes, stage.name(), 2505);
    return 0;
  }
  original.close();
  RawFile& file = stage.file();
  const int64_t size = file.size();
  const int64_t pos = fresh[static_cast<std::size_t>(templNum)].filePos;

  bool ok;
  if (templNum == 0 && count == 1) {
    ok = file.writeAt(0, kTemplVersionMark, kTemplVersionMarkSize) &&
         file.truncate(static_cast<int64_t>(kTemplVersionMarkSize));
  } else {
    int64_t next = nextLineFeed(file, pos);
    if (next == -2) {
      ok = false;
    } else if (next >= 0) {
      // The line feed before the deleted record stays and starts the next record.
      ok = moveBytes(file, next + 1, size, pos) && file.truncate(size - (next + 1 - pos));
    } else {
      const int64_t cut = pos - 1;
      if (cut < 0 || cut > size) {
        showError(boxes,
                  loadText(IDS_ERROR_DELETING_TEMPLATE_INVALID_FILE) + " 0<=" + std::to_string(cut) + "<=" + std::to_string(size));
        return 0;
      }
      ok = file.truncate(cut);
    }
  }
  if (!ok || !stage.commit()) {
    showOpenError(boxes, filename, 2505);
    return 0;
  }
  lfileinfo[static_cast<std::size_t>(templNum)].filePos = 0;
  return 1;
}

// ---- Whole files

int16_t duplicateFile(const std::string& destfilename, const std::string& srcfilename) {
  RawFile src(srcfilename, RawFile::Mode::ReadWrite);
  if (!src.isOpen()) return 0;
  removeFile(destfilename);
  RawFile dest(destfilename, RawFile::Mode::Truncate);
  if (!dest.isOpen()) return 0;
  return copyAll(src, dest) ? 1 : 0;
}

int16_t compareFile(const std::string& fname1, const std::string& fname2) {
  RawFile a(fname1, RawFile::Mode::Read);
  RawFile b(fname2, RawFile::Mode::Read);
  if (!a.isOpen() || !b.isOpen() || a.size() != b.size() || a.size() < 0) return 0;
  char bufA[kChunk], bufB[kChunk];
  for (;;) {
    int64_t na = a.read(bufA, sizeof bufA);
    int64_t nb = b.read(bufB, sizeof bufB);
    if (na < 0 || na != nb) return 0;
    if (na == 0) return 1;
    for (int64_t i = 0; i < na; ++i)
      if (upper(bufA[i]) != upper(bufB[i])) return 0;
  }
}

int16_t convertTemplOld(MessageBoxes& boxes, TEMPL_DATA& tdata, const std::string& filename,
                        int16_t* pTotTempl, TemplIndex& lfileinfo) {
  RawFile old(filename, RawFile::Mode::Read);
  if (!old.isOpen()) {
    showOpenError(boxes, filename, 2501);
    return 2;
  }
  if (checkTemplVersion(old, kTemplVersion) == 1) return 0;

  tdata.fOldTempl = 1;
  if (boxes.show(loadText(IDS_CONVERT_TEMPLATE_FILE_V1_3), loadText(IDS_OLD_TEMPLATE_FILE), MbIcon::Question, MbButtons::OkCancel) !=
      MbAnswer::Ok)
    return 2;

  StagedRewrite stage(filename);
  if (!stage.create()) {
    showOpenError(boxes, stage.name(), 2501);
    return 2;
  }
  RawFile& converted = stage.file();

  const int64_t size = std::min(old.size(), kOldFileMost);
  std::string content(static_cast<std::size_t>(std::max<int64_t>(size, 0)), '\0');
  if (size < 0 || old.readAt(0, content.data(), content.size()) != size) {
    showOpenError(boxes, filename, 2507);
    return 2;
  }
  old.close();

  bool ok = converted.writeAt(0, kTemplVersionMark, kTemplVersionMarkSize);
  std::string record;
  // Every old record is converted, those beyond the hundredth too: the converted file
  // takes the old one's place, and the index simply uses its first hundred like any
  // other file's.
  for (int32_t start : indexOldTempl(content.data(), content.size(), SIZE_MAX)) {
    if (!ok) break;
    CHANGES rec;
    initCHANGES(&rec);
    auto from = static_cast<std::size_t>(start);
    parseOldTemplRecord(content.data() + from, std::min(kTemplRecordMax, content.size() - from),
                        &rec);
    ok = writeTemplRaw(rec, &converted, record, 1);
  }
  if (!ok || !stage.commit()) {
    showOpenError(boxes, filename, 2501);
    return 2;
  }

  RawFile result(filename, RawFile::Mode::Read);
  *pTotTempl = fillTemplPos(lfileinfo, result);
  return 0;
}

}  // namespace velm
