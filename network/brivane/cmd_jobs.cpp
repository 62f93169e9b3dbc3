// brivane jobs DIR [QUEUE] [--server NAME] [--options]: the jobs of every queue (or of one),
// in queue order, one line each with TABs between the columns: queue, job number,
// position, state (waiting, held, open: still being written, printing), owner, file size,
// description; with --options also what the job is to be printed with: form number,
// copies, print flags (two hex digits), tab size, banner name, banner text.
#include <cstdio>
#include <filesystem>

#include "names.h"
#include "protocol.h"
#include "queues.h"
#include "tool_common.h"

namespace brivane {
namespace tool {

namespace {

// A zero-ended text of the job record, at most `room` bytes.
std::string field(const std::vector<uint8_t>& r, std::size_t at, std::size_t room) {
  std::string text(r.begin() + static_cast<std::ptrdiff_t>(at),
                   r.begin() + static_cast<std::ptrdiff_t>(at + room));
  return text.substr(0, text.find('\0'));
}

// The print options of the job's client record (it starts at +104).
std::string printOptions(const std::vector<uint8_t>& r) {
  const uint8_t* client = r.data() + 104;
  char columns[64];
  std::snprintf(columns, sizeof columns, "\t%u\t%u\t%02X\t%u", r[25], client[2] << 8 | client[3], client[5],
                client[1]);
  return columns + ("\t" + field(r, 104 + 32, 13)) + "\t" + field(r, 104 + 45, 13);
}

std::string state(const std::vector<uint8_t>& r) {
  if (r[50] || r[51] || r[52] || r[53]) return "printing";
  if (r[27] & (protocol::kJobUserHold | protocol::kJobOperatorHold)) return "held";
  if (r[27] & protocol::kJobEntryOpen) return "open";
  return "waiting";
}

}  // namespace

int runJobs(const Args& args) {
  Options o = parseOptions(args, {"server"});
  const bool withOptions = o.has("options");
  bool unknownFlag = false;
  for (const std::string& f : o.flags) unknownFlag = unknownFlag || f != "options";
  if (!o.error.empty() || unknownFlag || o.positional.empty() || o.positional.size() > 2) {
    std::fprintf(stderr, "usage: brivane jobs DIR [QUEUE] [--server NAME] [--options]\n");
    return 2;
  }
  OpenServer s;
  if (!openServer(o.positional[0], o.get("server"), s)) return 1;
  const std::string only = o.positional.size() == 2 ? server::upperCase(o.positional[1]) : "";
  server::Caller caller = server::serverCaller();
  server::Queues queues(*s.db, s.files, caller);
  auto q = s.db->prepare(
      "SELECT q.name, j.queue_id, j.job_number, j.record, COALESCE(u.name, '')"
      " FROM jobs j JOIN objects q ON q.id=j.queue_id LEFT JOIN objects u ON u.id=j.owner_id"
      " WHERE ?='' OR q.name=? ORDER BY q.name, j.seq");
  q.bind(1, only).bind(2, only);
  std::string queue;
  int position = 0;
  while (q.step()) {
    if (q.text(0) != queue) {
      queue = q.text(0);
      position = 0;
    }
    std::vector<uint8_t> r = q.blob(3);
    r.resize(protocol::kJobRecordSize, 0);
    const auto id = static_cast<uint32_t>(q.integer(1));
    const auto job = static_cast<uint16_t>(q.integer(2));
    std::error_code ec;
    const auto size = std::filesystem::file_size(queues.jobFile(id, job), ec);
    std::printf("%s\t%u\t%d\t%s\t%s\t%ju\t%s%s\n", queue.c_str(), job, ++position, state(r).c_str(),
                q.text(4).c_str(), static_cast<uintmax_t>(ec ? 0 : size), field(r, 54, 50).c_str(),
                withOptions ? printOptions(r).c_str() : "");
  }
  return 0;
}

}  // namespace tool
}  // namespace brivane
