#include "wchangin.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "acctrec.h"
#include "adding.h"
#include "bindfunc.h"
#include "bvcalls.h"
#include "errmsg.h"
#include "flagpairs.h"
#include "texts.h"
#include "wadapted.h"
#include "wgetutil.h"
#include "strings_ids.h"

namespace velm {
namespace {

constexpr uint16_t kSupervisorRefused = 1;

// Reports a failing step of `username` and gives its code back.
uint16_t failed(VelmoranState& state, const std::string& username, int message, uint16_t rc) {
  reportUserError(state, username, message, rc);
  return rc;
}

template <std::size_t N>
std::string recordText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The merge rule of the counts: an account value of 0 (unlimited) stays; otherwise the
// template's value is taken when it is 0 or larger.
bool raiseCount(int32_t current, int32_t wanted) {
  return current != 0 && (wanted == 0 || wanted > current);
}

// The merge rule of the dates: an account without date keeps none; otherwise the
// template's date is taken unless it is earlier (no date counts as not earlier).
bool laterDate(const DateTriple& current, const DateTriple& wanted) {
  return current[0] != 0 && compareDates(wanted, current) != 1;
}

// The merge rule of the grace logins: 255 is unlimited, the largest count, so the
// template's value is taken only when it gives more.
bool moreGraceLogins(uint8_t current, uint8_t wanted) { return wanted > current; }

}  // namespace

namespace {

// The steps of writeUserSelection in their order. Inside an adding run's unit, where the
// account's LOGIN_CONTROL is known, a step that only rewrites LOGIN_CONTROL is one request
// that answers only its code: consecutive such steps travel to the server in one batch,
// which stops at the first that fails, and that step is reported as if it had come
// alone. Every other step goes alone, after what is held.
class SelectionSteps {
 public:
  SelectionSteps(VelmoranState& state, const std::string& username)
      : state_(state), username_(username) {
    const VelmoranState::AccountInUnit& account = state.unitAccount;
    batching_ = account.holds(username) && account.loginControlKnown;
  }
  ~SelectionSteps() {
    if (open_) send();  // never left held (only reached when a step already failed)
  }
  // True inside the unit of an account that unit made.
  bool batching() const { return batching_; }
  // A step that only rewrites LOGIN_CONTROL.
  template <typename Write>
  uint16_t loginControl(int message, Write write) {
    return held(message, 1, write);
  }
  // A step of `requests` requests that each change something and answer only their code.
  template <typename Write>
  uint16_t held(int message, std::size_t requests, Write write) {
    if (!batching_) return alone(message, write);
    if (!open_) {
      if (BVBEGINREQUESTBATCH(state_.gconn) != 0) return alone(message, write);
      open_ = true;
    }
    const uint16_t rc = write();
    if (rc != 0) {
      // Not held (it needed an answer): what is held goes first, then this one's failure.
      if (uint16_t held = send()) return held;
      return failed(state_, username_, message, rc);
    }
    held_.insert(held_.end(), requests, message);
    return 0;
  }
  // Any other step: sent alone, once what is held has been carried out.
  template <typename Write>
  uint16_t alone(int message, Write write) {
    if (uint16_t held = send()) return held;
    const uint16_t rc = write();
    return rc != 0 ? failed(state_, username_, message, rc) : 0;
  }
  // Sends what is held; the code of the step that failed, reported, or 0.
  uint16_t send() {
    if (!open_) return 0;
    open_ = false;
    uint16_t done = 0;
    const uint16_t rc = BVSENDREQUESTBATCH(state_.gconn, &done);
    std::vector<int> held = std::move(held_);
    held_.clear();
    if (rc == 0) return 0;
    // LOGIN_CONTROL was kept as written; what the server holds is read again.
    state_.unitAccount.loginControlKnown = false;
    const int message = held.empty() ? 0 : held[std::min<std::size_t>(done, held.size() - 1)];
    return failed(state_, username_, message, rc);
  }

