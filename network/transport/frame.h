// The daemon's wire format. Every message is a frame: a 32-bit length (high byte
// first) and that many bytes, at most kMaxFrame. The first byte of a frame says what it
// is; docs/transport.md describes each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "socket.h"

namespace brivane {

constexpr std::size_t kMaxFrame = 64 * 1024;
constexpr uint8_t kProtocolVersion = 1;

enum class FrameType : uint8_t {
  open = 0x01,       // client: version, server name -> openReply
  request = 0x02,    // client: function, request block -> reply
  openReply = 0x81,  // daemon: completion code
  reply = 0x82,      // daemon: completion code, reply block
  refused = 0xEE,    // daemon: the frame was malformed or out of order; it closes
};

// Time-outs: a frame once begun must arrive whole within kFrameTimeoutMs of its first
// byte, however its bytes trickle in.
constexpr int kFrameTimeoutMs = 30000;

// Sends one frame, all of it by `by`. Fails with `failed` for a payload over kMaxFrame.
NetStatus sendFrame(Socket& socket, const std::vector<uint8_t>& payload, Deadline by);
// The same within `timeoutMs` from now (for the whole frame).
NetStatus sendFrame(Socket& socket, const std::vector<uint8_t>& payload, int timeoutMs);
// Receives one frame. `idleTimeoutMs` bounds the wait for its first byte (-1 forever);
// `timeout` means no byte of a frame came. From its first byte the frame must be whole
// within `frameTimeoutMs` and by `by`, else `failed`. A length over kMaxFrame is `failed`
// and nothing of the body is read.
NetStatus recvFrame(Socket& socket, std::vector<uint8_t>& payload, int idleTimeoutMs,
                    int frameTimeoutMs = kFrameTimeoutMs, Deadline by = noDeadline());

// Builders and readers of the frames. The readers check every length.
std::vector<uint8_t> makeOpen(const std::string& serverName);
bool readOpen(const std::vector<uint8_t>& frame, uint8_t& version, std::string& serverName);
std::vector<uint8_t> makeRequest(uint8_t function, const std::vector<uint8_t>& block);
bool readRequest(const std::vector<uint8_t>& frame, uint8_t& function,
                 std::vector<uint8_t>& block);
std::vector<uint8_t> makeOpenReply(uint8_t code);
bool readOpenReply(const std::vector<uint8_t>& frame, uint8_t& code);
std::vector<uint8_t> makeReply(uint8_t code, const std::vector<uint8_t>& block);
bool readReply(const std::vector<uint8_t>& frame, uint8_t& code, std::vector<uint8_t>& block);

}  // namespace brivane
