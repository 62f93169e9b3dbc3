#include "store.h"

#include "protocol.h"

namespace brivane {
namespace server {

bool Caller::may(uint8_t level, uint32_t objectId) const {
  if (server) return true;
  switch (level) {
    case protocol::kAccessAnyone: return true;
    case protocol::kAccessLoggedIn: return loggedIn();
    case protocol::kAccessObject: return loggedIn() && (id == objectId || supervisor);
    case protocol::kAccessSupervisor: return supervisor;
    default: return false;
  }
}

uint8_t Caller::accessLevel() const {
  if (server) return 4;
  if (supervisor) return 3;
  return loggedIn() ? 1 : 0;
}

namespace {

const char* const kSchema[] = {
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    // Objects: ids come from meta.next_object_id and are never reused.
    "CREATE TABLE objects(id INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER NOT NULL,"
    " dynamic INTEGER NOT NULL, security INTEGER NOT NULL, UNIQUE(name, type))",
    "CREATE INDEX objects_by_type ON objects(type, id)",
    "CREATE TABLE properties(object_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL, flags INTEGER NOT NULL, security INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " PRIMARY KEY(object_id, name)) WITHOUT ROWID",
    // Item values, one row per 128-byte segment.
    "CREATE TABLE segments(object_id INTEGER NOT NULL, property TEXT NOT NULL,"
    " segment INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(object_id, property, segment),"
    " FOREIGN KEY(object_id, property) REFERENCES properties(object_id, name) ON DELETE CASCADE)"
    " WITHOUT ROWID",
    // Set members in the order they were added; a deleted object leaves every set.
    "CREATE TABLE members(object_id INTEGER NOT NULL, property TEXT NOT NULL, seq INTEGER NOT NULL,"
    " member_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,"
    " PRIMARY KEY(object_id, property, seq), UNIQUE(object_id, property, member_id),"
    " FOREIGN KEY(object_id, property) REFERENCES properties(object_id, name) ON DELETE CASCADE)"
    " WITHOUT ROWID",
    "CREATE INDEX members_by_member ON members(member_id)",
    "CREATE TABLE volumes(number INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)",
    // What the server knows of a file or directory beyond the host file system: its owner,
    // attributes, creation and archive times. The row id is the entry number.
    "CREATE TABLE entries(id INTEGER PRIMARY KEY, volume INTEGER NOT NULL, path TEXT NOT NULL,"
    " is_dir INTEGER NOT NULL, owner_id INTEGER, attributes INTEGER NOT NULL DEFAULT 0,"
    " created INTEGER NOT NULL DEFAULT 0, archived INTEGER NOT NULL DEFAULT 0,"
    " max_rights INTEGER NOT NULL DEFAULT 255, UNIQUE(volume, path))",
    "CREATE INDEX entries_by_owner ON entries(owner_id, volume)",
    "CREATE TABLE trustees(volume INTEGER NOT NULL, path TEXT NOT NULL,"
    " object_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,"
    " rights INTEGER NOT NULL, PRIMARY KEY(volume, path, object_id)) WITHOUT ROWID",
    "CREATE INDEX trustees_by_object ON trustees(object_id, volume, path)",
    "CREATE TABLE limits(object_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,"
    " volume INTEGER NOT NULL, blocks INTEGER NOT NULL, PRIMARY KEY(object_id, volume))"
    " WITHOUT ROWID",
    "CREATE TABLE jobs(queue_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,"
    " job_number INTEGER NOT NULL, seq INTEGER NOT NULL, owner_id INTEGER NOT NULL,"
    " record BLOB NOT NULL, PRIMARY KEY(queue_id, job_number)) WITHOUT ROWID",
    "CREATE INDEX jobs_in_order ON jobs(queue_id, seq)",
    "CREATE TABLE printers(number INTEGER PRIMARY KEY,"
    " queue_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE)",
    // Live connections of every process on this server (pid: the process that holds it).
    "CREATE TABLE connections(number INTEGER PRIMARY KEY, pid INTEGER NOT NULL,"
    " object_id INTEGER NOT NULL DEFAULT 0, login_time INTEGER NOT NULL DEFAULT 0)",
};

}  // namespace

bool createSchema(Database& db) {
  for (const char* sql : kSchema) {
    if (!db.exec(sql)) return false;
  }
  return setMeta(db, "schema_version", std::to_string(kSchemaVersion));
}

int schemaVersion(Database& db) {
  auto s = db.prepare("SELECT value FROM meta WHERE key='schema_version'");
  if (!s.valid() || !s.step()) return 0;
  return static_cast<int>(std::stol(s.text(0)));
}

std::string metaText(Database& db, const std::string& key, const std::string& fallback) {
  auto s = db.prepare("SELECT value FROM meta WHERE key=?");
  s.bind(1, key);
  return s.step() ? s.text(0) : fallback;
}

int64_t metaInt(Database& db, const std::string& key, int64_t fallback) {
  std::string v = metaText(db, key, "");
  if (v.empty()) return fallback;
  return std::stoll(v);
}

bool setMeta(Database& db, const std::string& key, const std::string& value) {
  auto s = db.prepare("INSERT INTO meta(key, value) VALUES(?, ?)"
                      " ON CONFLICT(key) DO UPDATE SET value=excluded.value");
  s.bind(1, key).bind(2, value);
  return s.run();
}

Caller loadCaller(Database& db, uint32_t objectId) {
  Caller c;
  if (objectId == 0) return c;
  auto exists = db.prepare("SELECT 1 FROM objects WHERE id=?");
  exists.bind(1, objectId);
  if (!exists.step()) return c;
  c.id = objectId;
  c.equals.push_back(objectId);
  auto eq = db.prepare(
      "SELECT member_id FROM members WHERE object_id=? AND property='SECURITY_EQUALS'");
  eq.bind(1, objectId);
  while (eq.step()) c.equals.push_back(static_cast<uint32_t>(eq.integer(0)));
  auto supervisor = static_cast<uint32_t>(metaInt(db, "supervisor_id", 0));
  for (uint32_t id : c.equals) {
    if (id == supervisor) c.supervisor = true;
  }
  return c;
}

Caller serverCaller() {
  Caller c;
  c.server = true;
  c.supervisor = true;
  return c;
}

}  // namespace server
}  // namespace brivane
