// Drive mapping: the drive letter is pointed at each account's home directory for the
// time its batch file runs, and whatever it pointed at before is put back afterwards.
#include <string>

#include "newmain.h"
#include "wgeneral.h"

namespace velm::pellixor {

int16_t Pellixor::mapDrive(const std::string& path) {
  const std::string d = driveLetter();
  const uint16_t n = driveNumber();
  const std::string user = st_.current_data.username;
  std::string& dir = st_.driveDir[n - 1];
  st_.previousMapping = 0;
  st_.driveKept = 0;
  if (st_.verbose) printStatus("Mapping drive " + d + " to home directory.");
  uint16_t rc = p_.client.setDriveBase(n, st_.gconn, path);
  if (rc == kBvOk) {
    dir = "\\";
    return 1;
  }
  if (rc != kBvDriveInUse) {
    runProcessError(user + ": Error mapping drive " + d + " to home directory.");
    return 0;
  }

  st_.previousMapping = 1;
  if (st_.verbose) printStatus("Saving existing drive mapping info for drive " + d + ".");
  std::string basePath;
  rc = p_.client.getDrivePath(n, st_.tempConn, basePath);
  copyText(st_.tempBasePath, sizeof st_.tempBasePath, basePath);
  copyText(st_.workingDir, sizeof st_.workingDir, d + ":" + (dir.empty() ? "\\" : dir));
  if (rc != kBvOk) {
    runProcessError(user + ": Error saving existing drive mapping to drive " + d + ".");
    st_.previousMapping = 0;
  }

  if (st_.verbose) printStatus("Deleting existing drive mapping to drive " + d + ".");
  rc = p_.client.deleteDriveBase(n);
  if (rc != kBvOk) {
    runProcessError(user + ": Error deleting existing drive mapping to drive " + d + ".");
    // The letter still leads to the old place: running the account's batch file there
    // would write into another folder than the account's home, so the account is
    // skipped and the letter left as it is.
    st_.previousMapping = 0;
    st_.driveKept = 1;
    return 0;
  }

  if (st_.verbose) printStatus("Retrying to map drive " + d + " to home directory.");
  rc = p_.client.setDriveBase(n, st_.gconn, path);
  if (rc == kBvOk) {
    dir = "\\";
    return 1;
  }
  runProcessError(user + ": Error mapping drive " + d + " to home directory.");
  return 0;
}

int16_t Pellixor::reMap() {
  const std::string d = driveLetter();
  const uint16_t n = driveNumber();
  const std::string user = st_.current_data.username;
  if (st_.verbose) printStatus("Unmapping drive " + d + ".");
  if (p_.client.deleteDriveBase(n) != kBvOk) {
    runProcessError(user + ": Error unmapping drive " + d + ".");
  }
  st_.driveDir[n - 1].clear();
  if (st_.previousMapping == 1) {
    if (st_.verbose) printStatus("Restoring previous drive mapping to drive " + d + ".");
    const uint16_t rc = p_.client.setDriveBase(n, st_.tempConn, st_.tempBasePath);
    // The drive's own current directory comes back; the current drive stays.
    const std::string working = st_.workingDir;
    st_.driveDir[n - 1] = working.size() > 2 ? working.substr(2) : "\\";
    if (rc != kBvOk) runProcessError(user + ": Error restoring mapping to drive " + d + ".");
  }
  return 1;
}

}  // namespace velm::pellixor
