/*
 * Keeps a crash journal of account creation as a text file. start writes and syncs the mark line,
 * then launches a flusher thread; pending appends a line and wakes that thread; durable blocks
 * until everything pending wrote has been synced; created and notCreated settle an entry; finish
 * stops the thread before closing the descriptor. written_, flushed_, flushFailed_ and stopping_
 * are shared with the flusher under mutex_, and changed_ signals every change to them. readJournal
 * parses the file back, applying each status line to the latest P entry of its username.
 */
#include "addjournal.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <map>

#include "owner_only_file.h"
#include "textfile.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velm {
namespace {

constexpr char kJournalMark[] = "VELMJNL 1";

#ifdef _WIN32
int writeSome(int fd, const char* p, std::size_t n) {
  return ::_write(fd, p, static_cast<unsigned>(n));
}
bool flushToDisk(int fd) { return ::_commit(fd) == 0; }
int closeFd(int fd) { return ::_close(fd); }
#else
ssize_t writeSome(int fd, const char* p, std::size_t n) { return ::write(fd, p, n); }
bool flushToDisk(int fd) { return ::fdatasync(fd) == 0; }
int closeFd(int fd) { return ::close(fd); }
#endif

// The journal holds passwords: owner-only, never written through a planted link.
int openNew(const std::string& path) { return createOwnerOnlyFile(path, true); }

// Escaping the separators is what lets splitFields cut on raw TABs: a field "a<TAB>b" is stored as
// "a\tb".
std::string escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the very end is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      // Covers "\\" and any unknown escape: "\x" becomes "x".
      default: out += text[i];
    }
  }
  return out;
}

std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // When no TAB remains, tab is npos and substr runs to the line's end, so "C\tbob" yields {"C",
    // "bob"}.
    fields.push_back(unescape(line.substr(start, tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

AddingJournal::~AddingJournal() { finish(false); }

bool AddingJournal::start(const std::string& path) {
  // Stops the flusher and closes any journal still open before the new one replaces it.
  finish(false);
  path_ = path;
  open_ = 0;
  fd_ = openNew(path);
  // The mark line is synced here rather than by the flusher, so the counters can start from zero.
  if (fd_ < 0 || !append(std::string(kJournalMark) + "\n") || !flushToDisk(fd_)) return false;
  written_ = flushed_ = 0;
  flushFailed_ = stopping_ = false;
  flusher_ = std::thread([this] { flushLoop(); });
  return true;
}

void AddingJournal::flushLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || written_ > flushed_; });
    // When stopping, the loop still flushes until flushed_ catches up with written_, so no
    // recorded line is left unsynced.
    if (written_ == flushed_) return;  // stopping, nothing left to flush
    // Lines recorded during this flush are not counted by it; they start the next round.
    const uint64_t target = written_;
    lock.unlock();
    const bool flushed = flushToDisk(fd_);
    lock.lock();
    if (!flushed) flushFailed_ = true;
    // flushed_ advances even after a failure so that waiters in durable wake; flushFailed_ stays
    // set until the next start.
    flushed_ = target;
    changed_.notify_all();
  }
}

void AddingJournal::stopFlusher() {
  if (!flusher_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  flusher_.join();
}

bool AddingJournal::durable() {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t target = written_;
  // The target is the count at call time. The wait also ends once the flusher is gone, so durable
  // cannot block without a thread running.
  changed_.wait(lock, [&] { return flushed_ >= target || flushFailed_ || !flusher_.joinable(); });
  return !flushFailed_ && flushed_ >= target;
}

bool AddingJournal::append(const std::string& line) {
  if (fd_ < 0) return false;
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const auto written = writeSome(fd_, p, left);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so the loop cannot spin without progress.
    if (written <= 0) return false;
    p += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

bool AddingJournal::pending(const std::string& username, const std::string& fullname,
                            const std::string& reportLine) {
  if (!append("P\t" + escape(username) + "\t" + escape(fullname) + "\t" +
              escape(reportLine) + "\n"))
    return false;
  ++open_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only P lines raise written_; status lines have no durable wait of their own and reach the
    // disk with a later sync.
    ++written_;
  }
  changed_.notify_all();
  return true;
}

bool AddingJournal::created(const std::string& username) {
  const bool written = append("C\t" + escape(username) + "\n");
  if (written) --open_;
  return written;
}

bool AddingJournal::notCreated(const std::string& username) {
  const bool written = append("N\t" + escape(username) + "\n");
  if (written) --open_;
  return written;
}

bool AddingJournal::finish(bool remove) {
  // The thread is stopped first so it never syncs a descriptor that has been closed.
  stopFlusher();
  if (fd_ < 0) return true;
  const bool closed = closeFd(fd_) == 0;
  fd_ = -1;
  // The file is deleted only when it closed cleanly.
  if (remove && closed) return std::remove(path_.c_str()) == 0;
  return closed;
}

bool readJournal(const std::string& path, std::vector<JournalEntry>& entries) {
  entries.clear();
  FilePtr file = openFile(path, "rb");
  if (!file) return false;
  std::string data;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
    data.append(buffer, n);
  if (std::ferror(file.get())) return false;

  std::map<std::string, std::size_t> latest;  // username -> its latest P entry
  std::size_t start = 0;
  bool first = true;
  // Only lines ending in LF are examined, so a cut last line is never seen.
  for (std::size_t lf; (lf = data.find('\n', start)) != std::string::npos; start = lf + 1) {
    const std::string line = data.substr(start, lf - start);
    if (first) {
      if (line != kJournalMark) return false;
      first = false;
      continue;
    }
    const std::vector<std::string> f = splitFields(line);
    if (f.size() == 4 && f[0] == "P") {
      // A later P line of the same username replaces the index, so status lines settle only its
      // newest entry.
      latest[f[1]] = entries.size();
      entries.push_back(JournalEntry{f[1], f[2], f[3], JournalEntry::Status::Pending});
    } else if (f.size() == 2 && (f[0] == "C" || f[0] == "N")) {
      auto it = latest.find(f[1]);
      // A status line whose username has no earlier P line is skipped.
      if (it == latest.end()) continue;
      entries[it->second].status =
          f[0] == "C" ? JournalEntry::Status::Created : JournalEntry::Status::NotCreated;
    }
  }
  // False when the file does not even hold a complete first line.
  return !first;
}

}  // namespace velm
