#include "tcp_link.h"

#include <utility>

#include "frame.h"

namespace brivane {

TcpLink::TcpLink(Socket socket, int replyTimeoutMs)
    : socket_(std::move(socket)), replyTimeoutMs_(replyTimeoutMs) {}

bool TcpLink::lost() const { return lost_; }

uint8_t TcpLink::request(uint8_t function, const std::vector<uint8_t>& requestBlock,
                         std::vector<uint8_t>& reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  reply.clear();
  if (lost_) return kConnectUnreachable;
  std::vector<uint8_t> frame;
  uint8_t code = 0;
  if (sendFrame(socket_, makeRequest(function, requestBlock), replyTimeoutMs_) == NetStatus::ok &&
      recvFrame(socket_, frame, replyTimeoutMs_) == NetStatus::ok &&
      readReply(frame, code, reply)) {
    return code;
  }
  // Whatever went wrong, the stream may be out of step now: drop it.
  lost_ = true;
  socket_.close();
  reply.clear();
  return kConnectUnreachable;
}

uint8_t TcpConnector::connect(const std::string& serverName, std::unique_ptr<ServerLink>& link) {
  Socket socket;
  if (Socket::connectTo(options_.host, options_.port, options_.connectTimeoutMs, socket) !=
      NetStatus::ok) {
    return kConnectUnreachable;
  }
  std::vector<uint8_t> frame;
  uint8_t code = 0;
  if (sendFrame(socket, makeOpen(serverName), options_.connectTimeoutMs) != NetStatus::ok ||
      recvFrame(socket, frame, options_.replyTimeoutMs) != NetStatus::ok ||
      !readOpenReply(frame, code)) {
    return kConnectUnreachable;
  }
  if (code != 0) return code;
  link = std::make_unique<TcpLink>(std::move(socket), options_.replyTimeoutMs);
  return 0;
}

}  // namespace brivane
