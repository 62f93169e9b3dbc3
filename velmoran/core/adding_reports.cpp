#include "adding_reports.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "addon.h"
#include "errmsg.h"
#include "errmsg_run.h"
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

// Opens `path` for writing, creating it readable and writable by its owner only;
// `truncate` empties an existing file, otherwise writes go to its end.
FilePtr openOwnerOnly(const std::string& path, bool truncate) {
  const int flags = O_WRONLY | O_CREAT | (truncate ? O_TRUNC : O_APPEND);
#ifdef _WIN32
  int fd = ::_open(path.c_str(), flags | O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  FilePtr file(::_fdopen(fd, truncate ? "wb" : "ab"));
  if (!file) ::_close(fd);
#else
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return nullptr;
  // A report left by an older program may be open to others: it holds passwords.
  (void)::fchmod(fd, S_IRUSR | S_IWUSR);
  FilePtr file(::fdopen(fd, truncate ? "wb" : "ab"));
  if (!file) ::close(fd);
#endif
  return file;
}

bool writeOwnerOnly(const std::string& path, const std::string& text, bool truncate) {
  FilePtr file = openOwnerOnly(path, truncate);
  if (!file) return false;
  bool written = writeText(file.get(), text);
  return std::fclose(file.release()) == 0 && written;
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
  line += fixed(data.username, kReportNameWidth) + '\t';
  line += fixed(user.last_name, kReportNameWidth) + '\t';
  line += fixed(user.first_name, kReportNameWidth) + '\t';
  line += fixed(user.middle_name, kReportNameWidth) + '\t';
  line += fixed(user.department, kReportNameWidth) + '\t';
  line += fixed(data.password, kReportPasswordWidth) + '\t';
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
  if (appendOwnerOnly(file, reportLine(state.current_user, state.current_data,
                                       state.serverInUse)))
    return true;
  reportWriteFailure(state, file);
  return false;
}

bool appendOwnerOnly(const std::string& path, const std::string& text) {
  return writeOwnerOnly(path, text, false);
}

}  // namespace velm
