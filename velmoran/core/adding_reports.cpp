#include "adding_reports.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "addon.h"
#include "errmsg.h"
#include "errmsg_run.h"
#include "owner_only_file.h"
#include "strings_ids.h"
#include "textfile.h"
#include "texts.h"
#include "wadapted.h"
#include "wgeneral.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velm {
namespace {

constexpr int kErrorOpeningFile = 11;  // run error table: "Error opening file " + name

std::string fixed(const char* text, std::size_t width) {
  std::string field(text, strnlen(text, width));
  field.resize(width, ' ');
  return field;
}

// Test hook: bytes that report writes may still put on disk (-1: no limit).
long gReportBytesLeft = -1;

// A credential is never cut: a longer one widens its own line, a shorter one is padded
// to the column.
template <std::size_t N>
std::string whole(const char (&text)[N], std::size_t width) {
  std::string field(text, strnlen(text, N));
  if (field.size() < width) field.resize(width, ' ');
  return field;
}

#ifdef _WIN32
long fileEnd(int fd) { return ::_lseek(fd, 0, SEEK_END); }
int writeSome(int fd, const char* p, std::size_t n) {
  return ::_write(fd, p, static_cast<unsigned>(n));
}
bool cutBack(int fd, long size) { return ::_chsize(fd, size) == 0; }
#else
long fileEnd(int fd) { return static_cast<long>(::lseek(fd, 0, SEEK_END)); }
ssize_t writeSome(int fd, const char* p, std::size_t n) { return ::write(fd, p, n); }
bool cutBack(int fd, long size) { return ::ftruncate(fd, size) == 0; }
#endif

// Every byte or false: a short write (a full disk) is a failed write.
bool writeAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    std::size_t chunk = left;
    if (gReportBytesLeft >= 0) {
      if (gReportBytesLeft == 0) return false;
      chunk = std::min(chunk, static_cast<std::size_t>(gReportBytesLeft));
    }
    const auto written = writeSome(fd, p, chunk);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    if (gReportBytesLeft >= 0) gReportBytesLeft -= static_cast<long>(written);
    p += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes `text` in text mode at the end of the open file `fd`, whole or not at all: after
// a failed or short write the file is cut back to where it ended, so that no half line is
// left for the batch runner to read.
bool writeWhole(int fd, const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  const long end = fileEnd(fd);
  const bool written = end >= 0 && writeAll(fd, bytes);
  if (!written && end >= 0) cutBack(fd, end);
  return written;
}

// Writes `text` in text mode to `path`, created readable and writable by its owner only;
// `truncate` empties an existing file, otherwise the text goes to its end (writeWhole).
bool writeOwnerOnly(const std::string& path, const std::string& text, bool truncate) {
  OwnerOnlyFile file(createOwnerOnlyFile(path, truncate));
  if (file.get() < 0) return false;
  const bool written = writeWhole(file.get(), text);
  return file.close() && written;
}

void reportWriteFailure(VelmoranState& state, const std::string& file) {
  errors(state, kErrorOpeningFile, file);
}

}  // namespace

std::string reportHeader() { return loadText(IDS_CREATED_HEADER) + loadText(IDS_CREATED_HEADER_RULE); }

std::string reportLine(const USERINFO& user, const USERDATA& data,
                       const std::string& serverInUse) {
  std::string line;
  line.reserve(160 + std::strlen(user.extra));
  line += whole(data.username, kReportNameWidth) + '\t';
  line += fixed(user.last_name, kReportNameWidth) + '\t';
  line += fixed(user.first_name, kReportNameWidth) + '\t';
  line += fixed(user.middle_name, kReportNameWidth) + '\t';
  line += fixed(user.department, kReportNameWidth) + '\t';
  line += whole(data.password, kReportPasswordWidth) + '\t';
  line += fixed(serverInUse.c_str(), kReportNameWidth) + '\t';
  line += user.extra;
  line += '\n';
  return line;
}

bool appendToMaster(const INISTRUCTURE& iniStruct) {
  std::string value(iniStruct.append, strnlen(iniStruct.append, sizeof iniStruct.append));
  std::string yes = loadText(IDS_YES_UPPER);
  lower_to_upper_case(value);
  lower_to_upper_case(yes);
  return value == yes;
}

bool makeAddHeaders(VelmoranState& state) {
  const std::string header = reportHeader();
  bool written = true;
  for (const char* file : {kCreatedReport, kNotCreatedReport, kModifiedReport}) {
    if (!writeOwnerOnly(file, header, true)) {
      reportWriteFailure(state, file);
      written = false;
    }
  }
  if (appendToMaster(state.iniStruct) && checkIfFileExists(kMasterReport) == 0 &&
      !writeOwnerOnly(kMasterReport, header, false)) {
    reportWriteFailure(state, kMasterReport);
    written = false;
  }
  return written;
}

bool printInfoToFile(VelmoranState& state, const std::string& file) {
  optomizeGlobalUserInfo(state.current_user, state.current_data);
  if (appendOwnerOnly(state, file, reportLine(state.current_user, state.current_data,
                                              state.serverInUse)))
    return true;
  reportWriteFailure(state, file);
  // A run whose reports cannot be written (a full disk) goes no further.
  state.stopRun = true;
  return false;
}

bool appendOwnerOnly(const std::string& path, const std::string& text) {
  return writeOwnerOnly(path, text, false);
}

bool appendOwnerOnly(VelmoranState& state, const std::string& path, const std::string& text) {
  VelmoranState::OpenReports& open = state.openReports;
  if (!open.on) return appendOwnerOnly(path, text);
  auto it = open.ownerOnly.find(path);
  if (it == open.ownerOnly.end()) {
    OwnerOnlyFile file(createOwnerOnlyFile(path, false));
    if (file.get() < 0) return false;
    it = open.ownerOnly.emplace(path, std::move(file)).first;
  }
  if (writeWhole(it->second.get(), text)) return true;
  open.ownerOnly.erase(it);  // opened anew for the next line
  return false;
}

void limitReportWrites(long bytes) { gReportBytesLeft = bytes; }

}  // namespace velm
