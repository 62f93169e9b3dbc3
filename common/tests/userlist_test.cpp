/*
 * Checks the list reader. readAndRun reads a user list line by line, splits each line by a
 * delimiter code, fills USERINFO and USERDATA according to a ListLayout and hands a finished line
 * to the ListProcessor's runProcess. lineStarting, fieldRead and cancelled are called around the
 * fields. chgReadAndRun reads username lists with a TAB. scrapeOffPassword, optomizeGlobalUserInfo
 * and showData then work on one filled record.
 */
#include "userlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "files.h"
#include "scratch_dir.h"

namespace velm {
namespace {

// One line as the record processor saw it.
struct Row {
  // This is the number runProcess was given for the line. In these cases it equals the count of
  // fields read, the rest of the line counting as one, so at most 6.
  int16_t case_no;
  std::string last, first, middle, department, username, extra;
  bool operator==(const Row& o) const {
    return case_no == o.case_no && last == o.last && first == o.first && middle == o.middle &&
           department == o.department && username == o.username && extra == o.extra;
  }
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << "{" << r.case_no << " [" << r.last << "] [" << r.first << "] [" << r.middle
             << "] [" << r.department << "] [" << r.username << "] [" << r.extra << "]}";
}

class Recorder : public ListProcessor {
 public:
  Recorder(USERINFO& user, USERDATA& data) : user_(user), data_(data) {}
  int16_t runProcess(int16_t case_no) override {
    rows.push_back({case_no, user_.last_name, user_.first_name, user_.middle_name,
                    user_.department, data_.username, user_.extra});
    // The reader clears both records before each line, so a password or fullname seen here was
    // carried over.
    if (data_.password[0] != '\0' || data_.fullname[0] != '\0') dirtyRecords = true;
    return 1;
  }
  // A negative cancelAfterFields never cancels; otherwise cancelling starts once that many fields
  // have been read in all.
  bool cancelled() override { return cancelAfterFields >= 0 && fields >= cancelAfterFields; }
  void lineStarting() override { ++linesStarted; }
  void fieldRead() override { ++fields; }

  std::vector<Row> rows;
  int fields = 0;
  int linesStarted = 0;
  int cancelAfterFields = -1;
  bool dirtyRecords = false;

