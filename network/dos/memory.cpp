/*
 * Models conventional memory, resident programs' memory and a selector table so that real-mode
 * segment:offset pairs and protected-mode selector:offset pairs both become host pointers.
 * Real-mode access goes real() → linear(), which looks first in the 640 KB arena and then in each
 * resident mapping. Protected access goes prot() → descriptor(), then either straight to caller
 * memory or back through linear() for descriptors over the real-mode address space.
 * allocate/release keep blocks_ as an ordered segment map, and selectorForSegment caches its
 * selectors in segmentSelectors_, which freeSelector must keep in step.
 */
#include "memory.h"

#include <algorithm>

namespace brivane {
namespace dos {

// Resident mappings start at linear 0xC000 * 16 = 0xC0000, above the 0xA0000-byte arena, so the
// two ranges never overlap; the table has 0x1000 / 8 = 512 descriptor slots.
Memory::Memory()
    : arena_(kConventionalSize, 0),
      nextResident_(static_cast<uint32_t>(kResidentSegment) * 16),
      descriptors_(kDescriptors) {}

uint8_t* Memory::linear(uint32_t address, std::size_t len) {
  if (address + len <= arena_.size()) return arena_.data() + address;
  for (const Resident& r : resident_) {
    // A span must lie wholly inside one mapping; one that runs from the arena into a resident
    // region, or across two regions, gets null.
    if (address >= r.linear && address + len <= r.linear + r.size) {
      return r.host + (address - r.linear);
    }
  }
  return nullptr;
}

// Counts the bytes up to the end of whichever region holds the address, e.g. 0x9FFF0 gives 16; an
// unmapped address gives 0.
std::size_t Memory::linearRoom(uint32_t address) {
  if (address < arena_.size()) return arena_.size() - address;
  for (const Resident& r : resident_) {
    if (address >= r.linear && address < r.linear + r.size) return r.linear + r.size - address;
  }
  return 0;
}

uint8_t* Memory::real(uint16_t seg, uint16_t off, std::size_t len) {
  // Offsets do not wrap inside the segment: off 0xFFFF with len 2 fails rather than reaching
  // seg:0000.
  if (off + len > kSegmentSize) return nullptr;
  return linear(static_cast<uint32_t>(seg) * 16 + off, len);
}

std::size_t Memory::realRoom(uint16_t seg, uint16_t off) {
  // The smaller of what is left in the 64 KB segment and what is left in the mapped region; 0 when
  // seg:off is unmapped.
  return std::min<std::size_t>(kSegmentSize - off, linearRoom(static_cast<uint32_t>(seg) * 16 + off));
}

bool Memory::allocate(uint16_t paragraphs, uint16_t& seg) {
  if (paragraphs == 0) return false;
  // First fit between the blocks already handed out.
  uint32_t candidate = kFirstFreeSegment;
  // blocks_ is ordered by segment, so the scan either stops at the first gap that fits or moves
  // past each block. With 0x1000 (4) freed and 0x1004 (4) held, a request for 2 stops at 0x1000
  // because 0x1002 <= 0x1004.
  for (const auto& [start, size] : blocks_) {
    if (candidate + paragraphs <= start) break;
    candidate = std::max<uint32_t>(candidate, static_cast<uint32_t>(start) + size);
  }
  // The block must end at or below paragraph 0xA000, the end of the arena; 0xFFFF paragraphs
  // always fails here.
  if (candidate + paragraphs > kConventionalSize / 16) return false;
  seg = static_cast<uint16_t>(candidate);
  blocks_[seg] = paragraphs;
  // A new block is zeroed here because release() leaves the old bytes in place.
  std::fill_n(arena_.begin() + static_cast<std::ptrdiff_t>(seg) * 16, paragraphs * 16u, uint8_t{0});
  return true;
}

// Only a block's exact start segment is released; a segment inside a block, or one never handed
// out, gives false.
bool Memory::release(uint16_t seg) { return blocks_.erase(seg) == 1; }

uint16_t Memory::mapResident(uint8_t* p, std::size_t size) {
  const uint32_t at = nextResident_;
  resident_.push_back({at, p, size});
  // Advances by the size rounded up to whole paragraphs, so each mapping starts at offset 0 of its
  // own segment: 48 bytes advance 48, and 50 bytes advance 64.
  nextResident_ += static_cast<uint32_t>((size + 15) / 16 * 16);
  return static_cast<uint16_t>(at / 16);
}

// The result is normalised so that the offset is 0–15; a byte 10 into a mapping at 0xC0000 becomes
// C000:000A.
bool Memory::realAddress(const uint8_t* p, FarPtr& where) const {
  uint32_t address = 0;
  if (p >= arena_.data() && p < arena_.data() + arena_.size()) {
    address = static_cast<uint32_t>(p - arena_.data());
  } else {
    const auto r = std::find_if(resident_.begin(), resident_.end(), [p](const Resident& x) {
      return p >= x.host && p < x.host + x.size;
    });
    if (r == resident_.end()) return false;
    address = r->linear + static_cast<uint32_t>(p - r->host);
  }
  where.seg = static_cast<uint16_t>(address / 16);
  where.off = static_cast<uint16_t>(address % 16);
  return true;
}

Memory::Descriptor* Memory::descriptor(uint16_t sel) {
  const std::size_t index = sel >> 3;
  // Valid selectors are index << 3 | 7. Indices below 16, beyond the table or on a free slot are
  // rejected, so the first selector handed out is 0x87.
  if ((sel & 7) != 7 || index < kFirstSelectorIndex || index >= descriptors_.size()) return nullptr;
  return descriptors_[index].used ? &descriptors_[index] : nullptr;
}

const Memory::Descriptor* Memory::descriptor(uint16_t sel) const {
  return const_cast<Memory*>(this)->descriptor(sel);
}

uint16_t Memory::newSelector(const Descriptor& d) {
  // Takes the lowest free slot. The highest index, 511, gives 0xFFF, which stays below
  // kFirstFreeSegment, so no selector equals a DOS block's segment.
  for (std::size_t i = kFirstSelectorIndex; i < descriptors_.size(); ++i) {
    if (!descriptors_[i].used) {
      descriptors_[i] = d;
      descriptors_[i].used = true;
      return static_cast<uint16_t>(i << 3 | 7);
    }
  }
  return 0;
}

uint16_t Memory::selectorForHost(uint8_t* base, std::size_t size) {
  // Null memory, an empty size or more than 64 KB gives 0, the same value as a full table.
  if (!base || size == 0 || size > kSegmentSize) return 0;
  Descriptor d;
  d.host = true;
  d.base = base;
  d.size = size;
  return newSelector(d);
}

uint16_t Memory::selectorForSegment(uint16_t seg) {
  // DPMI keeps one descriptor per segment it was asked about; they are never freed.
  auto it = segmentSelectors_.find(seg);
  if (it != segmentSelectors_.end()) return it->second;
  Descriptor d;
  d.linear = static_cast<uint32_t>(seg) * 16;
  d.size = kSegmentSize;
  const uint16_t sel = newSelector(d);
  // A failed allocation is not cached, so a later call for the same segment tries again.
  if (sel != 0) segmentSelectors_[seg] = sel;
  return sel;
}

uint16_t Memory::selectorForBlock(uint16_t seg, std::size_t size) {
  // Unlike selectorForSegment this is not cached: every call uses a new slot, with a limit clamped
  // to 64 KB.
  Descriptor d;
  d.linear = static_cast<uint32_t>(seg) * 16;
  d.size = std::min<std::size_t>(size, kSegmentSize);
  return newSelector(d);
}

bool Memory::freeSelector(uint16_t sel) {
  Descriptor* d = descriptor(sel);
  if (!d) return false;
  // Only linear descriptors can be in the cache; dropping the entry stops selectorForSegment from
  // returning a selector that was already freed.
  if (!d->host) {
    for (auto it = segmentSelectors_.begin(); it != segmentSelectors_.end(); ++it) {
      if (it->second == sel) {
        segmentSelectors_.erase(it);
        break;
      }
    }
  }
  *d = Descriptor{};
  return true;
}

uint8_t* Memory::prot(uint16_t sel, uint16_t off, std::size_t len) {
  Descriptor* d = descriptor(sel);
  // The limit check comes first; a non-host descriptor is then also subject to linear()'s mapping
  // check.
  if (!d || off + len > d->size) return nullptr;
  if (d->host) return d->base + off;
  return linear(d->linear + off, len);
}

std::size_t Memory::protRoom(uint16_t sel, uint16_t off) {
  Descriptor* d = descriptor(sel);
  if (!d || off >= d->size) return 0;
  if (d->host) return d->size - off;
  return std::min(d->size - off, linearRoom(d->linear + off));
}

bool Memory::segmentOf(uint16_t sel, uint16_t& seg) const {
  const Descriptor* d = descriptor(sel);
  if (!d || d->host) return false;
  // The base was made as segment * 16, so dividing gives back that segment.
  seg = static_cast<uint16_t>(d->linear / 16);
  return true;
}

}  // namespace dos
}  // namespace brivane
