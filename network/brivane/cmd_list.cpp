// brivane users | groups | volumes | queues DIR [--server NAME]: one line per item, the
// columns separated by TABs.
#include <cstdio>

#include "bindery.h"
#include "filesystem.h"
#include "protocol.h"
#include "tool_common.h"

namespace brivane {
namespace tool {

namespace {

// 0 when the server is open; 2 after a usage error, 1 when it cannot be opened.
int open(const Args& args, const char* command, OpenServer& s) {
  // Only --server is recognised, and exactly one DIR is required.
  Options o = parseOptions(args, {"server"});
  if (!o.error.empty() || o.positional.size() != 1) {
    std::fprintf(stderr, "usage: brivane %s DIR [--server NAME]\n", command);
    return 2;
  }
  return openServer(o.positional[0], o.get("server"), s) ? 0 : 1;
}

// The full name is segment 1 of IDENTIFICATION, cut at the first zero byte. It is empty when the
// item cannot be read, so the line still has three columns.
std::string fullName(server::Bindery& b, uint32_t id) {
  std::vector<uint8_t> v;
  if (!b.readItem(id, "IDENTIFICATION", 1, v)) return "";
  std::string name(v.begin(), v.end());
  return name.substr(0, name.find('\0'));
}

}  // namespace

// Each user object (type 1), in name order, gives its name, its id as eight hex digits and its
// full name.
int runUsers(const Args& args) {
  OpenServer s;
  // A non-zero rc passes on open's 2 (usage) or 1 (cannot open).
  if (int rc = open(args, "users", s)) return rc;
  server::Caller caller = server::serverCaller();
  server::Bindery b(*s.db, caller);
  auto q = s.db->prepare("SELECT id, name FROM objects WHERE type=1 ORDER BY name");
  while (q.step()) {
    auto id = static_cast<uint32_t>(q.integer(0));
    std::printf("%s\t%s\t%s\n", q.text(1).c_str(), hex(id, 8).c_str(), fullName(b, id).c_str());
  }
  return 0;
}

int runGroups(const Args& args) {
  OpenServer s;
  if (int rc = open(args, "groups", s)) return rc;
  server::Caller caller = server::serverCaller();
  server::Bindery b(*s.db, caller);
  // Group objects are type 2. The count printed is the size of the GROUP_MEMBERS set.
  auto q = s.db->prepare("SELECT id, name FROM objects WHERE type=2 ORDER BY name");
  while (q.step()) {
    auto id = static_cast<uint32_t>(q.integer(0));
    std::printf("%s\t%s\t%zu members\n", q.text(1).c_str(), hex(id, 8).c_str(),
                b.setMembers(id, "GROUP_MEMBERS").size());
  }
  return 0;
}

int runVolumes(const Args& args) {
  OpenServer s;
  if (int rc = open(args, "volumes", s)) return rc;
  server::Caller caller = server::serverCaller();
  server::FileSystem f(*s.db, s.files, caller);
  // Each volume line gives the number, the name and the root folder that FileSystem reports for
  // it.
  for (const auto& [number, name] : f.volumes()) {
    std::printf("%u\t%s\t%s\n", number, name.c_str(), f.volumeRoot(number).c_str());
  }
  return 0;
}

int runQueues(const Args& args) {
  OpenServer s;
  if (int rc = open(args, "queues", s)) return rc;
  // Queue objects are type 3. The first subquery gives the number of the printer tied to the
  // queue, or NULL, which is printed as "-". The second counts the queue's jobs.
  auto q = s.db->prepare(
      "SELECT o.id, o.name, (SELECT number FROM printers p WHERE p.queue_id=o.id),"
      " (SELECT COUNT(*) FROM jobs j WHERE j.queue_id=o.id) FROM objects o WHERE o.type=3"
      " ORDER BY o.name");
  while (q.step()) {
    std::string printer = q.isNull(2) ? "-" : std::to_string(q.integer(2));
    std::printf("%s\t%s\tprinter %s\t%lld jobs\n", q.text(1).c_str(),
                hex(static_cast<uint64_t>(q.integer(0)), 8).c_str(), printer.c_str(),
                static_cast<long long>(q.integer(3)));
  }
  return 0;
}

}  // namespace tool
}  // namespace brivane
