#include "addon.h"

#include <algorithm>
#include <cstring>

#include "bindfunc.h"
#include "errmsg.h"
#include "strings_ids.h"
#include "textfile.h"
#include "texts.h"
#include "wgeneral.h"

namespace velm {
namespace {

constexpr std::size_t kErrorLineKept = 79;

void setField(char* field, std::size_t size, int textId) {
  copyText(field, size, loadText(textId));
}

// Reports the person: "last, first:" and the text to the error log and the progress
// window, the record to the not-created report. Always 0, the result of a refusal.
int16_t reportPerson(AddonContext& ctx, const std::string& text) {
  std::string line = std::string(ctx.current_user.last_name) + ", " +
                     ctx.current_user.first_name + ":" + text;
  ctx.run.runProcessError(line);
  ctx.run.writeNotCreated();
  return 0;
}

// A name as a line of a name file: the files stay in step line for line only when no
// name holds a line break or a Ctrl-Z, which would end the data for every later line.
std::string nameFileLine(const std::string& name) {
  std::string line;
  for (char ch : name) {
    if (ch == '\r') continue;
    line += ch == '\n' || ch == kCtrlZ ? ' ' : ch;
  }
  return line;
}

void appendRandomDigits(USERDATA& data, std::size_t length, CRand& random) {
  std::size_t have = std::strlen(data.password);
  length = std::min(length, sizeof data.password - 1);
  while (have < length) data.password[have++] = randomDigit(random);
  data.password[have] = '\0';
}

std::size_t requiredLength(const TemplatePassword& templ) {
  return templ.fminPwLength != 0 ? templ.minPwLength : 0;
}

// The checks of a password supplied in the file: 1 when it may be used.
int16_t checkSuppliedPassword(AddonContext& ctx) {
  USERDATA& data = ctx.current_data;
  if (data.password[0] == '\0') {
    setField(data.password, sizeof data.password, IDS_NOT_FOUND_WORD);
    if (data.username[0] == '\0') setField(data.username, sizeof data.username, IDS_NO_MATCH);
    return reportPerson(ctx, loadText(IDS_PASSWORD_REQUESTED_BUT_NOT_SUPPLIED));
  }
  // The template's minimum counts whether or not the template sets it.
  if (std::strlen(data.password) < ctx.templ.minPwLength) {
    if (data.username[0] == '\0') setField(data.username, sizeof data.username, IDS_NO_MATCH);
    std::string text = loadText(IDS_PASSWORD_NOT_LONG_ENOUGH_VERIFY) + ctx.templ.title + loadText(IDS_TEMPLATE_WORD);
    std::string line = std::string(ctx.current_user.last_name) + ", " +
                       ctx.current_user.first_name + ":" + text;
    line.resize(std::min(line.size(), kErrorLineKept));
    ctx.run.runProcessError(line);
    ctx.run.writeNotCreated();
    return 0;
  }
  return 1;
}

void setPassword(AddonContext& ctx, int16_t passwd_option) {
  if (passwd_option == 0)
    passwordAlgorithm(ctx.current_data, ctx.templ, ctx.state.random);
  else if (passwd_option == 1)
    passwordSameAsUsername(ctx);
}

std::string upperName(const char* username) {
  std::string name = username;
  lower_to_upper_case(name);
  return name;
}

int16_t handOverPerson(AddonContext& ctx, int16_t mock) {
  bool exists = ctx.state.acctExists != 0;
  HandOver step = mock != 0 ? (exists ? HandOver::MockModify : HandOver::MockCreate)
                            : (exists ? HandOver::Modify : HandOver::Create);
  if (ctx.run.handOver(step) == 1 && !exists)
    ctx.state.createdNames.insert(upperName(ctx.current_data.username));
  return 1;
}

// SUPERVISOR is never modified: the person is refused (0). Otherwise 1.
int16_t checkModifiable(AddonContext& ctx) {
  USERDATA& data = ctx.current_data;
  if (isSupervisorName(data.username)) {
    setField(data.password, sizeof data.password, IDS_NA);
    return reportPerson(ctx, std::string(" ") + data.username + loadText(IDS_CANNOT_BE_MODIFIED));
  }
  return 1;
}

// An account this very run created (in a mock run, one it would have created) is never
// an existing account to modify. Real and mock runs decide alike: both keep the names
// they handed to their create step (CREATED.RPT's heading line is no account).
bool createdByThisRun(AddonContext& ctx) {
  return ctx.state.createdNames.count(upperName(ctx.current_data.username)) != 0;
}

int16_t refuseAlreadyProcessed(AddonContext& ctx) {
  setField(ctx.current_data.password, sizeof ctx.current_data.password, IDS_NA);
  return reportPerson(ctx, loadText(IDS_DUPLICATE_USERNAME_ALREADY_PROCESSED));
}

bool usernameTaken(AddonContext& ctx, int16_t mock) {
  const char* username = ctx.current_data.username;
  if (checkIfUsernameExists(ctx.server, ctx.run, username) != 0) return true;
  return mock != 0 && checkUsernameInFile(ctx.state, kCreatedReport, username) != 0;
}

}  // namespace

bool startAddonRun(AddonState& state) {
  state.acctExists = 0;
  state.lookups.forgetAll();
  state.createdNames.clear();
  return state.random.seedFromSystem();
}

void make_fullname(const USERINFO& user, USERDATA& data) {
  std::string fullname;
  for (const char* name : {user.first_name, user.middle_name, user.last_name}) {
    if (name[0] == '\0') continue;
    fullname.append(name, std::strcspn(name, " "));
    if (fullname.empty() || fullname.back() != ' ') fullname += ' ';
  }
  if (!fullname.empty()) fullname.pop_back();  // the trailing blank
  copyText(data.fullname, sizeof data.fullname, fullname);
}

char randomDigit(CRand& random) {
  int32_t value = int32_t{random.next()} * 100 / 32768;
  return std::to_string(value)[0];
}

void passwordAlgorithm(USERDATA& data, const TemplatePassword& templ, CRand& random) {
  std::size_t take = std::min<std::size_t>(4, std::strlen(data.username));
  std::memcpy(data.password, data.username, take);
  data.password[take] = '\0';
  appendRandomDigits(data, take + 4, random);
  appendRandomDigits(data, requiredLength(templ), random);
}

void passwordSameAsUsername(AddonContext& ctx) {
  USERDATA& data = ctx.current_data;
  copyText(data.password, sizeof data.password, data.username);
  if (std::strlen(data.password) < requiredLength(ctx.templ)) {
    ctx.run.runProcessError(loadText(IDS_PASSWORD_NOT_LONG_ENOUGH_PASSWORD));
    appendRandomDigits(data, requiredLength(ctx.templ), ctx.state.random);
  }
}

int16_t processFullname(AddonContext& ctx, int16_t passwd_option, int16_t mock) {
  USERDATA& data = ctx.current_data;
  if (passwd_option == 2 && checkSuppliedPassword(ctx) == 0) return 0;

  ctx.run.printStatus(loadText(IDS_SEARCHING_FOR_DUPLICATE_FULL_NAME));
  int32_t line = checkFullnameInFile(ctx.state, kFullnameFile, data.fullname);
  if (line > 0) {
    ctx.state.acctExists = 1;
    int16_t found = getUsernameFromFile(ctx.state, line, data.username);
    if (ctx.runinfo.modifyIfDup != 1 || found == 0) {
      if (data.username[0] == '\0') setField(data.username, sizeof data.username, IDS_NO_MATCH);
      setField(data.password, sizeof data.password, IDS_NA);
      return reportPerson(ctx, loadText(IDS_DUPLICATE_FULLNAME_FOUND_ON_SERVER) + data.username);
    }
    if (createdByThisRun(ctx)) return refuseAlreadyProcessed(ctx);
    if (checkModifiable(ctx) == 0) return 0;
    ctx.run.printStatus(loadText(IDS_DUPLICATE_USERNAME_FOUND_ON_SERVER));
  } else {
    ctx.state.acctExists = 0;
    ctx.run.printStatus(loadText(IDS_FINDING_UNIQUE_USERNAME));
    makeUsername(ctx.uname, ctx.current_user, data);
    while (usernameTaken(ctx, mock)) {
      if (keepTryingNewUsername(ctx.uname, ctx.current_user, data) == -1) {
        setField(data.username, sizeof data.username, IDS_NA);
        return reportPerson(ctx, loadText(IDS_UNIQUE_USERNAME_COULD_NOT_BE));
      }
    }
  }

  setPassword(ctx, passwd_option);
  ctx.run.showData();
  return handOverPerson(ctx, mock);
}

int16_t processUsername(AddonContext& ctx, int16_t passwd_option, int16_t mock) {
  USERDATA& data = ctx.current_data;
  // A username this run already took: the account it made is not one to modify, and a
  // mock run has not made it. Looked for first, so that both runs refuse alike.
  if (createdByThisRun(ctx)) {
    ctx.state.acctExists = 0;
    return refuseAlreadyProcessed(ctx);
  }
  if (checkIfUsernameExists(ctx.server, ctx.run, data.username) != 0) {
    ctx.state.acctExists = 1;
    if (ctx.runinfo.modifyIfDup == 0) {
      setField(data.password, sizeof data.password, IDS_NA);
      return reportPerson(ctx, loadText(IDS_DUPLICATE_USERNAME_FOUND_ON_SERVER_2824) + data.username);
    }
    if (checkModifiable(ctx) == 0) return 0;
    ctx.run.printStatus(loadText(IDS_DUPLICATE_USERNAME_FOUND_ON_SERVER));
  } else {
    ctx.state.acctExists = 0;
  }

  if (passwd_option == 2) {
    if (checkSuppliedPassword(ctx) == 0) return 0;
  } else {
    setPassword(ctx, passwd_option);
  }
  ctx.run.showData();
  return handOverPerson(ctx, mock);
}

int16_t createBinderyInfoFiles(UserLookup& server, AddingRunSteps& run, AddonState& state,
                               const std::string& fullFile, const std::string& userFile) {
  run.printStatus(loadText(IDS_ONE_MOMENT_SEARCHING_BINDERY_FOR));
  state.lookups.forgetAll();
  FilePtr fullnames = openFile(fullFile, "wb");
  if (!fullnames) {
    run.runProcessError(loadText(IDS_ERROR_OPENING_FILE_STORE_FULLNAME));
    return 1;
  }
  FilePtr usernames = openFile(userFile, "wb");
  if (!usernames) {
    run.runProcessError(loadText(IDS_ERROR_OPENING_FILE_STORE_USERNAME));
    return 1;
  }

  bool written = true;
  uint32_t objectID = kScanFromStart;
  std::string username;
  uint16_t scan;
  while ((scan = server.scanObject("*", kObjectTypeUser, objectID, username)) == 0) {
    uint8_t value[kSegmentSize] = {};
    uint8_t more = 0;
    uint16_t code = server.readPropertyValue(username, kObjectTypeUser, "IDENTIFICATION", 1,
                                             value, more);
    std::string fullname = " ";
    if (code == 0) {
      fullname.assign(reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), kSegmentSize));
    } else if (code != kNoSuchProperty) {
      run.runProcessError(username + loadText(IDS_ERROR_READING_FULLNAME));
      run.errorCodes(code);
    }
    written = writeText(fullnames.get(), nameFileLine(fullname) + "\n") &&
              writeText(usernames.get(), nameFileLine(username) + "\n") && written;
  }
  written = std::fclose(fullnames.release()) == 0 && written;
  bool usernamesWritten = std::fclose(usernames.release()) == 0;
  if (!written || !usernamesWritten) {
    run.runProcessError(loadText(!written ? IDS_ERROR_OPENING_FILE_STORE_FULLNAME : IDS_ERROR_OPENING_FILE_STORE_USERNAME));
    return 1;
  }
  // The scan ends with "no such object"; any other code left the files incomplete, and
  // duplicates would go unnoticed.
  if (scan != kNoSuchObject) {
    run.errorCodes(scan);
    return 1;
  }
  return 0;
}

