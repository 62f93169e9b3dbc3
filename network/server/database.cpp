#include "database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>

namespace brivane {
namespace server {

Statement::~Statement() {
  if (s_) {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
}

void Statement::reset() {
  if (s_) {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  failed_ = false;
}

Statement& Statement::bind(int index, int64_t v) {
  if (s_) sqlite3_bind_int64(s_, index, v);
  return *this;
}

Statement& Statement::bind(int index, const std::string& v) {
  if (s_) sqlite3_bind_text(s_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind(int index, const std::vector<uint8_t>& v) {
  if (s_) {
    sqlite3_bind_blob(s_, index, v.empty() ? "" : static_cast<const void*>(v.data()),
                      static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (s_) sqlite3_bind_null(s_, index);
  return *this;
}

bool Statement::step() {
  if (!s_ || failed_) return false;
  int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failed_ = true;
  return false;
}

bool Statement::run() {
  if (!s_) return false;
  int rc = sqlite3_step(s_);
  while (rc == SQLITE_ROW) rc = sqlite3_step(s_);
  failed_ = rc != SQLITE_DONE;
  return !failed_;
}

int64_t Statement::integer(int col) const { return sqlite3_column_int64(s_, col); }

std::string Statement::text(int col) const {
  const auto* p = sqlite3_column_text(s_, col);
  int n = sqlite3_column_bytes(s_, col);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

std::vector<uint8_t> Statement::blob(int col) const {
  const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s_, col));
  int n = sqlite3_column_bytes(s_, col);
  return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}

bool Statement::isNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }

std::unique_ptr<Database> Database::open(const std::filesystem::path& file, bool create,
                                         std::string* error) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (create) flags |= SQLITE_OPEN_CREATE;
  // The database holds password digests: its files are created for the owner only.
  mode_t old = umask(077);
  int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    umask(old);
    if (error) *error = db ? sqlite3_errmsg(db) : "cannot open database";
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<Database> d(new Database(db));
  sqlite3_busy_timeout(db, 10000);
  bool ok = d->exec("PRAGMA journal_mode=WAL") && d->exec("PRAGMA synchronous=NORMAL") &&
            d->exec("PRAGMA foreign_keys=ON");
  umask(old);
  if (!ok) {
    if (error) *error = d->lastError();
    return nullptr;
  }
  return d;
}

Database::~Database() {
  for (auto& [sql, s] : cache_) sqlite3_finalize(s);
  sqlite3_close(db_);
}

Statement Database::prepare(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) return Statement(it->second);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return Statement(nullptr);
  }
  cache_.emplace(sql, s);
  return Statement(s);
}

bool Database::exec(const std::string& sql) {
  return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Database::changes() const { return sqlite3_changes(db_); }
std::string Database::lastError() const { return sqlite3_errmsg(db_); }

namespace {
std::atomic<uint64_t> committedWrites{0};
std::atomic<uint64_t> committedReads{0};
}  // namespace

TransactionCounts transactionCounts() {
  return TransactionCounts{committedWrites.load(), committedReads.load()};
}

Transaction::Transaction(Database& db, bool write) : db_(db), write_(write) {
  begun_ = db_.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (begun_ && !done_) db_.exec("ROLLBACK");
}

bool Transaction::commit() {
  if (!begun_ || done_) return false;
  bool ok = db_.exec("COMMIT");
  if (!ok) db_.exec("ROLLBACK");
  done_ = true;
  if (ok) ++(write_ ? committedWrites : committedReads);
  return ok;
}

Savepoint::Savepoint(Database& db) : db_(db) { begun_ = db_.exec("SAVEPOINT request"); }

Savepoint::~Savepoint() {
  if (begun_ && !done_) db_.exec("ROLLBACK TO request; RELEASE request");
}

bool Savepoint::release() {
  if (!begun_ || done_) return false;
  done_ = true;
  if (db_.exec("RELEASE request")) return true;
  db_.exec("ROLLBACK TO request; RELEASE request");
  return false;
}

}  // namespace server
}  // namespace brivane
