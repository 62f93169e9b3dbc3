#include "adding_run.h"

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "adding.h"
#include "adding_reports.h"
#include "addon.h"
#include "bindfunc.h"
#include "bvcalls.h"
#include "errmsg_run.h"
#include "names.h"
#include "strings_ids.h"
#include "templfile.h"
#include "textfile.h"
#include "texts.h"
#include "userlist.h"
#include "wadapted.h"
#include "wchangin.h"
#include "wgeneral.h"

namespace velm {
namespace {

constexpr int kErrorOpeningFile = 11;  // run error table: "Error opening file " + name

// The workstation's code for a server that cannot be reached. While the run holds a unit
// of work or the adding-run lock, every later call of the connection gives it too.
constexpr uint16_t kConnectionLost = 0x88FF;
constexpr uint16_t kInvalidConnection = 0x8801;
constexpr uint16_t kRunLocked = 0x89A4;
constexpr uint16_t kInvalidName = 0x89EF;
constexpr uint16_t kInvalidPath = 0x899C;

// The field of a short line on which the username column is read.
constexpr int16_t kUsernameField = 5;
constexpr int16_t kDepartmentField = 4;

void setText(char* field, std::size_t size, int textId) {
  copyText(field, size, loadText(textId));
}

// "last, first:" followed by the text, as the error line and the error log show it.
void reportPerson(VelmoranState& state, const std::string& text) {
  runProcessError(state, std::string(state.current_user.last_name) + ", " +
                             state.current_user.first_name + ":" + text);
}

void writeNotCreated(VelmoranState& state) {
  printInfoToFile(state, kNotCreatedReport);
  ++state.addingCounts.notCreated;
}

void removeFiles(std::initializer_list<const char*> files) {
  for (const char* file : files) {
    std::error_code ec;  // a file that is not there is already gone
    std::filesystem::remove(file, ec);
  }
}

// A person the run did not get to because the server could not be reached: listed in
// NOTCREAT.RPT without an error of its own (the run's one message says why).
void listNotHandled(VelmoranState& state) {
  USERDATA& data = state.current_data;
  if (state.runinfo.account == 0 || data.username[0] == '\0')
    setText(data.username, sizeof data.username, IDS_NA);
  setText(data.password, sizeof data.password, IDS_NA);
  writeNotCreated(state);
  ++state.addingCounts.notHandled;
}

// The server's adding-run lock, held for the length of a real run and freed when the run
// ends (the server frees it too when the run's connection ends).
class RunLock {
 public:
  explicit RunLock(uint16_t conn) : conn_(conn) {}
  ~RunLock() {
    if (held_) BVLOCKADDINGRUN(conn_, 0);
  }
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  uint16_t take() {
    const uint16_t code = BVLOCKADDINGRUN(conn_, 1);
    held_ = code == 0;
    return code;
  }

