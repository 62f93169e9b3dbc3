// The selection runs: one function per criterion walks the users and performs, for each
// selected user, the step of the run's mode. Modify applies the change record
// (writeUserSelection) and lists the user, list only lists, delete saves the user's
// trustee directories and deletes him (deleting.h). Lists go to the modify/list report
// (listreport.h). SUPERVISOR is never modified or deleted, and modify runs leave him out
// of their list. Every run stops between users when the progress window's Cancel was
// pressed, returning 1; otherwise it returns the last step's result.
//
// Also here: the group, volume and directory lists that dialogs show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runfunctions.h"
#include "state.h"

namespace velm {

// Modes (`toggle`).
constexpr int16_t kModeModify = 0;
constexpr int16_t kModeList = 1;
constexpr int16_t kModeDelete = 2;

// The standard report file of modify and list runs.
constexpr const char kStandardReport[] = "passit.fil";

constexpr std::size_t kMembersPerSegment = 32;
constexpr std::size_t kFileTitleLimit = 80;
constexpr int16_t kMaxDialogVolumes = 10;

// `write_to_screen`: 1 the report goes to `stdFilename` only, 0 also to `reqFilename`.
// In delete mode it carries the mock flag instead (1 = mock run).
int32_t allUsers(VelmoranState& state, int16_t toggle, int16_t write_to_screen,
                 const std::string& stdFilename, const std::string& reqFilename);
// The members of the group (upper-cased). A group that does not exist is reported
// (group + " does not exist.") and 0 is returned.
int32_t runGroupSelection(VelmoranState& state, const std::string& group, int16_t toggle,
                          int16_t write_to_screen, const std::string& stdFilename,
                          const std::string& reqFilename);
// Account expiration strictly before the date; accounts without expiration are not
// selected.
int32_t expirationOlderThan(VelmoranState& state, const GivenDate& givenDate, int16_t toggle,
                            int16_t write_to_screen, const std::string& stdFilename,
                            const std::string& reqFilename);
// Last login before the date, and users who never logged in.
int32_t loginOlderThan(VelmoranState& state, const GivenDate& givenDate, int16_t toggle,
                       int16_t write_to_screen, const std::string& stdFilename,
                       const std::string& reqFilename);
// Accounts whose disabled byte is non-zero.
int32_t disabledAccounts(VelmoranState& state, int16_t toggle, int16_t write_to_screen,
                         const std::string& stdFilename, const std::string& reqFilename);
// The usernames of a TAB-separated text file (the first field of each line). A file
// that does not exist is reported ("Error opening file " + name) and nothing is done.
void fileSelection(VelmoranState& state, const std::string& filename, int16_t toggle,
                      int16_t write_to_screen, const std::string& stdFilename,
                      const std::string& reqFilename);

// The report file names a from-file run writes to (`gfiledata`).
struct GLOBAL_FILES {
  std::string stdFilename;
  std::string reqFilename;
};

// One line of a from-file run: the name is cleaned (trailing blanks dropped; an empty
// name, or one with anything but letters and digits, skipped silently), upper-cased and
// handled in the run's mode. Outside delete mode a name without account is reported
// (name + " does not exist") and listed as "-NOT found ". Returns the step's result.
int32_t runFileSelection(VelmoranState& state, const std::string& username, int16_t toggle,
                         int16_t write_to_screen, const std::string& stdFilename,
                         const std::string& reqFilename);

// Non-zero when a group of that name exists.
int16_t checkIfGroupExists(VelmoranState& state, const std::string& group);
// Segment `segment` of the group's GROUP_MEMBERS: up to 32 object numbers into `userID`
// (the rest 0), `moreSegments` non-zero when another segment follows. 0 or the code.
uint16_t getGroupMembersInSegment(VelmoranState& state, const std::string& group,
                                  uint32_t (&userID)[kMembersPerSegment], uint8_t segment,
                                  uint8_t& moreSegments);

// ---- dialog lists

// The list or combo box a dialog fills. The Windows side sends the box's own add and
// select messages.
class DialogList {
 public:
  virtual ~DialogList() = default;
  virtual void addString(const std::string& name) = 0;
  virtual void selectString(const std::string& name) = 0;
};

// The add-string message of a combo box; a list box has its own.
constexpr int kComboAddString = 1027;

// Adds every group name to the list; a combo box then has "EVERYONE" selected. 0 at the
// end of the groups, else the scan's code.
uint16_t getAllGroupNames(VelmoranState& state, DialogList& list, int addMessage);
// Adds the names of volumes 0, 1, ... up to the first missing one (at most 10), keeps
// them in `tmp_vols` and returns how many there are.
int16_t getAllVolumeNames(VelmoranState& state, DialogList& list, int addMessage,
                          std::vector<std::string>& tmp_vols);
// Adds the name of each subdirectory of `path` ("VOL:DIR"). The end of the directory
// is 0; another failure is reported ("Error reading directories from path " + path and
// the code's text) and returned.
uint16_t getAllDirNames(VelmoranState& state, DialogList& list, int addMessage,
                        const std::string& path);

}  // namespace velm
