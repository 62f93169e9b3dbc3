/*
 * Builds usernames from a person's first, middle and last names according to a seven-digit code.
 * readUname turns the code into three parts, each with a character count and an order, plus the
 * order of the part that gives way. makeUsername joins the parts by order, and each
 * keepTryingNewUsername call rewrites one fixed character to make the next alternative. The shared
 * uname carries the state between these calls: makeUsername resets it and records where each
 * part's unused characters begin. UsernameSamples runs the same steps on fixed sample names to
 * show what a code makes.
 */
#include "username.h"

#include <algorithm>
#include <cstring>

#include "wgeneral.h"

namespace velm {
namespace {

// Any part that is not First or Middle reads the last name.
const char* nameOf(const USERNAME_CREATION& part, const USERINFO& user) {
  switch (part.name) {
    case NamePart::First: return user.first_name;
    case NamePart::Middle: return user.middle_name;
    case NamePart::Last: break;
  }
  return user.last_name;
}

// After a valid code each order from 1 to 3 belongs to exactly one part. The result is null only
// for an order that no part has.
USERNAME_CREATION* partWithOrder(USERNAME_CREATION_NAMES& uname, int16_t order) {
  for (USERNAME_CREATION* part : {&uname.first, &uname.middle, &uname.last})
    if (part->order == order) return part;
  return nullptr;
}

void loadDigits(USERNAME_CREATION_NAMES& uname, const std::string& code) {
  auto digit = [&](std::size_t i) { return convertToInt(code[i]); };
  uname.first = {digit(0), digit(1), NamePart::First, 0};
  uname.middle = {digit(2), digit(3), NamePart::Middle, 0};
  uname.last = {digit(4), digit(5), NamePart::Last, 0};
  // The seventh digit is the order of the part whose last character is replaced when alternatives
  // are tried.
  uname.replaceField = digit(6);
  uname.replaceChar = 0;
  uname.nextAlphabetChar = 0;
}

bool loadedIsValid(USERNAME_CREATION_NAMES& uname) {
  const USERNAME_CREATION* parts[] = {&uname.first, &uname.middle, &uname.last};
  int total = 0;
  for (const USERNAME_CREATION* part : parts) {
    // A character below "0" would give a negative count: refused like any bad code.
    if (part->numChars < 0) return false;
    total += part->numChars;
  }
  if (total > kMaxGeneratedUsername) return false;
  // Three parts that must cover orders 1, 2 and 3 hold exactly those orders in some arrangement.
  // The replace digit is not checked here.
  for (int16_t order = 1; order <= 3; ++order)
    if (partWithOrder(uname, order) == nullptr) return false;
  return true;
}

}  // namespace

void initUname(USERNAME_CREATION_NAMES& uname) {
  loadDigits(uname, kStandardUsernameAlgorithm);
}

int16_t readUname(USERNAME_CREATION_NAMES& uname, const std::string& code) {
  if (code.size() == 7) {
    loadDigits(uname, code);
    if (loadedIsValid(uname)) return 1;
  }
  // loadDigits may already have filled uname from the refused code, so the standard code is loaded
  // again. The 0 tells the caller its own code was not used.
  initUname(uname);
  return 0;
}

void makeUsername(USERNAME_CREATION_NAMES& uname, const USERINFO& user, USERDATA& data) {
  std::size_t length = 0;
  uname.replaceChar = 0;
  uname.nextAlphabetChar = 0;
  for (int16_t order = 1; order <= 3; ++order) {
    USERNAME_CREATION* part = partWithOrder(uname, order);
    if (part == nullptr) continue;
    const char* name = nameOf(*part, user);
    std::size_t nameLength = std::strlen(name);
    // Each part adds at most its count, its name's length and the room left. Example with counts
    // 1, 0 and 5 for first, middle and last in that order, and replace order 3: John Doe becomes
    // JDOE, the replace position is 3 and the first name's next character is at 1.
    std::size_t n = std::min(static_cast<std::size_t>(part->numChars), nameLength);
    n = std::min(n, static_cast<std::size_t>(kMaxGeneratedUsername) - length);
    std::memcpy(data.username + length, name, n);
    length += n;
    part->nextAvailChar = n < nameLength ? static_cast<int16_t>(n) : int16_t{-1};
    // The part's last character gives way, or the one before it when it gave none.
    if (order == uname.replaceField)
      uname.replaceChar = static_cast<int16_t>(length == 0 ? 0 : length - 1);
  }
  data.username[length] = '\0';
  lower_to_upper_case(data.username);
}

int16_t keepTryingNewUsername(USERNAME_CREATION_NAMES& uname, const USERINFO& user,
                              USERDATA& data) {
  char next = '\0';
  // Spare characters come from the highest order that has any left, then from lower orders, then
  // from kUsernameAlphabet, and -1 comes once that is spent too. In the JDOE example the last name
  // is used up, so the calls give JDOO, JDOH, JDON and then letters of the alphabet.
  for (int16_t order = 3; order >= 1 && next == '\0'; --order) {
    USERNAME_CREATION* part = partWithOrder(uname, order);
    if (part == nullptr || part->nextAvailChar == -1) continue;
    const char* name = nameOf(*part, user);
    auto at = static_cast<std::size_t>(part->nextAvailChar);
    if (at >= std::strlen(name)) {  // the name changed under the sequence
      part->nextAvailChar = -1;
      continue;
    }
    next = name[at];
    part->nextAvailChar = at + 1 < std::strlen(name) ? static_cast<int16_t>(at + 1) : int16_t{-1};
  }
  if (next == '\0') {
    if (static_cast<std::size_t>(uname.nextAlphabetChar) >= std::strlen(kUsernameAlphabet))
      return -1;
    next = kUsernameAlphabet[uname.nextAlphabetChar++];
  }
  auto at = static_cast<std::size_t>(uname.replaceChar);
  std::size_t length = std::strlen(data.username);
  data.username[at] = lower_to_upper_case_ch(next);
  // Only an empty username has no character to replace: it becomes this one character.
  if (at >= length) data.username[at + 1] = '\0';
  return 1;
}

void initNames(USERINFO& user, const char* first, const char* middle, const char* last) {
  copyText(user.first_name, sizeof user.first_name, first);
  copyText(user.middle_name, sizeof user.middle_name, middle);
  copyText(user.last_name, sizeof user.last_name, last);
}

bool UsernameSamples::load(const std::string& code) {
  twoPart_.clear();
  threePart_.clear();
  // A refused code leaves both samples empty and uname_ at the standard code.
  if (readUname(uname_, code) == 0) return false;
  initNames(user_, "John", "", "Doe");
  makeUsername(uname_, user_, data_);
  twoPart_ = data_.username;
  // The three-part sample is built last, so user_ and data_ keep it and nextAlternative goes on
  // from it.
  initNames(user_, "Ferrant", "Odric", "Quenneval");
  makeUsername(uname_, user_, data_);
  threePart_ = data_.username;
  return true;
}

bool UsernameSamples::nextAlternative(std::string& username) {
  // This is false before any successful load, and also once the alternatives run out.
  if (threePart_.empty() && twoPart_.empty()) return false;
  if (keepTryingNewUsername(uname_, user_, data_) != 1) return false;
  username = data_.username;
  return true;
}

}  // namespace velm
