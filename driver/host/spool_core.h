// The spooler's run of one document, as Windows' spooler prints to a network printer:
// open a job on a port or queue, write the document through the job file's handle in
// pieces, close the job (it then waits in the queue) or, when a piece is refused, abort
// it so that no half-written job is printed. Portable: the calls are behind JobCalls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nethost {

// The driver's job entry points and the DOS write on the job file's handle.
class JobCalls {
 public:
  virtual ~JobCalls() = default;
  // WNETOPENJOB: a WNet code; `handle` gets the job file's handle.
  virtual uint16_t openJob(const std::string& queue, const std::string& title, uint16_t copies,
                           uint16_t& handle) = 0;
  // INT 21h 40h on the handle: true when all `size` bytes were taken; else `dosError`.
  virtual bool write(uint16_t handle, const uint8_t* data, std::size_t size, uint16_t& dosError) = 0;
  // WNETCLOSEJOB: a WNet code; `job` the job number, `queueName` the queue's name.
  virtual uint16_t closeJob(uint16_t handle, uint16_t& job, std::string& queueName) = 0;
  // WNETABORTJOB: a WNet code.
  virtual uint16_t abortJob(uint16_t handle, const std::string& queue) = 0;
};

// The largest piece one write carries (a DOS write takes at most 64 KB; the spooler
// hands the document on as it reads it).
constexpr std::size_t kSpoolPiece = 4096;

// WNet code of a document whose job file refused a piece (the job is aborted).
constexpr uint16_t kSpoolWriteFailed = 2;

struct SpoolResult {
  uint16_t result = 0;    // 0, or the WNet code of the step that failed
  uint16_t job = 0;       // the job number when the job was closed
  std::string queueName;  // the queue the job waits in
  std::string failure;    // what failed, for the user; empty on success
};

// Prints `document` to `queue` (LPT1..LPT3 or SERVER/QUEUE) under `title` with `copies`.
SpoolResult spoolDocument(JobCalls& calls, const std::string& queue, const std::string& title,
                          uint16_t copies, const std::vector<uint8_t>& document,
                          std::size_t piece = kSpoolPiece);

// The title a file gets when none is given: its name without the folders.
std::string titleOfFile(const std::string& path);

}  // namespace nethost