 private:
  USERINFO& user_;
  USERDATA& data_;
};

enum class Kind { Generated, Supplied, FromFile, Created, Verifier };

ListLayout layoutOf(Kind kind) {
  switch (kind) {
    case Kind::Generated: return addingListLayout(0);
    case Kind::Supplied: return addingListLayout(1);
    case Kind::FromFile: return fromFileListLayout();
    case Kind::Created: return createdReportListLayout();
    case Kind::Verifier: break;
  }
  return verifierListLayout();
}

// Writes LIST.TXT in the current folder, so the calling test needs a ScratchDir.
std::vector<Row> readList(const std::string& bytes, int16_t delimiter, Kind kind,
                          int16_t* result = nullptr) {
  testing::writeBytes("LIST.TXT", bytes);
  USERINFO user{};
  USERDATA data{};
  std::strcpy(data.password, "stale");  // the reader clears the records for every line
  Recorder recorder(user, data);
  int16_t rc = readAndRun("LIST.TXT", delimiter, layoutOf(kind), user, data, recorder);
  if (result != nullptr) *result = rc;
  EXPECT_FALSE(recorder.dirtyRecords);
  EXPECT_EQ(user.last_name[0], '\0');  // cleared after the last line too
  return recorder.rows;
}

std::string repeat(char ch, std::size_t n) { return std::string(n, ch); }

TEST(UserListReader, SplitsFieldsInEveryMode) {
  testing::ScratchDir dir;
  const std::string longName = repeat('L', 100);
  const std::string longExtra = repeat('x', 300) + "\t" + repeat('y', 300);
  // With generated usernames a line has four named fields and the rest goes to extra; with
  // supplied ones the fifth field is the username. Over-long fields keep 79 characters, usernames
  // 47 (48 in the created report) and extra 511, and reading resumes at the next delimiter or
  // line. In space mode a code N means a run of at least N blanks ends a field, which keeps all
  // but one blank of the run: with N=2, "Van Dyke  John" gives "Van Dyke ".
  struct Case {
    const char* what;
    std::string bytes;
    int16_t delimiter;
    Kind kind;
    std::vector<Row> rows;
  } cases[] = {
      {"TAB, username supplied", "Doe\tJohn\tQ\tSALES\tjdoe\tpw\tnote\n", kDelimTab, Kind::Supplied,
       {{6, "Doe", "John", "Q", "SALES", "jdoe", "pw\tnote"}}},
      {"comma, four fields, generated usernames", "Doe,John,Q,SALES\n", kDelimComma,
       Kind::Generated, {{4, "Doe", "John", "Q", "SALES", "", ""}}},
      {"TAB, seven columns, generated: the fifth column opens extra",
       "Doe\tJohn\tQ\tSALES\tsecret\tnote1\tnote2\n", kDelimTab, Kind::Generated,
       {{6, "Doe", "John", "Q", "SALES", "", "secret\tnote1\tnote2"}}},
      {"more columns than expected, usernames supplied", "a\tb\tc\td\te\tf\tg\th\n", kDelimTab,
       Kind::Supplied, {{6, "a", "b", "c", "d", "e", "f\tg\th"}}},
      {"adjacent delimiters give an empty field", "Doe\t\tQ\tSALES\n", kDelimTab, Kind::Generated,
       {{4, "Doe", "", "Q", "SALES", "", ""}}},
      {"empty lines are handed over with an empty first field",
       "Doe\tJohn\n\n\tJane\nRoe\tJane\n", kDelimTab, Kind::Generated,
       {{2, "Doe", "John", "", "", "", ""},
        {1, "", "", "", "", "", ""},
        {2, "", "Jane", "", "", "", ""},
        {2, "Roe", "Jane", "", "", "", ""}}},
      {"last line without line feed", "Doe\tJohn\nRoe\tJane", kDelimTab, Kind::Generated,
       {{2, "Doe", "John", "", "", "", ""}, {2, "Roe", "Jane", "", "", "", ""}}},
      {"CR LF line ends read like LF", "Doe\tJohn\r\nRoe\tJa\rne\r\n", kDelimTab,
       Kind::Generated, {{2, "Doe", "John", "", "", "", ""}, {2, "Roe", "Jane", "", "", "", ""}}},
      {"Ctrl-Z ends the data", "Doe\tJohn\nRo\x1A" "e\tJane\nMore\tLines\n", kDelimTab,
       Kind::Generated, {{2, "Doe", "John", "", "", "", ""}, {1, "Ro", "", "", "", "", ""}}},
      {"Ctrl-Z right after a line feed", "Doe\tJohn\n\x1A" "Roe\n", kDelimTab, Kind::Generated,
       {{2, "Doe", "John", "", "", "", ""}}},
      {"NUL bytes are dropped", std::string("Do\0e\tJohn\n", 10), kDelimTab, Kind::Generated,
       {{2, "Doe", "John", "", "", "", ""}}},
      {"an over-long field keeps 79 characters, the next field is read normally",
       longName + "\tJohn\tQ\n", kDelimTab, Kind::Generated,
       {{3, longName.substr(0, 79), "John", "Q", "", "", ""}}},
      {"an over-long field at the line end", "Doe\t" + longName + "\nRoe\n", kDelimTab,
       Kind::Generated, {{2, "Doe", longName.substr(0, 79), "", "", "", ""},
                         {1, "Roe", "", "", "", "", ""}}},
      {"extra keeps the first 511 characters of the rest of the line",
       "a\tb\tc\td\t" + longExtra + "\nnext\n", kDelimTab, Kind::Generated,
       {{6, "a", "b", "c", "d", "", longExtra.substr(0, 511)}, {1, "next", "", "", "", "", ""}}},
      {"username keeps 47 characters", "a\tb\tc\td\t" + repeat('u', 60) + "\n", kDelimTab,
       Kind::Supplied, {{5, "a", "b", "c", "d", repeat('u', 47), ""}}},
      {"quotes and the other delimiters are ordinary characters",
       "\"Doe, Jr\",John\tX\n", kDelimComma, Kind::Generated,
       {{3, "\"Doe", " Jr\"", "John\tX", "", "", ""}}},
      {"commas inside TAB fields", "Doe, Jr\tJohn\n", kDelimTab, Kind::Generated,
       {{2, "Doe, Jr", "John", "", "", "", ""}}},
      {"0 and other negative codes mean TAB", "Doe\tJohn,Q\n", 0, Kind::Generated,
       {{2, "Doe", "John,Q", "", "", "", ""}}},
      {"space mode N=2: a single blank stays inside a field",
       "Van Dyke  John  Q  SALES\n", 2, Kind::Generated,
       {{4, "Van Dyke ", "John ", "Q ", "SALES", "", ""}}},
      {"space mode N=2: longer runs separate too, extra starts at the carried character",
       "Doe   John  Q  SALES  pw  note  here \n", 2, Kind::Generated,
       {{6, "Doe  ", "John ", "Q ", "SALES ", "", "pw  note  here "}}},
      {"space mode: a line beginning with N blanks has an empty first field",
       "  Doe  John\n", 2, Kind::Generated, {{3, " ", "Doe ", "John", "", "", ""}}},
      {"space mode N=1: TABs are ordinary characters", "Doe J\tr John\n", 1, Kind::Generated,
       {{3, "Doe", "J\tr", "John", "", "", ""}}},
      {"space mode: an over-long field still ends at its run",
       longName + "  John\n", 2, Kind::Generated, {{2, longName.substr(0, 79), "John", "", "", "", ""}}},
      {"from-file list: username and the rest", "jdoe\tsome\tnotes\nmsmith\n", kDelimTab,
       Kind::FromFile, {{2, "", "", "", "", "jdoe", "some\tnotes"}, {1, "", "", "", "", "msmith", ""}}},
      {"created-accounts report: username first, 48 kept",
       repeat('U', 50) + "\tDOE\tJOHN\t\tSALES\tPW\tSERVER\t\n", kDelimTab, Kind::Created,
       {{6, "DOE", "JOHN", "", "SALES", repeat('U', 48), "PW\tSERVER\t"}}},
      {"verifier: the username column is always expected", "Doe\tJohn\tQ\tSALES\tjdoe\tpw\n",
       kDelimTab, Kind::Verifier, {{6, "Doe", "John", "Q", "SALES", "jdoe", "pw"}}},
      {"empty file", "", kDelimTab, Kind::Generated, {}},
      {"a file of one line feed", "\n", kDelimTab, Kind::Generated, {{1, "", "", "", "", "", ""}}},
  };
  // An empty line between others is handed over as one empty field, but nothing after a final line
  // feed is; a file of one line feed still gives one row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readList(c.bytes, c.delimiter, c.kind), c.rows);
  }
}

TEST(UserListReader, ReadsTensOfThousandsOfLinesAcrossRefills) {
  testing::ScratchDir dir;
  std::string bytes;
  std::vector<Row> expected;
  for (int i = 0; i < 40000; ++i) {
    std::string n = std::to_string(i);
    // Every 1000th line is far longer than the read window.
    std::string extra = i % 1000 == 7 ? repeat('e', 20000) + n : "x" + n + "\ty";
    // Odd lines end in CR LF and even ones in LF. Every third line has an empty middle name, and i
    // % 1000 == 7 picks 40 lines whose extra is cut from over 20000 characters to 511.
    bytes += "Last" + n + "\tFirst" + n + "\t" + (i % 3 == 0 ? "" : "M") + "\tDEPT" +
             std::to_string(i % 17) + "\tuser" + n + "\t" + extra + (i % 2 ? "\r\n" : "\n");
    expected.push_back({6, "Last" + n, "First" + n, i % 3 == 0 ? "" : "M",
                        "DEPT" + std::to_string(i % 17), "user" + n, extra.substr(0, 511)});
  }
  int16_t result = 0;
  std::vector<Row> rows = readList(bytes, kDelimTab, Kind::Supplied, &result);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], expected[i]) << "line " << i;
}

