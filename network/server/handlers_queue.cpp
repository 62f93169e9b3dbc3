// Requests on print queues and their jobs.
#include "connection.h"
#include "queues.h"

namespace brivane {
namespace server {

namespace code = protocol::code;
namespace bq = protocol::bindery;
using protocol::kFunctionBindery;
using protocol::kFunctionPrint;
using protocol::kFunctionService;

namespace {

// Builds a fresh Queues over this request's database, file store and caller; each handler makes
// its own per call, so no queue object outlives a request.
Queues queues(Request& r) { return Queues(r.db, r.files, r.caller); }

// The request is a 32-bit queue number, then exactly kJobRecordSize bytes of job record. The reply
// is the record as Queues::createJob filled it, written only when that call returns 0.
uint16_t createJob(Request& r) {
  uint32_t queue = r.in.u32();
  JobRecord record = r.in.bytes(protocol::kJobRecordSize);
  if (!r.in.atEnd()) return code::kMalformedRequest;
  JobRecord out;
  if (uint16_t rc = queues(r).createJob(queue, record, out)) return rc;
  r.out.bytes(out);
  return 0;
}

// One body serves every request that names just a queue and a job (start and remove in the table
// below). Op picks the Queues method, whose code is the whole answer with no reply bytes.
template <uint16_t (Queues::*Op)(uint32_t, uint16_t)>
uint16_t jobRequest(Request& r) {
  uint32_t queue = r.in.u32();
  uint16_t job = r.in.u16();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  Queues q = queues(r);
  return (q.*Op)(queue, job);
}

// The reply is a 16-bit job count, then each job number as 16 bits, in the order Queues::jobList
// gave them.
uint16_t jobList(Request& r) {
  uint32_t queue = r.in.u32();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  std::vector<uint16_t> jobs;
  if (uint16_t rc = queues(r).jobList(queue, jobs)) return rc;
  r.out.u16(static_cast<uint16_t>(jobs.size()));
  for (uint16_t j : jobs) r.out.u16(j);
  return 0;
}

uint16_t readJob(Request& r) {
  uint32_t queue = r.in.u32();
  uint16_t job = r.in.u16();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  JobRecord out;
  if (uint16_t rc = queues(r).readJob(queue, job, out)) return rc;
  r.out.bytes(out);
  return 0;
}

uint16_t changeJob(Request& r) {
  uint32_t queue = r.in.u32();
  JobRecord record = r.in.bytes(protocol::kJobRecordSize);
  if (!r.in.atEnd()) return code::kMalformedRequest;
  return queues(r).changeJob(queue, record);
}

uint16_t jobSize(Request& r) {
  uint32_t queue = r.in.u32();
  uint16_t job = r.in.u16();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  uint32_t size = 0;
  if (uint16_t rc = queues(r).jobSize(queue, job, size)) return rc;
  // The queue and job are echoed ahead of the size, so a successful reply is 10 bytes: 4 + 2 + 4.
  r.out.u32(queue).u16(job).u32(size);
  return 0;
}

uint16_t writeJobData(Request& r) {
  uint32_t queue = r.in.u32();
  uint16_t job = r.in.u16();
  uint32_t offset = r.in.u32();
  uint16_t length = r.in.u16();
  // The length is checked before the bytes are read, so a length over kMaxJobDataChunk is refused
  // as malformed without consuming the data.
  if (length > protocol::kMaxJobDataChunk) return code::kMalformedRequest;
  std::vector<uint8_t> data = r.in.bytes(length);
  if (!r.in.atEnd()) return code::kMalformedRequest;
  return queues(r).writeData(queue, job, offset, data);
}

uint16_t readJobData(Request& r) {
  uint32_t queue = r.in.u32();
  uint16_t job = r.in.u16();
  uint32_t offset = r.in.u32();
  uint16_t room = r.in.u16();
  // room caps how many bytes the reply may carry. The reply is only the data Queues::readData
  // returned, with no length ahead of it.
  if (!r.in.atEnd() || room > protocol::kMaxJobDataChunk) return code::kMalformedRequest;
  std::vector<uint8_t> data;
  if (uint16_t rc = queues(r).readData(queue, job, offset, room, data)) return rc;
  r.out.bytes(data);
  return 0;
}

uint16_t printerQueue(Request& r) {
  uint8_t printer = r.in.u8();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  uint32_t queue = 0;
  if (uint16_t rc = queues(r).printerQueue(printer, queue)) return rc;
  r.out.u32(queue);
  return 0;
}

}  // namespace

// The last field is true for each request here that changes a queue or job, and false for each
// that only reads.
const std::vector<HandlerEntry>& queueHandlers() {
  static const std::vector<HandlerEntry> list = {
      {kFunctionBindery, bq::kCreateQueueJob, createJob, true},
      {kFunctionBindery, bq::kStartQueueJob, jobRequest<&Queues::startJob>, true},
      {kFunctionBindery, bq::kRemoveQueueJob, jobRequest<&Queues::removeJob>, true},
      {kFunctionBindery, bq::kGetQueueJobList, jobList, false},
      {kFunctionBindery, bq::kReadQueueJob, readJob, false},
      {kFunctionBindery, bq::kChangeQueueJob, changeJob, true},
      {kFunctionBindery, bq::kGetQueueJobSize, jobSize, false},
      {kFunctionService, protocol::service::kWriteQueueJobData, writeJobData, true},
      {kFunctionService, protocol::service::kReadQueueJobData, readJobData, false},
      {kFunctionPrint, protocol::print::kGetPrinterQueue, printerQueue, false},
  };
  return list;
}

}  // namespace server
}  // namespace brivane
