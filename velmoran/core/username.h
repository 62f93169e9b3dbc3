// The username algorithm: a seven-digit code says how many leading characters to take
// from the first, middle and last name, in which order, and which part gives way when
// the name is taken. The generator applies it to `current_user` and walks a fixed
// sequence of alternatives on collisions.
#pragma once

#include <cstdint>
#include <string>

#include "userlist.h"

namespace velm {

// The standard algorithm: seven characters of the last name, then the first initial;
// the first initial gives way.
constexpr const char* kStandardUsernameAlgorithm = "1203712";
// A generated username holds at most this many characters.
constexpr int16_t kMaxGeneratedUsername = 8;
// After the name parts, collisions walk this alphabet, from its start for every person.
constexpr const char* kUsernameAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

enum class NamePart : int16_t { First, Middle, Last };

// One name part of the algorithm.
struct USERNAME_CREATION {
  int16_t numChars;       // characters to take
  int16_t order;          // 1..3, the part's position in the username
  NamePart name;          // which name field of current_user
  int16_t nextAvailChar;  // index in the name of the next collision character; -1 none
};

// The loaded algorithm and the collision state of the username being made (`uname`).
struct USERNAME_CREATION_NAMES {
  USERNAME_CREATION first;
  USERNAME_CREATION middle;
  USERNAME_CREATION last;
  int16_t replaceField;  // the order number of the part that gives way
  int16_t replaceChar;   // index in the username of the character replaced
  int16_t nextAlphabetChar;  // index in kUsernameAlphabet of the next fallback character
};

// Loads `code`: 1 when it is valid, 0 when it is not and the standard algorithm was
// loaded instead. Valid: exactly seven characters; counts (character minus "0") that
// are not negative and add up to at most 8; the orders 1, 2 and 3 each used once.
int16_t readUname(USERNAME_CREATION_NAMES& uname, const std::string& code);
// Loads the standard algorithm.
void initUname(USERNAME_CREATION_NAMES& uname);

// Builds the username of `data` from the names of `user` and starts the person's
// collision sequence afresh.
void makeUsername(USERNAME_CREATION_NAMES& uname, const USERINFO& user, USERDATA& data);
// Writes the next alternative over the replaced character of the username: 1 when one
// was written, -1 when none is left.
int16_t keepTryingNewUsername(USERNAME_CREATION_NAMES& uname, const USERINFO& user,
                              USERDATA& data);

// Puts sample names into `user` (the algorithm dialog's examples).
void initNames(USERINFO& user, const char* first, const char* middle, const char* last);

// The algorithm dialog's examples for a code: the usernames of John Doe and of Ferrant
// Odric Quenneval, and the walk through the Quenneval alternatives.
class UsernameSamples {
 public:
  // Loads `code`; false (and no examples) when it is not valid.
  bool load(const std::string& code);
  const std::string& twoPart() const { return twoPart_; }    // John Doe
  const std::string& threePart() const { return threePart_; }  // Ferrant Odric Quenneval
  // The next alternative of the three-part sample; false when none is left.
  bool nextAlternative(std::string& username);

 private:
  USERNAME_CREATION_NAMES uname_{};
  USERINFO user_{};
  USERDATA data_{};
  std::string twoPart_;
  std::string threePart_;
};

}  // namespace velm
