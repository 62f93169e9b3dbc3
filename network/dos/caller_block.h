// Memory that a calling program owns and hands to interrupts by far pointer, as Windows
// gives a program's segments in each mode: in real mode a block of conventional memory
// (INT 21h 48h), in protected mode the program's own memory with a selector over it.
// The block is cleared when it is given back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "workstation_dos.h"

namespace brivane {
namespace dos {

class CallerBlock {
 public:
  // `size` bytes, zeroed; ok() is false when the memory or a selector was not to be had.
  CallerBlock(WorkstationDos& dos, std::size_t size);
  ~CallerBlock();
  CallerBlock(const CallerBlock&) = delete;
  CallerBlock& operator=(const CallerBlock&) = delete;

  bool ok() const { return data_ != nullptr; }
  uint8_t* data() { return data_; }
  std::size_t size() const { return size_; }
  FarPtr ptr(uint16_t offset = 0) const { return FarPtr{seg_, static_cast<uint16_t>(offset)}; }

 private:
  WorkstationDos& dos_;
  std::vector<uint8_t> own_;
  uint8_t* data_ = nullptr;
  std::size_t size_;
  uint16_t seg_ = 0;
};

}  // namespace dos
}  // namespace brivane
