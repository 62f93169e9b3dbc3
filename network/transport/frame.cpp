/*
 * Turns message payloads into length-prefixed frames on a Socket and back, and builds and parses
 * the payloads of the four message kinds. sendFrame and recvFrame handle only the four-byte
 * big-endian length and the deadlines. The make functions produce the payloads those frames carry,
 * and the read functions check a received payload's type byte and lengths before filling their
 * output arguments. A caller pairs them: sendFrame(socket, makeRequest(...)) on one side,
 * recvFrame then readRequest on the other.
 */
#include "frame.h"

#include <algorithm>

namespace brivane {

NetStatus sendFrame(Socket& socket, const std::vector<uint8_t>& payload, Deadline by) {
  // The cap also guarantees that the size fits exactly in the 32-bit length written below.
  if (payload.size() > kMaxFrame) return NetStatus::failed;
  std::vector<uint8_t> wire(4 + payload.size());
  const auto n = static_cast<uint32_t>(payload.size());
  // High byte first: a 300-byte payload is prefixed 00 00 01 2C.
  wire[0] = static_cast<uint8_t>(n >> 24);
  wire[1] = static_cast<uint8_t>(n >> 16);
  wire[2] = static_cast<uint8_t>(n >> 8);
  wire[3] = static_cast<uint8_t>(n);
  std::copy(payload.begin(), payload.end(), wire.begin() + 4);
  return socket.sendAll(wire.data(), wire.size(), by);
}

NetStatus sendFrame(Socket& socket, const std::vector<uint8_t>& payload, int timeoutMs) {
  return sendFrame(socket, payload, deadlineIn(timeoutMs));
}

NetStatus recvFrame(Socket& socket, std::vector<uint8_t>& payload, int idleTimeoutMs,
                    int frameTimeoutMs, Deadline by) {
  uint8_t head[4];
  payload.clear();
  // The idle wait comes before the frame deadline is set, so a quiet connection may wait
  // idleTimeoutMs without the frame clock running. A peer's hang-up also counts as readable here,
  // and the recvAll below then reports closed.
  NetStatus st = socket.waitReadable(idleTimeoutMs);
  if (st != NetStatus::ok) return st;
  // One deadline for the whole frame, counted from its first byte.
  by = std::min(by, deadlineIn(frameTimeoutMs));
  st = socket.recvAll(head, sizeof head, by);
  // A time-out here is failed rather than timeout: the socket was already readable, so the frame
  // had begun.
  if (st != NetStatus::ok) return st == NetStatus::timeout ? NetStatus::failed : st;
  const uint32_t n = (uint32_t{head[0]} << 24) | (uint32_t{head[1]} << 16) |
                     (uint32_t{head[2]} << 8) | head[3];
  // Rejected before any body byte is read, so a huge length never allocates. Zero-length frames
  // are refused too, since every payload has at least its type byte.
  if (n > kMaxFrame || n == 0) return NetStatus::failed;
  payload.assign(n, 0);
  st = socket.recvAll(payload.data(), n, by);
  return st == NetStatus::timeout ? NetStatus::failed : st;
}

std::vector<uint8_t> makeOpen(const std::string& serverName) {
  // The name's length is stored in one byte, so longer names are cut to their first 255 bytes. For
  // example, "FS1" gives 01, version, 03, 'F', 'S', '1'.
  const std::size_t len = std::min<std::size_t>(serverName.size(), 255);
  std::vector<uint8_t> f(3 + len);
  f[0] = static_cast<uint8_t>(FrameType::open);
  f[1] = kProtocolVersion;
  f[2] = static_cast<uint8_t>(len);
  std::copy_n(serverName.begin(), len, f.begin() + 3);
  return f;
}

bool readOpen(const std::vector<uint8_t>& frame, uint8_t& version, std::string& serverName) {
  if (frame.size() < 3 || frame[0] != static_cast<uint8_t>(FrameType::open)) return false;
  version = frame[1];
  const std::size_t len = frame[2];
  // The length byte must match the frame exactly, allowing no trailing bytes and no short name.
  // The version is returned unchecked for the caller to judge.
  if (frame.size() != 3 + len) return false;
  serverName.assign(frame.begin() + 3, frame.end());
  return true;
}

// Two header bytes, then a block (built by size and copy: GCC 12 warns wrongly about
// inserting into a vector made from an initializer list).
static std::vector<uint8_t> headed(uint8_t type, uint8_t second, const std::vector<uint8_t>& block) {
  std::vector<uint8_t> f(2 + block.size());
  f[0] = type;
  f[1] = second;
  std::copy(block.begin(), block.end(), f.begin() + 2);
  return f;
}

std::vector<uint8_t> makeRequest(uint8_t function, const std::vector<uint8_t>& block) {
  return headed(static_cast<uint8_t>(FrameType::request), function, block);
}

bool readRequest(const std::vector<uint8_t>& frame, uint8_t& function,
                 std::vector<uint8_t>& block) {
  // Any bytes after the function byte are the block, which may be empty.
  if (frame.size() < 2 || frame[0] != static_cast<uint8_t>(FrameType::request)) return false;
  function = frame[1];
  block.assign(frame.begin() + 2, frame.end());
  return true;
}

std::vector<uint8_t> makeOpenReply(uint8_t code) {
  return {static_cast<uint8_t>(FrameType::openReply), code};
}

bool readOpenReply(const std::vector<uint8_t>& frame, uint8_t& code) {
  // An open reply carries only its code, so any other size is rejected.
  if (frame.size() != 2 || frame[0] != static_cast<uint8_t>(FrameType::openReply)) return false;
  code = frame[1];
  return true;
}

std::vector<uint8_t> makeReply(uint8_t code, const std::vector<uint8_t>& block) {
  return headed(static_cast<uint8_t>(FrameType::reply), code, block);
}

bool readReply(const std::vector<uint8_t>& frame, uint8_t& code, std::vector<uint8_t>& block) {
  if (frame.size() < 2 || frame[0] != static_cast<uint8_t>(FrameType::reply)) return false;
  code = frame[1];
  block.assign(frame.begin() + 2, frame.end());
  return true;
}

}  // namespace brivane
