#include "copyfile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "textfile.h"

namespace velm {
namespace {

// The buffer is as big as the source, at most kCopyBufferSize, and at least one byte
// so that a source that grows while it is copied is still read to its end.
std::size_t bufferSizeFor(std::FILE* source) {
  if (std::fseek(source, 0, SEEK_END) != 0) return kCopyBufferSize;
  long size = std::ftell(source);
  std::rewind(source);
  if (size < 1) return 1;
  return std::min(static_cast<std::size_t>(size), kCopyBufferSize);
}

int16_t copyChunks(std::FILE* source, FilePtr target) {
  std::vector<char> buffer(bufferSizeFor(source));
  for (;;) {
    std::size_t got = std::fread(buffer.data(), 1, buffer.size(), source);
    if (got > 0 && std::fwrite(buffer.data(), 1, got, target.get()) != got) return 0;
    if (got < buffer.size()) {
      if (std::ferror(source) != 0) return 0;
      if (std::feof(source) != 0) break;
    }
  }
  return std::fclose(target.release()) == 0 ? 1 : 0;
}

}  // namespace

int16_t copyFile(const std::string& source, const std::string& target) {
  // The source is opened first: a missing source must not cost the target its contents.
  FilePtr in = openFile(source, "rb");
  if (!in) return 0;
  FilePtr out = openFile(target, "wb");
  if (!out) return 0;
  return copyChunks(in.get(), std::move(out));
}

int16_t appendFile(const std::string& source, const std::string& target) {
  FilePtr in = openFile(source, "rb");
  if (!in) return 0;
  FilePtr out = openFile(target, "r+b");  // fails when the target does not exist
  if (!out || std::fseek(out.get(), 0, SEEK_END) != 0) return 0;
  return copyChunks(in.get(), std::move(out));
}

}  // namespace velm
