// brivane files DIR VOL:PATH [--server NAME]: the entries of a directory (or the one file
// PATH names) as the server keeps them, one line each with TABs between the columns:
// name, kind (file, dir), the 32-bit attributes in hexadecimal, their names (sharable,
// transactional, purge-immediate, rename-inhibit, delete-inhibit, read-only, hidden,
// system, archive; "-" for none), owner, size, update, creation and archive dates
// ("-" for none). Dates are local, YYYY-MM-DD HH:MM:SS.
#include <cstdio>
#include <ctime>

#include "filesystem.h"
#include "protocol.h"
#include "tool_common.h"

namespace brivane {
namespace tool {

namespace {

std::string attributeNames(uint32_t a) {
  static const struct {
    uint32_t bit;
    const char* name;
  } kNames[] = {
      {protocol::kAttrSharable, "sharable"},
      {protocol::kAttrTransactional, "transactional"},
      {protocol::kAttrPurgeImmediate, "purge-immediate"},
      {protocol::kAttrRenameInhibit, "rename-inhibit"},
      {protocol::kAttrDeleteInhibit, "delete-inhibit"},
      {protocol::kAttrReadOnly, "read-only"},
      {protocol::kAttrHidden, "hidden"},
      {protocol::kAttrSystem, "system"},
      {protocol::kAttrArchive, "archive"},
  };
  std::string out;
  for (const auto& n : kNames) {
    if (!(a & n.bit)) continue;
    if (!out.empty()) out += ',';
    out += n.name;
  }
  return out.empty() ? "-" : out;
}

std::string when(std::time_t t) {
  if (t <= 0) return "-";
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string ownerName(server::Database& db, uint32_t id) {
  auto q = db.prepare("SELECT name FROM objects WHERE id=?");
  q.bind(1, id);
  return q.step() ? q.text(0) : hex(id, 8);
}

void printEntry(server::Database& db, const server::EntryInfo& e) {
  std::printf("%s\t%s\t%s\t%s\t%s\t%ju\t%s\t%s\t%s\n", e.name.c_str(), e.isDir ? "dir" : "file",
              hex(e.attributes, 8).c_str(), attributeNames(e.attributes).c_str(),
              ownerName(db, e.owner).c_str(), static_cast<uintmax_t>(e.size),
              when(e.modified).c_str(), when(e.created).c_str(), when(e.archived).c_str());
}

}  // namespace

int runFiles(const Args& args) {
  Options o = parseOptions(args, {"server"});
  if (!o.error.empty() || o.positional.size() != 2) {
    std::fprintf(stderr, "usage: brivane files DIR VOL:PATH [--server NAME]\n");
    return 2;
  }
  OpenServer s;
  if (!openServer(o.positional[0], o.get("server"), s)) return 1;
  server::Caller caller = server::serverCaller();
  server::FileSystem f(*s.db, s.files, caller);
  server::Place place;
  server::HostPlace host;
  if (f.parse(o.positional[1], nullptr, place) != 0 || f.resolve(place, host) != 0 || !host.exists) {
    std::fprintf(stderr, "brivane files: no such file or directory: %s\n", o.positional[1].c_str());
    return 1;
  }
  const uint8_t everything = 0xFF;
  server::EntryInfo e;
  if (!host.isDir) {
    if (f.scan(place.parent(), place.lastName(), everything, 0, false, e) != 0) return 1;
    printEntry(*s.db, e);
    return 0;
  }
  for (uint32_t after = 0; f.scan(place, "*", everything, after, false, e) == 0; after = e.seq) {
    printEntry(*s.db, e);
  }
  return 0;
}

}  // namespace tool
}  // namespace brivane