 private:
  uint16_t conn_;
  bool held_ = false;
};

// True when the value of segment 1 of IDENTIFICATION holds `fullname`.
bool sameFullname(const uint8_t (&value)[kSegmentSize], const std::string& fullname) {
  const char* text = reinterpret_cast<const char*>(value);
  const std::string stored(text, strnlen(text, kSegmentSize));
  return stored == fullname.substr(0, kSegmentSize - 1);
}

// True when MASTER.RPT ends with `line` (as written: CR LF).
bool masterEndsWith(const std::string& line) {
  std::string bytes;
  for (char c : line) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  FilePtr file = openFile(kMasterReport, "rb");
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file.get());
  const long want = static_cast<long>(bytes.size());
  if (size < want || std::fseek(file.get(), size - want, SEEK_SET) != 0) return false;
  std::string tail(bytes.size(), '\0');
  return std::fread(&tail[0], 1, tail.size(), file.get()) == tail.size() && tail == bytes;
}

// A journal left by a real run that did not end: every account it made that the server
// still has (by name, with the full name the journal recorded) is listed in this run's
// CREATED.RPT with its password, and in MASTER.RPT when appending is chosen and the
// line is missing there; `recovered` receives them. False when the run must stop
// (server lost, report not written).
bool recoverJournal(VelmoranState& state, UserLookup& server,
                    std::vector<JournalEntry>& recovered) {
  std::vector<JournalEntry> entries;
  if (!readJournal(kAddingJournal, entries)) return true;
  for (const JournalEntry& entry : entries) {
    if (entry.status == JournalEntry::Status::NotCreated) continue;
    uint32_t id = 0;
    uint16_t code = server.getObjectID(entry.username, kObjectTypeUser, id);
    uint8_t value[kSegmentSize] = {};
    uint8_t more = 0;
    if (code == 0)
      code = server.readPropertyValue(entry.username, kObjectTypeUser, "IDENTIFICATION", 1,
                                      value, more);
    if (code == kConnectionLost) {
      state.linkLost = true;
      return false;
    }
    if (code != 0 || !sameFullname(value, entry.fullname)) continue;
    if (!appendOwnerOnly(kCreatedReport, entry.reportLine)) {
      errors(state, kErrorOpeningFile, kCreatedReport);
      return false;
    }
    ++state.addingCounts.created;
    recovered.push_back(entry);
    runProcessError(state, entry.username + loadText(IDS_MADE_BY_RUN_THAT_DID));
    if (entry.status == JournalEntry::Status::Pending && appendToMaster(state.iniStruct) &&
        !masterEndsWith(entry.reportLine) && !appendOwnerOnly(kMasterReport, entry.reportLine)) {
      errors(state, kErrorOpeningFile, kMasterReport);
      return false;
    }
  }
  return true;
}

// The run's side of the full-name and duplicate checks.
class RunSteps : public AddingRunSteps {
 public:
  // `server` may be null for steps that never hand a person over.
  RunSteps(VelmoranState& state, UserLookup* server) : state_(state), server_(server) {}

  void printStatus(const std::string& text) override { velm::printStatus(state_, text); }
  void runProcessError(const std::string& text) override {
    velm::runProcessError(state_, text);
  }
  void errorCodes(uint16_t code) override { velm::errorCodes(state_, code); }
  void showData() override {
    velm::showData(state_.ghWnd, state_.current_user, state_.current_data);
  }
  void writeNotCreated() override { velm::writeNotCreated(state_); }
  int16_t handOver(HandOver step) override {
    switch (step) {
      case HandOver::Create:
        return server_ != nullptr ? do_it(state_, *server_) : 0;
      case HandOver::Modify:
        return modify_it(state_);
      case HandOver::MockCreate:
        return do_it_mock(state_);
      case HandOver::MockModify:
        return modify_it_mock(state_);
    }
    return 0;
  }

 private:
  VelmoranState& state_;
  UserLookup* server_;
};

// Appends the account to the name files, so that later lines see it as existing. When
// they cannot be written the run stops: later duplicate checks would miss the account.
void addToNameFiles(VelmoranState& state) {
  RunSteps steps(state, nullptr);
  VelmoranState::OpenReports& open = state.openReports;
  if (updateBinderyInfoFiles(steps, state.current_data.fullname, state.current_data.username,
                             open.on ? &open.files : nullptr) == 0)
    state.stopRun = true;
}

// The reader's record processor: the run's per-line step, Cancel, and the progress
// window between fields.
class LineProcessor : public ListProcessor {
 public:
  LineProcessor(VelmoranState& state, AddingTemplates& templates, UserLookup& server)
      : state_(state), templates_(templates), server_(server) {}

  int16_t runProcess(int16_t case_no) override {
    if (!state_.linkLost) return velm::runProcess(state_, templates_, server_, case_no);
    if (state_.current_user.last_name[0] != '\0') listNotHandled(state_);
    clearGlobalUserInfo(state_.current_user, state_.current_data);
    return 0;
  }
  bool cancelled() override { return state_.contflag == 0 || state_.stopRun; }
  void lineStarting() override { printStatus(state_, loadText(IDS_READING_USER_INFORMATION)); }
  void fieldRead() override { checkProgress(state_.ghWnd); }

