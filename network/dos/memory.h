// The workstation's memory as the driver and the shell see it.
//
// Conventional memory is one arena of 640 KB addressed by real-mode segment:offset
// (linear = segment * 16 + offset); DOS hands out blocks of it by paragraphs. Resident
// programs (the shell) have their own memory mapped above it, so that a real-mode
// pointer into the shell's tables reaches the shell's own bytes.
//
// Protected-mode selectors describe either caller memory (a program's own buffers, as
// Windows gives every segment a selector) or a stretch of the real-mode address space
// (what DPMI makes for a real-mode segment). A selector is never a valid real-mode
// segment of any block DOS hands out, so a selector that reaches real mode untranslated
// addresses nothing useful: the call fails as it would on the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "dos_regs.h"

namespace brivane {
namespace dos {

class Memory {
 public:
  static constexpr uint32_t kConventionalSize = 0xA0000;  // 640 KB
  static constexpr uint16_t kFirstFreeSegment = 0x1000;   // below: DOS and the shell's code
  static constexpr uint16_t kResidentSegment = 0xC000;    // resident programs' own memory
  static constexpr uint32_t kSegmentSize = 0x10000;

  Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // ---- real mode
  // The host address of `len` bytes at seg:off, or null when they are not all mapped.
  uint8_t* real(uint16_t seg, uint16_t off, std::size_t len);
  // How many bytes from seg:off can be reached without leaving the segment or the
  // mapped memory (0: none).
  std::size_t realRoom(uint16_t seg, uint16_t off);

  // DOS memory (INT 21h 48h / 49h): a block of `paragraphs`; false when none is free.
  bool allocate(uint16_t paragraphs, uint16_t& seg);
  bool release(uint16_t seg);

  // Maps a resident program's memory at a segment of its own; returns the segment.
  // The memory must outlive this object's use of it.
  uint16_t mapResident(uint8_t* p, std::size_t size);
  // The real-mode address of a byte of resident or conventional memory.
  bool realAddress(const uint8_t* p, FarPtr& where) const;

  // ---- protected mode
  // A selector over caller memory of `size` bytes (0 when the table is full).
  uint16_t selectorForHost(uint8_t* base, std::size_t size);
  // A selector for a real-mode segment (64 KB); the same segment gives the same selector.
  uint16_t selectorForSegment(uint16_t seg);
  // A selector over a real-mode block of `size` bytes at `seg`.
  uint16_t selectorForBlock(uint16_t seg, std::size_t size);
  bool freeSelector(uint16_t sel);
  uint8_t* prot(uint16_t sel, uint16_t off, std::size_t len);
  std::size_t protRoom(uint16_t sel, uint16_t off);
  // The real-mode segment behind a selector made for one (false for caller memory).
  bool segmentOf(uint16_t sel, uint16_t& seg) const;

 private:
  struct Resident {
    uint32_t linear;
    uint8_t* host;
    std::size_t size;
  };
  struct Descriptor {
    bool used = false;
    bool host = false;
    uint8_t* base = nullptr;  // caller memory
    uint32_t linear = 0;      // real-mode address space
    std::size_t size = 0;
  };
  static constexpr uint16_t kFirstSelectorIndex = 16;
  // Selectors (index * 8 + 7) stay below kFirstFreeSegment, so none is a block's segment.
  static constexpr std::size_t kDescriptors = kFirstFreeSegment / 8;

  uint8_t* linear(uint32_t address, std::size_t len);
  std::size_t linearRoom(uint32_t address);
  Descriptor* descriptor(uint16_t sel);
  const Descriptor* descriptor(uint16_t sel) const;
  uint16_t newSelector(const Descriptor& d);

  std::vector<uint8_t> arena_;
  std::map<uint16_t, uint16_t> blocks_;  // segment -> paragraphs
  std::vector<Resident> resident_;
  uint32_t nextResident_;
  std::vector<Descriptor> descriptors_;
  std::map<uint16_t, uint16_t> segmentSelectors_;
};

}  // namespace dos
}  // namespace brivane
