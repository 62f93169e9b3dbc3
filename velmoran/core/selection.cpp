#include "selection.h"

#include <cstring>
#include <vector>

#include "bindfunc.h"
#include "bvcalls.h"
#include "deleting.h"
#include "errmsg.h"
#include "errmsg_run.h"
#include "listreport.h"
#include "strings_ids.h"
#include "textfile.h"
#include "texts.h"
#include "userlist.h"
#include "wadapted.h"
#include "wchangin.h"
#include "wgeneral.h"
#include "wgetutil.h"

namespace velm {
namespace {

constexpr int kNoReadMessage = 0;
// The from-file run's title has no text of its own in the table.
constexpr const char kTitleFile[] = "Data for users in File ";

constexpr uint16_t kEndOfDirectory = 0x89FF;
constexpr unsigned kLastSegment = 255;

// What every selection run carries from user to user.
struct SelectionRun {
  int16_t toggle;
  int16_t write_to_screen;
  std::string stdFilename;
  std::string reqFilename;
  uint16_t count = 0;
};

void toTriple(const GivenDate& date, DateTriple& triple) {
  triple[0] = date.month;
  triple[1] = date.day;
  triple[2] = date.year;
}

std::string dateText(const GivenDate& date) {
  std::string text;
  DateTriple triple;
  toTriple(date, triple);
  convertDateToString(triple, text);
  return text;
}

bool cancelled(const VelmoranState& state) { return state.contflag == 0; }

// The title line (shown as the run's category too) and the column header line. Delete
// runs write headings of their own.
void beginReport(VelmoranState& state, const SelectionRun& run, const std::string& title) {
  if (run.toggle == kModeDelete) return;
  printProcessingNewCategory(state, title);
  bufferTitleHeader(state, title);
  printBuffer(state, run.write_to_screen, run.stdFilename, run.reqFilename);
  bufferCategoryHeader(state);
  printBuffer(state, run.write_to_screen, run.stdFilename, run.reqFilename);
}

// The mode's step for one selected user. Returns its result: the first failing code of
// the modify write and the report line, or of the delete. `id` is the user's object id
// when the caller has it from the scan (0: looked up when a column needs it).
int32_t selectedStep(VelmoranState& state, SelectionRun& run, const std::string& username,
                     uint32_t id = 0) {
  if (run.toggle == kModeDelete) return deleteOneUser(state, username, run.write_to_screen);
  const bool supervisor = isSupervisorName(username);
  int32_t result = 0;
  if (run.toggle == kModeModify) {
    if (supervisor) return 0;  // never modified, and left out of a modify list
    result = writeUserSelection(state, username);
  }
  // A list line reads the user's record once for all its columns.
  struct OneRead {
    VelmoranState::AccountInUnit& account;
    OneRead(VelmoranState::AccountInUnit& a, const std::string& name, uint32_t id, bool on)
        : account(a) {
      account = VelmoranState::AccountInUnit{};
      account.open = on;
      account.name = name;
      account.id = id;
    }
    ~OneRead() { account = VelmoranState::AccountInUnit{}; }
  } oneRead(state.unitAccount, username, id, run.toggle == kModeList);
  const uint16_t rc = bufferUserSelection(state, username);
  printBuffer(state, run.write_to_screen, run.stdFilename, run.reqFilename);
  return result != 0 ? result : rc;
}

// Shows the candidate in the progress window: a running count, or the name in delete
// mode.
void showCandidate(VelmoranState& state, SelectionRun& run, const std::string& username) {
  if (run.toggle == kModeDelete) {
    printProcessingUser(state, username, run.toggle);
  } else {
    printProcessing(state, ++run.count);
  }
}

// The users after `id`: a page of them, or the next one alone; `id` becomes the last
// one's.
uint16_t nextUsers(VelmoranState& state, bool page, uint32_t& id, std::vector<ListedUser>& users) {
  if (page) {
    constexpr uint16_t kPage = 32;
    BVSCANENTRY found[kPage] = {};
    uint16_t count = 0;
    const uint16_t rc =
        BVSCANOBJECTS(state.gconn, "*", kObjectTypeUser, &id, found, kPage, &count);
    for (uint16_t i = 0; rc == 0 && i < count; ++i)
      users.push_back({found[i].objectName, found[i].objectId});
    return rc;
  }
  char name[kNameSize] = {};
  const uint16_t rc = BVSCANOBJECT(state.gconn, "*", kObjectTypeUser, &id, name, nullptr,
                                   nullptr, nullptr, nullptr);
  if (rc == 0) users.push_back({name, id});
  return rc;
}

// Walks every user object and performs the step for each one `selects` accepts. The
// scan ends at its first error, normally the end of the users (no such object); any
// other code (no connection, no rights) is reported and becomes the run's result, so
// that a run that could not read the users never passes for an empty one. Deleting the
// user in hand does not disturb the scan: it goes on from the last object number.
template <typename Select>
int32_t walkAllUsers(VelmoranState& state, SelectionRun& run, Select selects) {
  // A list run looks each volume's and group's name up once.
  struct Names {
    VelmoranState::RunNames& names;
    Names(VelmoranState::RunNames& n, bool on) : names(n) {
      names = VelmoranState::RunNames{};
      names.on = on;
    }
    ~Names() { names = VelmoranState::RunNames{}; }
  } runNames(state.runNames, run.toggle == kModeList);
  // ... and keeps its report files open while it walks.
  const VelmoranState::ReportsKeptOpen openReports(state.openReports, run.toggle == kModeList);
  // A list run takes the users a page at a time and reads ahead what their lines ask
  // for; the other runs change users as they go, and take them one by one.
  const bool listing = run.toggle == kModeList;
  struct PageReads {
    uint16_t conn;
    bool on;
    ~PageReads() {
      if (on) BVENDREADAHEAD(conn);
    }
  };
  int32_t result = 0;
  uint32_t id = kScanFromStart;
  for (;;) {
    if (cancelled(state)) return 1;
    std::vector<ListedUser> page;
    const uint16_t rc = nextUsers(state, listing, id, page);
    if (rc == kNoSuchObject) break;
    if (rc != 0) {
      errorCodes(state, rc);
      return rc;
    }
    const PageReads reads{state.gconn, listing && readAheadLines(state, page)};
    for (std::size_t i = 0; i < page.size(); ++i) {
      if (i > 0 && cancelled(state)) return 1;
      const std::string& username = page[i].name;
      showCandidate(state, run, username);
      // The scan gives the user's id: the line's volume columns need not ask for it.
      if (selects(username)) result = selectedStep(state, run, username, page[i].id);
      checkProgress(state.ghWnd);
    }
  }
  return result;
}

// Reports a read that failed while a user was being judged: the username with the
// read's message (none for the last login, which has no text of its own), then the
// code's text.
void reportJudgingError(VelmoranState& state, const std::string& username, int message,
                        uint16_t code) {
  if (message != kNoReadMessage) {
    reportUserError(state, username, message, code);
  } else {
    runProcessError(state, username);
    errorCodes(state, code);
  }
}

// Reads a date of the account for a date selection. A read that fails is reported and
// the user is judged as having no date.
template <typename Getter>
void readDate(VelmoranState& state, const std::string& username, Getter get, int message,
              DateTriple& date) {
  std::memset(date, 0, sizeof date);
  uint16_t rc = get(state, username, date);
  if (rc != 0) {
    reportJudgingError(state, username, message, rc);
    std::memset(date, 0, sizeof date);
  }
}

// The from-file run's reader: every line's username goes through runFileSelection.
class FileSelectionProcessor : public ListProcessor {
 public:
  FileSelectionProcessor(VelmoranState& state, int16_t toggle, int16_t write_to_screen,
                         GLOBAL_FILES files, const USERDATA& data)
      : state_(state),
        gtoggle(toggle),
        gwrite_to_screen(write_to_screen),
        gfiledata(std::move(files)),
        data_(data) {}