 private:
  VelmoranState& state_;
  AddingTemplates& templates_;
  UserLookup& server_;
};

// The person's record goes to NOTCREAT.RPT because the template was not found or not
// readable: placeholders where the line gives no username or password.
void refuseForTemplate(VelmoranState& state, int textId) {
  USERINFO& user = state.current_user;
  USERDATA& data = state.current_data;
  reportPerson(state, loadText(textId));
  if (state.runinfo.account == 0) setText(data.username, sizeof data.username, IDS_NA);
  if (state.runinfo.password == 2) {
    scrapeOffPassword(user, data, state.runinfo.delimiters);
    if (data.password[0] == '\0') setText(data.password, sizeof data.password, IDS_NOT_FOUND_WORD);
  } else {
    setText(data.password, sizeof data.password, IDS_NA);
  }
  if (data.username[0] == '\0') setText(data.username, sizeof data.username, IDS_NA);
  writeNotCreated(state);
}

// A line too short for the chosen options: the missing username and password read
// "NOT_FOUND".
void refuseShortLine(VelmoranState& state, int textId) {
  USERDATA& data = state.current_data;
  if (data.password[0] == '\0') setText(data.password, sizeof data.password, IDS_NOT_FOUND_WORD);
  if (data.username[0] == '\0') setText(data.username, sizeof data.username, IDS_NOT_FOUND_WORD);
  reportPerson(state, loadText(textId));
  writeNotCreated(state);
}

int16_t processPerson(VelmoranState& state, UserLookup& server, int16_t case_no) {
  USERINFO& user = state.current_user;
  USERDATA& data = state.current_data;
  const RUNINFO& runinfo = state.runinfo;
  if (runinfo.password == 2) scrapeOffPassword(user, data, runinfo.delimiters);

  TemplatePassword templ;
  templ.title = state.gchange.title;
  templ.fminPwLength = state.gchange.fminPwLength;
  templ.minPwLength = state.gchange.minPwLength;
  RunSteps steps(state, &server);
  AddonContext ctx{user,  data,  runinfo, state.uname, templ, state.addon, server,
                   steps};

  if (runinfo.account == 1) {
    showData(state.ghWnd, user, data);
    if (case_no < kUsernameField) {
      refuseShortLine(state, IDS_NOT_ENOUGH_FIELDS_PROCESS_USERNAME);
      return 0;
    }
    // Blanks before a supplied username are not part of it.
    const std::size_t blanks = std::strspn(data.username, " ");
    std::memmove(data.username, data.username + blanks, std::strlen(data.username) - blanks + 1);
    if (data.username[0] == '\0') {
      if (data.password[0] == '\0') setText(data.password, sizeof data.password, IDS_NA);
      setText(data.username, sizeof data.username, IDS_NOT_FOUND_WORD);
      reportPerson(state, loadText(IDS_NO_USERNAME_FOUND));
      writeNotCreated(state);
      return 0;
    }
    data.username[std::strcspn(data.username, " ")] = '\0';
    return processUsername(ctx, runinfo.password, runinfo.run);
  }

  printProcessingNewCategory(state, loadText(IDS_NOT_YET_PROCESSED));
  data.username[0] = '\0';
  if (case_no < kDepartmentField) {
    refuseShortLine(state, IDS_NOT_ENOUGH_FIELDS_PROCESS_FULLNAME);
    return 0;
  }
  return processFullname(ctx, runinfo.password, runinfo.run);
}

}  // namespace

uint16_t ClientUserLookup::noted(uint16_t code) {
  if (code == kConnectionLost && linkLost_ != nullptr) *linkLost_ = true;
  return code;
}

