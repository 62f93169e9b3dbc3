/*
 * Carries out the RESTORE dialog's work for one restore-table entry, and serves the
 * permanent-connections list. restoreEntry is a small state machine whose first step comes from
 * the entry's action. A conflict is resolved by asking (unless ForceRestore is set) and cancelling
 * the current connection; connect adds the connection and enters the listed directory; noDirectory
 * asks whether to keep a connection whose directory is missing; offerRemoval asks whether to drop
 * the WIN.INI key. Questions and errors go to the platform message box, using texts loaded by id
 * and filled by fillText. permanentList, permanentDeleteQuestion and deletePermanent work on "key
 * TAB value" items.
 */
#include "restore_run.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "attach.h"
#include "attach_dialogs.h"
#include "caller_block.h"
#include "connections.h"
#include "driver_strings.h"
#include "errors.h"
#include "netpaths.h"
#include "profile.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

constexpr uint32_t kMbIconQuestion = 0x0020;
constexpr uint32_t kMbIconWarning = 0x0030;
constexpr uint16_t kNoSuchServer = 252;
constexpr std::size_t kRemoteRoom = 400;

// Loads the resource text for the id, passing 256 as its room.
std::string text(Driver& d, uint16_t id) {
  std::string t;
  d.platform.loadString(id, t, 256);
  return t;
}

// True only when the user answers Yes.
bool ask(Driver& d, Window owner, uint16_t id, const std::vector<std::string>& args) {
  return d.platform.messageBox(owner, fillText(text(d, id), args), text(d, IDS_CAPTION_RESTORE_MESSAGE),
                               kMbYesNo | kMbIconQuestion | kMbSystemModal) == kIdYes;
}

void showError(Driver& d, Window owner, uint16_t id, const std::vector<std::string>& args) {
  d.platform.messageBox(owner, fillText(text(d, id), args), text(d, IDS_CAPTION_RESTORE_ERROR),
                        kMbOk | kMbIconWarning | kMbSystemModal);
}

int driveIndex(const std::string& local) {
  return std::toupper(static_cast<unsigned char>(local[0])) - 'A';
}

// Sets (1) or clears (0) the permanent mark; a letter outside A..Z, or a name portNumber rejects,
// changes nothing.
void setMark(Driver& d, uint16_t kind, const std::string& local, uint16_t value) {
  if (kind == kRestoreDrive) {
    const int drive = driveIndex(local);
    if (drive >= 0 && drive < 26) d.permDrives[static_cast<std::size_t>(drive)] = value;
  } else if (const int port = portNumber(local); port != 0) {
    d.permPorts[static_cast<std::size_t>(port - 1)] = value;
  }
}

// Deletes a permanent key from WIN.INI [Network]; for a port (its fourth character the
// digit) also the port's options key.
void deleteKeys(Driver& d, const std::string& key, bool port) {
  velm::ProfileFile win;
  const std::string path = winIniPath(d);
  if (!win.load(path)) return;
  win.deleteKey("Network", key);
  // Only a port key whose fourth character is 1..3 has an options key. Its name is the string
  // resource at IDS_LPT1_OPTIONS plus the port's offset, so LPT2: uses IDS_LPT1_OPTIONS + 1.
  if (port && key.size() > 3 && key[3] >= '1' && key[3] <= '3') {
    win.deleteKey("Network", text(d, static_cast<uint16_t>(IDS_LPT1_OPTIONS + (key[3] - '1'))));
  }
  // The file is written once, after both deletions.
  win.save(path);
}

std::string hex(uint16_t code) {
  char b[8];
  // Uppercase hex without leading zeros: 0x8A gives "8A", for the %X of the login error text.
  std::snprintf(b, sizeof b, "%X", code);
  return b;
}

}  // namespace

