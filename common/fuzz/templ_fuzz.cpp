// Fuzz target of the template reader: any bytes as a template file. Every reader must
// stay inside its buffers and give a record the writer can write back unchanged; every
// rewrite (replace, delete, convert) must keep the bytes of the other templates.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "rawfile.h"
#include "templfile.h"

using namespace velm;

namespace {

// Aborting makes the fuzzer record the input as a crash, with the failed line printed first.
void fail(int line) {
  std::fprintf(stderr, "templ_fuzz: check at line %d failed\n", line);
  std::abort();
}
// The condition is evaluated once; on false the run stops at this source line.
#define check(ok) ((ok) ? void(0) : fail(__LINE__))

// Every box answers OK, so a conversion question never stops the run and the conversion goes
// ahead.
class QuietBoxes : public MessageBoxes {
 public:
  MbAnswer show(const std::string&, const std::string&, MbIcon, MbButtons) override {
    return MbAnswer::Ok;  // and OK to the conversion question
  }
};

std::string folder() {
  // The directory is made once per process; the process id in its name keeps parallel fuzzing
  // processes apart.
  static const std::string dir = [] {
    // Memory-backed when the system has it: every rewrite flushes its file to the disk.
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    auto d = base / ("velm_templ_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    // The exit handler is a captureless lambda, so the path it removes is kept in a static string
    // rather than captured.
    static std::string made = d.string();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return d.string();
  }();
  return dir;
}

std::string readAll(const std::string& path) {
  RawFile f(path, RawFile::Mode::Read);
  // A negative size is read as an empty file.
  std::string bytes(static_cast<std::size_t>(std::max<int64_t>(f.size(), 0)), '\0');
  f.readAt(0, bytes.data(), bytes.size());
  return bytes;
}

void writeAll(const std::string& path, const std::string& bytes) {
  RawFile f(path, RawFile::Mode::Truncate);
  f.write(bytes.data(), bytes.size());
}

// A record read from text writes back as text that reads as the same record.
void checkRecordText(const char* data, std::size_t size) {
  CHANGES rec;
  initCHANGES(&rec);
  // The input is cut to the largest record, so the parser never sees more than one record's worth
  // of bytes.
  parseTemplRecord(data, size < kTemplRecordMax ? size : kTemplRecordMax, &rec);
  check(rec.numVolumes >= 0 && rec.numVolumes <= kMaxVolumes);
  check(rec.numGroups >= 0 && rec.numGroups <= kMaxGroups);
  std::string text = formatTemplRecord(rec);
  check(text.size() <= kTemplRecordMax);
  // A formatted record starts with its only line feed and ends with its only '!'.
  check(std::count(text.begin(), text.end(), '\n') == 1 && text.front() == '\n');
  check(std::count(text.begin(), text.end(), '!') == 1 && text.back() == '!');
  CHANGES again;
  initCHANGES(&again);
  // Formatting must be a fixed point: the text, parsed again after its leading line feed, must
  // format to the same bytes.
  parseTemplRecord(text.data() + 1, text.size() - 1, &again);
  check(formatTemplRecord(again) == text);

  // Each start that indexOldTempl reports must lie inside the input, and parsing from there must
  // use no more than what is left.
  for (int32_t start : indexOldTempl(data, size)) {
    check(start >= 0 && static_cast<std::size_t>(start) < size);
    CHANGES old;
    initCHANGES(&old);
    std::size_t rest = size - static_cast<std::size_t>(start);
    std::size_t used =
        parseOldTemplRecord(data + start, rest < kTemplRecordMax ? rest : kTemplRecordMax, &old);
    check(used <= rest);
    check(old.numGroups <= kMaxGroups && old.numVolumes <= kMaxVolumes);
    check(formatTemplRecord(old).size() <= kTemplRecordMax);
  }
}

// Where record k of `bytes` lies: from the line feed before it to the next line feed.
void recordBounds(const std::string& bytes, int32_t filePos, std::size_t& start, std::size_t& end) {
  // filePos points just past the line feed, so the record's span starts one byte earlier; for
  // example, filePos 4 gives start 3.
  start = static_cast<std::size_t>(filePos) - 1;
  end = bytes.find('\n', static_cast<std::size_t>(filePos));
  if (end == std::string::npos) end = bytes.size();
}

void checkFile(const std::string& input, uint8_t pick) {
  const std::string name = folder() + "/FUZZ.TMP";
  writeAll(name, input);
  QuietBoxes boxes;
  TEMPL_DATA tdata;
  TemplIndex index{};
  int16_t count = 0;
  bool current = false;
  {
    RawFile f(name, RawFile::Mode::Read);
    // The version check decides the path below: a current file is rewritten, an older one is
    // converted.
    current = checkTemplVersion(f, kTemplVersion) == 1;
    count = fillTemplPos(index, f);
    check(count >= 0 && count <= kMaxTemplates);
    SortedTitleList list;
    fillTemplList(list, index, count, f);
    CHANGES rec;
    for (int k = 0; k < count; ++k) {
      initCHANGES(&rec);
      // The records are read only to check that every read stays inside its buffers; the result is
      // not checked.
      readTemplRaw(f, index[static_cast<std::size_t>(k)].filePos, &rec);
    }
    if (!list.items().empty()) {
      CHANGES gchange;
      initCHANGES(&gchange);
      // The last title in the sorted list must be found again in the file.
      check(findTemplMatch(f, list.items().back(), index, count, gchange) >= 0);
    }
  }

  if (current && count > 0) {
    // The input's last byte picks the record, so the same input always picks the same record.
    const int k = pick % count;
    const std::string before = readAll(name);
    std::size_t start, end;
    recordBounds(before, index[static_cast<std::size_t>(k)].filePos, start, end);
    CHANGES rec;
    initCHANGES(&rec);
    std::string title = "NEW" + std::to_string(pick);
    std::memcpy(rec.title, title.c_str(), title.size() + 1);
    rec.numGroups = static_cast<int16_t>(pick % 11);
    for (int i = 0; i < rec.numGroups; ++i) std::memset(rec.group[i], 'G', kNameSize - 1);
    // A return of 0 means the replace succeeded; the file must then equal the bytes before the
    // record, the new record's text, and the bytes after it.
    if (writeTempl(boxes, tdata, name, rec, index, static_cast<int16_t>(k), &count,
                   kTemplOpenExisting) == 0) {
      const std::string after = readAll(name);
      check(after == before.substr(0, start) + formatTemplRecord(rec) + before.substr(end));
    }

    const std::string mid = readAll(name);
    RawFile f(name, RawFile::Mode::Read);
    // The file is indexed again because the replace moved the positions of the later records.
    count = fillTemplPos(index, f);
    f.close();
    // A second choice from the same byte, which may name a different record to delete.
    const int d = (pick / 7) % count;
    recordBounds(mid, index[static_cast<std::size_t>(d)].filePos, start, end);
    std::string expect =
        count == 1 ? std::string(kTemplVersionMark) : mid.substr(0, start) + mid.substr(end);
    // deleteTempl reports success with 1, unlike writeTempl and convertTemplOld.
    if (deleteTempl(boxes, name, index, static_cast<int16_t>(d), count) == 1)
      check(readAll(name) == expect);
  } else if (!current) {
    if (convertTemplOld(boxes, tdata, name, &count, index) == 0) {
      const std::string after = readAll(name);
      check(after.compare(0, 3, kTemplVersionMark) == 0);
      check(count >= 0 && count <= kMaxTemplates);
      // Every old record is converted; the index holds the first hundred.
      const auto records = std::count(after.begin(), after.end(), '\n');
      // Records are counted by their line feeds; when the index is full, the file may hold more
      // records than the count.
      check(records == count || (count == kMaxTemplates && records > count));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Inputs over 64 KiB are skipped.
  if (size > 64 * 1024) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  checkRecordText(text, size);
  checkFile(std::string(text, size), size > 0 ? data[size - 1] : 0);
  return 0;
}