uint16_t ClientUserLookup::scanObject(const std::string& pattern, uint16_t type,
                                      uint32_t& objectID, std::string& name) {
  char found[kServerNameSize] = {};
  uint16_t code = BVSCANOBJECT(conn_, pattern.c_str(), type, &objectID, found, nullptr,
                               nullptr, nullptr, nullptr);
  name.assign(found, strnlen(found, sizeof found));
  return noted(code);
}

uint16_t ClientUserLookup::readPropertyValue(const std::string& name, uint16_t type,
                                             const std::string& property, uint8_t segment,
                                             uint8_t (&value)[kSegmentSize],
                                             uint8_t& moreSegments) {
  moreSegments = 0;
  return noted(BVREADPROPERTYVALUE(conn_, name.c_str(), type, property.c_str(), segment,
                                   value, &moreSegments, nullptr));
}

uint16_t ClientUserLookup::getObjectID(const std::string& name, uint16_t type,
                                       uint32_t& objectID) {
  return noted(BVGETOBJECTID(conn_, name.c_str(), type, &objectID));
}

int16_t runProcess(VelmoranState& state, AddingTemplates& templates, UserLookup& server,
                   int16_t case_no) {
  USERINFO& user = state.current_user;
  USERDATA& data = state.current_data;
  lower_to_upper_case(user.department);
  lower_to_upper_case(data.username);
  // A line whose first field is empty or blank (in space mode a line that begins with
  // blanks) is no person, whatever the number of spaces that separate fields.
  if (user.last_name[std::strspn(user.last_name, " ")] == '\0') return 0;
  ++state.addingCounts.read;

  optomizeGlobalUserInfo(user, data);
  make_fullname(user, data);
  printStatus(state, loadText(IDS_SEARCHING_FOR_MATCHING_TEMPLATE_LOADING));
  // An empty department names no template (a cleared record must not pass for one).
  // A line that ended before its department is reported as the short line it is.
  const bool shortLine =
      case_no < (state.runinfo.account == 1 ? kUsernameField : kDepartmentField);
  int16_t result = 0;
  if (user.department[0] == '\0' && shortLine) {
    result = processPerson(state, server, case_no);
    clearGlobalUserInfo(user, data);
    return result;
  }
  const int16_t found =
      user.department[0] == '\0'
          ? 0
          : findTemplMatch(templates.handle, user.department, templates.index,
                           templates.total, state.gchange);
  if (found != 1) {
    refuseForTemplate(state, found == 0 ? IDS_NO_MATCHING_TEMPLATE_FOUND : IDS_ERROR_READING_TEMPLATE_INFORMATION);
  } else {
    printStatus(state, loadText(IDS_PROCESSING_USER_INFORMATION));
    result = processPerson(state, server, case_no);
  }
  clearGlobalUserInfo(user, data);
  return result;
}

namespace {

// The names the server refuses, judged by its own rules before anything is made, so that
// a mock run and a real run refuse the same people with the same report: a username that
// is no object name, and a home directory (the first 8 characters) that is no DOS name.
bool refusedName(VelmoranState& state, const std::string& username) {
  if (!brivane::server::validObjectName(brivane::server::upperCase(username))) {
    reportUserError(state, username, IDS_ERROR_CREATING_USER_ACCOUNT, kInvalidName);
    return true;
  }
  const CHANGES& t = state.gchange;
  if (t.fdirHome == 0) return false;
  const std::string base(t.dirHome, strnlen(t.dirHome, sizeof t.dirHome));
  const std::string path = homeDirectoryPath(base, username);
  if (path.empty() ||
      brivane::server::validDosName(brivane::server::upperCase(username.substr(0, 8))))
    return false;
  reportUserError(state, username, IDS_ERROR_ADDING_USER_AS_TRUSTEE, kInvalidPath, path + ".");
  reportUserError(state, username, IDS_ERROR_WRITING_HOME_DIRECTORY, kInvalidPath);
  return true;
}

// The account could not be reported: it is removed again, so that no account is left
// whose password nobody got, and the run stops.
void unreportable(VelmoranState& state, const std::string& username) {
  printStatus(state, loadText(IDS_ERROR_ADDING_UPDATING_USER_ACCOUNT));
  const uint16_t deleted = deleteUserSelection(state, username);
  if (deleted != 0) {
    // The journal keeps the account pending: the next run lists it.
    runProcessError(state, username + loadText(IDS_ERROR_DELETING_USER_ACCOUNT));
    errorCodes(state, deleted);
  } else if (state.journal != nullptr) {
    state.journal->notCreated(username);
  }
  runProcessError(state, username + loadText(IDS_REPORT_LINE_COULD_NOT_BE));
  state.stopRun = true;
}

}  // namespace

