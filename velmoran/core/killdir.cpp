#include "killdir.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "bvcalls.h"
#include "errmsg.h"
#include "strings_ids.h"
#include "texts.h"
#include "wadapted.h"
#include "wgeneral.h"

namespace velm {
namespace fs = std::filesystem;
namespace {


constexpr uint16_t kHostPathSize = 4096;

// An action: one DELDIRS.TXT line (at most 80 characters), shown as the item in work.
void logAction(VelmoranState& state, const std::string& text) {
  std::string line = text.substr(0, kLogTextLimit);
  printTextString(line + "\n", kDeletedDirsLog, 2);
  printProcessingUser(state, line, 0);
}

// A failure: one DELDIRS.TXT line, also shown in the error line (and the error log).
void logFailure(VelmoranState& state, const std::string& text) {
  printTextString(text + "\n", kDeletedDirsLog, 2);
  runProcessError(state, text);
}

void logFailure(VelmoranState& state, const std::string& path, int text) {
  logFailure(state, path + loadText(text));
}

// The texts of a system error met while reading a path's entries or attributes.
void logSystemError(VelmoranState& state, const std::error_code& ec, int notFoundText,
                    const std::string& path) {
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) {
    if (notFoundText == IDS_PATH_FILE_NOT_FOUND_129)
      logFailure(state, path, IDS_PATH_FILE_NOT_FOUND_129);
    else
      logFailure(state, loadText(notFoundText));
  } else if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
    logFailure(state, loadText(IDS_PERMISSION_DENIED));
  } else {
    logFailure(state, loadText(IDS_ERROR_NUMBER) + std::to_string(ec.value()));
  }
}

bool tooManyOpenFiles(const std::error_code& ec) {
  return ec == std::errc::too_many_files_open || ec == std::errc::too_many_files_open_in_system;
}

// Clears what keeps an entry from being removed: read-only (and, where the system has
// them, hidden and system) attributes; a directory also needs to be listable.
void clearAttributes(const fs::path& path, bool directory) {
  std::error_code ec;
  const fs::perms wanted = directory ? fs::perms::owner_all
                                     : (fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(path, wanted, fs::perm_options::add, ec);
}

bool cancelled(VelmoranState& state) {
  checkProgress(state.ghWnd);
  return state.contflag == 0;
}

// Removes the directory itself, as the system's remove-directory call does: a file of
// that name is not a directory and stays.
void removeDirectory(VelmoranState& state, const std::string& path, const fs::path& host) {
  std::error_code ec, rec;
  if (!fs::is_directory(fs::symlink_status(host, ec)) || !fs::remove(host, rec) || rec)
    logFailure(state, path, IDS_DIRECTORY_COULD_NOT_BE_REMOVED);
}

// Removes the directory tree at `host`, named `path` in the log. Returns 0 only when
// listing failed with too many open files.
int16_t removeTree(VelmoranState& state, const std::string& path, const fs::path& host) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  fs::directory_iterator it(host, ec);
  // Every entry is read before any is removed, so that each is handled once.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
  if (ec) {
    if (tooManyOpenFiles(ec)) return 0;
    logSystemError(state, ec, IDS_PATH_FILE_NOT_FOUND_129, path);
    entries.clear();
  }
  for (const fs::directory_entry& entry : entries) {
    if (cancelled(state)) return 1;
    const std::string name = entry.path().filename().string();
    if (name == "." || name == "..") continue;
    const std::string child = path + "\\" + name;
    std::error_code sec;
    const fs::file_status status = entry.symlink_status(sec);
    bool directory = false;
    if (sec) {
      logSystemError(state, sec, IDS_PATH_FILE_NOT_FOUND, child);  // judged a file
    } else {
      directory = fs::is_directory(status);  // a link is removed as itself
    }
    if (!fs::is_symlink(status)) clearAttributes(entry.path(), directory);
    if (directory) {
      logAction(state, loadText(IDS_SUB_DIR) + child);
      if (removeTree(state, child, entry.path()) == 0) return 0;
      if (state.contflag == 0) return 1;
    } else {
      logAction(state, loadText(IDS_FILE) + name);
      std::error_code rec;
      if (!fs::remove(entry.path(), rec) || rec) logFailure(state, child, IDS_FILE_COULD_NOT_BE_REMOVED);
    }
  }
  removeDirectory(state, path, host);
  return 1;
}

