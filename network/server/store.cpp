/*
 * Holds the store every server part shares: permission checks for a caller, the SQLite schema, the
 * meta entries and the checks a database must pass before a server reads it. createSchema runs the
 * kSchema statements in array order and records the schema version last through setMeta.
 * checkDatabase reads the schema version and the required meta entries first; only with `thorough`
 * does it go on to SQLite's quick_check, every condition in kRowRules and the foreign key check.
 * loadCaller builds a Caller from the objects and members tables and compares its equivalences
 * with the supervisor id kept in meta.
 */
#include "store.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "protocol.h"

namespace brivane {
namespace server {

// A server caller passes every level before the switch is reached. Any level outside the four
// cases is refused, so an unknown security nibble never grants access.
bool Caller::may(uint8_t level, uint32_t objectId) const {
  if (server) return true;
  switch (level) {
    case protocol::kAccessAnyone: return true;
    case protocol::kAccessLoggedIn: return loggedIn();
    // For example, a logged-in caller with id 7 passes on object 7, but on object 9 only if it is
    // a supervisor.
    case protocol::kAccessObject: return loggedIn() && (id == objectId || supervisor);
    case protocol::kAccessSupervisor: return supervisor;
    default: return false;
  }
}

// The server test comes first because serverCaller sets both `server` and `supervisor`. Level 2 is
// never returned.
uint8_t Caller::accessLevel() const {
  if (server) return 4;
  if (supervisor) return 3;
  return loggedIn() ? 1 : 0;
}

namespace {

// Run one by one, in this order, by createSchema. The ON DELETE CASCADE clauses tie properties,
// segments, set memberships, trustees, limits, jobs and printers to their object, so that deleting
// an object takes all of them with it.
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

// Stops at the first statement that fails and returns false. The schema version is written only
// after every table exists, so a database that was never completed has no version, and
// checkDatabase reports it as not a server database.
bool createSchema(Database& db) {
  for (const char* sql : kSchema) {
    if (!db.exec(sql)) return false;
  }
  // Written as decimal text, which is the form parseStoredInt reads back.
  return setMeta(db, "schema_version", std::to_string(kSchemaVersion));
}

namespace {

// A number as the server writes it into the meta table: an optional "-" and decimal
// digits, nothing else, within 64 bits.
std::optional<int64_t> parseStoredInt(const std::string& text) {
  // from_chars accepts a leading "-" but no "+" or spaces. A value too large for 64 bits sets ec
  // and so reads as no number.
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [rest, ec] = std::from_chars(text.data(), end, value);
  // `rest != end` refuses trailing characters: "12a" gives nullopt, "-3" gives -3.
  if (text.empty() || ec != std::errc() || rest != end) return std::nullopt;
  return value;
}

// What the server relies on in every row it reads: the kind of each column and the
// ranges the protocol gives the values. A row that breaks them was not written by a
// server of this network.
struct RowRule {
  // Named only through the constant table below, because checkDatabase pastes it into its query
  // text.
  const char* table;
  // Placed in a WHERE clause, so a single matching row is enough to refuse the database. The
  // typeof tests are there because SQLite keeps whatever type a row was written with, whatever the
  // declared type of the column.
  const char* broken;  // a condition true for a row that breaks the rules
};

const RowRule kRowRules[] = {
    {"meta", "typeof(key)!='text' OR typeof(value)!='text'"},
    {"objects",
     "typeof(id)!='integer' OR id<1 OR id>4294967295 OR typeof(name)!='text' OR"
     " length(name)<1 OR length(name)>47 OR typeof(type)!='integer' OR type<0 OR type>65535 OR"
     " typeof(dynamic)!='integer' OR dynamic NOT IN (0,1) OR typeof(security)!='integer' OR"
     " security<0 OR security>255"},
    {"properties",
     "typeof(object_id)!='integer' OR typeof(name)!='text' OR length(name)<1 OR"
     " length(name)>15 OR typeof(flags)!='integer' OR flags<0 OR flags>255 OR"
     " typeof(security)!='integer' OR security<0 OR security>255 OR typeof(seq)!='integer'"},
    {"segments",
     "typeof(object_id)!='integer' OR typeof(property)!='text' OR typeof(segment)!='integer'"
     " OR segment<1 OR segment>255 OR typeof(data)!='blob' OR length(data)>128"},
    {"members",
     "typeof(object_id)!='integer' OR typeof(property)!='text' OR typeof(seq)!='integer' OR"
     " typeof(member_id)!='integer' OR member_id<1 OR member_id>4294967295"},
    {"volumes",
     "typeof(number)!='integer' OR number<0 OR number>31 OR typeof(name)!='text' OR"
     " length(name)<1 OR length(name)>15"},
    {"entries",
     "typeof(id)!='integer' OR typeof(volume)!='integer' OR volume<0 OR volume>31 OR"
     " typeof(path)!='text' OR typeof(is_dir)!='integer' OR is_dir NOT IN (0,1) OR"
     " (owner_id IS NOT NULL AND typeof(owner_id)!='integer') OR"
     " typeof(attributes)!='integer' OR attributes<0 OR attributes>4294967295 OR"
     " typeof(created)!='integer' OR typeof(archived)!='integer' OR"
     " typeof(max_rights)!='integer' OR max_rights<0 OR max_rights>65535"},
    {"trustees",
     "typeof(volume)!='integer' OR volume<0 OR volume>31 OR typeof(path)!='text' OR"
     " typeof(object_id)!='integer' OR typeof(rights)!='integer' OR rights<0 OR"
     " rights>65535"},
    {"limits",
     "typeof(object_id)!='integer' OR typeof(volume)!='integer' OR volume<0 OR volume>31 OR"
     " typeof(blocks)!='integer' OR blocks<0 OR blocks>4294967295"},
    {"jobs",
     "typeof(queue_id)!='integer' OR typeof(job_number)!='integer' OR job_number<0 OR"
     " job_number>65535 OR typeof(seq)!='integer' OR typeof(owner_id)!='integer' OR"
     " typeof(record)!='blob'"},
    {"printers",
     "typeof(number)!='integer' OR number<0 OR number>255 OR typeof(queue_id)!='integer'"},
    {"connections",
     "typeof(number)!='integer' OR number<1 OR number>250 OR typeof(pid)!='integer' OR"
     " typeof(object_id)!='integer' OR typeof(login_time)!='integer'"},
};

// The meta entries every server database holds, and those holding numbers.
const char* const kMetaTexts[] = {"server_name"};
// These must be present and must parse. A missing one reads as "" and is therefore reported as not
// a number.
const char* const kMetaNumbers[] = {"next_object_id", "supervisor_id"};
// These may be absent, because they are read with the fallback "0", but when one is present it
// must parse.
const char* const kMetaOptionalNumbers[] = {"max_connections", "extended_directory"};

}  // namespace

// Returns 0 when the statement cannot be prepared or no row exists. Returns -1 when the text does
// not parse or lies outside 1..INT32_MAX; a stored "0", for example, gives -1, not 0.
int schemaVersion(Database& db) {
  auto s = db.prepare("SELECT value FROM meta WHERE key='schema_version'");
  if (!s.valid() || !s.step()) return 0;
  auto v = parseStoredInt(s.text(0));
  return v && *v > 0 && *v <= INT32_MAX ? static_cast<int>(*v) : -1;
}

// A missing key and a failed step both give the fallback; this function cannot tell them apart.
std::string metaText(Database& db, const std::string& key, const std::string& fallback) {
  auto s = db.prepare("SELECT value FROM meta WHERE key=?");
  s.bind(1, key);
  return s.step() ? s.text(0) : fallback;
}

int64_t metaInt(Database& db, const std::string& key, int64_t fallback) {
  // checkDatabase refuses a database whose numbers do not read; should one go bad while
  // a server runs, it reads as missing rather than ending the process.
  return parseStoredInt(metaText(db, key, "")).value_or(fallback);
}

// knownSupervisor doubles as the "not read yet" mark. If meta holds no supervisor_id, the read
// gives 0 and meta is read again on every call.
uint32_t supervisorId(Database& db) {
  if (db.knownSupervisor == 0) {
    db.knownSupervisor = static_cast<uint32_t>(metaInt(db, "supervisor_id"));
  }
  return db.knownSupervisor;
}

// The checks run cheapest first, and the first problem found is returned. Each message begins with
// "it" or "its" and refers to the database.
std::string checkDatabase(Database& db, bool thorough) {
  auto version = db.prepare("SELECT value FROM meta WHERE key='schema_version'");
  if (!version.valid()) return "it is not a server database (" + db.lastError() + ")";
  // A step that returns no row is either a failed read or a missing key; failed() decides which
  // message is returned.
  if (!version.step()) {
    return version.failed() ? "it cannot be read (" + db.lastError() + ")"
                            : "it is not a server database (it has no schema version)";
  }
  // Kept for the message, which shows at most 20 characters of it. The statement is reset before
  // schemaVersion reads the same row through a statement of its own.
  const std::string versionText = version.text(0);
  version.reset();
  // This catches both another version, such as "2", and a version that is not a number, which
  // schemaVersion reports as -1.
  if (schemaVersion(db) != kSchemaVersion) {
    return "its schema version \"" + versionText.substr(0, 20) + "\" is not " +
           std::to_string(kSchemaVersion) + ", the one this program reads";
  }
  // An empty server_name counts as missing, since metaText returns "" both for an absent row and
  // for an empty value.
  for (const char* key : kMetaTexts) {
    if (metaText(db, key).empty()) return std::string("it has no ") + key;
  }
  for (const char* key : kMetaNumbers) {
    if (!parseStoredInt(metaText(db, key)))
      return std::string("its ") + key + " is not a number";
  }
  for (const char* key : kMetaOptionalNumbers) {
    const std::string value = metaText(db, key, "0");
    if (!parseStoredInt(value)) return std::string("its ") + key + " is not a number";
  }
  // The quick check stops here, before any step that reads the whole database.
  if (!thorough) return {};
  // With the argument 1, quick_check returns a single row: "ok" when it finds nothing, otherwise
  // the first problem, which is put into the message.
  auto check = db.prepare("PRAGMA quick_check(1)");
  if (!check.valid() || !check.step()) return "it cannot be checked (" + db.lastError() + ")";
  if (check.text(0) != "ok") return "it is damaged (" + check.text(0) + ")";
  check.reset();
  // For each table, a statement that fails to prepare means a missing table or column, a returned
  // row means a broken value, and a failed step means the table could not be read.
  for (const RowRule& rule : kRowRules) {
    auto rows = db.prepare(std::string("SELECT 1 FROM ") + rule.table + " WHERE " + rule.broken +
                           " LIMIT 1");
    if (!rows.valid()) return std::string("its table ") + rule.table + " is not as expected";
    if (rows.step()) return std::string("its table ") + rule.table + " holds a value out of place";
    if (rows.failed()) return std::string("its table ") + rule.table + " cannot be read";
  }
  auto keys = db.prepare("PRAGMA foreign_key_check");
  if (!keys.valid()) return "it cannot be checked (" + db.lastError() + ")";
  if (keys.step()) return "its table " + keys.text(0) + " refers to rows that are not there";
  return {};
}

// An upsert: it inserts the key, or replaces the value of a key that already exists.
bool setMeta(Database& db, const std::string& key, const std::string& value) {
  auto s = db.prepare("INSERT INTO meta(key, value) VALUES(?, ?)"
                      " ON CONFLICT(key) DO UPDATE SET value=excluded.value");
  s.bind(1, key).bind(2, value);
  return s.run();
}

// An id of 0, or the id of an object that no longer exists, returns the default Caller, which is
// not logged in.
Caller loadCaller(Database& db, uint32_t objectId) {
  Caller c;
  if (objectId == 0) return c;
  auto exists = db.prepare("SELECT 1 FROM objects WHERE id=?");
  exists.bind(1, objectId);
  if (!exists.step()) return c;
  c.id = objectId;
  // The object itself comes first in `equals`, followed by its SECURITY_EQUALS members in whatever
  // order the query returns them.
  c.equals.push_back(objectId);
  auto eq = db.prepare(
      "SELECT member_id FROM members WHERE object_id=? AND property='SECURITY_EQUALS'");
  eq.bind(1, objectId);
  while (eq.step()) c.equals.push_back(static_cast<uint32_t>(eq.integer(0)));
  // This reads meta directly rather than through the supervisorId cache. If supervisor_id is
  // missing it reads as 0, and since ids start at 1, nobody is made a supervisor.
  auto supervisor = static_cast<uint32_t>(metaInt(db, "supervisor_id", 0));
  for (uint32_t id : c.equals) {
    if (id == supervisor) c.supervisor = true;
  }
  return c;
}

// The id stays 0, yet loggedIn() is still true through the `server` flag, and `equals` is empty.
Caller serverCaller() {
  Caller c;
  c.server = true;
  c.supervisor = true;
  return c;
}

}  // namespace server
}  // namespace brivane
