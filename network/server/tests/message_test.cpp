// Broadcast messages: kept per connection (bounded, oldest first), gone with their
// connection, refused to the anonymous and for malformed blocks.
#include "fixture.h"

namespace brivane {
namespace testing {
namespace {

namespace msg = protocol::message;

// The broadcast block holds a count byte, the connection numbers themselves, and then the text as
// a name. The count is numbers.size() cut to one byte.
Req send(const std::vector<uint8_t>& numbers, const std::string& text) {
  BlockWriter w = req::sub(msg::kSendBroadcast);
  w.u8(static_cast<uint8_t>(numbers.size())).bytes(numbers).name(text);
  return req::make(protocol::kFunctionMessage, w);
}
// The get request is the subfunction byte alone; any byte after it makes the block malformed.
Req get() { return req::make(protocol::kFunctionMessage, req::sub(msg::kGetBroadcast)); }

// The connection number is the first byte of the reply.
uint8_t numberOf(Client& c) {
  EXPECT_EQ(0, c.call(req::connectionNumber()));
  return c.read().u8();
}

// This takes one waiting message off the connection. An empty name means nothing was waiting.
std::string next(Client& c) {
  EXPECT_EQ(0, c.call(get()));
  BlockReader r = c.read();
  return r.name();
}

class Messages : public ServerTest {};

TEST_F(Messages, KeptPerConnectionOldestFirstAndBounded) {
  Client admin = supervisor();
  Client a = connect(), b = connect();
  const uint8_t na = numberOf(a), nb = numberOf(b);
  EXPECT_EQ(next(a), "") << "nothing waits at first";
  // The reply holds one status byte per listed number, in order. Number 200 has no connection
  // here, so it gets kNotConnected.
  ASSERT_EQ(0, admin.call(send({na, nb, 200}, "first")));
  EXPECT_EQ(admin.reply, (std::vector<uint8_t>{msg::kKept, msg::kKept, msg::kNotConnected}));
  ASSERT_EQ(0, admin.call(send({na}, "second")));
  EXPECT_EQ(next(a), "first");
  EXPECT_EQ(next(a), "second");
  EXPECT_EQ(next(a), "");
  EXPECT_EQ(next(b), "first");
  // A connection keeps a bounded number; the next is refused for it alone.
  for (std::size_t i = 0; i < msg::kMaxWaiting; ++i) {
    ASSERT_EQ(0, admin.call(send({nb}, "m" + std::to_string(i))));
    EXPECT_EQ(admin.reply[0], msg::kKept);
  }
  // nb is full and refused, while na, emptied earlier, still keeps the message. A full connection
  // affects only its own status byte.
  ASSERT_EQ(0, admin.call(send({nb, na}, "one too many")));
  EXPECT_EQ(admin.reply, (std::vector<uint8_t>{msg::kWaitingFull, msg::kKept}));
  // The oldest message is still first, so the refused message was dropped rather than the oldest
  // one.
  EXPECT_EQ(next(b), "m0");
}

TEST_F(Messages, GoWithTheirConnection) {
  Client admin = supervisor();
  uint8_t number = 0;
  {
    // Leaving this block destroys a, which ends its connection before the next connect.
    Client a = connect();
    number = numberOf(a);
    ASSERT_EQ(0, admin.call(send({number}, "for a")));
  }
  Client again = connect();
  ASSERT_EQ(numberOf(again), number) << "the number is given out again";
  EXPECT_EQ(next(again), "") << "the message of the ended connection is not the new one's";
}

TEST_F(Messages, RefusedToTheAnonymousAndForBadBlocks) {
  Client anon = connect(), admin = supervisor();
  const uint8_t n = numberOf(anon);
  // The anonymous connection cannot send even to its own number.
  EXPECT_EQ(code::kFailure, anon.call(send({n}, "hi")));
  struct Case {
    const char* what;
    Req r;
  } cases[] = {
      {"no connections", send({}, "text")},
      {"empty text", send({n}, "")},
      {"text too long", send({n}, std::string(msg::kMaxText + 1, 'x'))},
      {"count past the end", req::make(protocol::kFunctionMessage,
                                       req::sub(msg::kSendBroadcast).u8(3).u8(n))},
      {"get with bytes after it", req::make(protocol::kFunctionMessage,
                                            req::sub(msg::kGetBroadcast).u8(0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(code::kMalformedRequest, admin.call(c.r));
  }
  // Nothing, whether refused or malformed, was queued for the anonymous connection.
  EXPECT_EQ(next(anon), "");
}

}  // namespace
}  // namespace testing
}  // namespace brivane
