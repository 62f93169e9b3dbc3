// One connection to a server: its login state, login key and directory handles, and the
// request dispatcher that runs each request block in one transaction, or, inside a unit
// of work, all the requests of the unit in one transaction that its end commits.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "filesystem.h"
#include "connector.h"
#include "link.h"
#include "protocol.h"
#include "store.h"

namespace brivane {
namespace server {

struct SessionState {
  uint8_t number = 0;     // the connection number
  uint32_t objectId = 0;  // logged-in object, 0 when none
  std::optional<std::array<uint8_t, 8>> loginKey;
  std::map<uint8_t, DirHandle> handles;
};

// What a request handler works with. Changes of the login state go to `loginAs` and take
// effect only when the request's transaction commits.
struct Request {
  Database& db;
  const ServerFiles& files;
  SessionState& session;
  Caller caller;
  protocol::BlockReader& in;
  protocol::BlockWriter& out;
  std::optional<uint32_t> loginAs;  // 0 = log out
  bool commitOnFailure = false;
};

using Handler = uint16_t (*)(Request&);

struct HandlerEntry {
  uint8_t function;
  uint8_t subfunction;
  Handler handler;
  bool writes;  // runs in a write transaction
};

// The request table, one list per group of handlers.
const std::vector<HandlerEntry>& binderyHandlers();
const std::vector<HandlerEntry>& directoryHandlers();
const std::vector<HandlerEntry>& queueHandlers();
const std::vector<HandlerEntry>& connectionHandlers();
const std::vector<HandlerEntry>& messageHandlers();
// The messages waiting for connection `number` go (its connection ended or is new).
void dropMessages(Database& db, uint8_t number);

// How many requests the connections of this process have carried out (the benchmarks
// give them per account).
uint64_t requestCount();
// How many messages they were carried in (a request batch is one message).
uint64_t messageCount();

class Connection : public ServerLink, public LoginState {
 public:
  // Opens the server's database and takes a connection number; null on failure.
  static std::unique_ptr<Connection> open(const ServerFiles& files, std::string* error);
  ~Connection() override;
  uint8_t request(uint8_t function, const std::vector<uint8_t>& requestBlock,
                  std::vector<uint8_t>& reply) override;
  // The full 89xxh code of the last request (tests and tools).
  uint16_t lastCode() const { return lastCode_; }
  uint8_t number() const { return session_.number; }
  bool loggedIn() const override { return session_.objectId != 0; }
  // True while a unit of work is open: the connection holds the server's write lock.
  bool holdsUnit() const override { return unit_ != nullptr; }

 private:
  Connection(ServerFiles files, std::unique_ptr<Database> db)
      : files_(std::move(files)), db_(std::move(db)) {}
  uint16_t dispatch(uint8_t function, const std::vector<uint8_t>& block,
                    std::vector<uint8_t>& reply);
  uint16_t beginUnit(protocol::BlockReader& in);
  uint16_t endUnit(protocol::BlockReader& in);
  uint16_t addingRunLock(protocol::BlockReader& in);
  // F2h 25h: the requests of the batch in order, up to the first that fails.
  uint16_t requestBatch(protocol::BlockReader& in, std::vector<uint8_t>& reply);
  // F2h 26h: the reads of the batch in one read transaction, each answered.
  uint16_t readBatch(protocol::BlockReader& in, std::vector<uint8_t>& reply);
  // One request, its failure a code whatever went wrong.
  uint16_t carryOut(uint8_t function, const std::vector<uint8_t>& block,
                    std::vector<uint8_t>& reply);
  // Back to the login state the database records, after a unit was rolled back.
  void reloadLogin();
  // The caller of a request, inside its transaction: read again only when the login,
  // another connection's commit (the data version) or a change of this connection's that
  // may change a caller says it could differ from the one kept.
  const Caller& currentCaller();

  ServerFiles files_;
  std::unique_ptr<Database> db_;
  SessionState session_;
  uint16_t lastCode_ = 0;
  std::unique_ptr<Transaction> unit_;  // the open unit of work, if any
  bool readBatchOpen_ = false;         // a read batch's transaction holds its reads
  std::optional<Caller> caller_;       // kept for the next request, see currentCaller()
  uint32_t callerObject_ = 0;
  int64_t callerDataVersion_ = -1;
  uint64_t callerChanges_ = 0;
};

// Helpers shared by the handlers.
uint16_t placeOf(Request& r, uint8_t handle, const std::string& path, Place& out);
uint16_t patternPlaceOf(Request& r, uint8_t handle, const std::string& path, Place& dir,
                        std::string& pattern);
uint16_t dosDate(std::time_t t);
uint16_t dosTime(std::time_t t);
// Frees the connection's temporary handles (at logout and login as another object).
void freeTemporaryHandles(SessionState& s);
uint16_t allocHandle(Request& r, uint8_t source, const std::string& path, bool temporary);

}  // namespace server
}  // namespace brivane
