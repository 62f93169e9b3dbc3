// The form names of a server's print definition file SYS:PUBLIC\NET$PRN.DAT, as the
// printer options dialog lists them (docs/net_prn_dat.md gives the layout), and the
// reading of that file through the temporary drive "^".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"

namespace bvdrv {

constexpr std::size_t kFormTableOffsetAt = 121;  // 32-bit little-endian
constexpr std::size_t kFormFileLimit = 0xFFFF;   // bytes the driver reads of the file

struct FormEntry {
  std::string name;    // OEM characters, as the file holds them
  uint8_t number = 0;  // the form number
  uint8_t second = 0;  // the byte after it
};

enum class FormFile { listed, noTable, refused };
// The forms of a file image in table order. A table offset of 0 is a file without forms
// (noTable); a file cut short, or an offset or count that leads outside it, is refused
// with no form listed.
FormFile parseFormList(const std::vector<uint8_t>& file, std::vector<FormEntry>& forms);

enum class FormRead { read, noTempDrive, noFile };
// SYS:PUBLIC made the temporary drive "^" (AllocTempDirHandle), "^:NET$PRN.DAT" opened
// read-only and read (at most kFormFileLimit bytes), closed, the handle freed.
FormRead readFormFile(Driver& d, std::vector<uint8_t>& file);

}  // namespace bvdrv
