// A read-ahead of one connection (BVBEGINREADAHEAD .. BVENDREADAHEAD): the reads a
// program notes travel to the server together in read batches, and each noted read made
// again with the same request is answered from what the server said, without a message.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "shell_access.h"

namespace brivane {

class ReadAhead {
 public:
  struct Answer {
    uint16_t code;  // as the call would have returned it
    Block reply;
  };
  // Sends one message of this library's own (F2h) and gives the shell's code.
  using Send = std::function<uint16_t(const Block& message, Block& reply)>;

  bool noting() const { return noting_; }
  // Notes a read: its function and request block (length word first).
  void note(uint8_t function, Block block);
  // Sends the noted reads in as few messages as their number and the size of their
  // answers allow, keeps the answers and ends the noting. A message that fails ends the
  // sending with its code: the reads not answered are sent alone when they are made.
  uint16_t fetch(const Send& send);
  // The kept answer to this request, or null.
  const Answer* answer(uint8_t function, const Block& block) const;
  // What was read ahead may be out of date (the program changed something).
  void forget() { answers_.clear(); }

 private:
  static Block key(uint8_t function, const Block& block);

  bool noting_ = true;
  std::vector<std::pair<uint8_t, Block>> noted_;
  std::map<Block, Answer> answers_;  // by key()
};

}  // namespace brivane
