// The entry points of the runs that the dispatcher (WINmassMode) calls: one function
// object per run, with the run's own typed parameters. The modules that implement the
// runs install themselves in installRunFunctions; an entry left empty is a run that is
// not built, and the dispatcher says so instead of pretending it ran.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velm {

struct VelmoranState;

// The date record of the selection and delete runs: month 1..12, day 1..31, year as
// two digits (calendar year - 1900); the fourth byte is always 0.
struct GivenDate {
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t year = 0;
  uint8_t zero = 0;
  friend bool operator==(const GivenDate& a, const GivenDate& b) {
    return a.month == b.month && a.day == b.day && a.year == b.year && a.zero == b.zero;
  }
};

// Every run receives the program state first. Results are the run's failure value
// (a server code or 1) or 0 for success; see each run's module for its values.
struct RunFunctions {
  // a1: the adding run.
  std::function<int32_t(VelmoranState&, const std::string& filename, int16_t caccounts,
                        int16_t cpassword, int16_t crun, const std::string& templatename,
                        const std::string& userAlgorithm, int16_t delimeterFlag,
                        int16_t cmodifyIfDup)>
      runAddUsers;

  // d1..d4: the bulk deletes; `run` is the mock flag (1 = mock).
  std::function<int32_t(VelmoranState&, const std::string& filename, int16_t run)>
      runDeleteFile;
  std::function<int32_t(VelmoranState&, const std::string& group, int16_t run)>
      runDeleteGroup;
  std::function<int32_t(VelmoranState&, int16_t run)> runDeleteDisabled;
  std::function<int32_t(VelmoranState&, const GivenDate& givenDate, int16_t run)>
      runDeleteExpired;

  // d5: directory removal from a report file.
  std::function<void(VelmoranState&, const std::string& filename, const std::string& options)>
      killDir;

  // d6: the single-user delete, in two steps.
  std::function<int32_t(VelmoranState&, const std::string& username,
                        const std::string& filename)>
      searchAllVolsForDir;
  std::function<int32_t(VelmoranState&, const std::string& username)> deleteUserSelection;

  // c1..c5, c7 and g1..g5, g7: the selection runs; `toggle` 0 modify, 1 list.
  using Selection = std::function<int32_t(VelmoranState&, int16_t toggle,
                                          int16_t write_to_screen,
                                          const std::string& stdFilename,
                                          const std::string& reqFilename)>;
  using DateSelection = std::function<int32_t(
      VelmoranState&, const GivenDate& givenDate, int16_t toggle, int16_t write_to_screen,
      const std::string& stdFilename, const std::string& reqFilename)>;
  Selection allUsers;
  std::function<int32_t(VelmoranState&, const std::string& group, int16_t toggle,
                        int16_t write_to_screen, const std::string& stdFilename,
                        const std::string& reqFilename)>
      runGroupSelection;
  DateSelection expirationOlderThan;
  DateSelection loginOlderThan;
  std::function<void(VelmoranState&, const std::string& filename, int16_t toggle,
                     int16_t write_to_screen, const std::string& stdFilename,
                     const std::string& reqFilename)>
      fileSelection;
  Selection disabledAccounts;

  // c6: writes the restrictions marked in gchange to one account.
  std::function<int32_t(VelmoranState&, const std::string& username)> writeUserSelection;
  // g6: reads one account's restrictions into gchange (`all` 1 = every restriction).
  std::function<int32_t(VelmoranState&, const std::string& username, int16_t all)>
      readUserRestrictions;
};

// Fills `runs` with every run that is built. The one place where a run module is wired
// to the dispatcher.
void installRunFunctions(RunFunctions& runs);

}  // namespace velm