std::string fillText(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // %s and %X both take the next argument as it is. Extra markers are dropped and extra
    // arguments ignored, so "%s on %X" with {"F:"} gives "F: on ". Any other % is copied.
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'X')) {
      if (next < args.size()) out += args[next++];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

void restoreEntry(Driver& d, const RestoreEntry& e, const RestoreSettings& settings, Window owner,
                  const AttachMe& attachMe) {
  enum Step { conflict, connect, noDirectory, offerRemoval, done };
  const bool drive = e.kind == kRestoreDrive;
  std::string connection, directory;
  splitPermanentValue(e.remote, connection, directory);
  // kRestoreConnect starts at connect; the other two actions start at their question.
  Step step = e.action == kRestoreNoDirectory          ? noDirectory
              : e.action == kRestoreConnectedElsewhere ? conflict
                                                       : connect;
  // firstTry allows only one ATTACHME offer per entry, so a server that still cannot be reached
  // ends in an error instead of repeating.
  bool firstTry = true;
  bool conflictSeen = false;  // an add that finds the device taken goes back to the question once
  while (step != done) {
    switch (step) {
      case conflict: {
        conflictSeen = true;
        if (!settings.force) {
          // Without ForceRestore the user sees the current connection next to the listed one
          // before anything is cancelled; for a drive this is the remote in brackets plus the
          // drive's current directory. Answering No leads to the offer to remove the key.
          char remote[kRemoteRoom] = {};
          uint16_t size = sizeof remote;
          wnetGetConnection(d, e.local.c_str(), remote, size);
          std::string currentDir;
          if (drive) currentDirectory(d, driveIndex(e.local), currentDir);
          const std::string current =
              drive ? "[" + std::string(remote) + "]  " + currentDir : remote;
          if (!ask(d, owner, drive ? IDS_RESTORE_DRIVE_CONFLICT : IDS_RESTORE_PORT_CONFLICT,
                   {e.local, current, connection})) {
            step = offerRemoval;
            break;
          }
        }
        // The current connection must go before the add; if cancelling fails, the entry ends with
        // an error.
        if (wnetCancelConnection(d, e.local.c_str(), false) != WNET_SUCCESS) {
          showError(d, owner, IDS_RESTORE_UNABLE, {e.local, e.remote});
          step = done;
          break;
        }
        step = connect;
        break;
      }
      case connect: {
        const uint16_t code = wnetAddConnection(d, connection.c_str(), "", e.local.c_str());
        if (code == WNET_SUCCESS) {
          // A drive's directory is entered as, for example, F:\DIR. On failure the connection
          // stays and the noDirectory question follows.
          if (drive && !directory.empty() &&
              !changeDirectory(d, e.local.substr(0, 2) + "\\" + directory)) {
            step = noDirectory;
            break;
          }
          // Only a full success marks the entry permanent; a port also gets its saved capture
          // options back.
          setMark(d, e.kind, e.local, 1);
          if (!drive) restorePortOptions(d, portNumber(e.local) - 1);
          step = done;
          break;
        }
        // Every error ends the entry unless a case below chooses another step.
        step = done;
        switch (code) {
          case WNET_BAD_POINTER: showError(d, owner, IDS_RESTORE_BAD_PARAMETER, {}); break;
          case WNET_BAD_PASSWORD: showError(d, owner, IDS_RESTORE_BAD_PASSWORD, {}); break;
          case WNET_ACCESS_DENIED: showError(d, owner, IDS_RESTORE_ACCESS_DENIED, {}); break;
          case WNET_OUT_OF_MEMORY: showError(d, owner, IDS_RESTORE_NO_MEMORY, {}); break;
          case WNET_BAD_LOCALNAME: showError(d, owner, IDS_RESTORE_BAD_LOCAL, {e.local}); break;
          case WNET_ALREADY_CONNECTED:
            // The first ALREADY_CONNECTED goes back to the conflict question; a second one is an
            // error, so the steps cannot cycle.
            if (!conflictSeen) step = conflict;
            else showError(d, owner, IDS_RESTORE_UNABLE, {e.local, e.remote});
            break;
          case WNET_BAD_NETNAME: {
            // Leading brackets are stripped, and a port gets a colon added, before
            // splitNetworkPath takes out the server name.
            std::string path = connection;
            path.erase(0, path.find_first_not_of('['));
            if (!drive) path += ":";
            std::string server, volumePath;
            splitNetworkPath(d, path, server, volumePath);
            // The error is shown when the server is already attached, so only the path is at
            // fault, or when ATTACHME was already tried.
            if (isServerAttached(d, server) || !firstTry) {
              showError(d, owner, IDS_RESTORE_NO_PATH, {e.remote, server});
              break;
            }
            firstTry = false;
            // attachAndLogin's last argument is true when currentUser gives no name.
            const bool loggedIn = !currentUser(d).empty();
            std::string user, password;
            if (!attachMe(server, user, password)) {
              step = offerRemoval;
              break;
            }
            // User name and password are cut to 47 characters, and the password is wiped right
            // after the call.
            const uint16_t attached = attachAndLogin(d, server, user.substr(0, 47),
                                                     password.substr(0, 47), !loggedIn);
            wipe(password);
            // Success tries connect again. Code 252 reports that the server is not one; any other
            // code is shown in hex with the server name.
            if (attached == 0) step = connect;
            else if (attached == kNoSuchServer) showError(d, owner, IDS_RESTORE_NOT_A_SERVER, {server});
            else showError(d, owner, IDS_RESTORE_LOGIN_ERROR, {hex(attached), server});
            break;
          }
          default: showError(d, owner, IDS_RESTORE_UNKNOWN_ERROR, {}); break;
        }
        break;
      }
      case noDirectory: {
        // Yes keeps the connection without the directory. No cancels it and then offers to remove
        // the key.
        if (ask(d, owner, IDS_RESTORE_NO_DIRECTORY, {directory, e.local, "[" + connection + "]"})) {
          step = done;
        } else if (wnetCancelConnection(d, e.local.c_str(), false) != WNET_SUCCESS) {
          showError(d, owner, IDS_RESTORE_UNABLE, {e.local, e.remote});
          step = done;
        } else {
          step = offerRemoval;
        }
        break;
      }
      case offerRemoval:
        if (ask(d, owner, drive ? IDS_RESTORE_REMOVE_DRIVE : IDS_RESTORE_REMOVE_PORT, {e.local, e.remote})) {
          deleteKeys(d, e.local, !drive);
        }
        step = done;
        break;
      case done: break;
    }
  }
}

uint16_t wnetRestoreConnection(Driver& d,
                               const std::function<void(const std::vector<RestoreEntry>&,
                                                        const RestoreSettings&)>& runDialog) {
  const RestoreSettings settings = readRestoreSettings(d);
  velm::ProfileFile win;
  // Returns WNET_OUT_OF_MEMORY when WIN.INI cannot be loaded. Already-right entries are marked
  // inside restoreTable, and the dialog runs only for a nonempty table.
  if (!win.load(winIniPath(d))) return WNET_OUT_OF_MEMORY;
  const std::vector<RestoreEntry> table = restoreTable(d);
  if (!table.empty()) runDialog(table, settings);
  return WNET_SUCCESS;
}

std::vector<std::string> permanentList(Driver& d) {
  std::vector<std::string> list;
  velm::ProfileFile win;
  if (!win.load(winIniPath(d))) return list;
  for (const std::string& key : keysInBlock(win.keyNames("Network"))) {
    // Only drive and port keys are listed, and only those that fit the 256-byte key block.
    if (restoreKind(key) == kRestoreEmpty) continue;
    list.push_back(key + "\t" + win.getString("Network", key, "", kRestoreRemoteSize + 1));
  }
  return list;
}

uint16_t permanentDeleteQuestion(const std::string& item) {
  // The key is the text before the first tab, or the whole item when there is no tab.
  return restoreKind(item.substr(0, item.find('\t'))) == kRestoreDrive ? IDS_PERMANENT_DELETE_DRIVE
                                                                       : IDS_PERMANENT_DELETE_PORT;
}

void deletePermanent(Driver& d, const std::string& item) {
  const std::string key = item.substr(0, item.find('\t'));
  const uint16_t kind = restoreKind(key);
  // An item whose key is neither drive nor port is ignored. Otherwise the key is deleted and the
  // mark cleared, so the name stops counting as permanent.
  if (kind == kRestoreEmpty) return;
  deleteKeys(d, key, kind == kRestorePort);
  setMark(d, kind, key, 0);
}

}  // namespace bvdrv
