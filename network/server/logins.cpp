/*
 * Decides a login's outcome from the account's LOGIN_CONTROL record, and changes a bindery
 * object's password. finishLogin reads the record as the server and refuses a locked account
 * before it looks at the proof. It counts a failed proof toward lockout, then checks the account's
 * restrictions and stamps the last login time, writing the record back whenever it changes it.
 * changePassword checks who may set the password, enforces the minimum length and an eight-digest
 * history for unique passwords, and on success moves the password expiry forward by the record's
 * interval. Both treat a missing LOGIN_CONTROL as no restrictions.
 */
#include "logins.h"

#include <algorithm>

#include "intruder.h"
#include "login_control.h"
#include "protocol.h"

namespace brivane {
namespace server {

namespace code = protocol::code;

namespace {

constexpr size_t kOldPasswordsKept = 8;

uint16_t get16(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<uint16_t>((v[at] << 8) | v[at + 1]);
}

// A record shorter than kSegmentSize is padded with zeros, so the fixed lc offsets can be indexed
// without size checks; the result is false only when the item cannot be read.
bool readLoginControl(Bindery& b, uint32_t id, std::vector<uint8_t>& record) {
  if (!b.readItem(id, "LOGIN_CONTROL", 1, record)) return false;
  record.resize(protocol::kSegmentSize, 0);
  return true;
}

// Counts the account's connections other than this one; a failed query counts as none.
int otherLogins(Database& db, uint32_t objectId, uint8_t connection) {
  auto s = db.prepare("SELECT COUNT(*) FROM connections WHERE object_id=? AND number<>?");
  s.bind(1, objectId).bind(2, connection);
  return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

}  // namespace

LoginOutcome finishLogin(Database& db, uint32_t objectId, bool proofOk, uint8_t connection,
                         std::time_t now) {
  Caller server = serverCaller();
  Bindery b(db, server);
  LoginOutcome out;
  std::vector<uint8_t> rec;
  bool hasControl = readLoginControl(b, objectId, rec);
  const IntruderSettings intruder = intruderSettings(db);
  // A locked account refuses every login, so guessing gains nothing while it lasts. This
  // holds for SUPERVISOR too: the server's console (the tool on the host) needs no login.
  if (hasControl && intruderLocked(rec, intruder, now)) return {code::kIntruderLockout, 0, false};
  if (!proofOk) {
    out.code = code::kFailure;
    if (hasControl) {
      if (countBadLogin(rec, intruder, now)) out.code = code::kIntruderLockout;
      // The raised count is written back on every failed proof, and out.record holds whether that
      // write succeeded.
      out.record = b.writeItem(objectId, "LOGIN_CONTROL", 1, rec);
    }
    return out;
  }
  bool isSupervisor = objectId == supervisorId(db);
  if (hasControl && !isSupervisor) {
    // The supervisor is exempt, so that no restriction can lock the server's owner out.
    long today = lc::today(now);
    if (rec[lc::kDisabled] != 0) return {code::kAccountDisabled, 0, false};
    long expiry = lc::dayNumber(&rec[lc::kAccountExpiry]);
    if (expiry >= 0 && today >= expiry) return {code::kAccountDisabled, 0, false};
    if (!lc::loginAllowedAt(rec, now)) return {code::kLoginTimeRestricted, 0, false};
    int limit = (rec[lc::kMaxConnectionsHigh] << 8) | rec[lc::kMaxConnections];
    // The limit is compared with the other connections only: with a limit of 1, one existing
    // connection refuses a second.
    if (limit > 0 && otherLogins(db, objectId, connection) >= limit) {
      return {code::kTooManyConnections, 0, false};
    }
    long pwExpiry = lc::dayNumber(&rec[lc::kPasswordExpiry]);
    // From the expiry day on, each login spends one grace login. Once grace is 0 the login is
    // refused, and FFh is never spent. The lowered count reaches the database through the
    // last-login write below.
    if (pwExpiry >= 0 && today >= pwExpiry) {
      uint8_t& grace = rec[lc::kGraceRemaining];
      if (grace == 0) return {code::kPasswordExpired, 0, false};
      if (grace != 0xFF) --grace;
    }
  }
  // Bad logins are not forgotten at a good one: they expire with their window, so that
  // frequent good logins do not give a guesser fresh attempts.
  if (hasControl) {
    std::tm tm = lc::localTime(now);
    // tm_year already counts from 1900, which matches the stored year byte.
    rec[lc::kLastLoginDate] = static_cast<uint8_t>(tm.tm_year);
    rec[lc::kLastLoginDate + 1] = static_cast<uint8_t>(tm.tm_mon + 1);
    rec[lc::kLastLoginDate + 2] = static_cast<uint8_t>(tm.tm_mday);
    rec[lc::kLastLoginTime] = static_cast<uint8_t>(tm.tm_hour);
    rec[lc::kLastLoginTime + 1] = static_cast<uint8_t>(tm.tm_min);
    rec[lc::kLastLoginTime + 2] = static_cast<uint8_t>(tm.tm_sec);
    if (!b.writeItem(objectId, "LOGIN_CONTROL", 1, rec)) return {code::kServerFailure, 0, false};
  }
  out.objectId = objectId;
  return out;
}

uint16_t Bindery::changePassword(const std::string& object, uint16_t type,
                                 const std::string& oldPassword, const std::string& newPassword) {
  ObjectInfo o;
  if (uint16_t rc = findObject(object, type, o)) return rc;
  PropertyInfo pw;
  if (!propertyOf(o.id, "PASSWORD", pw)) return code::kNoSuchProperty;
  if (oldPassword.size() > protocol::kMaxPassword || newPassword.size() > protocol::kMaxPassword) {
    return code::kFailure;
  }
  // Without a stored value no old password matches: only a supervisor sets the first one.
  const Digest current = storedDigest(o.id).value_or(Digest{});
  const bool hasCurrent = storedDigest(o.id).has_value();
  Digest fresh = passwordDigest(o.id, newPassword);
  bool oldMatches = hasCurrent && passwordDigest(o.id, oldPassword) == current;
  std::vector<uint8_t> rec;
  bool hasControl = readLoginControl(*this, o.id, rec);
  bool unique = hasControl && (rec[lc::kRestrictionFlags] & lc::kUniquePasswords);
  std::vector<uint8_t> old;
  readItem(o.id, "OLD_PASSWORDS", 1, old);
  old.resize(protocol::kSegmentSize, 0);

  if (caller_.supervisor) {
    // An administrator sets a password without knowing the old one; one given must match.
    if (!oldPassword.empty() && !oldMatches) return code::kFailure;
  } else if (caller_.id == o.id) {
    // The owner is held to the minimum length and the history, while the supervisor branch above
    // skips both checks.
    if (!oldMatches) return code::kFailure;
    if (hasControl && newPassword.size() < rec[lc::kMinPasswordLength]) return code::kFailure;
    if (unique) {
      if (fresh == current) return code::kFailure;
      for (size_t i = 0; i < kOldPasswordsKept; ++i) {
        // The history holds eight 16-byte digest slots; a match with any of them, or with the
        // current digest, refuses the new password.
        if (std::equal(fresh.begin(), fresh.end(), old.begin() + static_cast<long>(16 * i))) {
          return code::kFailure;
        }
      }
    }
  } else {
    return code::kNoPropertyWritePrivilege;
  }

  if (!writeItem(o.id, "PASSWORD", 1, std::vector<uint8_t>(fresh.begin(), fresh.end()))) {
    return code::kServerFailure;
  }
  if (unique) {
    // The newest previous digest first; the oldest drops off the end.
    std::vector<uint8_t> kept(protocol::kSegmentSize, 0);
    // kept becomes the replaced digest followed by old slots 0 to 6; old slot 7 is not copied.
    std::copy(current.begin(), current.end(), kept.begin());
    std::copy_n(old.begin(), 16 * (kOldPasswordsKept - 1), kept.begin() + 16);
    PropertyInfo op;
    // The property is created when missing, taking the object's next sequence number (1 when it
    // has no properties yet).
    if (!propertyOf(o.id, "OLD_PASSWORDS", op)) {
      auto ins = db_.prepare(
          "INSERT INTO properties(object_id, name, flags, security, seq) VALUES(?,"
          " 'OLD_PASSWORDS', 0, 51, (SELECT COALESCE(MAX(seq), 0) + 1 FROM properties"
          " WHERE object_id=?))");
      ins.bind(1, o.id).bind(2, o.id);
      if (!ins.run()) return code::kServerFailure;
    }
    if (!writeItem(o.id, "OLD_PASSWORDS", 1, kept)) return code::kServerFailure;
  }
  if (hasControl) {
    uint16_t days = get16(rec, lc::kPasswordDays);
    // An interval of 0 leaves expiry and grace untouched. Otherwise the new expiry is today, taken
    // from the current clock, plus the interval (for example 90 days), and grace is refilled from
    // kGraceAllowed.
    if (days > 0) {
      lc::putDate(&rec[lc::kPasswordExpiry], lc::today(std::time(nullptr)) + days);
      rec[lc::kGraceRemaining] = rec[lc::kGraceAllowed];
      if (!writeItem(o.id, "LOGIN_CONTROL", 1, rec)) return code::kServerFailure;
    }
  }
  return 0;
}

}  // namespace server
}  // namespace brivane
