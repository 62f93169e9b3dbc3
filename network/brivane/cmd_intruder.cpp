// brivane intruder DIR [--server NAME] [--attempts N] [--window MINUTES] [--lockout MINUTES]
// shows the server's intruder detection and sets what is given (--attempts 0 turns it
// off). brivane unlock DIR USER [--server NAME] ends a lockout and forgets the account's
// bad logins. Both act on the host as the server itself, so a locked SUPERVISOR (or
// anyone) is unlocked without a login.
#include <cstdio>
#include <ctime>

#include "bindery.h"
#include "intruder.h"
#include "names.h"
#include "protocol.h"
#include "tool_common.h"

namespace brivane {
namespace tool {
namespace {

// Reads an optional count into out. Absent text succeeds and leaves out untouched, so the stored
// value stays. Only up to six decimal digits are taken, so stoll cannot overflow and signs are
// refused. For example, "30" with a high of 60 gives 30 and true, while "-1", "" or "1234567" give
// false. A number above high also gives false.
bool number(const std::optional<std::string>& text, int64_t high, int64_t& out) {
  if (!text) return true;
  if (text->empty() || text->size() > 6 || text->find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  out = std::stoll(*text);
  return out <= high;
}

}  // namespace

int runIntruder(const Args& args) {
  Options o = parseOptions(args, {"server", "attempts", "window", "lockout"});
  const char* usage =
      "usage: brivane intruder DIR [--server NAME] [--attempts N] [--window MINUTES]"
      " [--lockout MINUTES]\n";
  // The command takes no bare flags, so any flag is a usage error.
  if (!o.error.empty() || o.positional.size() != 1 || !o.flags.empty()) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  OpenServer s;
  if (!openServer(o.positional[0], o.get("server"), s)) return 1;
  // The current settings are read, and written back when changed, inside this one transaction.
  server::Transaction tx(*s.db, true);
  if (!tx.begun()) {
    std::fprintf(stderr, "brivane: the server's database is busy\n");
    return 1;
  }
  // The stored settings are the starting point, and each option that is given replaces one field.
  // For example, --lockout 15 alone changes only the lockout minutes.
  server::IntruderSettings settings = server::intruderSettings(*s.db);
  if (!number(o.get("attempts"), server::kMaxIntruderAttempts, settings.attempts) ||
      !number(o.get("window"), server::kMaxIntruderMinutes, settings.windowMinutes) ||
      !number(o.get("lockout"), server::kMaxIntruderMinutes, settings.lockoutMinutes)) {
    std::fprintf(stderr,
                 "brivane: --attempts wants 0..%lld, --window and --lockout 0..%lld minutes\n",
                 static_cast<long long>(server::kMaxIntruderAttempts),
                 static_cast<long long>(server::kMaxIntruderMinutes));
    return 2;
  }
  // The settings are saved only when at least one option was given; otherwise the command just
  // shows them.
  if (o.get("attempts") || o.get("window") || o.get("lockout")) {
    if (!server::setIntruderSettings(*s.db, settings) || !tx.commit()) {
      std::fprintf(stderr, "brivane: cannot save the settings\n");
      return 1;
    }
  }
  // The printed values are the ones just saved, or the stored ones when nothing was given.
  if (!settings.on()) {
    std::printf("intruder detection of %s: off\n", s.files.name.c_str());
  } else {
    std::printf("intruder detection of %s: %lld bad logins within %lld minutes lock the account"
                " for %lld minutes\n",
                s.files.name.c_str(), static_cast<long long>(settings.attempts),
                static_cast<long long>(settings.windowMinutes),
                static_cast<long long>(settings.lockoutMinutes));
  }
  return 0;
}

// Returns 2 on a usage error, 1 when the user, the transaction or the save fails, and 0 otherwise,
// including when there is nothing to unlock.
int runUnlock(const Args& args) {
  Options o = parseOptions(args, {"server"});
  if (!o.error.empty() || o.positional.size() != 2 || !o.flags.empty()) {
    std::fprintf(stderr, "usage: brivane unlock DIR USER [--server NAME]\n");
    return 2;
  }
  OpenServer s;
  if (!openServer(o.positional[0], o.get("server"), s)) return 1;
  const std::string user = server::upperCase(o.positional[1]);
  server::Transaction tx(*s.db, true);
  server::Caller caller = server::serverCaller();
  server::Bindery b(*s.db, caller);
  server::ObjectInfo obj;
  // A transaction that cannot begin is reported the same way as a missing user.
  if (!tx.begun() || b.findObject(user, protocol::kTypeUser, obj) != 0) {
    std::fprintf(stderr, "brivane: no user %s\n", user.c_str());
    return 1;
  }
  std::vector<uint8_t> rec;
  // Segment 1 of LOGIN_CONTROL holds the counts. Without it nothing is recorded, so the command
  // succeeds without writing.
  if (!b.readItem(obj.id, "LOGIN_CONTROL", 1, rec)) {
    std::printf("%s has no LOGIN_CONTROL: nothing is counted, nothing to unlock\n", user.c_str());
    return 0;
  }
  // The record is padded with zeros to a full segment, so the reads and writes below always have
  // every byte of the segment.
  rec.resize(protocol::kSegmentSize, 0);
  // Whether the account was locked is judged before clearing, against the stored settings and the
  // current time. It only chooses the message.
  const bool wasLocked =
      server::intruderLocked(rec, server::intruderSettings(*s.db), std::time(nullptr));
  server::clearBadLogins(rec);
  // The cleared record is written back and committed in the same transaction as the lookup.
  if (!b.writeItem(obj.id, "LOGIN_CONTROL", 1, rec) || !tx.commit()) {
    std::fprintf(stderr, "brivane: cannot save the LOGIN_CONTROL of %s\n", user.c_str());
    return 1;
  }
  std::printf(wasLocked ? "%s unlocked\n" : "%s was not locked; its bad logins are forgotten\n",
              user.c_str());
  return 0;
}

}  // namespace tool
}  // namespace brivane
