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

// The server's answer when the name of a new object is taken: the object is not one
// this run made, so a failed create must leave it alone.
constexpr uint16_t kObjectExists = 0x89EE;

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

bool userObjectExists(UserLookup& server, const std::string& username) {
  uint32_t id = 0;
  // When the server cannot say, the account is taken to exist, so that a half-made
  // account is not left behind.
  return server.getObjectID(username, kObjectTypeUser, id) != kNoSuchObject;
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

// Appends the account to the name files, so that later lines see it as existing.
void addToNameFiles(VelmoranState& state) {
  RunSteps steps(state, nullptr);
  updateBinderyInfoFiles(steps, state.current_data.fullname, state.current_data.username);
}

// The reader's record processor: the run's per-line step, Cancel, and the progress
// window between fields.
class LineProcessor : public ListProcessor {
 public:
  LineProcessor(VelmoranState& state, AddingTemplates& templates, UserLookup& server)
      : state_(state), templates_(templates), server_(server) {}

  int16_t runProcess(int16_t case_no) override {
    return velm::runProcess(state_, templates_, server_, case_no);
  }
  bool cancelled() override { return state_.contflag == 0; }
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

uint16_t ClientUserLookup::scanObject(const std::string& pattern, uint16_t type,
                                      uint32_t& objectID, std::string& name) {
  char found[kServerNameSize] = {};
  uint16_t code = BVSCANOBJECT(conn_, pattern.c_str(), type, &objectID, found, nullptr,
                               nullptr, nullptr, nullptr);
  name.assign(found, strnlen(found, sizeof found));
  return code;
}

uint16_t ClientUserLookup::readPropertyValue(const std::string& name, uint16_t type,
                                             const std::string& property, uint8_t segment,
                                             uint8_t (&value)[kSegmentSize],
                                             uint8_t& moreSegments) {
  moreSegments = 0;
  return BVREADPROPERTYVALUE(conn_, name.c_str(), type, property.c_str(), segment, value,
                             &moreSegments, nullptr);
}

uint16_t ClientUserLookup::getObjectID(const std::string& name, uint16_t type,
                                       uint32_t& objectID) {
  return BVGETOBJECTID(conn_, name.c_str(), type, &objectID);
}

int16_t runProcess(VelmoranState& state, AddingTemplates& templates, UserLookup& server,
                   int16_t case_no) {
  USERINFO& user = state.current_user;
  USERDATA& data = state.current_data;
  lower_to_upper_case(user.department);
  lower_to_upper_case(data.username);
  if (user.last_name[0] == '\0') return 0;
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

int16_t do_it(VelmoranState& state, UserLookup& server) {
  const std::string username = state.current_data.username;
  const std::string password = state.current_data.password;
  printStatus(state, loadText(IDS_CREATING_ACCOUNT_PROPERTIES));
  uint16_t code = createUser(state, username, password);
  if (code == 0) {
    printStatus(state, loadText(IDS_WRITING_ACCOUNT_RESTRICTIONS));
    code = writeUserSelection(state, username);
  }
  if (code == 0) code = writeAddingSelection(state, username);
  if (code == 0) {
    printInfoToFile(state, kCreatedReport);
    ++state.addingCounts.created;
    if (appendToMaster(state.iniStruct)) printInfoToFile(state, kMasterReport);
    addToNameFiles(state);
    return 1;
  }

  writeNotCreated(state);
  if (code == kObjectExists || !userObjectExists(server, username)) return 0;
  printStatus(state, loadText(IDS_ERROR_ADDING_UPDATING_USER_ACCOUNT));
  const uint16_t deleted = deleteUserSelection(state, username);
  if (deleted != 0) {
    runProcessError(state, username + loadText(IDS_ERROR_DELETING_USER_ACCOUNT));
    errorCodes(state, deleted);
  }
  return 0;
}

int16_t do_it_mock(VelmoranState& state) {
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
  if (cancelled()) return 1;
  startAddonRun(state.addon);
  state.addingCounts = AddingCounts{};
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

  ClientUserLookup clientLookup(state.gconn);
  UserLookup& lookup = server != nullptr ? *server : clientLookup;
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
  const int16_t read = readAndRun(filename, delimeterFlag, addingListLayout(caccounts),
                                  state.current_user, state.current_data, processor);
  templates.handle.close();
  if (state.contflag == 0) return 1;  // the name files stay until the next run
  if (read == 0) {
    errors(state, kErrorOpeningFile, filename);
    return 1;
  }
  removeFiles({kFullnameFile, kUsernameFile});
  return 0;
}

}  // namespace velm
