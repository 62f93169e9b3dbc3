/*
 * Checks how the list reader splits a file's lines into the name, department, username and extra
 * columns under each delimiter code, how the password is split off the extra text, and how the
 * delimiter argument is decoded. ReaderTest::read writes the bytes to a scratch file and calls
 * readAndRun with the verifier layout. readAndRun fills the shared USERINFO and USERDATA for each
 * line and then calls the Recorder, which copies them into a Line. The recorded lines are then
 * compared with the expected ones field by field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers.h"
#include "userlist.h"
#include "utils.h"
#include "wgeneral.h"

namespace velm::mirtex {
namespace {

// One line as the processor saw it; case_no is the number passed to runProcess, which the cases
// expect to be the count of fields found, at most 6, and 1 for an empty line.
struct Line {
  int case_no;
  std::string last, first, middle, department, username, extra;
};

// Lets gtest print a Line when an EXPECT_EQ on vectors of them fails.
std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << line.case_no << " [" << line.last << "|" << line.first << "|" << line.middle
             << "|" << line.department << "|" << line.username << "|" << line.extra << "]";
}

// Needed by EXPECT_EQ on std::vector<Line>; every field, case_no included, must match.
bool operator==(const Line& a, const Line& b) {
  return a.case_no == b.case_no && a.last == b.last && a.first == b.first &&
         a.middle == b.middle && a.department == b.department && a.username == b.username &&
         a.extra == b.extra;
}

// Records every line the reader hands over, as the verifier's processor receives it.
class Recorder : public ListProcessor {
 public:
  // Holds references, not copies: they must name the very objects given to readAndRun, which
  // refills them before each runProcess call.
  Recorder(const USERINFO& user, const USERDATA& data) : user_(user), data_(data) {}
  int16_t runProcess(int16_t case_no) override {
    lines.push_back({case_no, user_.last_name, user_.first_name, user_.middle_name,
                     user_.department, data_.username, user_.extra});
    return 0;
  }
  // With stopAfter at -1 it never stops; with 2 it reports cancelled once two lines are recorded,
  // so a third line is not handed over.
  bool cancelled() override { return stopAfter >= 0 && static_cast<int>(lines.size()) >= stopAfter; }

  std::vector<Line> lines;
  int stopAfter = -1;

 private:
  const USERINFO& user_;
  const USERDATA& data_;
};

class ReaderTest : public testing::ScratchTest {
 protected:
  std::vector<Line> read(const std::string& bytes, int16_t delimeterFlag, int stopAfter = -1) {
    const std::string file = writeFile("list.txt", bytes);
    USERINFO user{};
    USERDATA data{};
    // Declared after user and data so the references it keeps stay valid for its whole life.
    Recorder recorder(user, data);
    recorder.stopAfter = stopAfter;
    // The cases expect readAndRun to return 1 even for an empty file or a cancelled run.
    EXPECT_EQ(readAndRun(file, delimeterFlag, verifierListLayout(), user, data, recorder), 1);
    return recorder.lines;
  }
};

TEST_F(ReaderTest, SplitsLinesInEveryDelimiterMode) {
  // Each is longer than its column's cap: the expected values keep 79, 47 and 511 characters.
  const std::string name100(100, 'L');
  const std::string user60(60, 'u');
  const std::string rest600(600, 'r');
  struct Case {
    const char* what;
    std::string input;
    int16_t flag;
    std::vector<Line> expected;
  } cases[] = {
      {"TAB, seven columns: the rest keeps its TABs", "Smith\tJohn\tQ\tSales\tjsmith\tpw\tnote\n",
       -1, {{6, "Smith", "John", "Q", "Sales", "jsmith", "pw\tnote"}}},
      {"TAB, two adjacent delimiters give an empty field", "Smith\t\tQ\tSales\n", -1,
       {{4, "Smith", "", "Q", "Sales", "", ""}}},
      {"TAB, a line of one field", "Smith\n", -1, {{1, "Smith", "", "", "", "", ""}}},
      {"TAB, the username column is always expected", "A\tB\tC\tD\tpw\n", -1,
       {{5, "A", "B", "C", "D", "pw", ""}}},
      {"TAB, fields end where the line ends on a TAB", "A\tB\tC\tD\tu\t\n", -1,
       {{6, "A", "B", "C", "D", "u", ""}}},
      {"code 0 and other negative codes read TAB", "A\tB,C\n", 0, {{2, "A", "B,C", "", "", "", ""}}},
      {"code -5 reads TAB", "A\tB\n", -5, {{2, "A", "B", "", "", "", ""}}},
      {"comma, four fields", "Smith,John,Q,Sales\n", -2, {{4, "Smith", "John", "Q", "Sales", "", ""}}},
      {"comma, the rest of the line keeps its commas", "a,b,c,d,u,pw,x,y\n", -2,
       {{6, "a", "b", "c", "d", "u", "pw,x,y"}}},
      {"comma, quotes are ordinary characters", "\"Smith,Jr\",John\n", -2,
       {{3, "\"Smith", "Jr\"", "John", "", "", ""}}},
      {"two spaces: one blank stays inside a field, the run's last blank goes",
       "Van Dyke  John  Q  Sales  jvd  pw  note\n", 2,
       {{6, "Van Dyke ", "John ", "Q ", "Sales ", "jvd ", "pw  note"}}},
      {"two spaces: a longer run keeps all its blanks but the last", "A    B\n", 2,
       {{2, "A   ", "B", "", "", "", ""}}},
      {"two spaces: a line that begins with the run shifts its fields", "  Smith  John\n", 2,
       {{3, " ", "Smith ", "John", "", "", ""}}},
      {"two spaces: blanks before the line end stay", "Smith  John  \n", 2,
       {{2, "Smith ", "John  ", "", "", "", ""}}},
      {"two spaces: a field that begins with ? keeps it", "Smith  ?John  Q\n", 2,
       {{3, "Smith ", "?John ", "Q", "", "", ""}}},
      {"one space: every blank separates", "a b c d u p q\n", 1,
       {{6, "a", "b", "c", "d", "u", "p q"}}},
      {"TABs are ordinary characters in space mode", "a\tb  c\n", 2, {{2, "a\tb ", "c", "", "", "", ""}}},
      {"over-long fields keep their first characters",
       name100 + "\tJohn\tQ\tD\t" + user60 + "\t" + rest600 + "\n", -1,
       {{6, name100.substr(0, 79), "John", "Q", "D", user60.substr(0, 47), rest600.substr(0, 511)}}},
      {"over-long field in space mode", name100 + "  John\n", 2,
       {{2, name100.substr(0, 79), "John", "", "", "", ""}}},
      {"CR LF reads like LF, the last line needs no line end", "A\tB\r\nC\tD", -1,
       {{2, "A", "B", "", "", "", ""}, {2, "C", "D", "", "", "", ""}}},
      {"an empty line is handed over empty", "A\n\nB\n", -1,
       {{1, "A", "", "", "", "", ""}, {1, "", "", "", "", "", ""}, {1, "B", "", "", "", "", ""}}},
      {"Ctrl-Z ends the data", "A\tB\nC\x1A\tD\nE\n", -1,
       {{2, "A", "B", "", "", "", ""}, {1, "C", "", "", "", "", ""}}},
      {"an empty file has no line", "", -1, {}},
  };
  for (const auto& c : cases) {
    // Names the failing case in the message.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.input, c.flag), c.expected);
  }
}

TEST_F(ReaderTest, StopsWhenTheProcessorSaysSo) {
  // Three lines, stop after 2: the recorder reports cancelled after the second line, so the third
  // is not recorded.
  EXPECT_EQ(read("A\nB\nC\n", -1, 2).size(), 2u);
}

// The verifier splits the password off by TAB whatever the file's delimiter.
TEST(PasswordSplit, TakesTheTextBeforeTheFirstTab) {
  const std::string long100(100, 'p');
  struct Case {
    std::string extra;
    std::string password, rest;
  } cases[] = {
      {"pw\tnote1\tnote2", "PW", "note1\tnote2"},
      {"pw,note", "PW,NOTE", ""},
      {"pw  note", "PW  NOTE", ""},
      {"\tnote", "", "note"},
      {"", "", ""},
      {long100 + "\tx", std::string(79, 'P'), "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    USERINFO user{};
    USERDATA data{};
    copyText(user.extra, sizeof user.extra, c.extra);
    // The delimiter passed is TAB, so only a TAB splits; the password is upper-cased and a
    // 100-character one keeps its first 79 characters.
    scrapeOffPassword(user, data, kDelimTab);
    EXPECT_EQ(data.password, c.password);
    EXPECT_EQ(user.extra, c.rest);
  }
}

TEST(DelimiterArgument, DecodesLettersAndNumbers) {
  struct Case {
    const char* argument;
    int16_t code;
  } cases[] = {
      {"-t", -1}, {"-T", -1}, {"-c", -2}, {"-C", -2}, {"2", 2},      {"100", 100},
      {"3x", 3},  {"x", 0},   {"", 0},    {"0", 0},   {"-7", -7},    {"-2", -2},
      {" 4", 4},  {"+5", 5},  {"-tab", 0}, {"65538", 2}, {"40000", -25536},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    // "65538" wraps to 65538 - 65536 = 2; "40000" is 40000 - 65536 = -25536 as int16; "-tab" has a
    // sign but no digits, so 0.
    EXPECT_EQ(decodeDelimiter(c.argument), c.code);
  }
}

}  // namespace
}  // namespace velm::mirtex
