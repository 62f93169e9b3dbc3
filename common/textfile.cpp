/*
 * Writes text files with CRLF line ends and reads them back with carriage returns dropped and
 * Ctrl-Z as the end, using binary files in both builds. openFile passes writing modes through
 * openForWriting and wraps the descriptor in a stdio stream. printTextString and AppendedFiles
 * write through writeText, while TextReader and gotoNextLine do the reading.
 */
#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "writeopen.h"

namespace velm {

FilePtr openFile(const std::string& name, const char* mode) {
  const std::string m(mode);
  // Reading is the only mode handed straight to fopen.
  if (m == "rb") return FilePtr(std::fopen(name.c_str(), mode));
  // Writing never follows a link at the name, and a new file is made exclusively.
  int flags = 0;
  if (m == "wb") {
    flags = O_WRONLY | O_CREAT | O_TRUNC;
  } else if (m == "ab") {
    flags = O_WRONLY | O_CREAT | O_APPEND;
  } else if (m == "r+b") {
    flags = O_RDWR;
  } else {
    // Any other mode gives null without touching the file.
    return nullptr;
  }
#ifdef _WIN32
  const int fd = openForWriting(name, flags | O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  FilePtr file(::_fdopen(fd, mode));
  // If _fdopen fails, the descriptor is closed here so it does not leak.
  if (!file) ::_close(fd);
#else
  const int fd = openForWriting(name, flags, 0666);
  if (fd < 0) return nullptr;
  FilePtr file(::fdopen(fd, mode));
  // If fdopen fails, the descriptor is closed here so it does not leak.
  if (!file) ::close(fd);
#endif
  return file;
}

bool writeText(std::FILE* file, std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    // The end > start test skips empty pieces. For example, "a\nb" writes "a", "\r\n", "b", and
    // "\n\n" writes only two CRLF pairs.
    if (end > start && std::fwrite(text.data() + start, 1, end - start, file) != end - start)
      return false;
    if (lf == std::string_view::npos) break;
    if (std::fwrite("\r\n", 1, 2, file) != 2) return false;
    start = lf + 1;
  }
  return true;
}

int TextReader::get() {
  while (!ended_) {
    int ch = std::fgetc(file_);
    if (ch == EOF) {
      // ferror tells a failed read from the plain end; ended_ then latches, so later calls return
      // EOF without reading.
      failed_ = std::ferror(file_) != 0;
      ended_ = true;
    } else if (ch == kCtrlZ) {
      ended_ = true;
    } else if (ch != '\r') {
      return ch;
    }
  }
  return EOF;
}

int16_t checkIfFileExists(const std::string& filename) {
  return openFile(filename, "rb") ? 1 : 0;
}

int16_t printTextString(std::string_view string, const std::string& filename, int type) {
  FilePtr file = openFile(filename, type == 1 ? "wb" : "ab");
  if (!file) return 0;
  bool written = writeText(file.get(), string);
  // The close flushes: a failure there is a failed write too.
  return written && std::fclose(file.release()) == 0 ? 1 : 0;
}

bool AppendedFiles::append(const std::string& name, std::string_view text) {
  auto it = files_.find(name);
  if (it == files_.end()) {
    FilePtr opened = openFile(name, "ab");
    if (!opened) return false;
    it = files_.emplace(name, std::move(opened)).first;
  }
  if (writeText(it->second.get(), text) && std::fflush(it->second.get()) == 0) return true;
  // Erasing the entry closes the file, so the next append for this name opens it afresh.
  files_.erase(it);
  return false;
}

int16_t gotoNextLine(TextReader& fptr) {
  for (int ch = fptr.get(); ch != EOF; ch = fptr.get())
    if (ch == '\n') return 1;
  // The data ended before any line feed, even if characters were consumed.
  return -1;
}

}  // namespace velm
