// The management program's one data area: the records that the main window, its
// dialogs and the runs share. Everything the system keeps in globals lives here, so
// that a test can make a fresh program state. A module that owns more records (the
// template record `gchange`, the run records `current_user`, `runinfo`, ...) adds them
// as members below its own comment.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "acctrec.h"
#include "adding_counts.h"
#include "addjournal.h"
#include "addon.h"
#include "iniparse.h"
#include "owner_only_file.h"
#include "runfunctions.h"
#include "templrec.h"
#include "textfile.h"
#include "ui.h"
#include "userlist.h"

namespace velm {

inline INISTRUCTURE defaultINIStructure() {
  INISTRUCTURE s;
  initINIStructure(&s);
  return s;
}

// A change record cleared by initCHANGES: applied to an account it changes nothing.
inline CHANGES clearedChanges() {
  CHANGES c;
  initCHANGES(&c);
  return c;
}

struct VelmoranState {
  // Run control. `contflag` is 1 while a run may go on; the progress window's Cancel
  // clears it and every run tests it before its next unit of work.
  int16_t contflag = 1;
  // How many errors the runs of this state reported (each a line of the error log), so
  // that a caller can tell a run that went through with errors from a clean one.
  uint32_t errorsReported = 0;
  // The dialog that receives progress and error texts; null when none is open (the
  // texts are then lost and only the error log keeps them). Not owned.
  ProgressWindow* ghWnd = nullptr;
  // Where message boxes appear; null in a program without any. Not owned.
  MessageBoxes* messageBoxes = nullptr;

  // The main window's command in progress: `menuNumber` is its group (1000 templates,
  // 3000 delete, 4000 modify, 5000 list), `menuItem` its command id.
  int16_t menuNumber = 0;
  int16_t menuItem = 0;
  // The shared command buffer: the run command string the main window built.
  std::string str;

  // The shared run options, set by the dialogs and read by the command builders.
  int16_t grun = 0;                    // 1 mock run, 0 real run
  std::array<int16_t, 3> gdates{};     // month, day, two-digit year
  std::string ggroup;                  // a group name (at most 47 characters)
  int16_t goutput = 0;                 // 1 report to a file the user names, 0 to the screen
  int16_t gexists = 0;                 // adding options (the adding run gives their values)
  int16_t gaccounts = 0;
  int16_t gpassword = 0;
  int16_t gdelimiters = 0;             // 0 TABs, 1 commas, 2 blanks
  std::string userAlgorithm;           // the seven-digit username algorithm code
  std::string FileName;                // the file chosen in the last file dialog
  std::string FileDir1;                // the user list of an adding run
  std::string FileDir2;                // the list file kept while the output file is asked

  // The settings file (VELMORAN.INI) as read at the start, and its full path; a new
  // state holds the defaults.
  INISTRUCTURE iniStruct = defaultINIStructure();
  std::string iniFileName;

  // The template and change record shared by template editing, adding, modify runs and
  // single-account display, and the loaded template file.
  CHANGES gchange{};
  TEMPL_DATA tdata;

  VelmoranState() { initCHANGES(&gchange); }

  // The server in use: the connection handle every client library call passes, and the
  // server's name (at most 47 characters).
  uint16_t gconn = 1;
  std::string serverInUse;
  // The person of the user list line in work; `fullname` becomes the new account's
  // IDENTIFICATION.
  USERDATA current_data{};
  // The LOGIN_CONTROL value of every read-modify-write of an account's restrictions.
  LOGIN_CONTROL_RECORD linfo{};
  // The line of the list report being built; the restriction columns append to it.
  std::string gbuffer;

  // The adding run: its options, the person of the line in work (`current_data` above
  // is the other half), the loaded username algorithm, the state of the duplicate
  // checks, and what the run has done so far.
  RUNINFO runinfo{};
  USERINFO current_user{};
  USERNAME_CREATION_NAMES uname{};
  AddonState addon;
  AddingCounts addingCounts;
  // The real run's journal (not owned; null in a mock run), and why the run stops before
  // the end of its list: `linkLost` the server could not be reached (the rest of the list
  // is listed as not handled), `stopRun` a report or the journal could not be written.
  AddingJournal* journal = nullptr;
  bool linkLost = false;
  bool stopRun = false;
  // What a run knows of the account in hand: while the adding run's unit of work for it
  // is open nobody else writes to the server, so the object id and the LOGIN_CONTROL
  // value it read or wrote last are the server's own; a list run reads each user's
  // record once for all the columns of his line.
  struct AccountInUnit {
    bool open = false;
    std::string name;
    uint32_t id = 0;  // 0: not looked up yet
    bool loginControlKnown = false;
    LOGIN_CONTROL_RECORD loginControl{};
    bool holds(const std::string& username) const { return open && name == username; }
  } unitAccount;
  // The volume numbers the run has looked up, by volume name (a run's volumes stay).
  std::vector<std::pair<std::string, uint16_t>> volumeNumbers;
  // The names a list run has looked up, kept for the run (`on`): volume names by number
  // (empty: no such volume) and object names by id.
  struct RunNames {
    bool on = false;
    std::map<uint16_t, std::string> volumes;
    std::map<uint32_t, std::string> objects;
  } runNames;
  // The report files a list or adding run keeps open while it goes through its users
  // (`on`), by name: each line is written at once as before, without opening the file
  // anew. The reports that hold passwords are owner-only files.
  struct OpenReports {
    bool on = false;
    AppendedFiles files;
    std::map<std::string, OwnerOnlyFile> ownerOnly;
  } openReports;
  // Keeps the report files open (when `on`) from here to the end of the scope.
  class ReportsKeptOpen {
   public:
    ReportsKeptOpen(OpenReports& reports, bool on) : reports_(reports) {
      reports_ = OpenReports{};
      reports_.on = on;
    }
    ~ReportsKeptOpen() { reports_ = OpenReports{}; }
    ReportsKeptOpen(const ReportsKeptOpen&) = delete;
    ReportsKeptOpen& operator=(const ReportsKeptOpen&) = delete;

   private:
    OpenReports& reports_;
  };

  // The entry points of the runs the dispatcher calls.
  RunFunctions runs;

  // The program's start (startProgram): `first` is 1 until start-up has connected to the
  // server; `programTitle` the caption's first part; `HomeDir` the directory the
  // program started in, where browsing dialogs return (with its drive on Windows).
  int16_t first = 1;
  std::string programTitle;
  std::string HomeDir;
};

}  // namespace velm
