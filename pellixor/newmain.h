// PELLIXOR, the batch runner: for every account of a created-accounts report it maps a
// drive letter to the account's home directory on the server and runs the batch file
// of the account's template there with the username and the object id.
//
//   PELLIXOR Template_file Created_file Server Drive_Letter [Verbose]
//
// Progress goes to the screen and to PELLIXOR.RPT, errors to the screen, ERRORLOG.RPT
// and PELLIXOR.RPT, both in the folder the program starts in. The exit status is 0 in
// every case.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batchcmd.h"
#include "drives.h"
#include "rawfile.h"
#include "screen.h"
#include "templrec.h"
#include "userlist.h"

namespace velm::pellixor {

constexpr std::string_view kReportFile = "PELLIXOR.RPT";
constexpr std::string_view kErrorLogFile = "ERRORLOG.RPT";

// Start-up errors (`which_error`).
constexpr int kErrArguments = 10;  // fewer than four arguments: the usage screen
constexpr int kErrOpenFile = 11;   // the template file or the report cannot be opened
constexpr int kErrAttachment = 19;  // the workstation is not attached to the server
constexpr int kErrDriveLetter = 20;  // the drive letter is not A to Z

constexpr int kDrives = 26;

// The program's records; a run starts from a fresh one.
struct PellixorState {
  // Run parameters.
  std::string templateFile;  // the names as given (upper-cased where names ignore case)
  std::string createdFile;
  char server[80] = {};
  char drive[2] = {};  // the drive letter, "A".."Z"
  int16_t verbose = 0;
  uint16_t gconn = 0;
  int16_t HomeDrive = 0;  // 1 = A; 0 when the start folder has no drive letter
  std::string HomeDir;    // the folder the program started in

  // The reports, named in the start folder once so that every line lands there.
  std::string reportPath;
  std::string errorLogPath;

  // The template file and the template last loaded.
  RawFile templhandle;
  TemplIndex tfileinfo{};
  int16_t nTotTempl = 0;
  CHANGES gchange{};

  // The line being processed.
  USERINFO current_user{};
  USERDATA current_data{};

  // The saved mapping of the drive letter, for the line being processed.
  int16_t previousMapping = 0;
  uint16_t tempConn = 0;
  char tempBasePath[100] = {};
  char workingDir[100] = {};
  // 1 when a mapping already there could not be deleted: the letter is left as it was
  // and the account skipped (nothing to undo).
  int16_t driveKept = 0;

  // The current directory of each drive letter below its mapping ("\" the root). The
  // workstation keeps none, so the program keeps it for the letters it maps: a new
  // mapping starts at its root, and a restored one gets its directory back.
  std::array<std::string, kDrives> driveDir;
};

// What the program runs on: its screen, the client library, the command interpreter
// and how file names on its command line are treated.
struct Platform {
  screen::Screen& screen;
  DriveClient& client;
  Interpreter interpreter;
  // Windows and DOS names ignore letter case, so the names are upper-cased as all the
  // arguments are; natively that would name another file, and they keep their case.
  bool upperCaseFileNames;
};

// The platform of this build: COMSPEC decides the interpreter.
Platform defaultPlatform(screen::Screen& screen, DriveClient& client);

class Pellixor {
 public:
  explicit Pellixor(Platform platform) : p_(platform) {}

  // The whole program for the command line's arguments (the program name left out),
  // once per object. Returns the exit status: 0.
  int run(const std::vector<std::string>& arguments);

  PellixorState& state() { return st_; }

  // ---- the steps, reachable for tests
  // The record processor for one line of the report; `case_no` is the column on which
  // the line ended. 1 when the line got as far as running the batch file, 0 when it
  // was skipped or failed before, the library's code when the object id failed.
  int16_t runProcess(int16_t case_no);
  // Maps the drive letter to `path` (saving and deleting a mapping already there, one
  // retry): 1 when the letter leads there (or the run goes on with the old mapping
  // that could not be deleted), 0 after a reported failure.
  int16_t mapDrive(const std::string& path);
  // Removes the mapping and restores a saved one with its current directory. 1.
  int16_t reMap();

  // Screen and PELLIXOR.RPT.
  void printStatus(std::string_view text);
  // Screen, ERRORLOG.RPT, then PELLIXOR.RPT.
  void runProcessError(std::string_view text);
  // A start-up error: banner, message, key, exit (the caller returns 0 at once).
  void errors(int which_error, const std::string& text);

  // Reads the report through the shared reader (TAB) and processes every line: 1 when
  // read to its end, 0 when it could not be opened or read.
  int16_t readAndRun(const std::string& filename, int16_t delimeterFlag);

 private:
  uint16_t driveNumber() const { return static_cast<uint16_t>(st_.drive[0] - 'A' + 1); }
  std::string driveLetter() const { return std::string(1, st_.drive[0]); }
  void pressToContinue();
  void resetScreen();
  // Runs the batch file on the mapped drive: the interpreter's result, -1 when the
  // command could not be run at all.
  int runBatchFile(const std::string& command, std::string& why);

  Platform p_;
  PellixorState st_;
};

}  // namespace velm::pellixor
