/*
 * Builds the print manager's queue-data block. It has a header, one 22-byte entry per shown job,
 * and zero-ended texts after the entries. Above those sit a cache of other owners' names, ending
 * at MaxBufSize, and a work area past MaxBufSize that holds the raw job list. buildQueueData asks
 * the QueueDataSource for each job's record, size and owner name as it goes. Every field goes
 * through BlockWriter, which drops any write that would pass its end. shownJobs fixes the entry
 * count first, so the text cursor can start right after the last entry slot.
 */
#include "queue_data.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace bvdrv {

namespace {

// Gregorian rule: 2000 is a leap year, 1900 and 2100 are not.
bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Equal length, then case-folded byte by byte; the unsigned char cast keeps bytes above 127 from
// reaching toupper as negative values.
bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Writes into the block without ever passing `end`.
class BlockWriter {
 public:
  // `end` bounds every write, not the vector's size, so one block can be written under two
  // different limits.
  BlockWriter(std::vector<uint8_t>& block, std::size_t end) : b_(block), end_(end) {}
  // Little-endian: 0x1234 puts 0x34 at `at` and 0x12 at `at` + 1. A word that would end past `end`
  // is dropped whole.
  void word(std::size_t at, uint16_t v) {
    if (at + 2 > end_) return;
    b_[at] = static_cast<uint8_t>(v);
    b_[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  // Low word first, each half checked on its own, so a dword straddling `end` can have its low
  // half kept and its high half dropped.
  void dword(std::size_t at, uint32_t v) {
    word(at, static_cast<uint16_t>(v));
    word(at + 2, static_cast<uint16_t>(v >> 16));
  }
  void bytes(std::size_t at, const uint8_t* p, std::size_t n) {
    // All or nothing: n bytes that would pass `end` are not written at all.
    if (at + n > end_) return;
    std::memcpy(b_.data() + at, p, n);
  }
  // Appends a zero-ended text at `text` (cut so that it ends before `end`); its offset.
  uint16_t append(std::size_t& text, const std::string& s) {
    // The offset returned is where the text starts, even when nothing is written because the
    // cursor has reached `end`.
    const auto at = static_cast<uint16_t>(text);
    if (text >= end_) return at;
    // One byte is kept for the zero: with text = end - 5 and a 10-character string, 4 characters
    // and the zero are written and text lands on `end`.
    const std::size_t n = std::min(s.size(), end_ - text - 1);
    std::memcpy(b_.data() + text, s.data(), n);
    b_[text + n] = 0;
    text += n + 1;
    return at;
  }

 private:
  std::vector<uint8_t>& b_;
  std::size_t end_;
};

}  // namespace

uint16_t jobStatus(const uint8_t* r) {
  uint16_t status = kJobStatusWaiting;
  // Either of the top two bits of byte 27 means held and wins over 0x20. Printing (3) covers both
  // held (1) and spooling (2), so OR-ing it in gives 3 whatever the flags.
  if (r[27] & 0xC0) {
    status = kJobStatusHeld;
  } else if (r[27] & 0x20) {
    status = kJobStatusSpooling;
  }
  if (r[50] || r[51] || r[52] || r[53]) status |= kJobStatusPrinting;
  return status;
}

// Whole days from 1970 to the date, times 86400. Year 95, month 3, day 1: 1995; 1970..1994 hold
// 9131 days, January and February add 59, so 9190 days, 794016000 seconds.
uint32_t dateToSeconds(int year, int month, int day) {
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  year %= 100;
  const int full = year >= 70 ? 1900 + year : 2000 + year;
  // A month out of range is pulled to 1 or 12; a day of 0 or below counts as the 1st.
  month = std::clamp(month, 1, 12);
  uint32_t days = 0;
  for (int y = 1970; y < full; ++y) days += leapYear(y) ? 366u : 365u;
  for (int m = 1; m < month; ++m) days += static_cast<uint32_t>(kMonthDays[m - 1]);
  if (month > 2 && leapYear(full)) ++days;
  if (day > 1) days += static_cast<uint32_t>(day - 1);
  // The last day of 2069 is about 3.16e9 seconds, still inside 32 bits.
  return days * 86400u;
}

uint32_t timeToSeconds(int hour, int minute, int second) {
  // No range checks: 23:59:59 gives 86399.
  return static_cast<uint32_t>((hour * 60 + minute) * 60 + second);
}

std::size_t shownJobs(std::size_t count, int32_t maxJobs, int32_t maxBufSize) {
  // A negative MaxJobs or MaxBufSize counts as 0.
  std::size_t shown = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(maxJobs, 0)));
  // Entries and their name cache must leave the header and the text margin room; a
  // MaxJobs too large for MaxBufSize would otherwise write past the block.
  const std::size_t buf = static_cast<std::size_t>(std::max(maxBufSize, 0));
  const std::size_t fixed = kQueueHeaderSize + kQueueTextMargin;
  // MaxBufSize 3500 gives fit = (3500 - 120) / 28 = 120, so MaxJobs 50 decides; MaxBufSize 500
  // gives 13. At 120 or less nothing fits.
  const std::size_t fit = buf > fixed ? (buf - fixed) / (kQueueEntrySize + kNameCacheEntry) : 0;
  return std::min(shown, fit);
}

