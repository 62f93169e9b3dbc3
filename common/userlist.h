// The user list file: one person per line, fields separated by TABs, by commas or by
// runs of N spaces. One reader serves every kind of list the system reads: the adding
// run's user list, the username lists of the from-file modify, list and delete runs, the
// batch runner's created-accounts report and the text-file verifier. Each caller gives
// the layout of its columns (a ListLayout) and its record processor (a ListProcessor);
// the reading rules are the same for all.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ui.h"

namespace velm {

// The person fields of the line being processed (`current_user`).
struct USERINFO {
  char last_name[80];
  char first_name[80];
  char middle_name[80];
  char department[80];  // the title of the template to apply
  char extra[512];      // the raw rest of the line; a supplied password is split off its front
};

// The account identity of the line (`current_data`).
struct USERDATA {
  char username[49];
  char fullname[240];
  char password[80];
};

// The adding run's options (`runinfo`), set from the adding command.
struct RUNINFO {
  int16_t account;      // 1 usernames supplied in the file, 0 generated
  int16_t password;     // 0 password algorithm, 1 same as username, 2 supplied in the file
  int16_t run;          // 1 mock run, 0 real run
  int16_t delimiters;   // delimiter code of the user list
  int16_t modifyIfDup;  // 1 apply the template to existing accounts, 0 leave them
};

// Delimiter codes: -1 TAB, -2 comma, N >= 1 a run of N or more spaces; 0 and any other
// negative value mean TAB.
constexpr int16_t kDelimTab = -1;
constexpr int16_t kDelimComma = -2;

// Characters kept per field.
constexpr uint16_t kNameKept = 79;
constexpr uint16_t kUsernameKept = 47;
// The from-file runs keep one character more than a name can hold: a longer name is then
// seen for what it is, and never cut into the name of another account.
constexpr uint16_t kFromFileUsernameKept = kUsernameKept + 1;
constexpr uint16_t kExtraKept = 511;
constexpr uint16_t kPasswordKept = 79;

// Zero-fills both records.
void clearGlobalUserInfo(USERINFO& user, USERDATA& data);

enum class ListColumn { LastName, FirstName, MiddleName, Department, Username, Extra };

// One column of a list: the field number the record processor is told (`case_no`), the
// record member it fills and how many characters of it are kept.
struct ListField {
  int16_t number;
  ListColumn column;
  uint16_t keep;
};

// The columns of one kind of list in file order. The last one takes the raw rest of the
// line, delimiters included.
struct ListLayout {
  std::vector<ListField> fields;
};

// The adding run: last, first, middle name, department, the username (field 5, only when
// `account` is 1; otherwise the numbers jump from 4 to 6) and extra (6).
ListLayout addingListLayout(int16_t account);
// The from-file selection and delete runs: username (1, kFromFileUsernameKept), extra (2).
ListLayout fromFileListLayout();
// The batch runner's created-accounts report: username (48 kept), last, first, middle
// name, department, extra.
ListLayout createdReportListLayout();
// The text-file verifier: last, first, middle name, department, username, extra; the
// username column is always expected.
ListLayout verifierListLayout();

// What a caller does with the lines it reads.
class ListProcessor {
 public:
  virtual ~ListProcessor() = default;
  // The record of one line is complete; `case_no` is the number of the field on which
  // the line ended. The reader ignores the result.
  virtual int16_t runProcess(int16_t case_no) = 0;
  // Asked before every field: true stops reading at once (Cancel); the line in
  // progress is not processed.
  virtual bool cancelled() { return false; }
  // A line begins (the adding run shows its "Reading user information..." status).
  virtual void lineStarting() {}
  // A field has been read (the adding run lets its progress window run).
  virtual void fieldRead() {}
};

// Reads the whole list `filename` by `layout` into `user` and `data`, which are cleared
// before every line and after every processed line, and hands each line to `processor`.
// An empty line is handed over too (its first field is empty); the end of the file
// after a last line feed is not a line. Returns 1 when the file was read to its end or
// reading was cancelled, 0 when it could not be opened or a read failed.
int16_t readAndRun(const std::string& filename, int16_t delimeterFlag, const ListLayout& layout,
                   USERINFO& user, USERDATA& data, ListProcessor& processor);

// The from-file reader: TAB-separated, username and extra.
int16_t chgReadAndRun(const std::string& filename, USERINFO& user, USERDATA& data,
                      ListProcessor& processor);

// How a field read ended.
enum class FieldEnd { Delimiter, LineFeed, DataEnd };

// The reading state of one list (`FILEINFO`): the open file, the read window and the
// character carried from one field to the next in space mode. The file is read in text
// mode: carriage returns and NUL bytes are dropped and a Ctrl-Z ends the data.
class UserListReader {
 public:
  UserListReader(std::FILE* handle, int16_t delimeterFlag);

  // Refills the window: 1 when characters were added, -1 when nothing is left.
  int16_t readMoreData();
  // Reads one field into `str` (a buffer of more than `slen` bytes), keeping its first
  // `slen` characters and dropping the rest of an over-long field.
  FieldEnd readData(char* str, std::size_t slen);
  // Reads the raw rest of the line from the current field's start, delimiters included,
  // keeping the first `maxLen` characters. Ends at the line feed or the end of the data.
  FieldEnd gotoNextLineBUFFER(char* str, std::size_t maxLen);

  // A new line begins: nothing is carried and nothing has been read of it.
  void newLine();
  // True when any character of the current line has been read.
  bool lineHasData() const { return lineHasData_; }
  // True when reading stopped at a read failure rather than at the end of the data.
  bool failed() const { return failed_; }

 private:
  static constexpr int kNoCarry = -1;
  static constexpr std::size_t kWindowSize = 8192;

  int nextChar();

  std::FILE* handle_;
  char delimiter_;
  int16_t numSpaces_;  // > 0 in space mode
  char raw_[kWindowSize];
  char window_[kWindowSize];  // `gfilebuff`
  std::size_t gloc_ = 0;
  std::size_t len_ = 0;
  int extraChar_ = kNoCarry;
  bool lineHasData_ = false;
  bool ended_ = false;
  bool failed_ = false;
};

// Splits the supplied password off the front of `user.extra` (see userlist.cpp);
// `numSpaces` is the run's delimiter code.
void scrapeOffPassword(USERINFO& user, USERDATA& data, int16_t numSpaces);

// Takes the first column off the front of `text` as the adding run splits the password
// column off the rest of a line: up to the first separator of the delimiter code
// `numSpaces` (a run of N blanks, the blanks after it dropped; a comma; else a TAB).
// Returns the column; `text` keeps what follows the separator, empty when there is none.
std::string takeListColumn(std::string& text, int16_t numSpaces);

// Removes trailing blanks from every text field and upper-cases department, username
// and password.
void optomizeGlobalUserInfo(USERINFO& user, USERDATA& data);

// Shows full name, username, password and template of the record in the progress
// window's controls 205, 201, 202 and 206. Without a window the texts are lost.
void showData(ProgressWindow* window, const USERINFO& user, const USERDATA& data);

}  // namespace velm
