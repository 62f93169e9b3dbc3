#include "connection.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>

#include "login_control.h"

namespace brivane {
namespace server {

namespace code = protocol::code;

namespace {

struct Key {
  uint8_t function, subfunction;
  bool operator==(const Key& o) const { return function == o.function && subfunction == o.subfunction; }
};
struct KeyHash {
  size_t operator()(const Key& k) const { return (static_cast<size_t>(k.function) << 8) | k.subfunction; }
};

using Table = std::unordered_map<Key, HandlerEntry, KeyHash>;

Table buildTable() {
  Table t;
  for (const auto* list : {&binderyHandlers(), &directoryHandlers(), &queueHandlers(),
                           &connectionHandlers(), &messageHandlers()}) {
    for (const HandlerEntry& e : *list) t.emplace(Key{e.function, e.subfunction}, e);
  }
  return t;
}

const Table& table() {
  static const Table t = buildTable();
  return t;
}

bool processAlive(int64_t pid) {
  if (pid <= 0) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The adding-run lock: "<connection number> <pid>" of its holder in the meta table. It
// is free when no live connection is its holder, so a run (or a daemon) that died does
// not keep it.
constexpr char kRunLockKey[] = "adding_run";

bool runLockHolderAlive(Database& db, const std::string& holder) {
  long long number = 0, pid = 0;
  if (std::sscanf(holder.c_str(), "%lld %lld", &number, &pid) != 2) return false;
  auto s = db.prepare("SELECT 1 FROM connections WHERE number=? AND pid=?");
  s.bind(1, number).bind(2, pid);
  return s.step() && processAlive(pid);
}

// Fault injection for the crash tests: BRIVANE_KILL_AFTER_REQUESTS=N makes the process
// kill itself (SIGKILL, no clean-up) right after its N-th request was carried out, before
// the answer leaves. Counted over every connection of the process.
void killAfterRequestWhenAsked() {
  static const long limit = [] {
    const char* v = std::getenv("BRIVANE_KILL_AFTER_REQUESTS");
    return v != nullptr ? std::strtol(v, nullptr, 10) : 0L;
  }();
  static std::atomic<long> count{0};
  if (limit > 0 && ++count == limit) ::kill(::getpid(), SIGKILL);
}

std::atomic<uint64_t> requestsCarriedOut{0};
std::atomic<uint64_t> messagesCarried{0};

}  // namespace

uint64_t requestCount() { return requestsCarriedOut.load(); }
uint64_t messageCount() { return messagesCarried.load(); }

std::unique_ptr<Connection> Connection::open(const ServerFiles& files, std::string* error) {
  auto db = Database::open(files.database(), false, error);
  if (!db) return nullptr;
  // A damaged or foreign database is refused here, not found out by a request later.
  if (std::string problem = checkDatabase(*db, false); !problem.empty()) {
    if (error) {
      *error = "the database " + files.database().string() + " of server " + files.name +
               " cannot be used: " + problem;
    }
    return nullptr;
  }
  std::unique_ptr<Connection> c(new Connection(files, std::move(db)));
  Transaction tx(*c->db_, true);
  if (!tx.begun()) {
    if (error) *error = "the server's database is busy";
    return nullptr;
  }
  // Connections of processes that ended without closing them are gone.
  std::vector<int64_t> dead;
  auto rows = c->db_->prepare("SELECT number, pid FROM connections");
  while (rows.step()) {
    if (!processAlive(rows.integer(1))) dead.push_back(rows.integer(0));
  }
  rows.reset();
  for (int64_t n : dead) {
    auto del = c->db_->prepare("DELETE FROM connections WHERE number=?");
    del.bind(1, n);
    del.run();
  }
  int64_t max = metaInt(*c->db_, "max_connections", 250);
  if (max > 250) max = 250;
  auto used = c->db_->prepare("SELECT number FROM connections ORDER BY number");
  int64_t number = 1;
  while (used.step() && used.integer(0) == number) ++number;
  used.reset();
  if (number > max) {
    if (error) *error = "every connection of the server is in use";
    return nullptr;
  }
  // Messages left for an earlier holder of the number are not this connection's.
  dropMessages(*c->db_, static_cast<uint8_t>(number));
  auto ins = c->db_->prepare("INSERT INTO connections(number, pid) VALUES(?, ?)");
  ins.bind(1, number).bind(2, static_cast<int64_t>(getpid()));
  if (!ins.run() || !tx.commit()) {
    if (error) *error = "cannot register the connection: " + c->db_->lastError();
    return nullptr;
  }
  c->session_.number = static_cast<uint8_t>(number);
  return c;
}

Connection::~Connection() {
  // A unit left open by a client that went away is undone before anything else, so that
  // the clean-up below is not part of it.
  unit_.reset();
  if (session_.number == 0) return;
  auto lock = db_->prepare("DELETE FROM meta WHERE key=? AND value=?");
  lock.bind(1, kRunLockKey)
      .bind(2, std::to_string(session_.number) + " " + std::to_string(getpid()));
  lock.run();
  auto del = db_->prepare("DELETE FROM connections WHERE number=? AND pid=?");
  del.bind(1, session_.number).bind(2, static_cast<int64_t>(getpid()));
  del.run();
  dropMessages(*db_, session_.number);
}

namespace {

bool isBatch(uint8_t function, const std::vector<uint8_t>& block) {
  return function == protocol::kFunctionService && block.size() >= 3 &&
         (block[2] == protocol::service::kRequestBatch ||
          block[2] == protocol::service::kReadBatch);
}

}  // namespace

uint8_t Connection::request(uint8_t function, const std::vector<uint8_t>& block,
                            std::vector<uint8_t>& reply) {
  reply.clear();
  ++messagesCarried;
  // A batch counts (and, for the crash tests, kills) once per request it carries.
  const bool batch = isBatch(function, block);
  if (!batch) ++requestsCarriedOut;
  lastCode_ = carryOut(function, block, reply);
  if (!batch) killAfterRequestWhenAsked();
  return code::lowByte(lastCode_);
}

uint16_t Connection::carryOut(uint8_t function, const std::vector<uint8_t>& block,
                              std::vector<uint8_t>& reply) {
  uint16_t rc = 0;
  try {
    rc = dispatch(function, block, reply);
  } catch (...) {
    // Nothing crosses the seam but a completion code.
    rc = code::kServerFailure;
  }
  if (rc != 0) reply.clear();
  return rc;
}

namespace {

using BatchEntries = std::vector<std::pair<uint8_t, std::vector<uint8_t>>>;

// Reads a whole batch (count, then each request's function and block) before anything is
// carried out, so that a malformed one changes nothing; every request must be one that
// `mayTravel` lets into the batch.
bool readBatchEntries(protocol::BlockReader& in, bool (*mayTravel)(uint8_t, uint8_t),
                      BatchEntries& entries) {
  const uint8_t count = in.u8();
  if (!in.ok() || count == 0 || count > protocol::kMaxBatchRequests) return false;
  entries.reserve(count);
  for (uint8_t i = 0; i < count; ++i) {
    const uint8_t function = in.u8();
    const uint16_t length = in.u16le();
    std::vector<uint8_t> body = in.bytes(length);
    if (!in.ok() || body.empty() || !mayTravel(function, body[0])) return false;
    std::vector<uint8_t> block{static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    block.insert(block.end(), body.begin(), body.end());
    entries.emplace_back(function, std::move(block));
  }
  return in.atEnd();
}

}  // namespace

uint16_t Connection::requestBatch(protocol::BlockReader& in, std::vector<uint8_t>& reply) {
  BatchEntries entries;
  if (!readBatchEntries(in, &protocol::batchable, entries)) return code::kMalformedRequest;
  // In order, each as if it came alone (its own transaction, or a savepoint of the open
  // unit), up to the first that fails: what follows it is not carried out, as a client
  // that waited for each answer would not have sent it.
  uint8_t done = 0;
  uint16_t stopped = 0;
  std::vector<uint8_t> ignored;
  for (const auto& [function, block] : entries) {
    ++requestsCarriedOut;
    stopped = carryOut(function, block, ignored);
    killAfterRequestWhenAsked();
    if (stopped != 0) break;
    ++done;
  }
  protocol::BlockWriter out;
  out.u8(done).u16(stopped);
  reply = out.data();
  return 0;
}

uint16_t Connection::readBatch(protocol::BlockReader& in, std::vector<uint8_t>& reply) {
  BatchEntries entries;
  if (!readBatchEntries(in, &protocol::readBatchable, entries)) return code::kMalformedRequest;
  // One read transaction for all of them (inside a unit, the unit's): the reads see one
  // state of the server and do not pay for a transaction each.
  std::optional<Transaction> tx;
  if (!unit_) {
    tx.emplace(*db_, false);
    if (!tx->begun()) return code::kServerFailure;
  }
  readBatchOpen_ = true;
  protocol::BlockWriter out;
  out.u8(0);
  uint8_t done = 0;
  std::vector<uint8_t> answer;
  for (const auto& [function, block] : entries) {
    ++requestsCarriedOut;
    const uint16_t rc = carryOut(function, block, answer);
    killAfterRequestWhenAsked();
    // An answer that would take the reply past its bound is left for the next message.
    if (done > 0 && out.data().size() + 4 + answer.size() > protocol::kMaxBatchBlock) break;
    out.u16(rc).u16(static_cast<uint16_t>(answer.size())).bytes(answer);
    ++done;
  }
  readBatchOpen_ = false;
  reply = out.data();
  reply[0] = done;
  return 0;
}

uint16_t Connection::beginUnit(protocol::BlockReader& in) {
  if (!in.atEnd()) return code::kMalformedRequest;
  if (unit_ || !currentCaller().loggedIn()) return code::kFailure;
  // The write lock is taken now, so that every request of the unit finds the database as
  // the unit left it; other connections wait for the unit's end (bounded by the busy
  // timeout).
  auto unit = std::make_unique<Transaction>(*db_, true);
  if (!unit->begun()) return code::kServerFailure;
  unit_ = std::move(unit);
  return 0;
}

uint16_t Connection::endUnit(protocol::BlockReader& in) {
  const uint8_t commit = in.u8();
  if (!in.ok() || !in.atEnd()) return code::kMalformedRequest;
  if (!unit_) return code::kFailure;
  std::unique_ptr<Transaction> unit = std::move(unit_);
  const bool committed = commit != 0 && unit->commit();
  unit.reset();
  // What the unit did is not what the kept caller may have been read from any more.
  caller_.reset();
  if (committed) return 0;
  reloadLogin();
  return commit != 0 ? code::kServerFailure : 0;
}

const Caller& Connection::currentCaller() {
  // The version is read before the caller: a commit between the two makes the next
  // request read the caller again, never keep an older one.
  const int64_t version = db_->dataVersion();
  if (!caller_ || callerObject_ != session_.objectId || version < 0 ||
      version != callerDataVersion_ || callerChanges_ != db_->callerChanges()) {
    caller_ = loadCaller(*db_, session_.objectId);
    callerObject_ = session_.objectId;
    callerDataVersion_ = version;
    callerChanges_ = db_->callerChanges();
  }
  return *caller_;
}

void Connection::reloadLogin() {
  auto s = db_->prepare("SELECT object_id FROM connections WHERE number=?");
  s.bind(1, session_.number);
  const uint32_t recorded = s.step() ? static_cast<uint32_t>(s.integer(0)) : 0;
  if (recorded != session_.objectId) {
    session_.objectId = recorded;
    freeTemporaryHandles(session_);
  }
}

uint16_t Connection::addingRunLock(protocol::BlockReader& in) {
  const uint8_t take = in.u8();
  if (!in.ok() || !in.atEnd()) return code::kMalformedRequest;
  if (unit_) return code::kFailure;
  Transaction tx(*db_, true);
  if (!tx.begun()) return code::kServerFailure;
  const std::string mine = std::to_string(session_.number) + " " + std::to_string(getpid());
  const std::string holder = metaText(*db_, kRunLockKey);
  if (take == 0) {
    if (holder != mine) return 0;
    auto del = db_->prepare("DELETE FROM meta WHERE key=?");
    del.bind(1, kRunLockKey);
    return del.run() && tx.commit() ? 0 : code::kServerFailure;
  }
  if (!loadCaller(*db_, session_.objectId).loggedIn()) return code::kFailure;
  if (holder == mine) return 0;
  if (!holder.empty() && runLockHolderAlive(*db_, holder)) return code::kRunLocked;
  return setMeta(*db_, kRunLockKey, mine) && tx.commit() ? 0 : code::kServerFailure;
}

uint16_t Connection::dispatch(uint8_t function, const std::vector<uint8_t>& block,
                              std::vector<uint8_t>& reply) {
  protocol::BlockReader in = protocol::BlockReader::request(block);
  uint8_t sub = in.u8();
  if (!in.ok()) return code::kMalformedRequest;
  if (function == protocol::kFunctionService) {
    // The requests that shape transactions are the connection's own.
    switch (sub) {
      case protocol::service::kBeginUnit: return beginUnit(in);
      case protocol::service::kEndUnit: return endUnit(in);
      case protocol::service::kAddingRunLock: return addingRunLock(in);
      case protocol::service::kRequestBatch: return requestBatch(in, reply);
      case protocol::service::kReadBatch: return readBatch(in, reply);
      default: break;
    }
  }
  auto it = table().find(Key{function, sub});
  if (it == table().end()) return code::kUnknownRequest;
  const HandlerEntry& entry = it->second;

  // Outside a unit a request is one transaction; inside, a savepoint, so that a failed
  // request leaves the unit as it was.
  std::optional<Transaction> tx;
  std::optional<Savepoint> step;
  if (readBatchOpen_) {
    // A read of a read batch runs in the batch's transaction.
    if (entry.writes) return code::kMalformedRequest;
  } else if (unit_) {
    step.emplace(*db_);
    if (!step->begun()) return code::kServerFailure;
  } else {
    tx.emplace(*db_, entry.writes);
    if (!tx->begun()) return code::kServerFailure;
  }
  protocol::BlockWriter out;
  Request r{*db_, files_, session_, currentCaller(), in, out, {}, false};
  if (session_.objectId != 0 && r.caller.id == 0) {
    // The object was deleted while logged in: the connection is logged out.
    session_.objectId = 0;
    freeTemporaryHandles(session_);
  }
  uint16_t rc = entry.handler(r);
  if ((rc == 0 || r.commitOnFailure) && !readBatchOpen_) {
    if (!(unit_ ? step->release() : tx->commit())) return code::kServerFailure;
  }
  if (rc != 0) return rc;
  if (r.loginAs) {
    if (*r.loginAs != session_.objectId) freeTemporaryHandles(session_);
    session_.objectId = *r.loginAs;
  }
  reply = out.data();
  return 0;
}

void freeTemporaryHandles(SessionState& s) {
  for (auto it = s.handles.begin(); it != s.handles.end();) {
    it = it->second.temporary ? s.handles.erase(it) : std::next(it);
  }
}

uint16_t placeOf(Request& r, uint8_t handle, const std::string& path, Place& out) {
  const DirHandle* base = nullptr;
  if (handle != 0) {
    auto it = r.session.handles.find(handle);
    if (it == r.session.handles.end()) return code::kBadDirectoryHandle;
    base = &it->second;
  }
  FileSystem fsys(r.db, r.files, r.caller);
  if (path.empty()) {
    if (!base) return code::kInvalidPath;
    out = base->place;
    return 0;
  }
  return fsys.parse(path, base, out);
}

uint16_t patternPlaceOf(Request& r, uint8_t handle, const std::string& path, Place& dir,
                        std::string& pattern) {
  const DirHandle* base = nullptr;
  if (handle != 0) {
    auto it = r.session.handles.find(handle);
    if (it == r.session.handles.end()) return code::kBadDirectoryHandle;
    base = &it->second;
  }
  FileSystem fsys(r.db, r.files, r.caller);
  if (uint16_t rc = fsys.parsePattern(path, base, dir, pattern)) return rc;
  if (pattern.empty()) pattern = "*";
  return 0;
}

uint16_t dosDate(std::time_t t) {
  if (t <= 0) return 0;
  std::tm tm = lc::localTime(t);
  int year = tm.tm_year + 1900 - 1980;
  if (year < 0) return 0;
  return static_cast<uint16_t>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

uint16_t dosTime(std::time_t t) {
  if (t <= 0) return 0;
  std::tm tm = lc::localTime(t);
  return static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

uint16_t allocHandle(Request& r, uint8_t source, const std::string& path, bool temporary) {
  if (!r.caller.loggedIn()) return code::kNoDirectoryRights;
  Place place;
  if (uint16_t rc = placeOf(r, source, path, place)) return rc;
  FileSystem fsys(r.db, r.files, r.caller);
  HostPlace host;
  if (uint16_t rc = fsys.resolve(place, host)) return rc;
  if (!host.exists || !host.isDir) return code::kInvalidPath;
  uint8_t number = 1;
  while (r.session.handles.count(number)) {
    if (number == 255) return code::kFailure;
    ++number;
  }
  r.session.handles[number] = DirHandle{place, temporary};
  uint16_t rights = fsys.rights(place);
  r.out.u8(number).u8(static_cast<uint8_t>(rights > 0xFF ? 0xFF : rights));
  return 0;
}

}  // namespace server
}  // namespace brivane