std::vector<uint8_t> buildQueueData(const QueueDataInput& in, QueueDataSource& source) {
  const std::size_t buf = static_cast<std::size_t>(std::max(in.maxBufSize, 0));
  // `out` stops at MaxBufSize, so header, entries, texts and cache stay out of the work area;
  // `work` may write to the block's end.
  std::vector<uint8_t> block(buf + kQueueWorkArea, 0);
  BlockWriter out(block, buf);

  // The work area: the job list as the server gave it.
  BlockWriter work(block, block.size());
  const std::size_t listed = std::min(in.jobs.size(), kMaxListedJobs);
  // The job count and numbers here go high byte first, as the server sent them, unlike the
  // layout's little-endian words; 250 numbers fill 502 of the 504 bytes.
  block[buf] = static_cast<uint8_t>(listed >> 8);
  block[buf + 1] = static_cast<uint8_t>(listed);
  for (std::size_t i = 0; i < listed; ++i) {
    const uint8_t number[2] = {static_cast<uint8_t>(in.jobs[i] >> 8),
                               static_cast<uint8_t>(in.jobs[i])};
    work.bytes(buf + 2 + 2 * i, number, 2);
  }

  const std::size_t shown = shownJobs(in.jobs.size(), in.maxJobs, in.maxBufSize);
  std::size_t text = kQueueHeaderSize + kQueueEntrySize * shown;
  std::size_t limit = buf > kQueueTextMargin ? buf - kQueueTextMargin : 0;

  // Header: name offset, comment offset, status 0, job count 0 until patched after the loop,
  // printers 1.
  out.word(0, out.append(text, in.queueName));
  // One empty text serves the header comment and every entry's parameters offset.
  const uint16_t empty = out.append(text, "");
  out.word(2, empty);
  out.word(4, 0);
  out.word(6, 0);
  out.word(8, 1);
  const uint16_t currentUser = out.append(text, in.currentUser);

  // Only-own-jobs never writes other owners' names, so the cache region is not reserved and texts
  // may run up to the margin.
  const bool onlyCurrent = !in.userFilter.empty() && sameName(in.userFilter, in.currentUser);
  const std::size_t cacheAt = buf - std::min(buf, kNameCacheEntry * shown);
  if (!onlyCurrent) limit = std::min(limit, cacheAt);
  std::vector<std::pair<ObjectId, uint16_t>> cache;

  uint16_t count = 0;
  // Unreadable or filtered jobs do not count toward `shown`.
  for (std::size_t i = 0; i < in.jobs.size() && count < shown; ++i) {
    std::array<uint8_t, 256> r{};
    if (!source.readJob(in.jobs[i], r)) continue;
    ObjectId owner;
    std::copy_n(r.begin() + 2, 4, owner.begin());
    const bool own = owner == in.currentUserId;
    if (onlyCurrent && !own) continue;

    uint16_t user = currentUser;
    if (!own) {
      auto known =
          std::find_if(cache.begin(), cache.end(), [&](const auto& c) { return c.first == owner; });
      if (known != cache.end()) {
        user = known->second;
      } else {
        // An owner seen for the first time gets its name text and a cache slot; later jobs of that
        // owner reuse the offset. At most one slot is added per written entry, so slots stay
        // inside the shown x 6 region.
        user = out.append(text, source.objectName(owner));
        const std::size_t slot = cacheAt + kNameCacheEntry * cache.size();
        cache.push_back({owner, user});
        out.bytes(slot, owner.data(), 4);
        out.word(slot + 4, user);
      }
    }
    // Entries go at `count`, not `i`, so skipped jobs leave no gaps.
    const std::size_t entry = kQueueHeaderSize + kQueueEntrySize * count;
    out.word(entry, in.jobs[i]);
    out.word(entry + 2, user);
    out.word(entry + 4, empty);
    out.word(entry + 6, r[26]);
    out.word(entry + 8, jobStatus(r.data()));
    out.dword(entry + 10, dateToSeconds(r[16], r[17], r[18]) + timeToSeconds(r[19], r[20], r[21]));
    out.dword(entry + 14, source.jobSize(in.jobs[i]));
    // Copies are stored high byte first in the record and go out little-endian.
    out.word(entry + 18, static_cast<uint16_t>(r[106] << 8 | r[107]));

    const std::string description = fieldName(r.data() + 54, kDescriptionChars);
    const bool lastListed = i + 1 == in.jobs.size();
    const bool fits = text + description.size() + 1 <= limit;
    ++count;
    // The description is written if it fits and the entry is not the last one allowed, or if this
    // is the server's last job. Otherwise the entry carries the "more" text and the loop stops:
    // with shown 3 and 10 jobs, the third entry gets the more text.
    if ((fits && count != shown) || lastListed) {
      out.word(entry + 20, out.append(text, description));
    } else {
      out.word(entry + 20, out.append(text, in.moreText));
      break;
    }
  }
  // The count is patched in only now that the loop knows how many entries it wrote.
  out.word(6, count);
  return block;
}

}  // namespace bvdrv
