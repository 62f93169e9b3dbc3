#include "username.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velm {
namespace {

struct Person {
  USERNAME_CREATION_NAMES uname{};
  USERINFO user{};
  USERDATA data{};

  Person(const std::string& code, const char* first, const char* middle, const char* last) {
    readUname(uname, code);
    initNames(user, first, middle, last);
    makeUsername(uname, user, data);
  }
  std::vector<std::string> alternatives() {
    std::vector<std::string> all;
    while (keepTryingNewUsername(uname, user, data) == 1) all.push_back(data.username);
    return all;
  }
};

std::vector<std::string> withAlphabet(const std::string& stem, std::size_t at,
                                      std::vector<std::string> before = {}) {
  for (char ch : std::string(kUsernameAlphabet)) {
    std::string name = stem;
    name[at] = ch;
    before.push_back(name);
  }
  return before;
}

TEST(ReadUname, RefusesBadCodesAndLoadsTheStandardOne) {
  struct Case {
    const char* code;
    int16_t valid;
  } cases[] = {
      {"1203712", 1}, {"3122231", 1}, {"0102031", 1}, {"8103021", 1}, {"2231139", 1},
      {"5102431", 0},   // 5 + 0 + 4 characters: more than 8
      {"1101021", 0},   // order 1 twice, no order 3
      {"1203702", 0},   // order 0
      {"120371", 0},    // six characters
      {"12037122", 0},  // eight characters
      {"", 0},
      {"12a3712", 0},   // "a" counts 49 characters
      {"/203712", 0},   // a character below "0" would count -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    USERNAME_CREATION_NAMES uname{};
    EXPECT_EQ(readUname(uname, c.code), c.valid);
    if (c.valid == 0) {
      USERNAME_CREATION_NAMES standard{};
      initUname(standard);
      EXPECT_EQ(uname.first.numChars, standard.first.numChars);
      EXPECT_EQ(uname.last.numChars, 7);
      EXPECT_EQ(uname.last.order, 1);
      EXPECT_EQ(uname.first.order, 2);
      EXPECT_EQ(uname.replaceField, 2);
    }
  }
}

TEST(MakeUsername, StandardAlgorithmExamples) {
  EXPECT_STREQ(Person("1203712", "John", "", "Doe").data.username, "DOEJ");
  EXPECT_STREQ(Person("1203712", "Ferrant", "Odric", "Quenneval").data.username, "QUENNEVF");
  // Characters are copied as they are, blanks included, and upper-cased.
  EXPECT_STREQ(Person("1203712", "joe", "", "van Dyke").data.username, "VAN DYKJ");
  // Name parts shorter than their counts give a shorter username.
  EXPECT_STREQ(Person("3122231", "Al", "", "Wu").data.username, "ALWU");
  EXPECT_STREQ(Person("0102031", "Al", "B", "Wu").data.username, "");
}

TEST(KeepTryingNewUsername, JohnDoeWalksHisFirstNameThenTheAlphabet) {
  Person doe("1203712", "John", "", "Doe");
  EXPECT_EQ(doe.alternatives(), withAlphabet("DOEJ", 3, {"DOEO", "DOEH", "DOEN"}));
  EXPECT_EQ(keepTryingNewUsername(doe.uname, doe.user, doe.data), -1);
}

TEST(KeepTryingNewUsername, QuennevalWalksMiddleFirstAndLastName) {
  Person q("1203712", "Ferrant", "Odric", "Quenneval");
  std::vector<std::string> expected = {
      "QUENNEVO", "QUENNEVD", "QUENNEVR", "QUENNEVI", "QUENNEVC",              // rest of Odric
      "QUENNEVE", "QUENNEVR", "QUENNEVR", "QUENNEVA", "QUENNEVN", "QUENNEVT",  // of Ferrant
      "QUENNEVA", "QUENNEVL"};                                                 // of Quenneval
  EXPECT_EQ(q.alternatives(), withAlphabet("QUENNEVF", 7, expected));
}

TEST(KeepTryingNewUsername, ReplacePositionFollowsTheReplaceDigit) {
  // The last name (order 1) gives way: its last character, "E" of DOE.
  Person last("1203711", "John", "", "Doe");
  EXPECT_EQ(keepTryingNewUsername(last.uname, last.user, last.data), 1);
  EXPECT_STREQ(last.data.username, "DOOJ");
  // A part that contributes nothing gives way at the character before it.
  Person middle("1203713", "John", "", "Doe");
  EXPECT_EQ(keepTryingNewUsername(middle.uname, middle.user, middle.data), 1);
  EXPECT_STREQ(middle.data.username, "DOEO");
  // A replace digit that names no order: the first character gives way.
  Person none("1203719", "John", "", "Doe");
  EXPECT_EQ(keepTryingNewUsername(none.uname, none.user, none.data), 1);
  EXPECT_STREQ(none.data.username, "OOEJ");
  // First name first (order 1) and replaced: position 1 of ALWU.
  Person short3("3122231", "Al", "", "Wu");
  EXPECT_EQ(short3.alternatives(), withAlphabet("ALWU", 1));
}

TEST(KeepTryingNewUsername, APartWithCountZeroStillSuppliesCharacters) {
  // "0102031": no characters from any name; collisions walk last, middle, first from their
  // start and write over position 0 of the empty username.
  Person none("0102031", "Al", "B", "Wu");
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(keepTryingNewUsername(none.uname, none.user, none.data), 1);
    seen.push_back(none.data.username);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"W", "U", "B", "A", "L"}));
}

TEST(KeepTryingNewUsername, EveryPersonStartsTheAlphabetAgain) {
  USERNAME_CREATION_NAMES uname{};
  initUname(uname);
  USERINFO user{};
  USERDATA data{};
  initNames(user, "Jo", "", "Li");
  makeUsername(uname, user, data);
  for (int i = 0; i < 5; ++i) keepTryingNewUsername(uname, user, data);  // O, then A..D
  EXPECT_STREQ(data.username, "LID");
  initNames(user, "Al", "", "Ng");
  makeUsername(uname, user, data);
  keepTryingNewUsername(uname, user, data);  // L
  keepTryingNewUsername(uname, user, data);
  EXPECT_STREQ(data.username, "NGA");
}

TEST(UsernameSamples, ExamplesAndTheirWalk) {
  UsernameSamples samples;
  ASSERT_TRUE(samples.load("1203712"));
  EXPECT_EQ(samples.twoPart(), "DOEJ");
  EXPECT_EQ(samples.threePart(), "QUENNEVF");
  std::string next;
  int count = 0;
  std::string last;
  while (samples.nextAlternative(next)) {
    if (count == 0) {
      EXPECT_EQ(next, "QUENNEVO");
    }
    last = next;
    ++count;
  }
  EXPECT_EQ(count, 13 + 36);
  EXPECT_EQ(last, "QUENNEV9");

  ASSERT_TRUE(samples.load("2132133"));  // two of the first, three of the middle, one of the last
  EXPECT_EQ(samples.twoPart(), "JOD");
  EXPECT_EQ(samples.threePart(), "FEODRQ");

  EXPECT_FALSE(samples.load("5102431"));
  EXPECT_EQ(samples.twoPart(), "");
  EXPECT_EQ(samples.threePart(), "");
  EXPECT_FALSE(samples.nextAlternative(next));
}

}  // namespace
}  // namespace velm