// A real account is one unit of work on the server: made whole or not at all, and
// reported only after the server said it keeps it. The journal records it (with what
// the report line will hold) before the unit begins, so that a crash before the line is
// written leaves it to the next run to report.
int16_t do_it(VelmoranState& state, UserLookup& /*server*/) {
  const std::string username = state.current_data.username;
  const std::string password = state.current_data.password;
  const uint16_t conn = state.gconn;
  AddingJournal* journal = state.journal;
  if (refusedName(state, username)) {
    writeNotCreated(state);
    return 0;
  }
  optomizeGlobalUserInfo(state.current_user, state.current_data);
  const std::string line =
      reportLine(state.current_user, state.current_data, state.serverInUse);
  if (journal != nullptr && !journal->pending(username, state.current_data.fullname, line)) {
    runProcessError(state, loadText(IDS_RUN_JOURNAL_COULD_NOT_BE) + kAddingJournal);
    state.stopRun = true;
    return 0;
  }
  printStatus(state, loadText(IDS_CREATING_ACCOUNT_PROPERTIES));
  uint16_t code = BVBEGINUNITOFWORK(conn);
  const bool unit = code == 0;
  if (!unit) reportUserError(state, username, IDS_ERROR_CREATING_USER_ACCOUNT, code);
  // While the unit is open, what the account's requests read and write is kept.
  struct UnitAccount {
    VelmoranState::AccountInUnit& account;
    UnitAccount(VelmoranState::AccountInUnit& a, const std::string& name, bool open)
        : account(a) {
      account = VelmoranState::AccountInUnit{};
      account.open = open;
      account.name = name;
    }
    ~UnitAccount() { account = VelmoranState::AccountInUnit{}; }
  } unitAccount(state.unitAccount, username, unit);
  if (code == 0) code = createUser(state, username, password);
  if (code == 0) {
    printStatus(state, loadText(IDS_WRITING_ACCOUNT_RESTRICTIONS));
    code = writeUserSelection(state, username);
  }
  if (code == 0) code = writeAddingSelection(state, username);
  bool ending = false;
  if (code == 0 && journal != nullptr && !journal->durable()) {
    // Without its journal line on the disk the account is not kept.
    BVENDUNITOFWORK(conn, 0);
    runProcessError(state, loadText(IDS_RUN_JOURNAL_COULD_NOT_BE) + kAddingJournal);
    state.stopRun = true;
    writeNotCreated(state);
    return 0;
  }
  if (code == 0) {
    ending = true;
    code = BVENDUNITOFWORK(conn, 1);
    if (code != 0) reportUserError(state, username, IDS_ERROR_CREATING_USER_ACCOUNT, code);
  }

  if (code == 0) {
    if (!printInfoToFile(state, kCreatedReport)) {
      unreportable(state, username);
      return 0;
    }
    ++state.addingCounts.created;
    if (appendToMaster(state.iniStruct) && !printInfoToFile(state, kMasterReport)) {
      if (journal != nullptr) journal->created(username);
      runProcessError(state, username + loadText(IDS_REPORT_LINE_COULD_NOT_BE));
      state.stopRun = true;
      return 0;
    }
    if (journal != nullptr) journal->created(username);
    addToNameFiles(state);
    return 1;
  }

  if (code == kConnectionLost) {
    // The server rolls back a unit whose link is gone; only when the end itself went
    // unanswered can the account exist, and the journal keeps it for the next run.
    state.linkLost = true;
    if (!ending) {
      if (journal != nullptr) journal->notCreated(username);
      listNotHandled(state);
    }
    return 0;
  }
  writeNotCreated(state);
  if (unit && !ending) {
    // Nothing of the half-made account is kept: its unit is rolled back.
    printStatus(state, loadText(IDS_ERROR_ADDING_UPDATING_USER_ACCOUNT));
    const uint16_t undone = BVENDUNITOFWORK(conn, 0);
    if (undone == kConnectionLost) state.linkLost = true;
    if (undone != 0 && undone != kConnectionLost) {
      runProcessError(state, username + loadText(IDS_ERROR_DELETING_USER_ACCOUNT));
      errorCodes(state, undone);
    }
  }
  if (journal != nullptr) journal->notCreated(username);
  return 0;
}

