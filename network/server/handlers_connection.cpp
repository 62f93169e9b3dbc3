// Requests about the server and the connection: server information, logins, logout.
#include <random>

#include "connection.h"
#include "login_control.h"
#include "login_digest.h"
#include "logins.h"

namespace brivane {
namespace server {

namespace code = protocol::code;
using protocol::kFunctionBindery;
using protocol::kFunctionService;

namespace {

// Version numbers reported by getServerInfo, as major 3, minor 11, revision 0.
constexpr uint8_t kOsMajor = 3;
constexpr uint8_t kOsMinor = 11;
constexpr uint8_t kOsRevision = 0;

// Reply: the name in 48 bytes, major and minor, the connection limit (250 when the max_connections
// value is absent), connections in use, volumes, and the revision. That is 57 bytes, which the
// zeros pad to 128 (71 zero bytes). The counts are cut to 16 bits, and a count query that returns
// no row gives 0.
uint16_t getServerInfo(Request& r) {
  if (!r.in.atEnd()) return code::kMalformedRequest;
  auto conns = r.db.prepare("SELECT COUNT(*) FROM connections");
  int64_t inUse = conns.step() ? conns.integer(0) : 0;
  auto vols = r.db.prepare("SELECT COUNT(*) FROM volumes");
  int64_t volumes = vols.step() ? vols.integer(0) : 0;
  r.out.fixed(r.files.name, 48).u8(kOsMajor).u8(kOsMinor);
  r.out.u16(static_cast<uint16_t>(metaInt(r.db, "max_connections", 250)));
  r.out.u16(static_cast<uint16_t>(inUse)).u16(static_cast<uint16_t>(volumes));
  r.out.u8(kOsRevision).zeros(128 - 57);
  return 0;
}

uint16_t recordLogin(Request& r, const LoginOutcome& outcome) {
  // commitOnFailure takes outcome.record before the code is checked, so it is set on failed
  // attempts as well.
  r.commitOnFailure = outcome.record;
  if (outcome.code != 0) return outcome.code;
  auto up = r.db.prepare("UPDATE connections SET object_id=?, login_time=? WHERE number=?");
  up.bind(1, outcome.objectId).bind(2, static_cast<int64_t>(std::time(nullptr))).bind(3, r.session.number);
  if (!up.run()) return code::kServerFailure;
  // loginAs is set only after the connection row has been updated.
  r.loginAs = outcome.objectId;
  return 0;
}

uint16_t loginPlain(Request& r) {
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  std::string password = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  // A password longer than protocol::kMaxPassword is refused before any account lookup.
  if (password.size() > protocol::kMaxPassword) return code::kFailure;
  LoginOutcome outcome = checkLogin(
      r.db, type, name, r.session.number, std::time(nullptr), [&](uint32_t id, const Digest& stored) {
        // Success means the digest of this id and the sent password equals the stored digest.
        return Bindery::passwordDigest(id, password) == stored;
      });
  return recordLogin(r, outcome);
}

uint16_t getLoginKey(Request& r) {
  if (!r.in.atEnd()) return code::kMalformedRequest;
  // Eight random bytes. Each call replaces any key the session held before.
  std::random_device rd;
  std::array<uint8_t, 8> key{};
  for (auto& b : key) b = static_cast<uint8_t>(rd());
  r.session.loginKey = key;
  r.out.bytes(key.data(), key.size());
  return 0;
}

uint16_t loginKeyed(Request& r) {
  std::vector<uint8_t> proof = r.in.bytes(8);
  uint16_t type = r.in.u16();
  std::string name = r.in.name();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  // A keyed login without an earlier getLoginKey on this session fails.
  if (!r.session.loginKey) return code::kFailure;
  // A key serves one attempt.
  std::array<uint8_t, 8> key = *r.session.loginKey;
  // The key is cleared before the check, so a wrong proof needs a fresh key before another try.
  r.session.loginKey.reset();
  LoginOutcome outcome = checkLogin(
      r.db, type, name, r.session.number, std::time(nullptr), [&](uint32_t, const Digest& stored) {
        uint8_t expected[8];
        // The expected proof is the stored digest encrypted with the session key.
        EncryptWithKey(key.data(), stored.data(), expected);
        return std::equal(proof.begin(), proof.end(), expected);
      });
  return recordLogin(r, outcome);
}

uint16_t getConnectionInfo(Request& r) {
  uint8_t number = r.in.u8();
  if (!r.in.atEnd()) return code::kMalformedRequest;
  // A caller that is not logged in may ask only about its own connection number.
  if (!r.caller.loggedIn() && number != r.session.number) return code::kNoSuchConnection;
  auto s = r.db.prepare("SELECT object_id, login_time FROM connections WHERE number=?");
  s.bind(1, number);
  if (!s.step()) return code::kNoSuchConnection;
  auto id = static_cast<uint32_t>(s.integer(0));
  auto when = static_cast<std::time_t>(s.integer(1));
  auto o = r.db.prepare("SELECT type, name FROM objects WHERE id=?");
  o.bind(1, id);
  // An empty slot, or one whose object is gone, gives 61 zero bytes, the same length as a full
  // reply: 4 + 2 + 48 + 7.
  if (id == 0 || !o.step()) {
    r.out.zeros(61);
    return 0;
  }
  r.out.u32(id).u16(static_cast<uint16_t>(o.integer(0))).fixed(o.text(1), 48);
  std::tm tm = lc::localTime(when);
  // The year is sent as two digits and the month counts from 1. For example, tm_year 124 gives 24,
  // and tm_mon 0 gives 1.
  r.out.u8(static_cast<uint8_t>(tm.tm_year % 100)).u8(static_cast<uint8_t>(tm.tm_mon + 1));
  r.out.u8(static_cast<uint8_t>(tm.tm_mday)).u8(static_cast<uint8_t>(tm.tm_hour));
  r.out.u8(static_cast<uint8_t>(tm.tm_min)).u8(static_cast<uint8_t>(tm.tm_sec));
  r.out.u8(static_cast<uint8_t>(tm.tm_wday));
  return 0;
}

uint16_t getAccessLevel(Request& r) {
  if (!r.in.atEnd()) return code::kMalformedRequest;
  // Reply: the access level byte, then the caller's object id.
  r.out.u8(r.caller.accessLevel()).u32(r.caller.id);
  return 0;
}

uint16_t logout(Request& r) {
  if (!r.in.atEnd()) return code::kMalformedRequest;
  // The connection row stays, with its object and login time cleared.
  auto up = r.db.prepare("UPDATE connections SET object_id=0, login_time=0 WHERE number=?");
  up.bind(1, r.session.number);
  if (!up.run()) return code::kServerFailure;
  r.loginAs = 0;
  // Handles the session holds as temporary are freed along with the login.
  freeTemporaryHandles(r.session);
  return 0;
}

uint16_t getConnectionNumber(Request& r) {
  if (!r.in.atEnd()) return code::kMalformedRequest;
  r.out.u8(r.session.number);
  return 0;
}

}  // namespace

const std::vector<HandlerEntry>& connectionHandlers() {
  static const std::vector<HandlerEntry> list = {
      {kFunctionBindery, protocol::bindery::kGetServerInfo, getServerInfo, false},
      {kFunctionBindery, protocol::bindery::kLoginPlain, loginPlain, true},
      {kFunctionBindery, protocol::bindery::kGetConnectionInfo, getConnectionInfo, false},
      {kFunctionBindery, protocol::bindery::kGetLoginKey, getLoginKey, false},
      {kFunctionBindery, protocol::bindery::kLoginKeyed, loginKeyed, true},
      {kFunctionService, protocol::service::kGetAccessLevel, getAccessLevel, false},
      {kFunctionService, protocol::service::kLogout, logout, true},
      {kFunctionService, protocol::service::kGetConnectionNumber, getConnectionNumber, false},
  };
  return list;
}

}  // namespace server
}  // namespace brivane
