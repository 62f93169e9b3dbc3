// What every part of the server works with: where a server's files are, who a request
// runs as, and the database schema.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "database.h"

namespace brivane {
namespace server {

// A server's data folder: DIR/NAME holds bindery.db, volumes/<VOLUME>/ and queues/.
struct ServerFiles {
  std::string name;             // the server's name, upper case
  std::filesystem::path root;   // its data folder
  std::filesystem::path database() const { return root / "bindery.db"; }
  std::filesystem::path volumes() const { return root / "volumes"; }
  std::filesystem::path queues() const { return root / "queues"; }
};

// The object a request runs as. `server` is the server acting for itself (set-up, the
// network's tool): it passes every check, including level 4.
struct Caller {
  uint32_t id = 0;               // 0: not logged in
  bool supervisor = false;
  bool server = false;
  std::vector<uint32_t> equals;  // the object and its security equivalences
  bool loggedIn() const { return id != 0 || server; }
  // May this caller act at `level` (a security nibble) on the object `objectId`?
  bool may(uint8_t level, uint32_t objectId) const;
  // 0 not logged in, 1 logged in, 3 supervisor, 4 server.
  uint8_t accessLevel() const;
};

constexpr int kSchemaVersion = 1;

// Creates the tables of a new database and records the schema version.
bool createSchema(Database& db);
// The schema version recorded in the database, 0 when none, -1 when it is not a number.
int schemaVersion(Database& db);

// What is wrong with a server database, empty when nothing is: not a server database,
// another schema version, meta entries missing or not numbers; with `thorough` also
// damage SQLite finds, values of the wrong kind or out of their range and rows that
// refer to missing rows. A damaged database is refused rather than read: the servers'
// readers rely on what is checked here. The thorough check reads the whole database.
std::string checkDatabase(Database& db, bool thorough);

std::string metaText(Database& db, const std::string& key, const std::string& fallback = "");
int64_t metaInt(Database& db, const std::string& key, int64_t fallback = 0);
bool setMeta(Database& db, const std::string& key, const std::string& value);
// The supervisor's object id: made with the server and never changed, so read once per
// connection.
uint32_t supervisorId(Database& db);

// The caller for a logged-in object (or 0): its security equivalences and whether it is a
// supervisor. An object that no longer exists is not logged in.
Caller loadCaller(Database& db, uint32_t objectId);
Caller serverCaller();

// Four bytes high first, as object ids travel.
inline void putId(uint8_t* out, uint32_t id) {
  out[0] = static_cast<uint8_t>(id >> 24);
  out[1] = static_cast<uint8_t>(id >> 16);
  out[2] = static_cast<uint8_t>(id >> 8);
  out[3] = static_cast<uint8_t>(id);
}

}  // namespace server
}  // namespace brivane