 private:
  VelmoranState& state_;
  const std::string& username_;
  bool batching_ = false;
  bool open_ = false;
  std::vector<int> held_;  // the message of each held request's step, in order
};

// How many requests the volume step makes when it can be held: inside the account's unit,
// its id known, every volume of the record with its number looked up already and no
// other volume to clear (those need answers first); else 0.
std::size_t heldVolumeLimits(const VelmoranState& state, const std::string& username,
                             const CHANGES& t) {
  const VelmoranState::AccountInUnit& account = state.unitAccount;
  if (!account.holds(username) || account.id == 0 || t.overwriteVolumes == 1) return 0;
  const int n = std::clamp<int>(t.numVolumes, 0, kMaxVolumes);
  for (int i = 0; i < n; ++i) {
    const std::string name = recordText(t.volName[i]);
    const bool known = std::any_of(state.volumeNumbers.begin(), state.volumeNumbers.end(),
                                   [&](const auto& v) { return v.first == name; });
    if (!known) return 0;
  }
  return static_cast<std::size_t>(n);
}

}  // namespace

uint16_t writeUserSelection(VelmoranState& state, const std::string& username) {
  // A flag of 2 writes its own value, whatever the record's value field holds.
  const CHANGES t = withPairedValues(state.gchange);
  SelectionSteps steps(state, username);
  const std::string& u = username;
  uint16_t rc = 0;
  // In the unit, the id the volume limits need is asked for before anything is held, so
  // that they travel with the other steps.
  if (steps.batching() && t.fvolumes != 0) {
    uint32_t id = 0;
    getUserObjectID(state, username, id);  // a failure is the volume step's, below
  }
  if (t.facctExpiryDate != 0 &&
      (rc = steps.loginControl(237, [&] { return writeAccountExpiration(state, u, t.acctExpiryDate); })))
    return rc;
  if (t.facctDisabled != 0 &&
      (rc = steps.loginControl(238, [&] { return writeAccountDisabled(state, u, t.acctDisabled); })))
    return rc;
  if (t.facctBalance != 0 &&
      (rc = steps.alone(239, [&] { return writeAccountBalance(state, u, t.acctBalance); })))
    return rc;
  if (t.facctLowLimit != 0 &&
      (rc = steps.alone(240, [&] { return writeAccountLowLimit(state, u, t.acctLowLimit); })))
    return rc;
  if (t.facctAddBalance != 0 &&
      (rc = steps.alone(239, [&] { return writeAccountAddBalance(state, u, t.acctAddBalance); })))
    return rc;
  if (t.freqPw != 2 &&
      (rc = steps.loginControl(241, [&] { return writePasswordRequired(state, u, t.freqPw); })))
    return rc;
  if (t.fpwExpiryDate != 0 &&
      (rc = steps.loginControl(242, [&] { return writePasswordExpiration(state, u, t.pwExpiryDate); })))
    return rc;
  if (t.fminPwLength != 0 && t.freqPw != 0 &&
      (rc = steps.loginControl(243, [&] { return writeMinPasswordLength(state, u, t.minPwLength); })))
    return rc;
  if (t.fpwDays != 2 &&
      (rc = steps.loginControl(244, [&] { return writePasswordDays(state, u, t.pwDays); })))
    return rc;
  // Unique passwords also make OLD_PASSWORDS, whose "exists" counts as done: alone, but
  // for an account its unit made, which has none yet (LOGIN_CONTROL and the property
  // are held).
  if (t.funiqPw != 2) {
    auto unique = [&] { return writeUniquePasswords(state, u, t.funiqPw); };
    if ((rc = t.funiqPw == 0 ? steps.loginControl(245, unique) : steps.held(245, 2, unique)))
      return rc;
  }
  if (t.fmaxConnect != 0 &&
      (rc = steps.loginControl(246, [&] { return writeMaxConnections(state, u, t.maxConnect); })))
    return rc;
  if (t.fgrLogAllowed != 0 &&
      (rc = steps.loginControl(247, [&] { return writeGraceLoginsAllowed(state, u, t.grLogAllowed); })))
    return rc;
  if (t.fgrLogRemain != 0 &&
      (rc = steps.loginControl(248, [&] { return writeGraceLoginsRemaining(state, u, t.grLogRemain); })))
    return rc;
  if (t.fvolumes != 0) {
    auto volumes = [&] { return writeUsersVolRestr(state, u); };
    const std::size_t limits = heldVolumeLimits(state, u, t);
    if ((rc = limits > 0 ? steps.held(249, limits, volumes) : steps.alone(249, volumes)))
      return rc;
  }
  if (t.fgroups != 0 && (rc = steps.alone(250, [&] { return writeGroupsBelongedTo(state, u); })))
    return rc;
  return steps.send();
}

uint16_t modifySingleUser(VelmoranState& state, const std::string& username) {
  if (isSupervisorName(username)) {
    runProcessError(state, username + loadText(IDS_CANNOT_BE_MODIFIED));
    return kSupervisorRefused;
  }
  return writeUserSelection(state, username);
}

uint16_t readUserRestrictions(VelmoranState& state, const std::string& username, int16_t all) {
  CHANGES& t = state.gchange;
  const bool every = all == 1;
  uint16_t rc = 0;

  if (every || t.facctExpiryDate != 0) {
    if ((rc = getAccountExpiration(state, username, t.acctExpiryDate)))
      return failed(state, username, 255, rc);
    t.facctExpiryDate = t.acctExpiryDate[0] != 0 ? 1 : 2;
  }
  if (every || t.facctDisabled != 0) {
    if ((rc = getAccountDisabled(state, username, t.acctDisabled)))
      return failed(state, username, 256, rc);
    t.facctDisabled = 1;
  }
  if (every || t.facctBalance != 0 || t.facctLowLimit != 0 || t.facctAddBalance != 0) {
    int32_t balance = 0, lowLimit = 0;
    rc = getAccountBalance(state, username, balance, lowLimit);
    t.acctBalance = balance;
    t.acctLowLimit = lowLimit;
    if (rc == kNoSuchProperty) {
      t.facctBalance = 0;
      t.facctLowLimit = 0;
    } else if (rc != 0) {
      return failed(state, username, 257, rc);
    } else {
      t.facctBalance = 1;
      t.facctLowLimit = t.acctLowLimit == kUnlimitedCredit ? 2 : 1;
    }
  }
  if (every || t.freqPw != 2) {
    int16_t required = 0;
    if ((rc = getPasswordRequired(state, username, required)))
      return failed(state, username, 258, rc);
    t.freqPw = required;
  }
  if (every || t.fpwExpiryDate != 0) {
    if ((rc = getPasswordExpiration(state, username, t.pwExpiryDate)))
      return failed(state, username, 259, rc);
    t.fpwExpiryDate = t.pwExpiryDate[0] != 0 ? 1 : 2;
  }
  if (every || t.fminPwLength != 0) {
    if ((rc = getMinPasswordLength(state, username, t.minPwLength)))
      return failed(state, username, 260, rc);
    t.fminPwLength = 1;
  }
  if (every || t.fpwDays != 2) {
    int16_t days = 0;
    if ((rc = getPasswordDays(state, username, days)))
      return failed(state, username, 261, rc);
    t.pwDays = days;
    t.fpwDays = 1;
    t.freqPwChg = t.pwDays != 0 ? 1 : 0;
  }
  if (every || t.funiqPw != 2) {
    int16_t unique = 0;
    if ((rc = getUniquePasswords(state, username, unique)))
      return failed(state, username, 262, rc);
    t.funiqPw = unique;
  }
  if (every || t.fmaxConnect != 0) {
    if ((rc = getMaxConnections(state, username, t.maxConnect)))
      return failed(state, username, 263, rc);
    t.fmaxConnect = t.maxConnect != 0 ? 1 : 2;
  }
  if (every || t.fgrLogAllowed != 0) {
    if ((rc = getGraceLoginsAllowed(state, username, t.grLogAllowed)))
      return failed(state, username, 264, rc);
    t.fgrLogAllowed = t.grLogAllowed == kUnlimitedGraceLogins ? 2 : 1;
  }
  if (every || t.fgrLogRemain != 0) {
    if ((rc = getGraceLoginsRemaining(state, username, t.grLogRemain)))
      return failed(state, username, 265, rc);
    t.fgrLogRemain = t.grLogRemain == kUnlimitedGraceLogins ? 2 : 1;
  }
  if (every || t.fvolumes != 0) {
    if ((rc = getUsersVolRestr(state, username, false)))
      return failed(state, username, 266, rc);
  }
  if (every || t.fgroups != 0) {
    if ((rc = getGroupsBelongedTo(state, username, false)))
      return failed(state, username, 267, rc);
  }
  return 0;
}

uint16_t modifyAddingSelection(VelmoranState& state, const std::string& username) {
  const CHANGES t = withPairedValues(state.gchange);
  auto partial = [&](int message, uint16_t rc) {
    reportUserError(state, username, message, rc);
    std::string text;
    getMsg(text, IDS_USER_HAS_BEEN_PARTIALLY_MODIFIED, 0);
    runProcessError(state, text);
    return rc;
  };
  uint16_t rc = 0;

  // 1: the full name of the list line becomes the account's.
  uint8_t identification[kPropertySegment];
  rc = getFullname(state, username, identification);
  if (rc != 0 && rc != kNoSuchProperty) return partial(268, rc);
  std::memset(identification, 0, sizeof identification);
  std::memcpy(identification, state.current_data.fullname,
              strnlen(state.current_data.fullname, kPropertySegment - 1));
  if ((rc = writeFullname(state, username, identification))) return partial(254, rc);

  // 2: account expiration.
  if (t.facctExpiryDate != 0) {
    DateTriple current = {};
    if ((rc = getAccountExpiration(state, username, current))) return partial(255, rc);
    if (laterDate(current, t.acctExpiryDate) &&
        (rc = writeAccountExpiration(state, username, t.acctExpiryDate)))
      return partial(237, rc);
  }
  // 3: account status.
  if (t.facctDisabled != 0 && (rc = writeAccountDisabled(state, username, t.acctDisabled)))
    return partial(238, rc);
  // 4: balance and low limit; an account without ACCOUNT_BALANCE reads as 0 and 0.
  if (t.facctBalance != 0 || t.facctLowLimit != 0 || t.facctAddBalance != 0) {
    int32_t balance = 0, lowLimit = 0;
    rc = getAccountBalance(state, username, balance, lowLimit);
    if (rc != 0 && rc != kNoSuchProperty) return partial(257, rc);
    if (t.facctBalance != 0 && t.acctBalance > balance &&
        (rc = writeAccountBalance(state, username, t.acctBalance)))
      return partial(239, rc);
    if (t.facctLowLimit != 0 && lowLimit != kUnlimitedCredit &&
        (t.acctLowLimit == kUnlimitedCredit || t.acctLowLimit > lowLimit) &&
        (rc = writeAccountLowLimit(state, username, t.acctLowLimit)))
      return partial(240, rc);
    if (t.facctAddBalance != 0 && (rc = writeAccountAddBalance(state, username, t.acctAddBalance)))
      return partial(239, rc);
  }
  // 5: password expiration.
  if (t.fpwExpiryDate != 0) {
    DateTriple current = {};
    if ((rc = getPasswordExpiration(state, username, current))) return partial(259, rc);
    if (laterDate(current, t.pwExpiryDate) &&
        (rc = writePasswordExpiration(state, username, t.pwExpiryDate)))
      return partial(242, rc);
  }
  // 6: password required, only for an account that requires one now.
  if (t.freqPw != 2) {
    uint8_t length = 0;
    if ((rc = getMinPasswordLength(state, username, length))) return partial(260, rc);
    if (length != 0 && (rc = writePasswordRequired(state, username, t.freqPw)))
      return partial(241, rc);
  }
  // 7: minimum password length.
  if (t.fminPwLength != 0) {
    uint8_t length = 0;
    if ((rc = getMinPasswordLength(state, username, length))) return partial(260, rc);
    if (raiseCount(length, t.minPwLength) &&
        (rc = writeMinPasswordLength(state, username, t.minPwLength)))
      return partial(243, rc);
  }
  // 8: days between password changes.
  if (t.fpwDays != 2) {
    int16_t days = 0;
    if ((rc = getPasswordDays(state, username, days))) return partial(261, rc);
    if (raiseCount(days, t.pwDays) && (rc = writePasswordDays(state, username, t.pwDays)))
      return partial(244, rc);
  }
  // 9: unique passwords.
  if (t.funiqPw != 2 && (rc = writeUniquePasswords(state, username, t.funiqPw)))
    return partial(245, rc);
  // 10: the connection count; 11, 12: the grace logins.
  if (t.fmaxConnect != 0) {
    uint8_t count = 0;
    if ((rc = getMaxConnections(state, username, count))) return partial(263, rc);
    if (raiseCount(count, t.maxConnect) &&
        (rc = writeMaxConnections(state, username, t.maxConnect)))
      return partial(246, rc);
  }
  if (t.fgrLogAllowed != 0) {
    uint8_t count = 0;
    if ((rc = getGraceLoginsAllowed(state, username, count))) return partial(264, rc);
    if (moreGraceLogins(count, t.grLogAllowed) &&
        (rc = writeGraceLoginsAllowed(state, username, t.grLogAllowed)))
      return partial(247, rc);
  }
  if (t.fgrLogRemain != 0) {
    uint8_t count = 0;
    if ((rc = getGraceLoginsRemaining(state, username, count))) return partial(265, rc);
    if (moreGraceLogins(count, t.grLogRemain) &&
        (rc = writeGraceLoginsRemaining(state, username, t.grLogRemain)))
      return partial(248, rc);
  }
  // 13, 14: volumes and groups.
  if (t.fvolumes != 0 && (rc = modifyUsersVolRestr(state, username))) return partial(249, rc);
  if (t.fgroups != 0 && (rc = writeGroupsBelongedTo(state, username))) return partial(250, rc);
  // 15, 16: home directory and login script (an existing script stays).
  if (t.fdirHome != 0 && (rc = writeHomeDirectory(state, username, recordText(t.dirHome))))
    return partial(251, rc);
  if (t.fdirLogin != 0 && (rc = writeLoginScript(state, username, recordText(t.dirLogin))))
    return partial(253, rc);
  return 0;
}

}  // namespace velm
