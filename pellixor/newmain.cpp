// The batch runner's start-up checks and the processing of each account line.
#include "newmain.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "templfile.h"
#include "textfile.h"
#include "wgeneral.h"

namespace velm::pellixor {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kArgumentKept = 79;
constexpr std::size_t kHomePartOfUsername = 8;

// The report's lines handed to the batch runner's record processor.
class ReportProcessor : public ListProcessor {
 public:
  explicit ReportProcessor(Pellixor& program) : program_(program) {}
  int16_t runProcess(int16_t case_no) override { return program_.runProcess(case_no); }

 private:
  Pellixor& program_;
};

std::string upperCased(std::string text) {
  lower_to_upper_case(text);
  return text;
}

}  // namespace

Platform defaultPlatform(screen::Screen& screen, DriveClient& client) {
#ifdef _WIN32
  const bool upperCaseNames = true;
#else
  const bool upperCaseNames = false;
#endif
  return Platform{screen, client, commandInterpreter(std::getenv("COMSPEC")), upperCaseNames};
}

int Pellixor::run(const std::vector<std::string>& arguments) {
  std::error_code ec;
  st_.HomeDir = fs::current_path(ec).string();
  if (st_.HomeDir.size() >= 2 && st_.HomeDir[1] == ':') {
    const char letter = lower_to_upper_case_ch(st_.HomeDir[0]);
    if (letter >= 'A' && letter <= 'Z') st_.HomeDrive = static_cast<int16_t>(letter - 'A' + 1);
  }
  // Both reports are named in the start folder once, so that every line lands there
  // whichever folder a batch file is run in.
  st_.reportPath = (fs::path(st_.HomeDir) / kReportFile).string();
  st_.errorLogPath = (fs::path(st_.HomeDir) / kErrorLogFile).string();
  fs::remove(st_.reportPath, ec);
  fs::remove(st_.errorLogPath, ec);

  p_.client.init();
  if (arguments.size() < 4) {
    errors(kErrArguments, "");
    return 0;
  }

  // A file name is kept whole: cut short it could name another file.
  st_.templateFile = p_.upperCaseFileNames ? upperCased(arguments[0]) : arguments[0];
  st_.createdFile = p_.upperCaseFileNames ? upperCased(arguments[1]) : arguments[1];
  copyText(st_.server, sizeof st_.server, arguments[2].substr(0, kArgumentKept));
  lower_to_upper_case(st_.server);
  st_.drive[0] = arguments[3].empty() ? '\0' : lower_to_upper_case_ch(arguments[3][0]);
  st_.drive[1] = '\0';
  st_.verbose = arguments.size() > 4 ? 1 : 0;

  if (checkIfFileExists(st_.templateFile) == 0) {
    errors(kErrOpenFile, st_.templateFile);
    return 0;
  }
  if (checkIfFileExists(st_.createdFile) == 0) {
    errors(kErrOpenFile, st_.createdFile);
    return 0;
  }
  if (p_.client.connectionHandle(st_.server, st_.gconn) != kBvOk) {
    errors(kErrAttachment, st_.server);
    return 0;
  }
  if (st_.drive[0] < 'A' || st_.drive[0] > 'Z') {
    errors(kErrDriveLetter, st_.drive);
    return 0;
  }
  // The file is only read here, so it is opened for reading: a template file on a
  // read-only share works as well.
  if (!st_.templhandle.open(st_.templateFile, RawFile::Mode::Read)) {
    errors(kErrOpenFile, st_.templateFile);
    return 0;
  }
  st_.nTotTempl = fillTemplPos(st_.tfileinfo, st_.templhandle);
  initCHANGES(&st_.gchange);

  if (readAndRun(st_.createdFile, kDelimTab) == 0) {
    st_.templhandle.close();
    errors(kErrOpenFile, st_.createdFile);
    return 0;
  }
  st_.templhandle.close();
  return 0;
}

int16_t Pellixor::readAndRun(const std::string& filename, int16_t delimeterFlag) {
  ReportProcessor processor(*this);
  return velm::readAndRun(filename, delimeterFlag, createdReportListLayout(), st_.current_user,
                          st_.current_data, processor);
}

