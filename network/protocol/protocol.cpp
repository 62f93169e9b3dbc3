/*
 * Implements the two request-kind filters used by request batches and read batches, and the
 * BlockWriter/BlockReader codec. BlockWriter appends to one growing byte vector, numbers high byte
 * first unless the le form is used, and finish() puts the 16-bit length, low byte first, in front.
 * BlockReader walks a pointer toward an end pointer, and every read first calls take(). On the
 * first short read take() sets ok_ false for good, so every later read returns zero or empty.
 * BlockReader::request checks the length word and hands back a reader positioned after it.
 */
#include "protocol.h"

#include <cstring>

namespace brivane {
namespace protocol {

// True only for F2h subfunctions that change state and answer with just a completion code; every
// other function, including E2h and E3h, is refused before the switch.
bool batchable(uint8_t function, uint8_t subfunction) {
  if (function != kFunctionService) return false;
  switch (subfunction) {
    case service::kCreateObject:
    case service::kDeleteObject:
    case service::kRenameObject:
    case service::kChangeObjectSecurity:
    case service::kCreateProperty:
    case service::kDeleteProperty:
    case service::kChangePropertySecurity:
    case service::kWritePropertyValue:
    case service::kAddObjectToSet:
    case service::kDeleteObjectFromSet:
    case service::kChangePassword:
    case service::kCreateDirectory:
    case service::kDeleteDirectory:
    case service::kAddTrustee:
    case service::kDeleteTrustee:
    case service::kSetVolumeLimit:
    case service::kRemoveVolumeRestriction:
      return true;
    default:
      return false;
  }
}

// Unlike batchable, this accepts subfunctions of three functions, each of them a look-up or scan;
// the print and message functions always give false.
bool readBatchable(uint8_t function, uint8_t subfunction) {
  switch (function) {
    case kFunctionBindery:
      return subfunction == bindery::kGetObjectId || subfunction == bindery::kGetObjectName ||
             subfunction == bindery::kScanObject || subfunction == bindery::kReadPropertyValue;
    case kFunctionDirectory:
      return subfunction == dir::kGetVolumeName;
    case kFunctionService:
      return subfunction == service::kScanProperty || subfunction == service::kIsObjectInSet ||
             subfunction == service::kGetVolumeNumber ||
             subfunction == service::kGetVolumeRestriction ||
             subfunction == service::kScanObjects;
    default:
      return false;
  }
}

BlockWriter& BlockWriter::u8(uint8_t v) {
  data_.push_back(v);
  return *this;
}

BlockWriter& BlockWriter::u16(uint16_t v) {
  data_.push_back(static_cast<uint8_t>(v >> 8));
  data_.push_back(static_cast<uint8_t>(v));
  return *this;
}

// High half first through u16, so 0x0A0B0C0D is written as 0A 0B 0C 0D.
BlockWriter& BlockWriter::u32(uint32_t v) {
  u16(static_cast<uint16_t>(v >> 16));
  return u16(static_cast<uint16_t>(v));
}

BlockWriter& BlockWriter::u16le(uint16_t v) {
  data_.push_back(static_cast<uint8_t>(v));
  data_.push_back(static_cast<uint8_t>(v >> 8));
  return *this;
}

// Low half first, so 0x0A0B0C0D is written as 0D 0C 0B 0A.
BlockWriter& BlockWriter::u32le(uint32_t v) {
  u16le(static_cast<uint16_t>(v));
  return u16le(static_cast<uint16_t>(v >> 16));
}

BlockWriter& BlockWriter::bytes(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  data_.insert(data_.end(), p, p + n);
  return *this;
}

// The length byte holds the cut length, so a 300-character string writes 255 and then its first
// 255 characters, which BlockReader::name reads back the same way.
BlockWriter& BlockWriter::name(const std::string& s) {
  size_t n = s.size() > 255 ? 255 : s.size();
  u8(static_cast<uint8_t>(n));
  return bytes(s.data(), n);
}

// Writes k bytes of text, then n-k zeros: fixed("AB", 4) gives 'A' 'B' 0 0. A text of n or more
// characters leaves no zero byte, and BlockReader::fixed then keeps all n bytes.
BlockWriter& BlockWriter::fixed(const std::string& s, size_t n) {
  size_t k = s.size() > n ? n : s.size();
  bytes(s.data(), k);
  return zeros(n - k);
}

BlockWriter& BlockWriter::zeros(size_t n) {
  data_.insert(data_.end(), n, 0);
  return *this;
}

// Copies the body behind a two-byte length, low byte first: an 18-byte body gives 12h 00h and a
// 20-byte block.
std::vector<uint8_t> BlockWriter::finish() const {
  std::vector<uint8_t> out;
  out.reserve(data_.size() + 2);
  auto n = static_cast<uint16_t>(data_.size());
  out.push_back(static_cast<uint8_t>(n));
  out.push_back(static_cast<uint8_t>(n >> 8));
  out.insert(out.end(), data_.begin(), data_.end());
  return out;
}

// A block under two bytes gives an already failed reader over nothing. Otherwise the reader covers
// the bytes after the length word, and it is failed when the declared length differs from what
// follows in either direction, as with {3,0,1} and {1,0,1,2}.
BlockReader BlockReader::request(const std::vector<uint8_t>& block) {
  if (block.size() < 2) {
    BlockReader r(nullptr, 0);
    r.ok_ = false;
    return r;
  }
  size_t declared = static_cast<size_t>(block[0]) | (static_cast<size_t>(block[1]) << 8);
  BlockReader r(block.data() + 2, block.size() - 2);
  if (declared != block.size() - 2) r.ok_ = false;
  return r;
}

// Only checks and never advances, so each caller moves p_ itself. Once ok_ is false it stays
// false, so even take(0) fails.
bool BlockReader::take(size_t n) {
  if (!ok_ || static_cast<size_t>(end_ - p_) < n) {
    ok_ = false;
    return false;
  }
  return true;
}

uint8_t BlockReader::u8() {
  if (!take(1)) return 0;
  return *p_++;
}

uint16_t BlockReader::u16() {
  if (!take(2)) return 0;
  auto v = static_cast<uint16_t>((p_[0] << 8) | p_[1]);
  p_ += 2;
  return v;
}

uint32_t BlockReader::u32() {
  if (!take(4)) return 0;
  uint32_t v = (static_cast<uint32_t>(p_[0]) << 24) | (static_cast<uint32_t>(p_[1]) << 16) |
               (static_cast<uint32_t>(p_[2]) << 8) | p_[3];
  p_ += 4;
  return v;
}

uint16_t BlockReader::u16le() {
  if (!take(2)) return 0;
  auto v = static_cast<uint16_t>(p_[0] | (p_[1] << 8));
  p_ += 2;
  return v;
}

uint32_t BlockReader::u32le() {
  if (!take(4)) return 0;
  uint32_t v = p_[0] | (static_cast<uint32_t>(p_[1]) << 8) |
               (static_cast<uint32_t>(p_[2]) << 16) | (static_cast<uint32_t>(p_[3]) << 24);
  p_ += 4;
  return v;
}

std::vector<uint8_t> BlockReader::bytes(size_t n) {
  if (!take(n)) return {};
  std::vector<uint8_t> v(p_, p_ + n);
  p_ += n;
  return v;
}

void BlockReader::skip(size_t n) {
  if (take(n)) p_ += n;
}

// The length byte comes through u8, so on a failed reader n is 0, take(0) still fails, and the
// result is empty.
std::string BlockReader::name() {
  uint8_t n = u8();
  if (!take(n)) return {};
  std::string s(reinterpret_cast<const char*>(p_), n);
  p_ += n;
  return s;
}

// Always consumes all n bytes, but the string stops at the first zero byte; with no zero byte all
// n bytes are kept.
std::string BlockReader::fixed(size_t n) {
  if (!take(n)) return {};
  const auto* z = static_cast<const uint8_t*>(std::memchr(p_, 0, n));
  size_t len = z ? static_cast<size_t>(z - p_) : n;
  std::string s(reinterpret_cast<const char*>(p_), len);
  p_ += n;
  return s;
}

}  // namespace protocol
}  // namespace brivane
