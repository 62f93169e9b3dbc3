/*
 * Implements the file dialogs' name helpers and the open, create and empty operations on the
 * chosen file. Each file operation probes with the C library or the platform's open call, closes
 * the file at once and maps errno through fromErrno to a FileOpen outcome, which fileOpenMessage
 * turns into warning text. The name helpers work on plain strings and treat both "\" and "/" as
 * separators.
 */
#include "fileio.h"

#include <cerrno>
#include <cstdio>

#include "strings_ids.h"
#include "texts.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velm::forms {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// errno values outside these groups become Failed, whose message shows the name the user typed.
FileOpen fromErrno(int error) {
  switch (error) {
    case ENOENT: return FileOpen::NotFound;
    case EMFILE:
    case ENFILE: return FileOpen::TooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS: return FileOpen::Denied;
    case EEXIST: return FileOpen::Exists;
    default: return FileOpen::Failed;
  }
}

}  // namespace

void SeparateFile(std::string& destPath, std::string& destFileName, const std::string& srcFileName) {
  // ":" splits too: "C:NAME.TXT" gives "C:" and "NAME.TXT"; "A\B\C.TXT" gives "A\B\" and "C.TXT".
  const std::size_t at = srcFileName.find_last_of(":\\/");
  if (at == std::string::npos) {
    destPath.clear();
    destFileName = srcFileName;
    return;
  }
  destPath = srcFileName.substr(0, at + 1);
  destFileName = srcFileName.substr(at + 1);
}

void ChangeDefExt(std::string& ext, const std::string& name) {
  // The first dot is used, so "A.B.TXT" makes the extension ".B.TXT".
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return;
  const std::string tail = name.substr(dot);
  // A pattern such as "*.*" leaves the current extension as it was.
  if (hasWildcard(tail)) return;
  ext = tail;
}

void AddExt(std::string& name, const std::string& ext) {
  if (name.find('.') != std::string::npos || ext == ".") return;
  name += ext;
}

std::string patternFor(const std::string& defExt) {
  std::string p = "*" + defExt;
  if (!defExt.empty() && defExt.back() == '.') p += "*";
  return p;
}

bool hasWildcard(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

void lowToUp(std::string& text) {
  // Only ASCII a to z change; every other byte stays as it is.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string displayFilename(const std::string& path) {
  const std::string p = path.substr(0, 127);
  std::size_t count = 0;
  for (char c : p)
    if (isSeparator(c)) ++count;
  if (count <= 2) return p;
  const std::size_t first = p.find_first_of("\\/");
  std::size_t last = p.find_last_of("\\/");
  // E.g. "F:\A\B\C\D.TXT" has four separators: "F:" before the first, then "\...\", then "C\D.TXT"
  // behind the second-to-last, giving "F:\...\C\D.TXT".
  const std::size_t secondLast = p.find_last_of("\\/", last - 1);
  return p.substr(0, first) + "\\...\\" + p.substr(secondLast + 1);
}

std::string fullFileName(const std::string& directory, const std::string& name) {
  std::string full = directory;
  // A separator is added only between a non-empty directory and the name; e.g. "C:\DATA" and
  // "x.txt" give "C:\DATA\X.TXT".
  if (!full.empty() && !isSeparator(full.back())) full += '\\';
  full += name;
  lowToUp(full);
  return full;
}

FileOpen openExisting(const std::string& fullName) {
  // errno is cleared so a value left by an earlier call is not mapped when fopen fails.
  errno = 0;
  std::FILE* f = std::fopen(fullName.c_str(), "r+b");
  if (f == nullptr) {
    const FileOpen r = fromErrno(errno);
    // Only this function turns an absent file into Missing, which leads to the create question
    // rather than a warning.
    return r == FileOpen::NotFound ? FileOpen::Missing : r;
  }
  std::fclose(f);
  return FileOpen::Ok;
}

FileOpen openReadable(const std::string& fullName) {
  errno = 0;
  std::FILE* f = std::fopen(fullName.c_str(), "rb");
  if (f == nullptr) return fromErrno(errno);
  std::fclose(f);
  return FileOpen::Ok;
}

FileOpen createExclusive(const std::string& fullName) {
  errno = 0;
#ifdef _WIN32
  // With O_CREAT and O_EXCL an existing file fails with EEXIST, which maps to Exists, so a file
  // made meanwhile is never emptied here.
  const int fd = _open(fullName.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY,
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) return fromErrno(errno);
  _close(fd);
#else
  const int fd = ::open(fullName.c_str(), O_CREAT | O_EXCL | O_RDWR, 0644);
  if (fd < 0) return fromErrno(errno);
  ::close(fd);
#endif
  return FileOpen::Ok;
}

FileOpen truncateExisting(const std::string& fullName) {
  errno = 0;
  // "w+b" creates the file when absent and cuts an existing one to length 0.
  std::FILE* f = std::fopen(fullName.c_str(), "w+b");
  if (f == nullptr) return fromErrno(errno);
  std::fclose(f);
  return FileOpen::Ok;
}

std::string fileOpenMessage(FileOpen outcome, const std::string& fullName,
                            const std::string& typedName) {
  switch (outcome) {
    case FileOpen::NotFound: return fullName + loadText(IDS_SUFFIX_FILE_DOES_NOT_EXIST);
    case FileOpen::TooManyFiles: return loadText(IDS_TOO_MANY_OPEN_FILES);
    case FileOpen::Denied: return loadText(IDS_PERMISSION_DENIED_OPENING) + fullName + ".";
    case FileOpen::Failed: return loadText(IDS_ERROR_OPENING_FILE_606) + typedName + ".";
    // Ok, Missing and Exists fall here and get an empty text.
    default: return std::string();
  }
}

}  // namespace velm::forms
