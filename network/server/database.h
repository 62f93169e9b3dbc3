// A thin RAII layer over SQLite: one Database per connection to a server's database file,
// prepared statements cached by their text, and transactions that roll back unless
// committed. Nothing here throws: failures come back as false / SQLite result codes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace brivane {
namespace server {

class Statement {
 public:
  explicit Statement(sqlite3_stmt* s) : s_(s) {}
  Statement(Statement&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();  // resets the cached statement for its next use

  bool valid() const { return s_ != nullptr; }
  // Makes the statement ready to bind and run again.
  void reset();
  Statement& bind(int index, int64_t v);
  Statement& bind(int index, const std::string& v);
  Statement& bind(int index, const std::vector<uint8_t>& v);
  Statement& bindNull(int index);
  // Advances to the next row: true while there is one. A failure ends the rows and is
  // reported by failed().
  bool step();
  // Runs a statement that returns no rows; true on success.
  bool run();
  bool failed() const { return failed_; }

  int64_t integer(int col) const;
  std::string text(int col) const;
  std::vector<uint8_t> blob(int col) const;
  bool isNull(int col) const;

 private:
  sqlite3_stmt* s_;
  bool failed_ = false;
};

class Checkpointer;

class Database {
 public:
  // Opens (creating when asked) the database file: WAL, synchronous NORMAL, foreign keys
  // on, a busy timeout so that several connections and processes wait for each other.
  static std::unique_ptr<Database> open(const std::filesystem::path& file, bool create,
                                        std::string* error);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // A cached prepared statement; an invalid Statement when the text does not compile.
  Statement prepare(const std::string& sql);
  bool exec(const std::string& sql);
  int64_t lastInsertId() const;
  int changes() const;
  std::string lastError() const;
  sqlite3* handle() { return db_; }
  // Counts, on this connection, changes that may change who a logged-in object is to the
  // server (an object deleted, a security equivalence added or taken away), so that a
  // connection knows when the caller it keeps must be read again.
  void noteCallersChanged() { ++callerChanges_; }
  uint64_t callerChanges() const { return callerChanges_; }
  // Changes committed by other connections since the last call's transaction began
  // differ from this number (-1 when it cannot be read): PRAGMA data_version.
  int64_t dataVersion();
  // The supervisor's object id once read (see supervisorId in store.h), 0 before.
  uint32_t knownSupervisor = 0;

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  sqlite3* db_;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
  uint64_t callerChanges_ = 0;
  std::shared_ptr<Checkpointer> checkpointer_;
};

// How many transactions this process committed, writers and readers apart (the
// benchmarks give them per account).
struct TransactionCounts {
  uint64_t writes = 0;
  uint64_t reads = 0;
};
TransactionCounts transactionCounts();

// BEGIN IMMEDIATE (writers) or BEGIN (readers); rolls back in the destructor unless
// commit() succeeded.
class Transaction {
 public:
  Transaction(Database& db, bool write);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  bool begun() const { return begun_; }
  bool commit();

 private:
  Database& db_;
  bool write_;
  bool begun_ = false;
  bool done_ = false;
};

// A savepoint inside an open transaction (a request inside a unit of work): kept by
// release(), otherwise undone and released in the destructor, so that a failed request
// leaves the unit as it was before the request.
class Savepoint {
 public:
  explicit Savepoint(Database& db);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  bool begun() const { return begun_; }
  bool release();

 private:
  Database& db_;
  bool begun_ = false;
  bool done_ = false;
};

}  // namespace server
}  // namespace brivane
