#include "connection.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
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
                           &connectionHandlers()}) {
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

}  // namespace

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
  if (session_.number == 0) return;
  auto del = db_->prepare("DELETE FROM connections WHERE number=? AND pid=?");
  del.bind(1, session_.number).bind(2, static_cast<int64_t>(getpid()));
  del.run();
}

uint8_t Connection::request(uint8_t function, const std::vector<uint8_t>& block,
                            std::vector<uint8_t>& reply) {
  reply.clear();
  try {
    lastCode_ = dispatch(function, block, reply);
  } catch (...) {
    // Nothing crosses the seam but a completion code.
    reply.clear();
    lastCode_ = code::kServerFailure;
  }
  if (lastCode_ != 0) reply.clear();
  return code::lowByte(lastCode_);
}

uint16_t Connection::dispatch(uint8_t function, const std::vector<uint8_t>& block,
                              std::vector<uint8_t>& reply) {
  protocol::BlockReader in = protocol::BlockReader::request(block);
  uint8_t sub = in.u8();
  if (!in.ok()) return code::kMalformedRequest;
  auto it = table().find(Key{function, sub});
  if (it == table().end()) return code::kUnknownRequest;
  const HandlerEntry& entry = it->second;

  Transaction tx(*db_, entry.writes);
  if (!tx.begun()) return code::kServerFailure;
  protocol::BlockWriter out;
  Request r{*db_, files_, session_, loadCaller(*db_, session_.objectId), in, out, {}, false};
  if (session_.objectId != 0 && r.caller.id == 0) {
    // The object was deleted while logged in: the connection is logged out.
    session_.objectId = 0;
    freeTemporaryHandles(session_);
  }
  uint16_t rc = entry.handler(r);
  if (rc == 0 || r.commitOnFailure) {
    if (!tx.commit()) return code::kServerFailure;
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
