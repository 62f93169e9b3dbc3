#include "listreport.h"

#include <cstring>

#include "bindfunc.h"
#include "bvcalls.h"
#include "errmsg.h"
#include "reportline.h"
#include "strings_ids.h"
#include "texts.h"
#include "textfile.h"
#include "wgetutil.h"

namespace velm {
namespace {

constexpr std::size_t kFullnameHeaderBlanks = 22;

// One restriction column: when the change record flags it, its header text, how its
// value is appended to the line, and the message a failing read is reported with.
struct Column {
  bool (*flagged)(const CHANGES&);
  int header;
  uint16_t (*append)(VelmoranState&, const std::string&);
  int readError;
};

// A column that shows one restriction: read it, and append its text when the read
// succeeded (a failing read ends the line; see failLine).
template <typename Value, auto get, auto put>
uint16_t appendRead(VelmoranState& state, const std::string& user) {
  Value value{};
  uint16_t rc = get(state, user, value);
  if (rc == 0) put(state, value);
  return rc;
}

uint16_t appendBalance(VelmoranState& state, const std::string& user) {
  int32_t balance = 0, lowLimit = 0;
  uint16_t rc = getAccountBalance(state, user, balance, lowLimit);
  // An account without ACCOUNT_BALANCE has unlimited credit: not an error.
  if (rc == kNoSuchProperty) {
    bufferAccountBalance(state, 0, 0, 0);
    return 0;
  }
  if (rc == 0) bufferAccountBalance(state, balance, lowLimit, 1);
  return rc;
}

// The restriction columns in report order; volumes and groups follow them.
const Column kColumns[] = {
    {[](const CHANGES& c) { return c.facctExpiryDate != 0; },
     514, &appendRead<DateTriple, getAccountExpiration, bufferDates>, 255},
    {[](const CHANGES& c) { return c.facctDisabled != 0; },
     515, &appendRead<uint8_t, getAccountDisabled, bufferAccountDisabled>, 256},
    {[](const CHANGES& c) {
       return c.facctBalance != 0 || c.facctLowLimit != 0 || c.facctAddBalance != 0;
     },
     516, &appendBalance, 257},
    {[](const CHANGES& c) { return c.freqPw != 2; },
     517, &appendRead<int16_t, getPasswordRequired, bufferRequired>, 258},
    {[](const CHANGES& c) { return c.fpwExpiryDate != 0; },
     518, &appendRead<DateTriple, getPasswordExpiration, bufferDates>, 259},
    {[](const CHANGES& c) { return c.fminPwLength != 0; },
     519, &appendRead<uint8_t, getMinPasswordLength, bufferUnlimitedZero>, 260},
    {[](const CHANGES& c) { return c.fpwDays != 2; },
     520, &appendRead<int16_t, getPasswordDays, bufferUnlimitedZero>, 261},
    {[](const CHANGES& c) { return c.funiqPw != 2; },
     521, &appendRead<int16_t, getUniquePasswords, bufferRequired>, 262},
    {[](const CHANGES& c) { return c.fmaxConnect != 0; },
     522, &appendRead<uint8_t, getMaxConnections, bufferUnlimitedZero>, 263},
    {[](const CHANGES& c) { return c.fgrLogAllowed != 0; },
     523, &appendRead<uint8_t, getGraceLoginsAllowed, bufferGraceLogins>, 264},
    {[](const CHANGES& c) { return c.fgrLogRemain != 0; },
     524, &appendRead<uint8_t, getGraceLoginsRemaining, bufferGraceLogins>, 265},
};


// The full name as IDENTIFICATION holds it: the text up to its first zero byte.
std::string fullnameText(const uint8_t (&value)[kPropertySegment]) {
  std::size_t n = 0;
  while (n < kPropertySegment && value[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(value), n);
}

// Ends the line at a failing read and reports it.
uint16_t failLine(VelmoranState& state, const std::string& username, int message,
                  uint16_t code) {
  bufferTab(state);
  state.gbuffer += loadText(IDS_ERROR);
  reportUserError(state, username, message, code);
  return code;
}

// Appends the buffered line to `file` (CR LF line ends); while a list run keeps its
// reports open, through the file it holds.
bool appendLine(VelmoranState& state, const std::string& file) {
  VelmoranState::OpenReports& open = state.openReports;
  if (!open.on) return printTextString(state.gbuffer, file, 2) == 1;
  return open.files.append(file, state.gbuffer);
}

}  // namespace

void bufferTitleHeader(VelmoranState& state, const std::string& text) {
  state.gbuffer.reserve(kReportLineReserve);
  state.gbuffer += text;
}

uint16_t countServerVolumes(VelmoranState& state) {
  uint16_t count = 0;
  for (uint16_t v = 0; v < kMaxServerVolumes; ++v) {
    char name[kNameSize] = {};
    if (BVGETVOLUMENAME(state.gconn, v, name) != 0 || name[0] == '\0') break;
    ++count;
  }
  return count;
}

void bufferCategoryHeader(VelmoranState& state, uint16_t volumes) {
  const CHANGES& c = state.gchange;
  state.gbuffer.reserve(kReportLineReserve);
  state.gbuffer += paddedTo(loadText(IDS_USERNAME), kUsernameWidth);
  if (c.ffullname != 0)
    state.gbuffer += loadText(IDS_FULLNAME) + std::string(kFullnameHeaderBlanks, ' ');
  for (const Column& column : kColumns)
    if (column.flagged(c)) state.gbuffer += loadText(column.header);
  if (c.fvolumes != 0) {
    const std::string header = loadText(IDS_VOLUME_LIMIT_IN_USE);
    for (uint16_t v = 0; v < volumes; ++v) state.gbuffer += header;
  }
  if (c.fgroups != 0) state.gbuffer += loadText(IDS_GROUPS_BELONGED);
}

void bufferCategoryHeader(VelmoranState& state) {
  const uint16_t volumes = state.gchange.fvolumes != 0 ? countServerVolumes(state) : 0;
  bufferCategoryHeader(state, volumes);
}

uint16_t bufferUserSelection(VelmoranState& state, const std::string& username) {
  const CHANGES& c = state.gchange;
  state.gbuffer.reserve(kReportLineReserve);
  state.gbuffer += paddedTo(username, kUsernameWidth);
  if (c.ffullname != 0) {
    uint8_t value[kPropertySegment];
    uint16_t rc = getFullname(state, username, value);
    if (rc != 0 && rc != kNoSuchProperty)
      return failLine(state, username, IDS_ERROR_READING_FULLNAME, rc);
    bufferTab(state);
    bufferFullname(state, rc == kNoSuchProperty ? std::string("None") : fullnameText(value),
                   kFullnameWidth);
  }
  for (const Column& column : kColumns) {
    if (!column.flagged(c)) continue;
    const std::size_t mark = state.gbuffer.size();
    bufferTab(state);
    uint16_t rc = column.append(state, username);
    if (rc != 0) {
      state.gbuffer.resize(mark);
      return failLine(state, username, column.readError, rc);
    }
  }
  // Volumes and groups put their own TABs in, one before each value; what was appended
  // before a failing read is whole columns and stays.
  if (c.fvolumes != 0) {
    uint16_t rc = getUsersVolRestr(state, username, true);
    if (rc != 0) return failLine(state, username, IDS_ERROR_READING_VOLUME_RESTRICTIONS, rc);
  }
  if (c.fgroups != 0) {
    uint16_t rc = getGroupsBelongedTo(state, username, true);
    if (rc != 0) return failLine(state, username, IDS_ERROR_READING_GROUPS_BELONGED, rc);
  }
  return 0;
}

bool readAheadLines(VelmoranState& state, const std::vector<ListedUser>& users) {
  const CHANGES& c = state.gchange;
  // The volumes' names belong to the run: looked up (once) before the reads are noted.
  std::vector<uint16_t> volumes;
  if (c.fvolumes != 0) {
    for (uint16_t v = 0; v < kMaxServerVolumes; ++v) {
      std::string name;
      if (volumeName(state, v, name) != 0 || name.empty()) break;
      volumes.push_back(v);
    }
  }
  bool loginControl = false, balance = false;
  for (const Column& column : kColumns) {
    if (column.flagged(c)) (column.append == &appendBalance ? balance : loginControl) = true;
  }
  if (BVBEGINREADAHEAD(state.gconn) != 0) return false;
  // The lines' own reads, made as the lines make them: noted, not answered, here.
  for (const ListedUser& user : users) {
    if (c.ffullname != 0) {
      uint8_t value[kPropertySegment];
      getFullname(state, user.name, value);
    }
    if (loginControl) readLoginControl(state, user.name);
    if (balance) {
      int32_t amount = 0, lowLimit = 0;
      getAccountBalance(state, user.name, amount, lowLimit);
    }
    for (uint16_t v : volumes) {
      uint32_t blocks = 0, used = 0;
      BVGETOBJDISKRESTRICTIONS(state.gconn, static_cast<uint8_t>(v), user.id, &blocks, &used);
    }
    if (c.fgroups != 0) {
      std::vector<std::string> names;
      readGroupNames(state, user.name, names);
    }
  }
  // A message that failed leaves the lines to ask the server themselves.
  BVSENDREADAHEAD(state.gconn);
  return true;
}

void bufferUserNotFound(VelmoranState& state, const std::string& username) {
  state.gbuffer += paddedTo(username, kUsernameWidth);
  bufferTab(state);
  state.gbuffer += loadText(IDS_NOT_FOUND);
}

void printBuffer(VelmoranState& state, int16_t write_to_screen, const std::string& stdfile,
                 const std::string& reqfile) {
  bufferNewline(state);
  auto write = [&state](const std::string& file) {
    if (appendLine(state, file)) return;
    if (state.messageBoxes == nullptr) return;
    std::string text;
    getMsg(text, IDS_ERROR_WRITING_FILE, 0);
    state.messageBoxes->show(text + file + ".", loadText(IDS_ERROR), MbIcon::Information,
                             MbButtons::Ok);
  };
  write(stdfile);
  if (write_to_screen != 1) write(reqfile);
  state.gbuffer.clear();
}

}  // namespace velm
