// The files the DOS reads itself: a program opens a file of a local or network drive for
// reading (3Dh, access mode 0), reads it (3Fh), moves in it (42h) and closes it (3Eh).
// "NETQ", and every handle the DOS did not hand out, are the shell's (its print job
// files). The DOS writes no files of its own: a write (40h) to one of its handles or an
// open for writing is refused with 5 (access denied). Each read opens the host file
// afresh at the kept position, so nothing stays open between calls.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "workstation_dos.h"

namespace brivane {
namespace dos {
namespace {

constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kInvalidAccess = 12;
constexpr uint16_t kFirstHandle = 5;  // after the five standard handles
constexpr uint16_t kLastHandle = 24;  // FILES=20
constexpr std::size_t kPathRoom = 128;

bool fail(Regs& r, uint16_t error) {
  r.ax = error;
  r.setCarry(true);
  return true;
}

bool shellsFile(const std::string& name) {
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "NETQ";
}

}  // namespace

bool WorkstationDos::dosFiles(Regs& r, Addressing how) {
  const uint8_t ah = r.ah();
  if (ah == 0x3D) {
    const std::size_t room = std::min(addressRoom(how, r.ds, r.dx), kPathRoom);
    const uint8_t* p = room ? address(how, r.ds, r.dx, room) : nullptr;
    if (!p) return false;  // the shell answers what it cannot read either
    const std::string name(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), room));
    if (shellsFile(name)) return false;
    r.setCarry(false);
    uint8_t drive = 0;
    std::string below, host;
    uint16_t error = 0;
    if (!resolvePath(name, drive, below, host, error)) {
      const bool inFolder = name.find_first_of("\\/") != std::string::npos;
      return fail(r, inFolder ? kPathNotFound : kFileNotFound);
    }
    std::error_code ec;
    if (below.empty() || !std::filesystem::is_regular_file(host, ec)) return fail(r, kFileNotFound);
    if ((r.al() & 0x07) != 0) return fail(r, kAccessDenied);
    uint16_t handle = 0;
    for (uint16_t h = kFirstHandle; h <= kLastHandle && handle == 0; ++h) {
      if (files_.count(h) == 0) handle = h;
    }
    if (handle == 0) return fail(r, kTooManyFiles);
    files_[handle] = OpenFile{host, 0};
    r.ax = handle;
    return true;
  }
  auto it = files_.find(r.bx);
  if (it == files_.end()) {
    if (ah == 0x3F || ah == 0x42) {
      r.setCarry(false);
      return fail(r, kInvalidHandle);
    }
    return false;  // 3Eh, 40h: the shell's handles
  }
  r.setCarry(false);
  OpenFile& f = it->second;
  switch (ah) {
    case 0x3E:
      files_.erase(it);
      r.ax = 0;
      return true;
    case 0x40:
      return fail(r, kAccessDenied);
    case 0x3F: {
      uint8_t* out = r.cx ? address(how, r.ds, r.dx, r.cx) : nullptr;
      if (r.cx && !out) return fail(r, kAccessDenied);
      std::ifstream in(f.host, std::ios::binary);
      if (!in) return fail(r, kAccessDenied);
      in.seekg(f.position);
      std::size_t n = 0;
      if (in && r.cx) {
        in.read(reinterpret_cast<char*>(out), r.cx);
        n = static_cast<std::size_t>(in.gcount());
      }
      f.position += static_cast<uint32_t>(n);
      r.ax = static_cast<uint16_t>(n);
      return true;
    }
    case 0x42: {
      const int64_t offset = static_cast<int32_t>(static_cast<uint32_t>(r.cx) << 16 | r.dx);
      int64_t base = 0;
      if (r.al() == 1) {
        base = f.position;
      } else if (r.al() == 2) {
        std::ifstream in(f.host, std::ios::binary | std::ios::ate);
        if (!in) return fail(r, kAccessDenied);
        base = static_cast<int64_t>(in.tellg());
      } else if (r.al() != 0) {
        return fail(r, 1);  // invalid function
      }
      const int64_t at = base + offset;
      if (at < 0 || at > 0xFFFFFFFFLL) return fail(r, kInvalidAccess);
      f.position = static_cast<uint32_t>(at);
      r.dx = static_cast<uint16_t>(f.position >> 16);
      r.ax = static_cast<uint16_t>(f.position);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace dos
}  // namespace brivane