int16_t updateBinderyInfoFiles(AddingRunSteps& run, const std::string& fullname,
                               const std::string& username, AppendedFiles* kept) {
  int16_t result = 1;
  const std::pair<const char*, const std::string*> appends[] = {{kFullnameFile, &fullname},
                                                                {kUsernameFile, &username}};
  for (const auto& [file, name] : appends) {
    const std::string line = "\n" + nameFileLine(*name);
    if (kept != nullptr ? !kept->append(file, line) : printTextString(line, file, 0) == 0) {
      std::string text;
      getMsg(text, IDS_ERROR_OPENING_FILE_606, 0);
      run.runProcessError(text + file);
      result = 0;
    }
  }
  return result;
}

int32_t checkFullnameInFile(AddonState& state, const std::string& file,
                            const std::string& fullname) {
  // An empty full name would only ever meet the empty line that the first append leaves
  // after the server's users: no account.
  if (fullname.empty()) return 0;
  return state.lookups.lineEqualTo(file, fullname);
}

int16_t getUsernameFromFile(AddonState& state, int32_t line, char* username) {
  std::string text;
  if (!state.lookups.lineText(kUsernameFile, line, text)) text.clear();
  lower_to_upper_case(text);
  copyText(username, 49, text);
  return username[0] != '\0' ? 1 : 0;
}

int16_t checkIfUsernameExists(UserLookup& server, AddingRunSteps& run,
                              const std::string& username) {
  uint32_t objectID = 0;
  uint16_t code = server.getObjectID(username, kObjectTypeUser, objectID);
  if (code == 0) return 1;
  // A name the server refuses is not reported here, without the name: creating the
  // account reports it once, with the name.
  if (code != kNoSuchObject && code != kInvalidName) run.errorCodes(code);
  return 0;
}

int16_t checkUsernameInFile(AddonState& state, const std::string& file,
                            const std::string& username) {
  return state.lookups.lineBeginsWith(file, username) ? 1 : 0;
}

}  // namespace velm