// The host path of a network path; false when it does not lead into a volume.
bool resolve(const std::string& path, fs::path& host) {
  std::string buffer(kHostPathSize, '\0');
  if (BVRESOLVEPATH(path.c_str(), buffer.data(), kHostPathSize) != 0) return false;
  buffer.resize(buffer.find('\0'));
  if (buffer.empty()) return false;
  host = fs::path(buffer);
  return true;
}

// True when `host` is the root of the volume `path` names.
bool isVolumeRoot(const std::string& path, const fs::path& host) {
  const std::size_t colon = path.find(':');
  fs::path root;
  if (colon == std::string::npos || !resolve(path.substr(0, colon + 1), root)) return false;
  std::error_code ec1, ec2;
  const fs::path a = fs::weakly_canonical(host, ec1);
  const fs::path b = fs::weakly_canonical(root, ec2);
  if (ec1 || ec2) return true;  // cannot tell: do not risk the volume
  return a == b;
}

}  // namespace

void killDir(VelmoranState& state, const std::string& file, const std::string& options) {
  std::error_code ec;  // a log that is not there is already deleted
  fs::remove(kDeletedDirsLog, ec);
  if (options == "-f" || options == "-F") killFromFile(state, file);
}

void killFromFile(VelmoranState& state, const std::string& file) {
  FilePtr handle = openFile(file, "rb");
  if (!handle) {
    logFailure(state, file, IDS_FILE_WAS_NOT_FOUND);
    return;
  }
  TextReader reader(handle.get());
  const std::string mail = loadText(IDS_MAIL);
  for (;;) {
    if (state.contflag == 0) return;
    std::string word;
    bool overlong = false;
    const int16_t more = readFirstWordOfLine(reader, word, kFirstWordLimit, &overlong);
    lower_to_upper_case(word);
    if (overlong) {
      // No path this long resolves; a cut one would name another directory.
      logFailure(state, word, IDS_PATH_FILE_NOT_FOUND_129);
    } else if (!word.empty() && word.find(':') != std::string::npos) {
      const int start = word.find(mail) != std::string::npos ? IDS_DELETING_MAIL_DIR : IDS_DELETING_MAIN_DIR;
      logAction(state, loadText(start) + word);
      if (killAll(state, word) == 0) return;
    }
    checkProgress(state.ghWnd);
    if (more == 2) return;
  }
}

int16_t killAll(VelmoranState& state, const std::string& path) {
  fs::path host;
  if (!resolve(path, host)) {
    logFailure(state, path, IDS_PATH_FILE_NOT_FOUND_129);
    return 1;
  }
  if (isVolumeRoot(path, host)) {
    logFailure(state, path, IDS_DIRECTORY_COULD_NOT_BE_REMOVED);
    return 1;
  }
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(host, ec);
  if (!ec && fs::is_symlink(status)) {
    // A link named in the list is removed as a link; what it leads to stays.
    std::error_code rec;
    if (!fs::remove(host, rec) || rec) logFailure(state, path, IDS_DIRECTORY_COULD_NOT_BE_REMOVED);
    return 1;
  }
  if (!ec && fs::is_directory(status)) clearAttributes(host, true);
  return removeTree(state, path, host);
}

int16_t readFirstWordOfLine(TextReader& file, std::string& buffer, std::size_t maxlen,
                            bool* overlong) {
  buffer.clear();
  if (overlong != nullptr) *overlong = false;
  bool inWord = true;
  for (;;) {
    const int c = file.get();
    if (c == EOF) return 2;
    if (c == '\n') return 1;
    if (!inWord) continue;
    if (c == ' ' || c == '\t' || c == ',') {
      inWord = false;
    } else if (buffer.size() < maxlen) {
      buffer += static_cast<char>(c);
    } else if (overlong != nullptr) {
      *overlong = true;
    }
  }
}

}  // namespace velm
