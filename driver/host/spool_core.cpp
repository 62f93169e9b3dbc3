/*
 * Runs one print job through JobCalls: open it, write the document in pieces, then close it, or
 * abort it at the first refused piece. The SpoolResult carries 0 or the failing step's code and,
 * on failure, a message.
 */
#include "spool_core.h"

#include <algorithm>

namespace nethost {

SpoolResult spoolDocument(JobCalls& calls, const std::string& queue, const std::string& title,
                          uint16_t copies, const std::vector<uint8_t>& document, std::size_t piece) {
  SpoolResult r;
  // A piece of 0 would never advance done, so it falls back to kSpoolPiece.
  if (piece == 0) piece = kSpoolPiece;
  uint16_t handle = 0;
  r.result = calls.openJob(queue, title, copies, handle);
  if (r.result != 0) {
    r.failure = "the job could not be opened on " + queue;
    return r;
  }
  for (std::size_t done = 0; done < document.size();) {
    // The last piece is the remainder: 10000 bytes in 4096-byte pieces go as 4096, 4096 and 1808.
    const std::size_t n = std::min(piece, document.size() - done);
    uint16_t dosError = 0;
    if (!calls.write(handle, document.data() + done, n, dosError)) {
      // A job with part of the document must not print: it is taken out of the queue.
      const uint16_t aborted = calls.abortJob(handle, queue);
      r.result = kSpoolWriteFailed;
      r.failure = "the job file refused the data at byte " + std::to_string(done) +
                  " (DOS error " + std::to_string(dosError) + "); the job was " +
                  (aborted == 0 ? "aborted" : "not aborted (" + std::to_string(aborted) + ")");
      return r;
    }
    done += n;
  }
  r.result = calls.closeJob(handle, r.job, r.queueName);
  if (r.result != 0) r.failure = "the job could not be closed";
  return r;
}

std::string titleOfFile(const std::string& path) {
  // "C:\DOCS\A.TXT" is cut after the last backslash to give "A.TXT"; a path with no separator is
  // returned whole.
  const std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace nethost