TEST(UserListReader, CancelStopsBeforeTheNextFieldAndDropsTheLine) {
  testing::ScratchDir dir;
  testing::writeBytes("LIST.TXT", "Doe\tJohn\tQ\tS\nRoe\tJane\tR\tS\nPoe\tEd\n");
  USERINFO user{};
  USERDATA data{};
  Recorder recorder(user, data);
  recorder.cancelAfterFields = 6;  // the first line (4 fields) and two fields of the second
  EXPECT_EQ(readAndRun("LIST.TXT", kDelimTab, addingListLayout(0), user, data, recorder), 1);
  // The second line was cancelled during its fields, so runProcess was not called for it, yet
  // lineStarting ran and readAndRun still returns 1.
  ASSERT_EQ(recorder.rows.size(), 1u);
  EXPECT_EQ(recorder.rows[0].last, "Doe");
  EXPECT_EQ(recorder.linesStarted, 2);
}

TEST(UserListReader, CallsItsHooksPerLineAndField) {
  testing::ScratchDir dir;
  testing::writeBytes("LIST.TXT", "a\tb\tc\nd\n");
  USERINFO user{};
  USERDATA data{};
  Recorder recorder(user, data);
  EXPECT_EQ(readAndRun("LIST.TXT", kDelimTab, addingListLayout(0), user, data, recorder), 1);
  EXPECT_EQ(recorder.linesStarted, 3);  // the end of the data after the last line feed too
  EXPECT_EQ(recorder.fields, 5);        // three, one, and the empty rest
  // The empty rest after the last line feed starts a line and reads a field but makes no row.
  EXPECT_EQ(recorder.rows.size(), 2u);
}

