#include "tcp_link.h"

#include <utility>

#include "frame.h"

namespace brivane {

TcpLink::TcpLink(Socket socket, int replyTimeoutMs)
    : socket_(std::move(socket)), replyTimeoutMs_(replyTimeoutMs) {}

bool TcpLink::lost() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A daemon that closed the connection between requests (it ends idle connections that
  // are not logged in) is noticed before the next request, which then goes to a new one.
  if (!lost_ && socket_.peerClosed()) lost_ = true;
  return lost_;
}

uint8_t TcpLink::request(uint8_t function, const std::vector<uint8_t>& requestBlock,
                         std::vector<uint8_t>& reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  reply.clear();
  if (lost_) return kConnectUnreachable;
  std::vector<uint8_t> frame;
  uint8_t code = 0;
  // One deadline for the request and its whole answer, however slowly the answer comes.
  const Deadline by = deadlineIn(replyTimeoutMs_);
  if (sendFrame(socket_, makeRequest(function, requestBlock), by) == NetStatus::ok &&
      recvFrame(socket_, frame, replyTimeoutMs_, replyTimeoutMs_, by) == NetStatus::ok &&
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
  const NetStatus connected =
      options_.unixPath.empty()
          ? Socket::connectTo(options_.host, options_.port, options_.connectTimeoutMs, socket)
          : Socket::connectToPath(options_.unixPath, options_.connectTimeoutMs, socket);
  if (connected != NetStatus::ok) return kConnectUnreachable;
  std::vector<uint8_t> frame;
  uint8_t code = 0;
  const Deadline by = deadlineIn(options_.replyTimeoutMs);
  if (sendFrame(socket, makeOpen(serverName), deadlineIn(options_.connectTimeoutMs)) !=
          NetStatus::ok ||
      recvFrame(socket, frame, options_.replyTimeoutMs, options_.replyTimeoutMs, by) !=
          NetStatus::ok ||
      !readOpenReply(frame, code)) {
    return kConnectUnreachable;
  }
  if (code != 0) return code;
  link = std::make_unique<TcpLink>(std::move(socket), options_.replyTimeoutMs);
  return 0;
}

}  // namespace brivane
