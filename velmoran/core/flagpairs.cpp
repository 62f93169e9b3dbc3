/*
 * Resets each field whose flag in a change record is 2 to the value that flag stands for.
 * withPairedValues does the same on a copy and leaves the caller's record unchanged.
 */
#include "flagpairs.h"

#include <cstring>

#include "acctrec.h"

namespace velm {
namespace {

constexpr int16_t kFlagPaired = 2;

}  // namespace

void setPairedValues(CHANGES& t) {
  if (t.facctExpiryDate == kFlagPaired) std::memset(t.acctExpiryDate, 0, sizeof t.acctExpiryDate);
  if (t.fpwExpiryDate == kFlagPaired) std::memset(t.pwExpiryDate, 0, sizeof t.pwExpiryDate);
  if (t.facctLowLimit == kFlagPaired) t.acctLowLimit = kUnlimitedCredit;
  if (t.fmaxConnect == kFlagPaired) t.maxConnect = 0;
  if (t.fgrLogAllowed == kFlagPaired) t.grLogAllowed = kUnlimitedGraceLogins;
  if (t.fgrLogRemain == kFlagPaired) t.grLogRemain = kUnlimitedGraceLogins;
}

// The copy is returned by value, so an account can be written from paired values while the stored
// record keeps what it had.
CHANGES withPairedValues(const CHANGES& t) {
  CHANGES paired = t;
  setPairedValues(paired);
  return paired;
}

}  // namespace velm