TEST(UserListReader, MissingFileReadsNothing) {
  testing::ScratchDir dir;
  USERINFO user{};
  USERDATA data{};
  Recorder recorder(user, data);
  // A file that cannot be opened returns 0 without any runProcess call.
  EXPECT_EQ(readAndRun("NONE.TXT", kDelimTab, addingListLayout(0), user, data, recorder), 0);
  EXPECT_EQ(chgReadAndRun("NONE.TXT", user, data, recorder), 0);
  EXPECT_TRUE(recorder.rows.empty());
}

TEST(ChgReadAndRun, ReadsUsernamesTabSeparated) {
  testing::ScratchDir dir;
  testing::writeBytes("NAMES.TXT", "jdoe, x\trest\r\nmsmith  y\n");
  USERINFO user{};
  USERDATA data{};
  Recorder recorder(user, data);
  EXPECT_EQ(chgReadAndRun("NAMES.TXT", user, data, recorder), 1);
  // Only TAB separates: the comma and the blanks stay in the username, and what follows the TAB
  // goes to extra.
  std::vector<Row> expected = {{2, "", "", "", "", "jdoe, x", "rest"},
                               {1, "", "", "", "", "msmith  y", ""}};
  EXPECT_EQ(recorder.rows, expected);
}

TEST(ScrapeOffPassword, SplitsTheFirstColumnOffExtra) {
  struct Case {
    const char* extra;
    int16_t code;
    std::string password;
    std::string rest;
  } cases[] = {
      {"secret\tnote1\tnote2", kDelimTab, "SECRET", "note1\tnote2"},
      {"secret", kDelimTab, "SECRET", ""},
      {"", kDelimTab, "", ""},
      {"\tnote", kDelimTab, "", "note"},  // an empty password column stays empty
      {"pw,a,b", kDelimComma, "PW", "a,b"},
      {"pw\ta,b", kDelimComma, "PW\tA", "b"},
      {"pw\tnote", 0, "PW", "note"},
      {"pw  note  more", 2, "PW", "note  more"},
      {"pw     note", 2, "PW", "note"},  // further blanks after the separator are skipped
      {"pw note", 2, "PW NOTE", ""},
      {"pw  ", 2, "PW", ""},
      {"p\xE9w\tx", kDelimTab, "P\xE9W", "x"},
  };
  // The first column of extra becomes the upper-cased password and the rest stays in extra. With
  // code N, a run of N or more blanks separates and the blanks after it are skipped, while a
  // single blank under N=2 stays inside ("pw note" gives "PW NOTE"). The 0xE9 byte passes
  // unchanged while the letters around it are upper-cased.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extra) + " code " + std::to_string(c.code));
    USERINFO user{};
    USERDATA data{};
    std::strcpy(user.extra, c.extra);
    scrapeOffPassword(user, data, c.code);
    EXPECT_EQ(data.password, c.password);
    EXPECT_EQ(user.extra, c.rest);
  }
}

