#include "reader.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace velm::mirtex {
namespace {

constexpr int kLastField = 6;

// How a field ended.
enum class FieldEnd { Delimiter, LineEnd, DataEnd };

class LineSplitter {
 public:
  LineSplitter(File file, int16_t delimeterFlag) : input_(std::move(file)) {
    if (delimeterFlag >= 1)
      numSpaces_ = delimeterFlag;
    else
      delimiter_ = delimeterFlag == -2 ? ',' : '\t';
  }

  // Reads the field into `dest`: its first `keep` characters are kept, the rest of an
  // over-long field is read and dropped.
  FieldEnd readField(char* dest, std::size_t keep) {
    std::string text;
    const FieldEnd end = numSpaces_ > 0 ? readSpaced(text, keep) : readDelimited(text, keep);
    copyField(dest, text, keep);
    return end;
  }

  // The last field: the raw rest of the line, delimiters included.
  FieldEnd readRest(char* dest, std::size_t keep) {
    std::string text;
    int c = takeFirst();
    for (; c != EOF && c != '\n'; c = input_.get())
      if (text.size() < keep) text += static_cast<char>(c);
    copyField(dest, text, keep);
    return c == EOF ? FieldEnd::DataEnd : FieldEnd::LineEnd;
  }

  // Whether another line begins; the character is kept for it.
  bool moreData() {
    if (carried_ == EOF) carried_ = input_.get();
    return carried_ != EOF;
  }

 private:
  int takeFirst() {
    const int c = carried_ != EOF ? carried_ : input_.get();
    carried_ = EOF;
    return c;
  }

  FieldEnd readDelimited(std::string& text, std::size_t keep) {
    for (int c = takeFirst();; c = input_.get()) {
      if (c == EOF) return FieldEnd::DataEnd;
      if (c == '\n') return FieldEnd::LineEnd;
      if (c == delimiter_) return FieldEnd::Delimiter;
      if (text.size() < keep) text += static_cast<char>(c);
    }
  }

  // A run of at least N spaces followed by another character ends the field; that
  // character begins the next field. Shorter runs stay inside the field, and of the
  // separating run all blanks but the last stay at the field's end.
  FieldEnd readSpaced(std::string& text, std::size_t keep) {
    int spaces = 0;
    std::size_t length = 0;  // of the whole field, kept or not
    for (int c = takeFirst();; c = input_.get()) {
      if (c == EOF) return FieldEnd::DataEnd;
      if (c == '\n') return FieldEnd::LineEnd;
      if (c == ' ') {
        ++spaces;
      } else if (spaces >= numSpaces_) {
        carried_ = c;
        if (length <= keep) text.pop_back();  // the run's last blank, when it was kept
        return FieldEnd::Delimiter;
      } else {
        spaces = 0;
      }
      if (text.size() < keep) text += static_cast<char>(c);
      ++length;
    }
  }

  TextReader input_;
  int numSpaces_ = 0;
  int delimiter_ = '\t';
  int carried_ = EOF;  // the character that begins the next field, when one is carried
};

}  // namespace

void clearGlobalUserInfo(USERINFO& user, USERDATA& data) {
  std::memset(&user, 0, sizeof user);
  std::memset(&data, 0, sizeof data);
}

void readUserList(File file, int16_t delimeterFlag, USERINFO& user, USERDATA& data,
                  const std::function<bool(int16_t case_no)>& runProcess) {
  LineSplitter splitter(std::move(file), delimeterFlag);
  struct Field {
    char* dest;
    std::size_t keep;
  };
  const Field fields[kLastField - 1] = {
      {user.last_name, kNameKeep},   {user.first_name, kNameKeep},
      {user.middle_name, kNameKeep}, {user.department, kNameKeep},
      {data.username, kUsernameKeep},
  };
  while (splitter.moreData()) {
    clearGlobalUserInfo(user, data);
    int16_t case_no = 1;
    FieldEnd end = FieldEnd::Delimiter;
    for (; case_no < kLastField; ++case_no) {
      end = splitter.readField(fields[case_no - 1].dest, fields[case_no - 1].keep);
      if (end != FieldEnd::Delimiter) break;
    }
    if (case_no == kLastField) end = splitter.readRest(user.extra, kExtraKeep);
    if (!runProcess(case_no)) return;
    if (end == FieldEnd::DataEnd) return;
  }
}

void scrapeOffPassword(USERINFO& user, USERDATA& data, int16_t numSpaces) {
  const std::string extra = user.extra;
  if (extra.empty()) return;
  std::size_t passwordEnd = std::string::npos;
  std::size_t restStart = std::string::npos;
  if (numSpaces >= 1) {
    const std::string separator(static_cast<std::size_t>(std::min<int>(numSpaces, 24)), ' ');
    passwordEnd = extra.find(separator);
    if (passwordEnd != std::string::npos) {
      restStart = extra.find_first_not_of(' ', passwordEnd + separator.size());
      if (restStart == std::string::npos) restStart = extra.size();
    }
  } else {
    passwordEnd = extra.find(numSpaces == -2 ? ',' : '\t');
    if (passwordEnd != std::string::npos) restStart = passwordEnd + 1;
  }
  copyField(data.password, std::string_view(extra).substr(0, passwordEnd), kPasswordKeep);
  upperCase(data.password);
  copyField(user.extra,
            restStart == std::string::npos ? std::string_view()
                                           : std::string_view(extra).substr(restStart),
            kExtraKeep);
}

}  // namespace velm::mirtex