  int16_t runProcess(int16_t case_no) override {
    (void)case_no;
    runFileSelection(state_, data_.username, gtoggle, gwrite_to_screen, gfiledata.stdFilename,
                     gfiledata.reqFilename);
    checkProgress(state_.ghWnd);
    return 0;
  }
  bool cancelled() override { return state_.contflag == 0; }

 private:
  VelmoranState& state_;
  int16_t gtoggle;
  int16_t gwrite_to_screen;
  GLOBAL_FILES gfiledata;
  const USERDATA& data_;
};

bool lettersAndDigitsOnly(const std::string& name) {
  for (char c : name)
    if (test_alpha_numeric(static_cast<unsigned char>(c)) == 0) return false;
  return true;
}

}  // namespace

// ---- the runs

int32_t allUsers(VelmoranState& state, int16_t toggle, int16_t write_to_screen,
                 const std::string& stdFilename, const std::string& reqFilename) {
  SelectionRun run{toggle, write_to_screen, stdFilename, reqFilename};
  beginReport(state, run, loadText(IDS_DATA_FOR_ALL_USERS));
  return walkAllUsers(state, run, [](const std::string&) { return true; });
}

int32_t expirationOlderThan(VelmoranState& state, const GivenDate& givenDate, int16_t toggle,
                            int16_t write_to_screen, const std::string& stdFilename,
                            const std::string& reqFilename) {
  SelectionRun run{toggle, write_to_screen, stdFilename, reqFilename};
  beginReport(state, run, loadText(IDS_DATA_FOR_EXPIRATION_DATES_OLDER) + dateText(givenDate));
  DateTriple given;
  toTriple(givenDate, given);
  return walkAllUsers(state, run, [&](const std::string& username) {
    DateTriple date;
    readDate(state, username, &getAccountExpiration, IDS_ERROR_READING_ACCOUNT_EXPIRATION, date);
    return compareDates(date, given) == 1;  // an account without expiration gives 2
  });
}

int32_t loginOlderThan(VelmoranState& state, const GivenDate& givenDate, int16_t toggle,
                       int16_t write_to_screen, const std::string& stdFilename,
                       const std::string& reqFilename) {
  SelectionRun run{toggle, write_to_screen, stdFilename, reqFilename};
  beginReport(state, run, loadText(IDS_DATA_FOR_LOGIN_DATES_OLDER) + dateText(givenDate));
  DateTriple given;
  toTriple(givenDate, given);
  return walkAllUsers(state, run, [&](const std::string& username) {
    DateTriple date;
    readDate(state, username, &getLastLogin, kNoReadMessage, date);
    const int16_t order = compareDates(date, given);
    return order == 1 || order == 2;  // 2: never logged in
  });
}

int32_t disabledAccounts(VelmoranState& state, int16_t toggle, int16_t write_to_screen,
                         const std::string& stdFilename, const std::string& reqFilename) {
  SelectionRun run{toggle, write_to_screen, stdFilename, reqFilename};
  beginReport(state, run, loadText(IDS_DATA_FOR_DISABLED_ACCOUNTS));
  return walkAllUsers(state, run, [&](const std::string& username) {
    uint8_t disabled = 0;
    uint16_t rc = getAccountDisabled(state, username, disabled);
    if (rc != 0) {
      reportJudgingError(state, username, IDS_ERROR_READING_ACCOUNT_STATUS_ENABLED, rc);
      disabled = 0;
    }
    return disabled != 0;
  });
}

int32_t runGroupSelection(VelmoranState& state, const std::string& group, int16_t toggle,
                          int16_t write_to_screen, const std::string& stdFilename,
                          const std::string& reqFilename) {
  deleteErrorLog();
  std::string name = group;
  lower_to_upper_case(name);
  if (checkIfGroupExists(state, name) == 0) {
    std::string text = name;
    getMsg(text, IDS_DOES_NOT_EXIST_610, kMsgAppend);
    runProcessError(state, text);
    return 0;
  }
  SelectionRun run{toggle, write_to_screen, stdFilename, reqFilename};
  beginReport(state, run, loadText(IDS_DATA_FOR_GROUP) + name);

  // The member list is read whole before any member is handled: deleting a member
  // takes him out of GROUP_MEMBERS, which would move later members into segments
  // already read.
  std::vector<std::vector<uint32_t>> segments;
  std::string readingError;
  getMsg(readingError, IDS_ERROR_READING_MEMBERS_GROUP, 0);
  readingError += name + ".";
  for (unsigned segment = 1; segment <= kLastSegment; ++segment) {
    uint32_t ids[kMembersPerSegment];
    uint8_t more = 0;
    uint16_t rc =
        getGroupMembersInSegment(state, name, ids, static_cast<uint8_t>(segment), more);
    if (rc != 0) {
      runProcessError(state, readingError);
      errorCodes(state, rc);
      break;
    }
    // Segment numbers are one byte: the members of further segments cannot be read, and
    // the run must not pass for one over the whole group.
    if (segment == kLastSegment && more != 0) runProcessError(state, readingError);
    std::vector<uint32_t> members;
    for (uint32_t id : ids) {
      if (id == 0) break;
      members.push_back(id);
    }
    segments.push_back(std::move(members));
    if (more == 0) break;
  }

  int32_t result = 0;
  for (const auto& members : segments) {
    for (uint32_t id : members) {
      if (cancelled(state)) return 1;
      char member[kNameSize] = {};
      if (BVGETOBJECTNAME(state.gconn, id, member, nullptr) != 0) break;  // ends the segment
      const std::string username = member;
      showCandidate(state, run, username);
      result = selectedStep(state, run, username);
      checkProgress(state.ghWnd);
    }
  }
  return result;
}

void fileSelection(VelmoranState& state, const std::string& filename, int16_t toggle,
                   int16_t write_to_screen, const std::string& stdFilename,
                   const std::string& reqFilename) {
  if (checkIfFileExists(filename) == 0) {
    errors(state, kErrOpeningFile, filename);
    return;
  }
  SelectionRun run{toggle, write_to_screen, stdFilename, reqFilename};
  std::string title = kTitleFile + filename;
  if (title.size() > kFileTitleLimit) title.resize(kFileTitleLimit);
  beginReport(state, run, title);
  USERINFO user{};
  USERDATA data{};
  FileSelectionProcessor processor(state, toggle, write_to_screen,
                                   GLOBAL_FILES{stdFilename, reqFilename}, data);
  if (chgReadAndRun(filename, user, data, processor) == 0)
    errors(state, kErrOpeningFile, filename);
}

int32_t runFileSelection(VelmoranState& state, const std::string& username, int16_t toggle,
                         int16_t write_to_screen, const std::string& stdFilename,
                         const std::string& reqFilename) {
  std::string name = username;
  killTrailingSpaces(name);
  if (name.empty() || !lettersAndDigitsOnly(name)) return 0;
  lower_to_upper_case(name);
  printProcessingUser(state, name, toggle);
  SelectionRun run{toggle, write_to_screen, stdFilename, reqFilename};
  // A name longer than any account's is not asked of the server: cut, it would name
  // another account.
  const bool tooLong = name.size() > kUsernameKept;
  if (toggle == kModeDelete && tooLong) return reportNoSuchUser(state, name);
  if (toggle != kModeDelete) {
    uint32_t id = 0;
    uint16_t rc = tooLong ? kNoSuchObject : getUserObjectID(state, name, id);
    if (rc != 0) {
      std::string text = name;
      getMsg(text, IDS_DOES_NOT_EXIST, kMsgAppend);
      runProcessError(state, text);
      if (rc != kNoSuchObject) errorCodes(state, rc);
      bufferUserNotFound(state, name);
      printBuffer(state, write_to_screen, stdFilename, reqFilename);
      return rc;
    }
  }
  return selectedStep(state, run, name);
}

// ---- groups

int16_t checkIfGroupExists(VelmoranState& state, const std::string& group) {
  uint32_t id = 0;
  return BVGETOBJECTID(state.gconn, group.c_str(), kObjectTypeGroup, &id) == 0 ? 1 : 0;
}

uint16_t getGroupMembersInSegment(VelmoranState& state, const std::string& group,
                                  uint32_t (&userID)[kMembersPerSegment], uint8_t segment,
                                  uint8_t& moreSegments) {
  std::memset(userID, 0, sizeof userID);
  moreSegments = 0;
  uint8_t value[kPropertySegment] = {};
  uint16_t rc = BVREADPROPERTYVALUE(state.gconn, group.c_str(), kObjectTypeGroup, kGroupMembers,
                                    segment, value, &moreSegments, nullptr);
  if (rc != 0) return rc;
  // Object numbers are the server's four bytes, copied as they are.
  std::memcpy(userID, value, sizeof userID);
  return 0;
}

// ---- dialog lists

uint16_t getAllGroupNames(VelmoranState& state, DialogList& list, int addMessage) {
  uint32_t id = kScanFromStart;
  uint16_t rc = 0;
  for (;;) {
    char name[kNameSize] = {};
    rc = BVSCANOBJECT(state.gconn, "*", kObjectTypeGroup, &id, name, nullptr, nullptr, nullptr,
                      nullptr);
    if (rc != 0) break;
    list.addString(name);
  }
  if (addMessage == kComboAddString) list.selectString(loadText(IDS_EVERYONE));
  return rc == kNoSuchObject ? 0 : rc;
}

int16_t getAllVolumeNames(VelmoranState& state, DialogList& list, int addMessage,
                          std::vector<std::string>& tmp_vols) {
  (void)addMessage;
  tmp_vols.clear();
  for (uint16_t v = 0; v < static_cast<uint16_t>(kMaxDialogVolumes); ++v) {
    char name[kNameSize] = {};
    if (BVGETVOLUMENAME(state.gconn, v, name) != 0 || name[0] == '\0') break;
    list.addString(name);
    tmp_vols.emplace_back(name);
  }
  return static_cast<int16_t>(tmp_vols.size());
}

uint16_t getAllDirNames(VelmoranState& state, DialogList& list, int addMessage,
                        const std::string& path) {
  (void)addMessage;
  std::string search = path;
  if (!search.empty() && search.back() != ':' && search.back() != '\\' && search.back() != '/')
    search += '\\';
  search += '*';
  uint32_t sequence = 0xFFFFFFFFu;
  for (;;) {
    char name[kNameSize] = {};
    uint16_t rc = BVINTSCANDIRECTORYINFORMATION2(state.gconn, 0, search.c_str(), &sequence, name,
                                                 nullptr, nullptr);
    if (rc == kEndOfDirectory) return 0;
    if (rc != 0) {
      std::string text;
      getMsg(text, IDS_ERROR_READING_DIRECTORIES_FROM_PATH, 0);
      runProcessError(state, text + path);
      errorCodes(state, rc);
      return rc;
    }
    list.addString(name);
  }
}

}  // namespace velm