TEST(ScrapeOffPassword, SeparatorIsAtMost24BlanksAndPasswordAtMost79) {
  USERINFO user{};
  USERDATA data{};
  std::string extra = "pw" + repeat(' ', 24) + "note";
  std::strcpy(user.extra, extra.c_str());
  // Code 30 asks for 30 blanks, yet 24 split the column, so the run needed is held at 24.
  scrapeOffPassword(user, data, 30);
  EXPECT_STREQ(data.password, "PW");
  EXPECT_STREQ(user.extra, "note");

  extra = repeat('p', 100) + "\tnote";
  std::strcpy(user.extra, extra.c_str());
  scrapeOffPassword(user, data, kDelimTab);
  // The password keeps 79 characters, and what follows the TAB still goes to extra.
  EXPECT_EQ(std::string(data.password), repeat('P', 79));
  EXPECT_STREQ(user.extra, "note");
}

TEST(OptomizeGlobalUserInfo, TrimsAndUpperCasesIdentityFields) {
  USERINFO user{};
  USERDATA data{};
  std::strcpy(user.last_name, "van Dyke  ");
  std::strcpy(user.first_name, " Mary ");
  std::strcpy(user.middle_name, "q ");
  std::strcpy(user.department, "sales dept  ");
  std::strcpy(user.extra, "notes\t ");
  std::strcpy(data.username, "jdoe ");
  std::strcpy(data.fullname, "Mary q van ");
  std::strcpy(data.password, "s\xE9" "cret  ");
  // Only trailing blanks go: " Mary" keeps its leading blank and the TAB in extra stays.
  // Department, username and password are upper-cased, while the name fields, fullname and extra
  // keep their case.
  optomizeGlobalUserInfo(user, data);
  EXPECT_STREQ(user.last_name, "van Dyke");
  EXPECT_STREQ(user.first_name, " Mary");
  EXPECT_STREQ(user.middle_name, "q");
  EXPECT_STREQ(user.department, "SALES DEPT");
  EXPECT_STREQ(user.extra, "notes\t");
  EXPECT_STREQ(data.username, "JDOE");
  EXPECT_STREQ(data.fullname, "Mary q van");
  EXPECT_STREQ(data.password, "S\xE9" "CRET");
}

class RecordingWindow : public ProgressWindow {
 public:
  // Stores each control's text by id; itemText gives "" for an id that was never set.
  void setItemText(int control, const std::string& text) override { items[control] = text; }
  std::string itemText(int control) const override {
    auto found = items.find(control);
    return found == items.end() ? "" : found->second;
  }
  void pump() override {}
  std::map<int, std::string> items;
};

TEST(ShowData, FillsTheAddingProgressControls) {
  USERINFO user{};
  USERDATA data{};
  std::strcpy(user.department, "SALES");
  std::strcpy(data.username, "DOEJ");
  std::strcpy(data.fullname, "John Doe");
  std::strcpy(data.password, "DOEJ0518");
  RecordingWindow window;
  showData(&window, user, data);
  std::map<int, std::string> expected = {
      {205, "John Doe"}, {201, "DOEJ"}, {202, "DOEJ0518"}, {206, "SALES"}};
  EXPECT_EQ(window.items, expected);
  showData(nullptr, user, data);  // no window: nothing to do
}

}  // namespace
}  // namespace velm
