// Broadcast messages: a logged-in connection leaves a short text for other connections of
// the server; each connection keeps a few until its workstation reads them, oldest first.
// The messages live in the server's database (table `messages`, made on first use), so
// that every process serving the server sees them; they go with their connection.
#include "connection.h"

namespace brivane {
namespace server {

namespace code = protocol::code;
namespace msg = protocol::message;

namespace {

bool haveMessageTable(Database& db) {
  auto s = db.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name='messages'");
  return s.step();
}

bool makeMessageTable(Database& db) {
  return db.exec("CREATE TABLE IF NOT EXISTS messages(seq INTEGER PRIMARY KEY,"
                 " number INTEGER NOT NULL, text BLOB NOT NULL)");
}

uint8_t keepFor(Request& r, uint8_t number, const std::string& text) {
  auto live = r.db.prepare("SELECT 1 FROM connections WHERE number=?");
  live.bind(1, number);
  if (!live.step()) return msg::kNotConnected;
  live.reset();
  auto count = r.db.prepare("SELECT count(*) FROM messages WHERE number=?");
  count.bind(1, number);
  if (!count.step() || count.integer(0) >= static_cast<int64_t>(msg::kMaxWaiting)) {
    return msg::kWaitingFull;
  }
  count.reset();
  auto add = r.db.prepare("INSERT INTO messages(number, text) VALUES(?, ?)");
  add.bind(1, number).bind(2, std::vector<uint8_t>(text.begin(), text.end()));
  return add.run() ? msg::kKept : msg::kWaitingFull;
}

// +1 count, +2 the connection numbers, then the text (length-prefixed). The answer: one
// result byte per connection, in order.
uint16_t sendBroadcast(Request& r) {
  const uint8_t count = r.in.u8();
  std::vector<uint8_t> numbers = r.in.bytes(count);
  const std::string text = r.in.name();
  if (!r.in.ok() || !r.in.atEnd() || count == 0 || text.empty() || text.size() > msg::kMaxText) {
    return code::kMalformedRequest;
  }
  if (!r.caller.loggedIn()) return code::kFailure;
  if (!makeMessageTable(r.db)) return code::kServerFailure;
  for (uint8_t number : numbers) r.out.u8(keepFor(r, number, text));
  return 0;
}

// The oldest message waiting for this connection, taken from the list: +0 length, then
// the text; length 0 when none waits.
uint16_t getBroadcast(Request& r) {
  if (!r.in.atEnd()) return code::kMalformedRequest;
  if (!haveMessageTable(r.db)) {
    r.out.u8(0);
    return 0;
  }
  auto oldest = r.db.prepare("SELECT seq, text FROM messages WHERE number=? ORDER BY seq LIMIT 1");
  oldest.bind(1, r.session.number);
  if (!oldest.step()) {
    r.out.u8(0);
    return 0;
  }
  const int64_t seq = oldest.integer(0);
  std::vector<uint8_t> text = oldest.blob(1);
  oldest.reset();
  if (text.size() > msg::kMaxText) text.resize(msg::kMaxText);
  auto del = r.db.prepare("DELETE FROM messages WHERE seq=?");
  del.bind(1, seq);
  if (!del.run()) return code::kServerFailure;
  r.out.u8(static_cast<uint8_t>(text.size())).bytes(text);
  return 0;
}

}  // namespace

void dropMessages(Database& db, uint8_t number) {
  if (!haveMessageTable(db)) return;
  auto del = db.prepare("DELETE FROM messages WHERE number=?");
  del.bind(1, number);
  del.run();
}

const std::vector<HandlerEntry>& messageHandlers() {
  static const std::vector<HandlerEntry> list = {
      {protocol::kFunctionMessage, msg::kSendBroadcast, sendBroadcast, true},
      {protocol::kFunctionMessage, msg::kGetBroadcast, getBroadcast, true},
  };
  return list;
}

}  // namespace server
}  // namespace brivane
