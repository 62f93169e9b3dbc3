// Fuzzes the server's reading of its own database: each input damages a copy of a server
// database holding a user, a group member, trustees, limits and a print job, either by
// writing values of any kind into its rows or by changing bytes of the file, and the
// damaged database is then checked (checkDatabase) and, whenever a connection opens on
// it, served one request of every kind. Nothing may crash, whatever the file holds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "database.h"
#include "network.h"
#include "protocol.h"
#include "seed_requests.h"
#include "store.h"

namespace {

namespace fs = std::filesystem;
using brivane::testing::Req;

// The tables and columns a damage may write into.
struct Table {
  const char* name;
  std::vector<const char*> columns;
};

const Table kTables[] = {
    {"meta", {"key", "value"}},
    {"objects", {"id", "name", "type", "dynamic", "security"}},
    {"properties", {"object_id", "name", "flags", "security", "seq"}},
    {"segments", {"object_id", "property", "segment", "data"}},
    {"members", {"object_id", "property", "seq", "member_id"}},
    {"volumes", {"number", "name"}},
    {"entries", {"volume", "path", "is_dir", "owner_id", "attributes", "max_rights"}},
    {"trustees", {"volume", "path", "object_id", "rights"}},
    {"limits", {"object_id", "volume", "blocks"}},
    {"jobs", {"queue_id", "job_number", "seq", "owner_id", "record"}},
    {"printers", {"number", "queue_id"}},
    {"connections", {"number", "pid", "object_id", "login_time"}},
};

// Reads the fuzz input in turn; zeros once it is used up.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  int64_t number() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | byte();
    return static_cast<int64_t>(v);
  }
  std::vector<uint8_t> bytes() {
    const size_t n = byte();
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n && more(); ++i) out.push_back(byte());
    return out;
  }
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Fixture {
  fs::path dir;
  fs::path database;
  std::string pristine;
  std::vector<Req> requests;

  Fixture() {
    dir = fs::temp_directory_path() /
          ("brivane-dbfuzz-" + std::to_string(static_cast<long>(getpid())));
    fs::remove_all(dir);
    brivane::server::InitOptions o;
    o.server = "FUZZ";
    o.supervisorPassword = "secret";
    o.volumes = {"VOL1"};
    o.queues = {"LASER"};
    std::string error;
    if (!brivane::server::initServer(dir, o, &error)) std::abort();
    database = dir / "FUZZ" / "bindery.db";
    {
      auto net = brivane::server::Network::open(dir, &error);
      auto link = net ? net->connect("FUZZ", &error) : nullptr;
      if (!link) std::abort();
      namespace req = brivane::testing::req;
      std::vector<uint8_t> reply;
      // A user with properties, a group membership, a trustee, a limit and a job.
      for (const Req& r : {req::loginPlain("SUPERVISOR", "secret"),
                           req::createObject("JDOE", brivane::testing::kUser)})
        link->request(r.function, r.block, reply);
      auto db = brivane::server::Database::open(database, false, &error);
      if (!db) std::abort();
      auto id = [&db](const char* name) {
        auto s = db->prepare("SELECT id FROM objects WHERE name=?");
        s.bind(1, std::string(name));
        return s.step() ? static_cast<uint32_t>(s.integer(0)) : 0u;
      };
      const uint32_t user = id("JDOE"), queue = id("LASER");
      db.reset();
      for (const Req& r : brivane::testing::seedRequests(user, queue))
        link->request(r.function, r.block, reply);
      requests = brivane::testing::seedRequests(user, queue);
      requests.insert(requests.begin(), req::loginPlain("SUPERVISOR", "secret"));
    }
    auto db = brivane::server::Database::open(database, false, &error);
    if (!db || !db->exec("PRAGMA wal_checkpoint(TRUNCATE)")) std::abort();
    db.reset();
    pristine = readAll(database);
    if (pristine.empty()) std::abort();
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void restore() const {
    std::error_code ec;
    fs::remove(database.string() + "-wal", ec);
    fs::remove(database.string() + "-shm", ec);
    std::ofstream(database, std::ios::binary | std::ios::trunc) << pristine;
  }
};

// Writes values of any kind into rows of the tables.
void damageRows(Input& in, const fs::path& database) {
  std::string error;
  auto db = brivane::server::Database::open(database, false, &error);
  if (!db) return;
  db->exec("PRAGMA foreign_keys=OFF");
  while (in.more()) {
    const Table& t = kTables[in.byte() % std::size(kTables)];
    const std::string column = t.columns[in.byte() % t.columns.size()];
    const int64_t row = in.byte() % 8;
    auto s = db->prepare(std::string("UPDATE OR IGNORE ") + t.name + " SET " + column +
                         "=? WHERE " + column + " IN (SELECT " + column + " FROM " + t.name +
                         " LIMIT 1 OFFSET ?)");
    switch (in.byte() % 5) {
      case 0: s.bind(1, in.number()); break;
      case 1: s.bind(1, static_cast<int64_t>(static_cast<int8_t>(in.byte()))); break;
      case 2: {
        auto b = in.bytes();
        s.bind(1, std::string(b.begin(), b.end()));
        break;
      }
      case 3: s.bind(1, in.bytes()); break;
      default: s.bindNull(1); break;
    }
    s.bind(2, row);
    s.run();
  }
}

// Changes bytes of the database file itself.
void damageBytes(Input& in, const fs::path& database, const std::string& pristine) {
  std::string bytes = pristine;
  while (in.more()) {
    const size_t at = ((static_cast<size_t>(in.byte()) << 16) | (static_cast<size_t>(in.byte()) << 8) |
                       in.byte()) % bytes.size();
    bytes[at] = static_cast<char>(in.byte());
  }
  if (in.size % 7 == 0) bytes.resize(bytes.size() / 2);  // a file cut short
  std::ofstream(database, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  if (size < 1) return 0;
  fixture.restore();
  Input in{data + 1, size - 1};
  if (data[0] & 1) {
    damageBytes(in, fixture.database, fixture.pristine);
  } else {
    damageRows(in, fixture.database);
  }
  std::string error;
  if (auto db = brivane::server::Database::open(fixture.database, false, &error)) {
    brivane::server::checkDatabase(*db, true);
  }
  // Whatever the whole check says, a connection that opens is served: a database may be
  // damaged while a server runs.
  auto net = brivane::server::Network::open(fixture.dir, &error);
  auto link = net ? net->connect("FUZZ", &error) : nullptr;
  if (!link) return 0;
  std::vector<uint8_t> reply;
  for (const Req& r : fixture.requests) link->request(r.function, r.block, reply);
  return 0;
}
