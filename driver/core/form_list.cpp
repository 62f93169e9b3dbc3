/*
 * Reads a server's form definition file and lists its forms. readFormFile fetches the raw bytes
 * through a temporary drive and DOS handle calls, and parseFormList walks the offset table in such
 * an image. The two do not call each other, so a caller reads first and then parses the bytes it
 * got. Every offset taken from the file is bounds-checked before use.
 */
#include "form_list.h"

#include <algorithm>
#include <cstring>

#include "caller_block.h"
#include "requests.h"
#include "shellcalls.h"

namespace bvdrv {
namespace {

using brivane::dos::CallerBlock;

constexpr uint8_t kDirectoryServices = 0xE2;
constexpr char kTempDrive = '^';
constexpr const char* kFormDirectory = "SYS:PUBLIC";
constexpr const char kFormFile[] = "^:NET$PRN.DAT";
constexpr uint16_t kReadChunk = 4096;

// Little-endian 32-bit value at `at`; the caller must already have checked that four bytes fit.
uint32_t le32(const std::vector<uint8_t>& f, std::size_t at) {
  return static_cast<uint32_t>(f[at]) | static_cast<uint32_t>(f[at + 1]) << 8 |
         static_cast<uint32_t>(f[at + 2]) << 16 | static_cast<uint32_t>(f[at + 3]) << 24;
}

// 64-bit arithmetic keeps at + n from wrapping for 32-bit offsets near the top of their range.
bool fits(const std::vector<uint8_t>& f, uint64_t at, uint64_t n) { return at + n <= f.size(); }

}  // namespace

FormFile parseFormList(const std::vector<uint8_t>& f, std::vector<FormEntry>& forms) {
  forms.clear();
  if (!fits(f, kFormTableOffsetAt, 4)) return FormFile::refused;
  const uint32_t table = le32(f, kFormTableOffsetAt);
  if (table == 0) return FormFile::noTable;
  if (!fits(f, table, 2)) return FormFile::refused;
  const uint16_t count = static_cast<uint16_t>(f[table] | f[table + 1] << 8);
  // Example: a table at 200 with count 3 needs bytes 200 to 213, the count word plus three 4-byte
  // entry offsets.
  if (!fits(f, uint64_t{table} + 2, uint64_t{count} * 4)) return FormFile::refused;
  std::vector<FormEntry> found;
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t at = le32(f, table + 2 + 4u * i);
    if (!fits(f, at, 1)) return FormFile::refused;
    const uint8_t length = f[at];
    // Each entry is a length byte, that many name bytes, then the number and the byte after it, so
    // length 5 at offset 300 needs bytes 300 to 307.
    if (!fits(f, uint64_t{at} + 1, uint64_t{length} + 2)) return FormFile::refused;
    FormEntry e;
    e.name.assign(reinterpret_cast<const char*>(f.data() + at + 1), length);
    e.number = f[at + 1 + length];
    e.second = f[at + 2 + length];
    found.push_back(e);
  }
  // Forms are built aside and swapped in only when every entry parsed, so a refusal leaves `forms`
  // empty.
  forms.swap(found);
  return FormFile::listed;
}

FormRead readFormFile(Driver& d, std::vector<uint8_t>& file) {
  file.clear();
  Bytes reply;
  // The reply's first byte is the new directory handle, which is freed at the end whatever the
  // open and read did.
  if (shellRequest(d, kDirectoryServices, request::allocTempDirHandle(kTempDrive, kFormDirectory), 2,
                   reply) != 0 ||
      reply.empty()) {
    return FormRead::noTempDrive;
  }
  const uint8_t handle = reply[0];
  FormRead result = FormRead::noFile;
  CallerBlock name(d.dos, sizeof kFormFile);
  CallerBlock buffer(d.dos, kReadChunk);
  // If either DOS-memory block cannot be had, nothing is opened and the result stays noFile.
  if (name.ok() && buffer.ok()) {
    std::memcpy(name.data(), kFormFile, sizeof kFormFile);
    Regs r;
    r.ax = 0x3D00;  // read only
    r.ds = name.ptr().seg;
    r.dx = name.ptr().off;
    d.dos.int21(r);
    if (!r.carry()) {
      const uint16_t fileHandle = r.ax;
      result = FormRead::read;
      // Reads in 4096-byte chunks, the last one capped so the total stays within kFormFileLimit.
      // After 15 full chunks (61440 bytes) the next read asks for 4095.
      while (file.size() < kFormFileLimit) {
        Regs rd;
        rd.ax = 0x3F00;
        rd.bx = fileHandle;
        rd.cx = static_cast<uint16_t>(std::min<std::size_t>(kReadChunk, kFormFileLimit - file.size()));
        rd.ds = buffer.ptr().seg;
        rd.dx = buffer.ptr().off;
        d.dos.int21(rd);
        if (rd.carry()) {
          result = FormRead::noFile;
          break;
        }
        // Zero bytes read is end of file.
        if (rd.ax == 0) break;
        file.insert(file.end(), buffer.data(), buffer.data() + std::min<std::size_t>(rd.ax, kReadChunk));
      }
      Regs c;
      c.ax = 0x3E00;
      c.bx = fileHandle;
      d.dos.int21(c);
    }
  }
  shellRequest(d, kDirectoryServices, request::freeDirHandle(handle), 0, reply);
  // A read that fails midway discards what had arrived, so the caller never gets a partial image.
  if (result != FormRead::read) file.clear();
  return result;
}

}  // namespace bvdrv
