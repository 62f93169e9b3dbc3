#include "textfile.h"

namespace velm {

FilePtr openFile(const std::string& name, const char* mode) {
  return FilePtr(std::fopen(name.c_str(), mode));
}

bool writeText(std::FILE* file, std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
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

int16_t gotoNextLine(TextReader& fptr) {
  for (int ch = fptr.get(); ch != EOF; ch = fptr.get())
    if (ch == '\n') return 1;
  return -1;
}

}  // namespace velm
