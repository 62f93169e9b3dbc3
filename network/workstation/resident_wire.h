// The local link between a program and its workstation's resident shell process: one
// frame (network/transport's framing) per call and one per answer, on a loopback TCP
// connection. docs/shell.md ("The resident shell") lists the operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brivane {
namespace resident {

// Operations, the first byte of a call frame.
enum class Op : uint8_t {
  hello = 1,            // token (32 characters) -> status
  call = 2,             // the register-level call
  attach = 3,           // server -> code, id
  detach = 4,           // id -> code
  logout = 5,           // id -> code
  login = 6,            // id, user, password -> code
  loginWithDigest = 7,  // id, user, digest (16) -> code
  loginDigest = 8,      // id -> found, digest (16)
  loggedInUser = 9,     // id -> user
  connections = 10,     // -> preferred, primary, default, effective
  setPreferred = 11,    // id
  setPrimary = 12,      // id
  request = 13,         // id, function, block -> code, reply
  mapDrive = 14,        // drive, id, base, path, temporary -> code
  unmapDrive = 15,      // drive -> code
  drivePath = 16,       // drive -> code, id, path
  setCurrentDrive = 17, // drive
  allocTempHandle = 18, // id, base, path -> code, handle, rights
  freeHandle = 19,      // id, handle -> code
  pollMessages = 20,    // -> the broadcast signals waiting for this program
};

// The largest buffer of a register-level call that travels (in, in2 and out each): the
// shell's largest block is a request or reply of 64 KB at most, but the driver's are
// below 600 bytes; a caller's buffer beyond this is cut here.
constexpr std::size_t kMaxCallBuffer = 16 * 1024;
// The answer to `hello` when the token is right.
constexpr uint8_t kWelcome = 0x5A;
// The pointer of a call's answer: an offset into the tables, or none.
constexpr uint32_t kNoPointer = 0xFFFFFFFFu;

class Writer {
 public:
  explicit Writer(Op op) { b_.push_back(static_cast<uint8_t>(op)); }
  Writer() = default;
  Writer& u8(uint8_t v) { b_.push_back(v); return *this; }
  Writer& u16(uint16_t v) { u8(static_cast<uint8_t>(v)); return u8(static_cast<uint8_t>(v >> 8)); }
  Writer& u32(uint32_t v) { u16(static_cast<uint16_t>(v)); return u16(static_cast<uint16_t>(v >> 16)); }
  Writer& bytes(const uint8_t* p, std::size_t n) {
    u32(static_cast<uint32_t>(n));
    if (n) b_.insert(b_.end(), p, p + n);
    return *this;
  }
  Writer& bytes(const std::vector<uint8_t>& v) { return bytes(v.data(), v.size()); }
  Writer& text(const std::string& s) {
    return bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
  const std::vector<uint8_t>& frame() const { return b_; }

 private:
  std::vector<uint8_t> b_;
};

// Reads a frame; every read checks the length, and ok() tells whether all did.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& b) : b_(b) {}
  uint8_t u8() {
    if (pos_ + 1 > b_.size()) { ok_ = false; return 0; }
    return b_[pos_++];
  }
  uint16_t u16() { const uint8_t lo = u8(); return static_cast<uint16_t>(lo | (u8() << 8)); }
  uint32_t u32() { const uint16_t lo = u16(); return lo | (static_cast<uint32_t>(u16()) << 16); }
  std::vector<uint8_t> bytes(std::size_t limit = 1u << 20) {
    const uint32_t n = u32();
    if (!ok_ || n > limit || pos_ + n > b_.size()) { ok_ = false; return {}; }
    std::vector<uint8_t> v(b_.begin() + static_cast<std::ptrdiff_t>(pos_),
                           b_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return v;
  }
  std::string text(std::size_t limit = 1024) {
    const auto v = bytes(limit);
    return std::string(v.begin(), v.end());
  }
  bool ok() const { return ok_; }

 private:
  const std::vector<uint8_t>& b_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace resident
}  // namespace brivane
