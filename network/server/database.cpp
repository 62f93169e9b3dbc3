#include "database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace brivane {
namespace server {

// Copies a database's write-ahead log back into the database on a thread of its own, so
// that no request waits for the copy and its fsync. The connections of a process to one
// file share it: their own automatic checkpoints are off, and each commit that leaves the
// log longer than kCheckpointPages wakes the thread. The thread starts at the first such
// commit (a short-lived process never has one) and ends, after a last checkpoint, with
// the last connection. A commit does not wait for it: the log only grows while it runs.
class Checkpointer {
 public:
  static constexpr int kCheckpointPages = 1000;  // SQLite's own automatic interval

  explicit Checkpointer(std::filesystem::path file) : file_(std::move(file)) {}
  ~Checkpointer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // The one of this process for `file`, made when there is none.
  static std::shared_ptr<Checkpointer> forFile(const std::filesystem::path& file) {
    static std::mutex m;
    static std::map<std::filesystem::path, std::weak_ptr<Checkpointer>> all;
    std::lock_guard<std::mutex> lock(m);
    std::weak_ptr<Checkpointer>& slot = all[file];
    std::shared_ptr<Checkpointer> c = slot.lock();
    if (!c) {
      c = std::make_shared<Checkpointer>(file);
      slot = c;
    }
    return c;
  }

  // The WAL hook of every connection that shares this checkpointer.
  static int logGrew(void* self, sqlite3*, const char*, int pages) {
    if (pages >= kCheckpointPages) static_cast<Checkpointer*>(self)->wake();
    return SQLITE_OK;
  }

 private:
  void wake() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
      due_ = true;
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
  }

  void run() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // Without a connection of its own the log is left to SQLite's checkpoint when the
      // last connection closes; nothing is lost, the log only grows.
      sqlite3_close(db);
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return due_ || stop_; });
      const bool last = stop_;
      due_ = false;
      lock.unlock();
      // PASSIVE: copies what no reader needs and never keeps a writer waiting.
      sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
      if (last) break;
    }
    lock.unlock();
    sqlite3_close(db);
  }

  std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stop_ = false;
  std::thread thread_;
};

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
  // The log is checkpointed off the request path (this replaces the automatic
  // checkpoint). A database named by a relative path keeps it in the request path.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (!ec) {
    d->checkpointer_ = Checkpointer::forFile(absolute.lexically_normal());
    sqlite3_wal_hook(db, &Checkpointer::logGrew, d->checkpointer_.get());
  }
  return d;
}

Database::~Database() {
  sqlite3_wal_hook(db_, nullptr, nullptr);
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

int64_t Database::dataVersion() {
  auto s = prepare("PRAGMA data_version");
  return s.step() ? s.integer(0) : -1;
}

namespace {
std::atomic<uint64_t> committedWrites{0};
std::atomic<uint64_t> committedReads{0};
}  // namespace

TransactionCounts transactionCounts() {
  return TransactionCounts{committedWrites.load(), committedReads.load()};
}

// BEGIN, COMMIT and ROLLBACK run as prepared statements: every request has them.
Transaction::Transaction(Database& db, bool write) : db_(db), write_(write) {
  begun_ = db_.prepare(write ? "BEGIN IMMEDIATE" : "BEGIN").run();
}

Transaction::~Transaction() {
  if (begun_ && !done_) db_.prepare("ROLLBACK").run();
}

bool Transaction::commit() {
  if (!begun_ || done_) return false;
  bool ok = db_.prepare("COMMIT").run();
  if (!ok) db_.prepare("ROLLBACK").run();
  done_ = true;
  if (ok) ++(write_ ? committedWrites : committedReads);
  return ok;
}

Savepoint::Savepoint(Database& db) : db_(db) {
  begun_ = db_.prepare("SAVEPOINT request").run();
}

Savepoint::~Savepoint() {
  if (begun_ && !done_) db_.exec("ROLLBACK TO request; RELEASE request");
}

bool Savepoint::release() {
  if (!begun_ || done_) return false;
  done_ = true;
  if (db_.prepare("RELEASE request").run()) return true;
  db_.exec("ROLLBACK TO request; RELEASE request");
  return false;
}

}  // namespace server
}  // namespace brivane
