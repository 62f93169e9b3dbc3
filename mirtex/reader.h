// The verifier's own reading of a user list file. It splits lines the way the adding
// run's reader does, with the verifier's differences: the username column is always
// expected, nothing is trimmed or upper-cased, and there is no cancel, status text or
// field count check.
#pragma once

#include <cstdint>
#include <functional>

#include "utils.h"

namespace velm::mirtex {

// The person fields of the line being shown.
struct USERINFO {
  char last_name[80];
  char first_name[80];
  char middle_name[80];
  char department[80];
  char extra[512];  // the raw rest of the line from the sixth field on
};

// The account identity of the line being shown (fullname is not used here).
struct USERDATA {
  char username[49];
  char fullname[240];
  char password[80];
};

// Characters kept of each field.
constexpr std::size_t kNameKeep = 79;
constexpr std::size_t kUsernameKeep = 47;
constexpr std::size_t kExtraKeep = 511;
constexpr std::size_t kPasswordKeep = 79;

// Zero-fills both records.
void clearGlobalUserInfo(USERINFO& user, USERDATA& data);

// Reads `file` with the delimiter code `delimeterFlag` (-1 TAB, -2 comma, N >= 1 a run of
// N spaces, anything else TAB). For every line the records are cleared, filled field by
// field (last name, first name, middle name, department, username, rest of the line)
// and handed to `runProcess` with the number of the field on which the line ended.
// Reading stops at the end of the data or when `runProcess` returns false.
void readUserList(File file, int16_t delimeterFlag, USERINFO& user, USERDATA& data,
                  const std::function<bool(int16_t case_no)>& runProcess);

// Splits the supplied password off the front of `extra` with the delimiter code
// `numSpaces`: for TAB or comma the text before the first delimiter (all of `extra`
// when it has none), for N spaces the text before min(N, 24) spaces, with further
// leading spaces of the rest skipped. The password is upper-cased and keeps 79
// characters; `extra` keeps what follows. An empty `extra` changes nothing.
void scrapeOffPassword(USERINFO& user, USERDATA& data, int16_t numSpaces);

}  // namespace velm::mirtex
