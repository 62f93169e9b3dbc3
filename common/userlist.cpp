/*
 * Reads user lists into USERINFO and USERDATA, one line at a time, and hands each line to a
 * ListProcessor. A ListLayout gives the columns in order. readAndRun fills each column's buffer
 * through UserListReader, which splits fields at a TAB, a comma or a run of spaces, and gives the
 * last column everything up to the line feed. After each line the records are cleared and the
 * reader is told a new line starts. The remaining helpers split a password off extra, tidy the
 * fields and show them in the progress window.
 */
#include "userlist.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "textfile.h"
#include "wgeneral.h"

namespace velm {

void clearGlobalUserInfo(USERINFO& user, USERDATA& data) {
  user = USERINFO{};
  data = USERDATA{};
}

// Column numbers are fixed, so with any account other than 1 the numbering jumps from 4 to 6;
// runProcess receives these numbers.
ListLayout addingListLayout(int16_t account) {
  ListLayout layout{{{1, ListColumn::LastName, kNameKept},
                     {2, ListColumn::FirstName, kNameKept},
                     {3, ListColumn::MiddleName, kNameKept},
                     {4, ListColumn::Department, kNameKept}}};
  if (account == 1) layout.fields.push_back({5, ListColumn::Username, kUsernameKept});
  layout.fields.push_back({6, ListColumn::Extra, kExtraKept});
  return layout;
}

ListLayout fromFileListLayout() {
  return {{{1, ListColumn::Username, kFromFileUsernameKept}, {2, ListColumn::Extra, kExtraKept}}};
}

ListLayout createdReportListLayout() {
  return {{{1, ListColumn::Username, 48},
           {2, ListColumn::LastName, kNameKept},
           {3, ListColumn::FirstName, kNameKept},
           {4, ListColumn::MiddleName, kNameKept},
           {5, ListColumn::Department, kNameKept},
           {6, ListColumn::Extra, kExtraKept}}};
}

ListLayout verifierListLayout() { return addingListLayout(1); }

namespace {

struct ColumnBuffer {
  char* text;
  std::size_t size;
};

// Any column not named above lands in user.extra.
ColumnBuffer columnBuffer(ListColumn column, USERINFO& user, USERDATA& data) {
  switch (column) {
    case ListColumn::LastName: return {user.last_name, sizeof user.last_name};
    case ListColumn::FirstName: return {user.first_name, sizeof user.first_name};
    case ListColumn::MiddleName: return {user.middle_name, sizeof user.middle_name};
    case ListColumn::Department: return {user.department, sizeof user.department};
    case ListColumn::Username: return {data.username, sizeof data.username};
    case ListColumn::Extra: break;
  }
  return {user.extra, sizeof user.extra};
}

}  // namespace

int16_t readAndRun(const std::string& filename, int16_t delimeterFlag, const ListLayout& layout,
                   USERINFO& user, USERDATA& data, ListProcessor& processor) {
  FilePtr file = openFile(filename, "rb");
  if (!file) return 0;
  // An empty layout only checks that the file opens and reads nothing.
  if (layout.fields.empty()) return 1;
  UserListReader reader(file.get(), delimeterFlag);
  std::size_t field = 0;
  for (;;) {
    // Cancel is checked before each field, and a cancelled run still returns 1.
    if (processor.cancelled()) return 1;
    if (field == 0) {
      processor.lineStarting();
      clearGlobalUserInfo(user, data);
    }
    const ListField& fieldDef = layout.fields[field];
    ColumnBuffer dest = columnBuffer(fieldDef.column, user, data);
    // keep is capped at the buffer size minus one so the terminator fits. For example, keep 40
    // into a 31-byte buffer stores 30 characters.
    std::size_t keep = std::min<std::size_t>(fieldDef.keep, dest.size - 1);
    bool lastField = field + 1 == layout.fields.size();
    // The last column takes the rest of the line, delimiters included; earlier columns stop at a
    // delimiter.
    FieldEnd end = lastField ? reader.gotoNextLineBUFFER(dest.text, keep)
                             : reader.readData(dest.text, keep);
    // A line feed or the end of the data closes the line even with columns left unread, and
    // runProcess gets the number of the column where the line ended.
    if (end == FieldEnd::Delimiter) {
      ++field;
    } else {
      // The end of the data right after a line feed is no line of its own.
      if (end == FieldEnd::LineFeed || reader.lineHasData()) processor.runProcess(fieldDef.number);
      clearGlobalUserInfo(user, data);
      reader.newLine();
      field = 0;
    }
    // fieldRead is called once per field, after any processing of the line.
    processor.fieldRead();
    if (end == FieldEnd::DataEnd) break;
  }
  // Returns 0 when a read failed, even after lines were processed.
  return reader.failed() ? 0 : 1;
}

int16_t chgReadAndRun(const std::string& filename, USERINFO& user, USERDATA& data,
                      ListProcessor& processor) {
  return readAndRun(filename, kDelimTab, fromFileListLayout(), user, data, processor);
}

// A flag equal to kDelimComma picks the comma, and any other flag picks TAB. A flag of 1 or more
// makes runs of that many spaces separate the fields; flags below 1 give numSpaces_ 0.
UserListReader::UserListReader(std::FILE* handle, int16_t delimeterFlag)
    : handle_(handle),
      delimiter_(delimeterFlag == kDelimComma ? ',' : '\t'),
      numSpaces_(delimeterFlag >= 1 ? delimeterFlag : 0) {}

// Refills window_ from raw_ without carriage returns or NUL bytes. A Ctrl-Z sets ended_ and
// discards the rest of its chunk.
int16_t UserListReader::readMoreData() {
  gloc_ = 0;
  len_ = 0;
  // A chunk may hold nothing but dropped characters: read on until something is left.
  while (len_ == 0 && !ended_) {
    std::size_t got = std::fread(raw_, 1, sizeof raw_, handle_);
    if (got == 0) {
      failed_ = std::ferror(handle_) != 0;
      ended_ = true;
    }
    for (std::size_t i = 0; i < got; ++i) {
      char ch = raw_[i];
      if (ch == kCtrlZ) {
        ended_ = true;
        break;
      }
      if (ch != '\r' && ch != '\0') window_[len_++] = ch;
    }
  }
  return len_ > 0 ? 1 : -1;
}

int UserListReader::nextChar() {
  // Bytes come back as 0..255, so a byte above 127 is never taken for EOF.
  if (gloc_ == len_ && readMoreData() < 0) return EOF;
  return static_cast<unsigned char>(window_[gloc_++]);
}

void UserListReader::newLine() {
  // Drops a character held back from the last field, so it cannot open the next line.
  extraChar_ = kNoCarry;
  lineHasData_ = false;
}

FieldEnd UserListReader::readData(char* str, std::size_t slen) {
  std::size_t len = 0;
  int16_t spaces = 0;
  std::size_t runKept = 0;  // blanks of the current run that were stored
  FieldEnd end = FieldEnd::DataEnd;
  // A character held back when a run of spaces ended the previous field opens this one.
  int ch = extraChar_ != kNoCarry ? extraChar_ : nextChar();
  extraChar_ = kNoCarry;
  for (;; ch = nextChar()) {
    if (ch == EOF) break;
    // Any character, a lone line feed too, marks the line as having data.
    lineHasData_ = true;
    if (ch == '\n') {
      end = FieldEnd::LineFeed;
      break;
    }
    char c = static_cast<char>(ch);
    if (numSpaces_ > 0) {
      if (c == ' ') {
        // With numSpaces_ 2, "A B" stays one field. In "A  B" the field stores "A " and B is held
        // back to open the next field.
        if (spaces < numSpaces_) ++spaces;
        if (len < slen) {
          str[len++] = c;
          ++runKept;
        }
        continue;
      }
      if (spaces >= numSpaces_) {
        // The run separates: this character opens the next field. The field keeps the
        // run's blanks but the last (trailing blanks are trimmed later anyway).
        extraChar_ = ch;
        if (runKept > 0) --len;
        end = FieldEnd::Delimiter;
        break;
      }
      // A non-blank after a short run resets the count, so runs never add up across words.
      spaces = 0;
      runKept = 0;
    } else if (c == delimiter_) {
      end = FieldEnd::Delimiter;
      break;
    }
    // Characters past slen are read and dropped, so a cut field still ends at the right place.
    if (len < slen) str[len++] = c;
  }
  // str needs slen+1 bytes; readAndRun passes at most the buffer size minus one.
  str[len] = '\0';
  return end;
}

FieldEnd UserListReader::gotoNextLineBUFFER(char* str, std::size_t maxLen) {
  std::size_t len = 0;
  FieldEnd end = FieldEnd::DataEnd;
  int ch = extraChar_ != kNoCarry ? extraChar_ : nextChar();
  extraChar_ = kNoCarry;
  for (;; ch = nextChar()) {
    if (ch == EOF) break;
    lineHasData_ = true;
    if (ch == '\n') {
      end = FieldEnd::LineFeed;
      break;
    }
    if (len < maxLen) str[len++] = static_cast<char>(ch);
  }
  str[len] = '\0';
  return end;
}

// A column ends at the first TAB or comma; with runs of spaces at the first run of
// min(N, 24) spaces, and the blanks after that run are skipped. Without a separator all
// of the text is the column.
std::string takeListColumn(std::string& text, int16_t numSpaces) {
  // With numSpaces 2, "PW  X Y" gives the column "PW" and leaves "X Y" in text.
  std::string column = text;
  std::string rest;
  if (numSpaces >= 1) {
    std::string separator(static_cast<std::size_t>(std::min<int16_t>(numSpaces, 24)), ' ');
    std::size_t at = text.find(separator);
    if (at != std::string::npos) {
      column = text.substr(0, at);
      std::size_t next = text.find_first_not_of(' ', at + separator.size());
      // When only blanks follow the separator, rest stays empty.
      if (next != std::string::npos) rest = text.substr(next);
    }
  } else {
    std::size_t at = text.find(numSpaces == kDelimComma ? ',' : '\t');
    if (at != std::string::npos) {
      column = text.substr(0, at);
      rest = text.substr(at + 1);
    }
  }
  text = rest;
  return column;
}

// The password is the first column of extra.
void scrapeOffPassword(USERINFO& user, USERDATA& data, int16_t numSpaces) {
  std::string rest = user.extra;
  // An empty extra leaves the password unchanged.
  if (rest.empty()) return;
  std::string password = takeListColumn(rest, numSpaces);
  lower_to_upper_case(password);
  copyText(data.password, sizeof data.password, password);
  copyText(user.extra, sizeof user.extra, rest);
}

void optomizeGlobalUserInfo(USERINFO& user, USERDATA& data) {
  // All eight fields are trimmed, but only department, username and password are upper-cased; the
  // names keep their case.
  for (char* field : {user.last_name, user.first_name, user.middle_name, user.department,
                      user.extra, data.username, data.fullname, data.password})
    killTrailingSpaces(field);
  lower_to_upper_case(user.department);
  lower_to_upper_case(data.username);
  lower_to_upper_case(data.password);
}

void showData(ProgressWindow* window, const USERINFO& user, const USERDATA& data) {
  // Without a window nothing is shown.
  if (window == nullptr) return;
  window->setItemText(205, data.fullname);
  window->setItemText(201, data.username);
  window->setItemText(202, data.password);
  window->setItemText(206, user.department);
}

}  // namespace velm
