// The job file of a print job. A program creates the queue job (E3h 68h) and then opens
// the file "NETQ": the shell hands it the job just created as a DOS file handle, and what
// the program writes to that handle (INT 21h 40h) goes into the job's file on the server
// (WriteQueueJobData) until it closes the handle (3Eh). The program then starts the job
// (E3h 69h) as a job on any other file.
#include <algorithm>
#include <cstring>

#include "protocol.h"
#include "shell.h"
#include "shell_codes.h"
#include "shell_paths.h"

namespace brivane {
namespace {

constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosTooManyFiles = 4;
constexpr uint16_t kDosAccessDenied = 5;
constexpr uint16_t kDosInvalidHandle = 6;
constexpr std::size_t kJobNumberAt = 22;  // in the job record CreateQueueJob answers

void dosError(ShellRegs& r, uint16_t code) {
  r.carry = true;
  r.ax = code;
}

}  // namespace

void Shell::noteCreatedJob(uint8_t id, const uint8_t* request, std::size_t length,
                           const Block& reply) {
  if (length < 5 || reply.size() < kJobNumberAt + 2) return;
  createdJob_ = JobFile{};
  createdJob_.id = id;
  std::copy_n(request + 1, 4, createdJob_.queue.begin());
  std::copy_n(reply.begin() + kJobNumberAt, 2, createdJob_.job.begin());
  jobWaiting_ = true;
}

void Shell::callJobFile(ShellRegs& r, ShellBuffers& b) {
  r.carry = false;
  switch (r.ah()) {
    case 0x3D: {  // open: DS:DX the name, AL the access mode
      std::string name;
      if (b.in) {
        const auto* c = reinterpret_cast<const char*>(b.in);
        name.assign(c, strnlen(c, b.inSize));
      }
      if (upperCase(name) != "NETQ" || !jobWaiting_ || !inUse(createdJob_.id)) {
        return dosError(r, kDosFileNotFound);
      }
      uint16_t handle = 0;
      for (uint32_t tries = 0; tries <= kLastJobHandle - kFirstJobHandle && handle == 0; ++tries) {
        const uint16_t h = nextJobHandle_;
        nextJobHandle_ = h == kLastJobHandle ? kFirstJobHandle : static_cast<uint16_t>(h + 1);
        if (jobFiles_.count(h) == 0) handle = h;
      }
      if (handle == 0) return dosError(r, kDosTooManyFiles);
      jobFiles_[handle] = createdJob_;
      jobWaiting_ = false;
      r.ax = handle;
      return;
    }
    case 0x40: {  // write: BX handle, CX bytes at DS:DX
      auto it = jobFiles_.find(r.bx);
      if (it == jobFiles_.end()) return dosError(r, kDosInvalidHandle);
      if (r.cx > 0 && (!b.in || b.inSize < r.cx)) return dosError(r, kDosAccessDenied);
      JobFile& f = it->second;
      std::size_t done = 0;
      while (done < r.cx) {
        const std::size_t n = std::min<std::size_t>(kJobDataChunk, r.cx - done);
        protocol::BlockWriter w;
        w.u8(protocol::service::kWriteQueueJobData)
            .bytes(f.queue.data(), f.queue.size())
            .bytes(f.job.data(), f.job.size())
            .u32(f.offset)
            .u16(static_cast<uint16_t>(n))
            .bytes(b.in + done, n);
        Block reply;
        if (request(f.id, protocol::kFunctionService, w.finish(), reply) != kOk) {
          return dosError(r, kDosAccessDenied);
        }
        f.offset += static_cast<uint32_t>(n);
        done += n;
      }
      r.ax = r.cx;
      return;
    }
    case 0x3E:  // close: BX handle
      if (jobFiles_.erase(r.bx) == 0) return dosError(r, kDosInvalidHandle);
      r.ax = 0;
      return;
    default:
      return;
  }
}

}  // namespace brivane
