// The 16-bit codes of the shell's C++ side and of the client library: 0 success,
// 89xxh a server's completion code xx, 88xxh the workstation's own failures.
#pragma once

#include <cstdint>

namespace brivane {

constexpr uint16_t kOk = 0;
constexpr uint16_t kServerCodeBase = 0x8900;
constexpr uint16_t kInvalidConnection = 0x8801;   // no such connection handle
constexpr uint16_t kNoFreeConnection = 0x8802;    // all eight slots in use
constexpr uint16_t kAlreadyAttached = 0x8803;
constexpr uint16_t kNotAttached = 0x8804;
constexpr uint16_t kInvalidParameter = 0x8836;
constexpr uint16_t kReadNoted = 0x8838;           // a read noted for a read-ahead, not sent
constexpr uint16_t kBufferTooSmall = 0x8877;      // a reply did not fit its room
constexpr uint16_t kNoSuchServer = 0x88FC;        // the network has no server of that name
constexpr uint16_t kConnectionLost = 0x88FF;      // server unreachable; retried on next call
// The completion byte of a register-level call this workstation does not offer.
constexpr uint8_t kUnsupported = 0xFF;

// DOS error codes of the redirection calls 5F03h / 5F04h.
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosInvalidDrive = 15;
constexpr uint16_t kDosNetworkNameNotFound = 67;
constexpr uint16_t kDosInvalidParameter = 87;
constexpr uint16_t kDosDuplicateRedirection = 85;
constexpr uint16_t kDosRedirectionNotFound = 15;

// A server completion byte as a 16-bit code.
inline uint16_t serverCode(uint8_t completion) {
  return completion == 0 ? kOk : static_cast<uint16_t>(kServerCodeBase | completion);
}
// The completion byte a register-level caller gets for a 16-bit code.
inline uint8_t completionByte(uint16_t code) { return static_cast<uint8_t>(code & 0xFF); }

}  // namespace brivane
