// The adding run's journal, ADDING.JNL in the report folder: what the reports would
// hold for every account the run is about to make, written before the account's unit of
// work begins and flushed to the disk before the unit is committed, so that a crash of
// the run, the server or the machine at any moment leaves no account that neither a
// report nor the journal lists. The flush (about a millisecond on a disk) runs on a
// thread of its own while the account's requests go to the server.
// It holds passwords: it is readable and writable by its owner only.
//
// Format: text lines ending in LF, fields separated by TAB, with TAB, LF, CR and "\"
// inside a field written as \t, \n, \r and \\.
//   VELMJNL 1                                  first line
//   P <username> <full name> <report line>     about to create the account
//   C <username>                               created and written to CREATED.RPT
//   N <username>                               not created (nothing of it is kept)
// A status line refers to the latest P line of its username. A run that ends whole
// deletes its journal; one found at the start of a real run is from a run that did not
// end, and is carried over (see recoverJournal in adding_run.h).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velm {

constexpr const char kAddingJournal[] = "ADDING.JNL";

// One account of a journal, with what became of it.
struct JournalEntry {
  enum class Status { Pending, Created, NotCreated };
  std::string username;
  std::string fullname;
  std::string reportLine;  // the CREATED.RPT line, "\n" at its end
  Status status = Status::Pending;
};

class AddingJournal {
 public:
  AddingJournal() = default;
  ~AddingJournal();
  AddingJournal(const AddingJournal&) = delete;
  AddingJournal& operator=(const AddingJournal&) = delete;

  // Starts a new journal at `path` (an old one is replaced). False when it cannot be
  // written.
  bool start(const std::string& path);
  bool active() const { return fd_ >= 0; }
  // Records the account about to be made; false when that failed (the account must then
  // not be made). The flush to the disk starts at once.
  bool pending(const std::string& username, const std::string& fullname,
               const std::string& reportLine);
  // Waits until everything recorded is on the disk; false when the flush failed (the
  // account's unit must then not be committed).
  bool durable();
  // Records what became of the latest pending account of `username`.
  bool created(const std::string& username);
  bool notCreated(const std::string& username);
  // True when every pending account has been settled (created or not).
  bool settled() const { return open_ == 0; }
  // Closes the journal; `remove` deletes it (the run ended whole).
  bool finish(bool remove);

 private:
  bool append(const std::string& line);
  void flushLoop();
  void stopFlusher();
  int fd_ = -1;
  long open_ = 0;
  std::string path_;
  // The flusher: `written_` lines recorded, the first `flushed_` of them on the disk.
  std::thread flusher_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t written_ = 0;
  uint64_t flushed_ = 0;
  bool flushFailed_ = false;
  bool stopping_ = false;
};

// Reads a journal. False when there is none or it cannot be read; a cut last line (the
// crash came while it was written) is ignored.
bool readJournal(const std::string& path, std::vector<JournalEntry>& entries);

}  // namespace velm