int16_t Pellixor::runProcess(int16_t case_no) {
  USERINFO& user = st_.current_user;
  USERDATA& data = st_.current_data;
  lower_to_upper_case(user.department);
  lower_to_upper_case(data.username);
  reduceToOneWord(data.username);
  if (user.last_name[0] == '\0') return 0;
  optomizeGlobalUserInfo(user, data);

  const std::string username = data.username;
  const std::string department = user.department;
  if (case_no < 6) {
    runProcessError(username + ": Not enough information given in Created_file.");
    return 0;
  }
  // The report's heading line and its line of dashes.
  if (username == "USERNAME" || username == "---------------") return 0;

  printStatus(username + ":");
  if (st_.verbose) printStatus("Searching for matching template and loading data...");
  const int16_t found =
      findTemplMatch(st_.templhandle, department, st_.tfileinfo, st_.nTotTempl, st_.gchange);
  if (found == 0) {
    runProcessError(username + ": No matching template found.");
    return 0;
  }
  if (found < 0) {
    runProcessError(username + ": Error reading template information.");
    return 0;
  }
  if (username.empty()) {
    runProcessError(std::string(user.last_name) + ", " + user.first_name + ": No USERNAME found.");
    return 0;
  }
  if (department.empty()) {
    runProcessError(username + ": No TEMPLATE name found.");
    return 0;
  }
  const std::string dirBatch = st_.gchange.dirBatch;
  if (dirBatch.empty()) {
    runProcessError(username + ": No batch file found in template " + department + ".");
    return 0;
  }
  // The batch file is run from the home directory: a relative path is taken from the
  // start folder, where it was found, so the file checked is the file run.
  std::error_code ec;
  const std::string batchFile = fs::path(dirBatch).is_absolute()
                                    ? dirBatch
                                    : (fs::path(st_.HomeDir) / dirBatch).string();
  if (checkIfFileExists(batchFile) == 0) {
    runProcessError(username + ": Batch file " + dirBatch + " found in template " + department +
                    " does not exist or could not be opened.");
    return 0;
  }
  // A report can be edited by hand: a username the interpreter would act on never
  // reaches it.
  if (!usernamePassable(p_.interpreter, username)) {
    runProcessError(username +
                    ": Username holds characters the command interpreter treats specially.");
    return 0;
  }
  if (st_.verbose) printStatus("Running batch file...");

  uint32_t storedId = 0;
  const uint16_t idResult = p_.client.objectId(st_.gconn, username, storedId);
  if (idResult != kBvOk) {
    runProcessError(username + ": Error getting user ID.");
    return static_cast<int16_t>(idResult);
  }
  const std::string tempID = objectIdText(storedId);

  std::string dirHome = st_.gchange.dirHome;
  dirHome += '\\';
  dirHome += username.substr(0, kHomePartOfUsername);
  if (mapDrive(dirHome) == 0) {
    if (st_.driveKept == 0) reMap();
    return 0;
  }

  std::string command;
  std::string why;
  int result = -1;
  switch (buildBatchCommand(p_.interpreter, batchFile, username, tempID, command)) {
    case CommandBuild::Built:
      result = runBatchFile(command, why);
      break;
    case CommandBuild::TooLong:
      why = "The command is longer than the " + std::to_string(kDosCommandTail) +
            " characters a command line holds.";
      break;
    case CommandBuild::NoInterpreter:
      why = "No command interpreter is set (COMSPEC).";
      break;
    case CommandBuild::UnsafeUsername:
      why = "Username holds characters the command interpreter treats specially.";
      break;
  }
  reMap();
  // A batch file that never ran is not complete: the error and its reason say so, where
  // a batch file that ran and ended with any exit code of its own is complete.
  if (result == -1) {
    runProcessError(username + ": Error running batch file.");
    runProcessError(username + ": " + why);
  } else if (st_.verbose) {
    printStatus("Batch file complete.");
  }
  clearGlobalUserInfo(user, data);
  return 1;
}

int Pellixor::runBatchFile(const std::string& command, std::string& why) {
  // The mapped drive is the current drive of the batch file: it runs in the host
  // folder the drive's current directory leads to, so what it writes lands in the
  // account's home directory. The program's own folder does not change.
  const uint16_t n = driveNumber();
  const std::string& dir = st_.driveDir[n - 1];
  std::string host;
  if (p_.client.resolvePath(driveLetter() + ":" + (dir.empty() ? "\\" : dir), host) != kBvOk) {
    why = "Drive " + driveLetter() + " leads to no folder of this workstation.";
    return -1;
  }
  return runCommand(p_.interpreter, command, host, &why);
}

}  // namespace velm::pellixor
