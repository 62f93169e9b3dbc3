#include "deleting.h"

#include <filesystem>
#include <system_error>

#include "bindfunc.h"
#include "bvcalls.h"
#include "copyfile.h"
#include "errmsg.h"
#include "errmsg_run.h"
#include "selection.h"
#include "strings_ids.h"
#include "textfile.h"
#include "texts.h"
#include "wadapted.h"
#include "wgeneral.h"

namespace velm {
namespace {

constexpr std::size_t kGroupTitleLimit = 80;

// The headings of the two reports: the first line's text and the dash line's text
// (a line feed and the dashes under the first line's own text), real and mock.
struct Heading {
  int real;
  int realDashes;
  int mock;
  int mockDashes;
};
constexpr Heading kDeletedHeading{IDS_USERS_DELETED_DIR_OWNED_BUT, IDS_DELETED_RULE, IDS_MOCK_RUN_USERS_DELETED_DIR, IDS_MOCK_DELETED_RULE};
constexpr Heading kNotDeletedHeading{IDS_USERS_WHO_COULD_NOT_BE, IDS_NOT_DELETED_RULE, IDS_MOCK_RUN_USERS_WHO_COULD, IDS_MOCK_NOT_DELETED_RULE};

constexpr uint16_t kVolumeNumbers = 32;
constexpr uint16_t kSupervisorRefused = 1;
// A trustee directory could not be written to the list being collected.
constexpr uint16_t kListNotWritten = 2;

void removeFile(const char* name) {
  std::error_code ec;  // a file that is not there is already removed
  std::filesystem::remove(name, ec);
}

void writeHeading(const Heading& heading, const std::string& title, int16_t mock,
                  const char* file) {
  const bool isMock = mock == 1;
  const std::string first = loadText(isMock ? heading.mock : heading.real) + title;
  // The dashes continue under the title, one per character.
  const std::string dashes =
      loadText(isMock ? heading.mockDashes : heading.realDashes) + std::string(title.size(), '-');
  printTextString(first + dashes + "\n", file, 2);
}

void startBulkDelete(const std::string& title, int16_t mock) {
  removeFile(kDeletedReport);
  removeFile(kNotDeletedReport);
  deleteErrorLog();
  makeDeleteHeaders(title, mock);
}

// SUPERVISOR, however the name is written.
bool isSupervisor(const std::string& username) {
  std::string name = username;
  lower_to_upper_case(name);
  return name == loadText(IDS_SUPERVISOR);
}

// Writes the user to his report; a report that cannot be written is said at once, for
// the directories to remove later are recorded there only.
void recordOutcome(VelmoranState& state, const std::string& username, bool deleted) {
  if (printDeletedToFile(username, deleted) != 1)
    errors(state, kErrOpeningFile, deleted ? kDeletedReport : kNotDeletedReport);
}

std::string withText(const std::string& name, int text) {
  std::string line = name;
  getMsg(line, text, kMsgAppend);
  return line;
}

}  // namespace

int16_t printOneWord(const std::string& text, std::size_t width, const std::string& file) {
  std::string line = text.substr(0, width);
  line.resize(width, ' ');
  return printTextString(line + "\n", file, 2);
}

int16_t printDirectoryLine(const std::string& path, std::size_t width, const std::string& file) {
  std::string line = path;
  if (line.size() < width) line.resize(width, ' ');
  return printTextString(line + "\n", file, 2);
}

void makeDeleteHeaders(const std::string& title, int16_t mock) {
  writeHeading(kDeletedHeading, title, mock, kDeletedReport);
  writeHeading(kNotDeletedHeading, title, mock, kNotDeletedReport);
}

int16_t printDeletedToFile(const std::string& username, bool deleted) {
  if (!deleted) return printOneWord(username, kOneWordWidth, kNotDeletedReport);
  if (printOneWord(username, kOneWordWidth, kDeletedReport) != 1) return 0;
  // A user who is trustee of no directory has no trustee file: just his name.
  if (checkIfFileExists(kTrusteeWorkFile) == 0) return 1;
  return appendFile(kTrusteeWorkFile, kDeletedReport);
}

uint16_t checkUserDirectories(VelmoranState& state, uint32_t objectID, uint16_t volumeNumber,
                              const std::string& filename, const std::string& username) {
  char server[kServerNameSize];
  uint16_t rc = getServerName(state, server);
  if (rc != 0) {
    reportUserError(state, username, IDS_ERROR_GETTING_SERVER_NAME, rc);
    return rc;
  }
  char volume[kNameSize] = {};
  rc = BVGETVOLUMENAME(state.gconn, volumeNumber, volume);
  if (rc != 0) {
    reportUserError(state, username, IDS_ERROR_GETTING_VOLUME_NAME, rc);
    return rc;
  }
  if (volume[0] == '\0') return 1;
  uint16_t iterator = 0;
  for (;;) {
    char path[256] = {};
    uint16_t rights = 0;
    rc = BVSCANOBJECTTRUSTEEPATHS(state.gconn, objectID, volumeNumber, &iterator, &rights, path);
    if (rc != 0) {
      reportUserError(state, username, IDS_ERROR_GETTING_TRUSTEE_DIRECTORIES, rc);
      return rc;
    }
    if (path[0] == '\0') return 0;
    // A directory that cannot be recorded would be lost with its owner: not collected.
    if (printDirectoryLine(std::string(server) + "/" + path, kOneWordWidth, filename) != 1) {
      errors(state, kErrOpeningFile, filename);
      return kListNotWritten;
    }
  }
}

uint16_t searchAllVolsForDir(VelmoranState& state, const std::string& username,
                             const std::string& filename) {
  uint32_t id = 0;
  uint16_t rc = getUserObjectID(state, username, id);
  if (rc != 0) return rc;
  for (uint16_t v = 0; v < kVolumeNumbers; ++v) {
    rc = checkUserDirectories(state, id, v, filename, username);
    if (rc == 1) return 0;  // no such volume: the volumes are done
    if (rc != 0) return rc;
  }
  return 0;
}

uint16_t deleteOneUser(VelmoranState& state, const std::string& username, int16_t mock) {
  removeFile(kTrusteeWorkFile);
  uint16_t rc = searchAllVolsForDir(state, username, kTrusteeWorkFile);
  if (rc != 0) {
    // Most often the user does not exist. Said in the error report too, so that the
    // reason is not lost.
    runProcessError(state, withText(username, IDS_DOES_NOT_EXIST_COULD_NOT));
    if (rc != kListNotWritten) errorCodes(state, rc);
    recordOutcome(state, username, false);
  } else {
    const bool supervisor = isSupervisor(username);
    if (supervisor) {
      rc = kSupervisorRefused;
    } else if (mock != 1) {
      rc = deleteUserSelection(state, username);
    }
    if (rc != 0) {
      runProcessError(state, withText(username, supervisor ? IDS_CANNOT_BE_DELETED : IDS_DOES_NOT_EXIST_COULD_NOT));
      if (!supervisor) errorCodes(state, rc);
      printProcessingUser(state, username, kModeDelete);
      recordOutcome(state, username, false);
    } else {
      recordOutcome(state, username, true);
    }
  }
  state.current_data = USERDATA{};
  removeFile(kTrusteeWorkFile);
  return rc;
}

uint16_t deleteSingleUser(VelmoranState& state, const std::string& username) {
  if (isSupervisor(username)) {
    runProcessError(state, withText(username, IDS_CANNOT_BE_DELETED));
    return kSupervisorRefused;
  }
  uint16_t rc = deleteUserSelection(state, username);
  if (rc != 0) {
    runProcessError(state, withText(username, IDS_DOES_NOT_EXIST_COULD_NOT));
    errorCodes(state, rc);
  }
  return rc;
}

int32_t runDeleteGroup(VelmoranState& state, const std::string& group, int16_t run) {
  std::string name = group;
  lower_to_upper_case(name);
  std::string title = loadText(IDS_FROM_GROUP) + name;
  if (title.size() > kGroupTitleLimit) title.resize(kGroupTitleLimit);
  startBulkDelete(title, run);
  return runGroupSelection(state, name, kModeDelete, run, kStandardReport, kStandardReport);
}

int32_t runDeleteDisabled(VelmoranState& state, int16_t run) {
  startBulkDelete(loadText(IDS_WITH_DISABLED_ACCOUNTS), run);
  return disabledAccounts(state, kModeDelete, run, kStandardReport, kStandardReport);
}

int32_t runDeleteExpired(VelmoranState& state, const GivenDate& givenDate, int16_t run) {
  startBulkDelete(loadText(IDS_WITH_EXPIRED_ACCOUNTS), run);
  return expirationOlderThan(state, givenDate, kModeDelete, run, kStandardReport,
                             kStandardReport);
}

int32_t runDeleteFile(VelmoranState& state, const std::string& filename, int16_t run) {
  if (checkIfFileExists(filename) == 0) return 0;
  startBulkDelete(loadText(IDS_FROM_FILE_LOWER) + filename, run);
  fileSelection(state, filename, kModeDelete, run, kStandardReport, kStandardReport);
  return 0;
}

}  // namespace velm