int16_t do_it_mock(VelmoranState& state) {
  if (refusedName(state, state.current_data.username)) {
    writeNotCreated(state);
    return 0;
  }
  printInfoToFile(state, kCreatedReport);
  ++state.addingCounts.created;
  addToNameFiles(state);
  return 1;
}

int16_t modify_it(VelmoranState& state) {
  printStatus(state, loadText(IDS_WRITING_ACCOUNT_RESTRICTIONS));
  modifyAddingSelection(state, state.current_data.username);
  printInfoToFile(state, kModifiedReport);
  ++state.addingCounts.modified;
  return 1;
}

int16_t modify_it_mock(VelmoranState& state) {
  printInfoToFile(state, kModifiedReport);
  ++state.addingCounts.modified;
  return 1;
}

int32_t runAddUsers(VelmoranState& state, const std::string& filename, int16_t caccounts,
                    int16_t cpassword, int16_t crun, const std::string& templatename,
                    const std::string& userAlgorithm, int16_t delimeterFlag,
                    int16_t cmodifyIfDup, UserLookup* server) {
  auto cancelled = [&state] {
    checkProgress(state.ghWnd);
    return state.contflag == 0;
  };
  // The volume numbers looked up during the run are the run's only.
  struct VolumeNumbers {
    std::vector<std::pair<std::string, uint16_t>>& numbers;
    explicit VolumeNumbers(std::vector<std::pair<std::string, uint16_t>>& n) : numbers(n) {
      numbers.clear();
    }
    ~VolumeNumbers() { numbers.clear(); }
  } volumeNumbers(state.volumeNumbers);
  if (cancelled()) return 1;
  if (!startAddonRun(state.addon)) {
    runProcessError(state, loadText(IDS_SYSTEM_RANDOM_SOURCE_CANNOT_BE));
    return 1;
  }
  state.addingCounts = AddingCounts{};
  state.linkLost = false;
  state.stopRun = false;
  state.journal = nullptr;
  // A real run holds the server for its whole length, so that a second one cannot read
  // the same names at the same time and make every person twice. It is taken before the
  // reports are touched: they may be another run's, still being written.
  RunLock runLock(state.gconn);
  if (crun == 0) {
    const uint16_t locked = runLock.take();
    if (locked == kRunLocked) {
      runProcessError(state, loadText(IDS_ANOTHER_ADDING_RUN_HOLDS_SERVER));
      return 1;
    }
    if (locked != 0 && locked != kInvalidConnection) {
      errorCodes(state, locked);
      return 1;
    }
  }
  removeFiles({kCreatedReport, kNotCreatedReport, kModifiedReport, kFullnameFile,
               kUsernameFile});
  deleteErrorLog();

  for (const std::string* file : {&templatename, &filename}) {
    if (checkIfFileExists(*file) == 0) {
      errors(state, kErrorOpeningFile, *file);
      return 1;
    }
  }
  // Without its reports a real run would make accounts whose passwords nobody gets.
  if (!makeAddHeaders(state)) return 1;

  state.runinfo = RUNINFO{caccounts, cpassword, crun, delimeterFlag, cmodifyIfDup};
  if (readUname(state.uname, userAlgorithm) == 0)
    runProcessError(state, loadText(IDS_BAD_USERNAME_ALGORITHM_DATA_USING));
  if (cancelled()) return 1;

  ClientUserLookup clientLookup(state.gconn, &state.linkLost);
  UserLookup& lookup = server != nullptr ? *server : clientLookup;
  // What a real run that did not end left is reported before anything new is made; then
  // this run's journal replaces its journal.
  AddingJournal journal;
  if (crun == 0) {
    std::vector<JournalEntry> recovered;
    if (!recoverJournal(state, lookup, recovered)) {
      if (state.linkLost) errorCodes(state, kConnectionLost);
      return 1;
    }
    if (!journal.start(kAddingJournal)) {
      runProcessError(state, loadText(IDS_RUN_JOURNAL_COULD_NOT_BE) + kAddingJournal);
      return 1;
    }
    // The new journal carries them on: this run's CREATED.RPT lists them now.
    for (const JournalEntry& entry : recovered) {
      if (!journal.pending(entry.username, entry.fullname, entry.reportLine) ||
          !journal.created(entry.username)) {
        runProcessError(state, loadText(IDS_RUN_JOURNAL_COULD_NOT_BE) + kAddingJournal);
        return 1;
      }
    }
    state.journal = &journal;
  }
  // The journal is deleted when the run ended whole or was cancelled and nothing in it
  // waits for the next run. After a lost server or a report that could not be written it
  // stays, so that the rerun lists again what this run made (its CREATED.RPT is deleted).
  struct JournalEnd {
    VelmoranState& state;
    AddingJournal& journal;
    ~JournalEnd() {
      state.journal = nullptr;
      journal.finish(journal.settled() && !state.linkLost && !state.stopRun);
    }
  } journalEnd{state, journal};
  if (state.runinfo.account == 0) {
    RunSteps steps(state, &lookup);
    const int16_t built =
        createBinderyInfoFiles(lookup, steps, state.addon, kFullnameFile, kUsernameFile);
    if (built != 0) return built;
  }
  if (cancelled()) return 1;

  AddingTemplates templates;
  if (!templates.handle.open(templatename, RawFile::Mode::Read)) {
    runProcessError(state, loadText(IDS_ERROR_OPENING_FILE_606) + templatename + " " +
                               loadText(IDS_WHILE_LOADING_TEMPLATES));
    return 1;
  }
  templates.total = fillTemplPos(templates.index, templates.handle);
  state.gchange = clearedChanges();
  if (cancelled()) return 1;

  LineProcessor processor(state, templates, lookup);
  int16_t read = 0;
  {
    // The reports and the name files stay open while the run goes through the people,
    // and are closed before the name files are removed.
    const VelmoranState::ReportsKeptOpen keptOpen(state.openReports, true);
    read = readAndRun(filename, delimeterFlag, addingListLayout(caccounts), state.current_user,
                      state.current_data, processor);
  }
  templates.handle.close();
  if (state.linkLost) {
    runProcessError(state, loadText(IDS_SERVER_CANNOT_BE_REACHED_RUN) +
                               std::to_string(state.addingCounts.notHandled));
    return 1;
  }
  if (state.stopRun) return 1;
  if (state.contflag == 0) return 1;  // the name files stay until the next run
  if (read == 0) {
    errors(state, kErrorOpeningFile, filename);
    return 1;
  }
  removeFiles({kFullnameFile, kUsernameFile});
  return 0;
}

}  // namespace velm
