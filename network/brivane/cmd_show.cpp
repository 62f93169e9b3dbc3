// brivane show DIR USER|GROUP|ID [--server NAME]: one object as JSON, with every property
// whose layout the system fixes decoded, its trustee paths and its space on each volume.
#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstdlib>

#include "bindery.h"
#include "filesystem.h"
#include "login_control.h"
#include "names.h"
#include "protocol.h"
#include "tool_common.h"

namespace brivane {
namespace tool {

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t be32(const Bytes& v, size_t at) {
  return (static_cast<uint32_t>(v[at]) << 24) | (static_cast<uint32_t>(v[at + 1]) << 16) |
         (static_cast<uint32_t>(v[at + 2]) << 8) | v[at + 3];
}

// Hex of up to n bytes from `from`, stopping at the end of v, so a range past the end gives a
// shorter string instead of reading out of bounds; each byte gives two upper-case digits through
// hex().
std::string hexBytes(const Bytes& v, size_t from, size_t n) {
  std::string s;
  for (size_t i = from; i < from + n && i < v.size(); ++i) s += hex(v[i], 2);
  return s;
}

// Three bytes at `at`: year as an offset from 1900, month, day. A zero month means no date and
// gives JSON null; bytes 5F 0C 1F print as 1995-12-31.
void date(Json& j, const Bytes& v, size_t at) {
  if (v[at + 1] == 0) {
    j.null();
    return;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1900 + v[at], v[at + 1], v[at + 2]);
  j.value(buf);
}

// Decodes the login control property from one segment. runShow has zero-padded v to kSegmentSize,
// so a shorter stored value reads as zeros past its end. Offsets come from server::lc where it
// names them, otherwise they are fixed here.
void loginControl(Json& j, const Bytes& v) {
  namespace lc = server::lc;
  j.beginObject();
  j.key("userExpiryDate");
  date(j, v, lc::kAccountExpiry);
  j.key("disabled").value(v[lc::kDisabled] != 0);
  j.key("pwExpiryDate");
  date(j, v, lc::kPasswordExpiry);
  j.key("graceLoginsRemaining").value(static_cast<int64_t>(v[lc::kGraceRemaining]));
  // Two bytes, high first: bytes 01 2C give 300.
  j.key("passwordDays").value(static_cast<int64_t>((v[8] << 8) | v[9]));
  j.key("graceLoginsAllowed").value(static_cast<int64_t>(v[lc::kGraceAllowed]));
  j.key("minPasswordLength").value(static_cast<int64_t>(v[lc::kMinPasswordLength]));
  j.key("extra1").value(static_cast<int64_t>(v[lc::kMaxConnectionsHigh]));
  j.key("maxConnections").value(static_cast<int64_t>(v[lc::kMaxConnections]));
  // The 42 bytes from 14 to 55 print as "none" only when every one is 0xFF; any other byte makes
  // the whole range print as 84 hex digits.
  bool always = true;
  for (size_t i = 14; i < 56; ++i) always = always && v[i] == 0xFF;
  j.key("timeRestrictions").value(always ? std::string("none") : hexBytes(v, 14, 42));
  j.key("lastLoginDate");
  date(j, v, lc::kLastLoginDate);
  char t[16];
  std::snprintf(t, sizeof t, "%02d:%02d:%02d", v[59], v[60], v[61]);
  j.key("lastLoginTime");
  // The time is built in every case but shown only when the last login date has a month, the same
  // test date() makes.
  if (v[lc::kLastLoginDate + 1] == 0) {
    j.null();
  } else {
    j.value(t);
  }
  j.key("restrictionFlags").value(static_cast<int64_t>(v[lc::kRestrictionFlags]));
  j.key("uniquePasswords").value((v[lc::kRestrictionFlags] & lc::kUniquePasswords) != 0);
  // 32-bit big-endian reads: bytes 00 00 01 00 give 256.
  j.key("maxQuota").value(static_cast<int64_t>(be32(v, 64)));
  j.key("badLoginCount").value(static_cast<int64_t>((v[68] << 8) | v[69]));
  j.key("nextResetTime").value(static_cast<int64_t>(be32(v, 70)));
  j.key("lastBadLoginAddress").value(hexBytes(v, 74, 12));
  j.endObject();
}

// Both words are signed 32-bit big-endian; unlimitedCredit is true only when the low-limit word is
// exactly 0x80000000, which as a signed value also prints as -2147483648.
void accountBalance(Json& j, const Bytes& v) {
  auto balance = static_cast<int32_t>(be32(v, 0));
  auto low = static_cast<int32_t>(be32(v, 4));
  j.beginObject();
  j.key("balance").value(static_cast<int64_t>(balance));
  j.key("lowLimit").value(static_cast<int64_t>(low));
  j.key("unlimitedCredit").value(be32(v, 4) == 0x80000000u);
  j.endObject();
}

// Text up to the first NUL; without one, every byte of v is kept.
std::string text(const Bytes& v) {
  std::string s(v.begin(), v.end());
  return s.substr(0, s.find('\0'));
}

// An id that no object has still gives its hex id, with a null name and no type key.
void member(Json& j, server::Database& db, uint32_t id) {
  auto s = db.prepare("SELECT name, type FROM objects WHERE id=?");
  s.bind(1, id);
  j.beginObject();
  j.key("id").value(hex(id, 8));
  if (s.step()) {
    j.key("name").value(s.text(0));
    j.key("type").value(typeName(static_cast<uint16_t>(s.integer(1))));
  } else {
    j.key("name").null();
  }
  j.endObject();
}

// Bit i of r picks letter i of kLetters, and bit 2 is never printed. 0x01FB gives "RWCEAFMS" and
// 0x0003 gives "RW"; bits above 8 are ignored.
std::string rightsLetters(uint16_t r) {
  static const char* const kLetters = "RW?CEAFMS";
  std::string s;
  for (int i = 0; i < 9; ++i) {
    if (i != 2 && (r & (1u << i))) s += kLetters[i];
  }
  return s;
}

// The text is tried first as a name, upper-cased, as a user, then a group, then with the wild
// type; only when none matches is it read as an id. strtoull with base 0 takes decimal,
// 0x-prefixed hex and 0-prefixed octal, so "0x10" and "16" both give id 16. The id must be
// nonzero, fit in 32 bits and leave no trailing characters.
bool findObject(server::Database& db, const std::string& what, server::ObjectInfo& out) {
  server::Caller caller = server::serverCaller();
  server::Bindery b(db, caller);
  std::string name = server::upperCase(what);
  for (uint16_t type : {protocol::kTypeUser, protocol::kTypeGroup, protocol::kTypeWild}) {
    if (server::validObjectName(name) && b.findObject(name, type, out) == 0) return true;
  }
  char* end = nullptr;
  unsigned long long id = std::strtoull(what.c_str(), &end, 0);
  if (what.empty() || *end != '\0' || id == 0 || id > 0xFFFFFFFFull) return false;
  return b.objectById(static_cast<uint32_t>(id), out) == 0;
}

}  // namespace

// Exit status 2 for bad usage, 1 when the server cannot be opened or the object is not found, else
// 0 after the JSON is written to stdout.
int runShow(const Args& args) {
  Options o = parseOptions(args, {"server"});
  if (!o.error.empty() || o.positional.size() != 2) {
    std::fprintf(stderr, "usage: brivane show DIR USER|GROUP|ID [--server NAME]\n");
    return 2;
  }
  OpenServer s;
  if (!openServer(o.positional[0], o.get("server"), s)) return 1;
  // Kept until runShow returns, so every read below runs inside this one transaction.
  server::Transaction tx(*s.db, false);
  server::ObjectInfo obj;
  if (!findObject(*s.db, o.positional[1], obj)) {
    std::fprintf(stderr, "brivane: no object %s on %s\n", o.positional[1].c_str(),
                 s.files.name.c_str());
    return 1;
  }
  server::Caller caller = server::serverCaller();
  server::Bindery b(*s.db, caller);
  server::FileSystem f(*s.db, s.files, caller);

  Json j;
  j.beginObject();
  j.key("server").value(s.files.name);
  j.key("id").value(hex(obj.id, 8));
  j.key("name").value(obj.name);
  j.key("type").value(typeName(obj.type));
  j.key("dynamic").value(obj.dynamic);
  j.key("security").value("0x" + hex(obj.security, 2));
  j.key("properties").beginArray();
  // Each property becomes an object with name, kind, dynamic and security; sets list their members
  // and skip the item handling below.
  for (const server::PropertyInfo& p : b.properties(obj.id)) {
    j.beginObject();
    j.key("name").value(p.name);
    j.key("kind").value(p.isSet() ? "set" : "item");
    j.key("dynamic").value((p.flags & protocol::kPropertyDynamic) != 0);
    j.key("security").value("0x" + hex(p.security, 2));
    if (p.isSet()) {
      j.key("members").beginArray();
      for (uint32_t id : b.setMembers(obj.id, p.name)) member(j, *s.db, id);
      j.endArray();
      j.endObject();
      continue;
    }
    Bytes v;
    // Only segment 1 is read for the decoded kinds; padding to kSegmentSize keeps the fixed
    // offsets used below inside v.
    bool has = b.readItem(obj.id, p.name, 1, v);
    v.resize(protocol::kSegmentSize, 0);
    if (p.name == "PASSWORD") {
      // Never shown: only whether one is set.
      j.key("value").beginObject().key("set").value(has).endObject();
    } else if (!has) {
      j.key("value").null();
    } else if (p.name == "LOGIN_CONTROL") {
      j.key("value");
      loginControl(j, v);
    } else if (p.name == "ACCOUNT_BALANCE") {
      j.key("value");
      accountBalance(j, v);
    } else if (p.name == "IDENTIFICATION") {
      j.key("value").beginObject().key("fullName").value(text(v)).endObject();
    } else if (p.name == "NET_ADDRESS") {
      j.key("value").beginObject();
      j.key("network").value(hexBytes(v, 0, 4)).key("node").value(hexBytes(v, 4, 6));
      j.key("socket").value(hexBytes(v, 10, 2)).endObject();
    } else if (p.name == "OLD_PASSWORDS") {
      int64_t kept = 0;
      // Counts the 16-byte slots that are not all zero: slots 0 and 2 filled and the rest zero
      // give 2.
      for (size_t i = 0; i + 16 <= v.size(); i += 16) {
        bool zero = true;
        for (size_t k = i; k < i + 16; ++k) zero = zero && v[k] == 0;
        kept += zero ? 0 : 1;
      }
      j.key("value").beginObject().key("passwordsKept").value(kept).endObject();
    } else {
      j.key("segments").beginArray();
      // Every segment from 1 up to the first that readItem cannot read. seg is a uint8_t, so the
      // break at 255 keeps ++seg from wrapping to 0 and looping forever.
      for (uint8_t seg = 1; b.readItem(obj.id, p.name, seg, v); ++seg) {
        j.value(hexBytes(v, 0, v.size()));
        if (seg == 255) break;
      }
      j.endArray();
    }
    j.endObject();
  }
  j.endArray();

  j.key("trustees").beginArray();
  for (const auto& [place, rights] : f.trusteePaths(obj.id)) {
    j.beginObject();
    j.key("path").value(f.displayPath(place, '\\'));
    j.key("rights").value("0x" + hex(rights, 4));
    j.key("letters").value(rightsLetters(rights));
    // The files directly in the directory, so that an administrator sees what a run put
    // there (the login script in the mail directory, a batch file's output at home).
    server::HostPlace host;
    j.key("files").beginArray();
    // A place that cannot be resolved, does not exist or is not a directory gives an empty list.
    if (f.resolve(place, host) == 0 && host.exists && host.isDir) {
      std::vector<std::pair<std::string, int64_t>> files;
      std::error_code ec;
      // Errors go to ec, so an unreadable directory yields no entries instead of throwing. Only
      // regular files are listed, not subdirectories, and the pairs sort by name.
      for (const auto& e : std::filesystem::directory_iterator(host.path, ec)) {
        if (e.is_regular_file(ec))
          files.emplace_back(e.path().filename().string(), static_cast<int64_t>(e.file_size(ec)));
      }
      std::sort(files.begin(), files.end());
      for (const auto& [name, size] : files)
        j.beginObject().key("name").value(name).key("size").value(size).endObject();
    }
    j.endArray();
    j.endObject();
  }
  j.endArray();

  j.key("volumes").beginArray();
  for (const auto& [number, name] : f.volumes()) {
    uint32_t limit = 0, inUse = 0;
    f.getRestriction(number, obj.id, limit, inUse);
    j.beginObject();
    j.key("volume").value(name);
    // Limits from 0x40000000 up print as null; others are blocks, shown also as KB at 4 KB a
    // block, so 250 blocks is 1000 KB.
    if (limit >= 0x40000000u) {
      j.key("limitBlocks").null().key("limitKB").null();
    } else {
      j.key("limitBlocks").value(static_cast<int64_t>(limit));
      j.key("limitKB").value(static_cast<int64_t>(limit) * 4);
    }
    j.key("inUseBlocks").value(static_cast<int64_t>(inUse));
    j.key("inUseKB").value(static_cast<int64_t>(inUse) * 4);
    j.endObject();
  }
  j.endArray();
  j.endObject();
  std::fputs(j.str().c_str(), stdout);
  return 0;
}

}  // namespace tool
}  // namespace brivane
