/*
 * Notes reads while a read-ahead is open, then sends them in read-batch messages and keeps each
 * answer for an identical later read. note() only appends to noted_. fetch() cuts noted_ into
 * messages bounded by request count and request bytes, parses each reply's answers into answers_,
 * and always empties noted_ and turns noting off, even when a message fails. A reply may answer
 * fewer reads than were sent, so the next message starts at the first unanswered read. answer()
 * looks a read up by the same key fetch stored it under.
 */
#include "read_ahead.h"

#include "protocol.h"
#include "shell_codes.h"

namespace brivane {

namespace pr = protocol;

// The function byte goes before the request bytes, so one block read by two functions keeps two
// answers: function 3 with block {0,2,A,B} gives key {3,0,2,A,B}.
Block ReadAhead::key(uint8_t function, const Block& block) {
  Block k;
  k.reserve(block.size() + 1);
  k.push_back(function);
  k.insert(k.end(), block.begin(), block.end());
  return k;
}

void ReadAhead::note(uint8_t function, Block block) {
  noted_.emplace_back(function, std::move(block));
}

uint16_t ReadAhead::fetch(const Send& send) {
  noting_ = false;
  auto stop = [this](uint16_t code) {
    noted_.clear();
    return code;
  };
  std::size_t next = 0;
  while (next < noted_.size()) {
    // A message of as many reads as the batch bounds allow.
    std::size_t end = next, bytes = 0;
    // Each read costs its block plus one byte for its function, so the message body never exceeds
    // kMaxBatchBlock and never holds more than kMaxBatchRequests reads.
    while (end < noted_.size() && end - next < pr::kMaxBatchRequests &&
           bytes + noted_[end].second.size() + 1 <= pr::kMaxBatchBlock) {
      bytes += noted_[end].second.size() + 1;
      ++end;
    }
    pr::BlockWriter w;
    w.u8(pr::service::kReadBatch).u8(static_cast<uint8_t>(end - next));
    for (std::size_t i = next; i < end; ++i)
      w.u8(noted_[i].first).bytes(noted_[i].second.data(), noted_[i].second.size());
    Block reply;
    const uint16_t code = send(w.finish(), reply);
    if (code != kOk) return stop(code);
    // Each answer: its code, its length and its bytes; the server may stop short of the
    // last ones when their answers would not fit one reply.
    std::size_t at = 1;
    const std::size_t done = reply.empty() ? 0 : reply[0];
    // A reply that answers no read would leave next unchanged and repeat the same message forever,
    // so zero counts as a failure, like a count above what was sent.
    if (done == 0 || done > end - next) return stop(pr::code::kServerFailure);
    for (std::size_t i = 0; i < done; ++i) {
      if (at + 4 > reply.size()) return stop(pr::code::kServerFailure);
      const uint16_t rc = static_cast<uint16_t>(reply[at] << 8 | reply[at + 1]);
      const std::size_t length = static_cast<std::size_t>(reply[at + 2] << 8 | reply[at + 3]);
      at += 4;
      if (at + length > reply.size()) return stop(pr::code::kServerFailure);
      const auto& [function, block] = noted_[next + i];
      // A non-zero code is mapped through serverCode of its low byte; reply bytes are kept only on
      // success, so a failed read is answered with its code and an empty reply.
      Answer a{rc == 0 ? kOk : serverCode(pr::code::lowByte(rc)), {}};
      if (rc == 0) a.reply.assign(reply.begin() + static_cast<std::ptrdiff_t>(at),
                                  reply.begin() + static_cast<std::ptrdiff_t>(at + length));
      answers_[key(function, block)] = std::move(a);
      at += length;
    }
    next += done;
  }
  return stop(kOk);
}

const ReadAhead::Answer* ReadAhead::answer(uint8_t function, const Block& block) const {
  auto it = answers_.find(key(function, block));
  return it == answers_.end() ? nullptr : &it->second;
}

}  // namespace brivane
