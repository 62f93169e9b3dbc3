/*
 * Backs the drive mapping dialog. It keeps a 26-entry DriveTable of what each letter is (local,
 * absent, network, search drive, permanent), builds the display text of a network drive, and
 * carries out map, delete and permanent-toggle requests. refreshDriveTable rebuilds the table from
 * the shell's connection table, directory handles and search drive vector, and the actions call it
 * after changing connections. A permanent drive is a [Network] key in the profile file that
 * winIniPath names, plus a mark that setMark keeps in both the table entry and d.permDrives.
 * Actions report string ids, and mapErrorString gives 0 where no message is due.
 */
#include "map_dialog.h"

#include <cctype>
#include <cstring>

#include "caller_block.h"
#include "connections.h"
#include "driver_strings.h"
#include "errors.h"
#include "profile.h"
#include "requests.h"
#include "restore.h"
#include "restore_table.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

// Room for a drive's remote name from wnetGetConnection.
constexpr std::size_t kRemoteRoom = 260;

// The server path (VOL:DIR/SUB) of the drive's directory handle, asked on the drive's own
// connection; empty when there is none.
std::string handlePath(Driver& d, int drive) {
  const uint8_t* connections = getDriveConnectionTable(d);
  if (!connections) return {};
  const uint8_t previous = getPreferredConnection(d);
  // The drive's own connection is made preferred for both shell calls, and the previous one is
  // restored afterwards.
  setPreferredConnection(d, connections[drive]);
  const uint16_t ax = getDirectoryHandle(d, static_cast<uint8_t>(drive));
  Bytes reply;
  std::string path;
  // Bit 0 of the flags byte (AH) must be set for the low byte to be used as a handle. The path
  // reply is a length byte and then that many characters, checked to fit before copying.
  if ((ax >> 8 & 0x01) &&
      shellRequest(d, 0xE2, request::getDirectoryPath(static_cast<uint8_t>(ax)), 255, reply) == 0 &&
      !reply.empty() && reply.size() >= 1u + reply[0]) {
    path.assign(reply.begin() + 1, reply.begin() + 1 + reply[0]);
  }
  setPreferredConnection(d, previous);
  return path;
}

// Case-insensitive equality, used for the root prefix test.
bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The drive's current directory below the root its remote name ends at: the part of the
// directory handle's path beyond the remote name, then the workstation's current
// directory of the drive (which counts from the handle's directory), with backslashes.
std::string driveDirectory(Driver& d, int drive, const std::string& remote) {
  std::string below;
  const std::string path = handlePath(d, drive);
  const std::size_t slash = remote.find('/');
  // Example: remote "SRV/VOL:ROOT" gives root "VOL:ROOT", and handle path "VOL:ROOT/SUB" leaves
  // "SUB" below it. A path no longer than the root leaves nothing.
  const std::string root = slash == std::string::npos ? remote : remote.substr(slash + 1);
  if (path.size() > root.size() && sameText(path.substr(0, root.size()), root)) {
    below = path.substr(root.size());
    while (!below.empty() && (below[0] == '/' || below[0] == '\\')) below.erase(0, 1);
  }
  std::string current;
  currentDirectory(d, drive, current);
  // The backslash joins the two parts only when both are non-empty, so "SUB" and "DOCS" give
  // "SUB\DOCS".
  std::string dir = below + (!below.empty() && !current.empty() ? "\\" : "") + current;
  for (char& c : dir) {
    if (c == '/') c = '\\';
  }
  return dir;
}

// The value goes in the [Network] section under the drive's name, such as "F:".
void writePermanent(Driver& d, int drive, const std::string& value) {
  velm::writeProfileString("Network", driveName(drive), value, winIniPath(d));
}

// With no file to load there is no key to delete, and nothing is written.
void deletePermanentKey(Driver& d, int drive) {
  velm::ProfileFile win;
  const std::string path = winIniPath(d);
  if (!win.load(path)) return;
  win.deleteKey("Network", driveName(drive));
  win.save(path);
}

// The table entry and d.permDrives must agree, since refreshDriveTable reads the mark back from
// d.permDrives.
void setMark(Driver& d, DriveTable& table, int drive, uint16_t mark) {
  table[static_cast<std::size_t>(drive)].permanent = static_cast<uint8_t>(mark);
  d.permDrives[static_cast<std::size_t>(drive)] = mark;
}

// Cancels the drive's connection and forgets its entry and mark; the permanent key goes
// too when `permanent` is ticked. False when the connection stays.
bool removeConnection(Driver& d, DriveTable& table, int drive, bool permanent) {
  // Cancelled without force; on failure the table entry, mark and permanent key are left as they
  // were.
  if (wnetCancelConnection(d, driveName(drive).c_str(), false) != WNET_SUCCESS) return false;
  table[static_cast<std::size_t>(drive)] = DriveEntry{};
  setMark(d, table, drive, 0);
  if (permanent) deletePermanentKey(d, drive);
  return true;
}

}  // namespace

// Drive 0 is "A:" and drive 5 is "F:".
std::string driveName(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ":"; }

// Either of the low two flag bits makes a drive a network drive.
bool isNetworkDrive(const DriveEntry& e) { return (e.flags & 0x03) != 0; }
bool isSearchDrive(const DriveEntry& e) { return e.search != kNotSearchDrive; }

void refreshDriveTable(Driver& d, DriveTable& table) {
  uint8_t vector[16];
  // Slots the shell leaves unset read as 0xFF, the end marker the loop below stops at.
  std::memset(vector, 0xFF, sizeof vector);
  getSearchDriveVector(d, vector);
  const uint8_t* connections = getDriveConnectionTable(d);
  for (int i = 0; i < 26; ++i) {
    DriveEntry& e = table[static_cast<std::size_t>(i)];
    // The drawn selection survives the rebuild; everything else is recomputed.
    const uint8_t selected = e.drawnSelected;
    e = DriveEntry{};
    e.drawnSelected = selected;
    e.connection = connections ? connections[i] : 0;
    const uint16_t ax = getDirectoryHandle(d, static_cast<uint8_t>(i));
    e.handle = static_cast<uint8_t>(ax);
    e.flags = static_cast<uint8_t>(ax >> 8);
    if (!isNetworkDrive(e)) {
      // The shell says only "not a network drive": the workstation tells a local drive
      // from a letter it does not have.
      std::string dir;
      e.flags = currentDirectory(d, i, dir) ? kLocalDrive : kNoDrive;
      e.handle = 0;
    }
    // The permanent bit comes from d.permDrives, not from the profile file.
    e.permanent = static_cast<uint8_t>(d.permDrives[static_cast<std::size_t>(i)] != 0);
  }
  // Vector slot i holds the drive number of search drive S(i+1), and `search` stores i, counting
  // from 0; drive numbers of 26 and above are ignored.
  for (uint8_t i = 0; i < 16 && vector[i] != 0xFF; ++i) {
    if (vector[i] < 26) table[vector[i]].search = i;
  }
}

std::string driveDisplay(Driver& d, const DriveTable& table, int drive) {
  const DriveEntry& e = table[static_cast<std::size_t>(drive)];
  char remote[kRemoteRoom] = {};
  uint16_t size = sizeof remote;
  // A letter with no connection gives an empty display, which setPermanent treats as nothing to
  // save.
  if (wnetGetConnection(d, driveName(drive).c_str(), remote, size) != WNET_SUCCESS) return {};
  const std::string dir = driveDirectory(d, drive, remote);
  std::string text;
  // Example: search index 1 on a drive mapped to SRV/VOL:ROOT with SUB below shows "(S2:)
  // [SRV/VOL:ROOT]  SUB".
  if (isSearchDrive(e)) text = "(S" + std::to_string(e.search + 1) + ":) ";
  return text + "[" + remote + "]  " + dir;
}

// Drops a search prefix so the stored value starts at '['; a text without '[' is kept whole.
std::string permanentValue(const std::string& display) {
  const std::size_t open = display.find('[');
  return open == std::string::npos ? display : display.substr(open);
}

void mapPathParts(const std::string& field, std::string& connection, std::string& directory) {
  splitPermanentValue(field, connection, directory);
}

// Moves the root to the end of the path component that holds the caret, and turns slashes into
// backslashes. With the caret on DIR, "[SRV/VOL:ROOT]  DIR\SUB" becomes "[SRV\VOL:ROOT\DIR]
// SUB". A caret at or before the colon cuts the root just after the colon.
std::string setRootText(const std::string& field, std::size_t caret) {
  // A field that holds a connection already ("[SRV/VOL:ROOT]  DIR") is taken as the one
  // path it names; the caret keeps its place in that path.
  std::string path;
  std::size_t at = 0;
  const std::size_t close = field.find(']');
  const bool bracketed = !field.empty() && field[0] == '[' && close != std::string::npos;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (i == caret) at = path.size();
    // The brackets are dropped. At the closing one, a backslash joins root and directory unless
    // one side already has a separator or the root ends in ':'.
    if (bracketed && (i == 0 || i == close)) {
      if (i == close) {
        std::size_t j = i + 1;
        while (j < field.size() && field[j] == ' ') ++j;
        const std::string root = path;
        if (j < field.size() && !root.empty() && root.back() != ':' && root.back() != '/' &&
            root.back() != '\\' && field[j] != '\\' && field[j] != '/') {
          path += '\\';
        }
        // A caret among the skipped spaces counts as being at the join.
        if (caret > i && caret < j) at = path.size();
        i = j - 1;
      }
      continue;
    }
    path += field[i] == '/' ? '\\' : field[i];
  }
  if (caret >= field.size()) at = path.size();
  std::size_t end = path.size();
  // A caret at the very start takes the whole path as the root.
  if (at > 0) {
    const std::size_t colon = path.find(':');
    if (colon != std::string::npos && at <= colon) {
      end = colon + 1;
    } else {
      const std::size_t slash = path.find('\\', at);
      end = slash == std::string::npos ? path.size() : slash;
    }
  }
  std::size_t rest = end;
  while (rest < path.size() && path[rest] == '\\') ++rest;
  return "[" + path.substr(0, end) + "]   " + path.substr(rest);
}

// Turns a WNet code, or the 14 that mapDrive sets when the directory change fails, into a message
// string id; 0 means no message.
uint16_t mapErrorString(uint16_t code) {
  switch (code) {
    case WNET_SUCCESS:
    case 13:  // the user cancelled
      return 0;
    case WNET_ALREADY_CONNECTED: return IDS_MAP_ALREADY_CONNECTED;
    case WNET_NET_ERROR: return IDS_RESTORE_UNKNOWN_ERROR;
    case WNET_BAD_POINTER:
    case WNET_BAD_PASSWORD:
    case WNET_BAD_NETNAME:
    case WNET_BAD_LOCALNAME: return IDS_MAP_BAD_SERVER_VOLUME;
    case WNET_ACCESS_DENIED: return IDS_RESTORE_ACCESS_DENIED;
    case WNET_OUT_OF_MEMORY: return IDS_RESTORE_NO_MEMORY;
    case 14: return IDS_MAP_BAD_DIRECTORY;
    default: return IDS_MAP_INTERNAL_ERROR;  // above 52 too
  }
}

// A network search drive allows only Map, and any other network drive allows all four. A local or
// absent letter allows Map, Set Root and Browse but not delete.
MapButtons mapButtons(const DriveEntry* selected) {
  MapButtons b;
  if (!selected) return b;
  b.map = true;
  if (isNetworkDrive(*selected)) {
    const bool own = !isSearchDrive(*selected);
    b.mapDelete = b.setRoot = b.browse = own;
  } else {
    b.setRoot = b.browse = true;
  }
  return b;
}

// The box is disabled for a network search drive. A network drive shows its own mark, and anything
// else shows the driver's default.
PermanentBox permanentBox(const Driver& d, const DriveEntry* selected) {
  PermanentBox box;
  if (selected && isNetworkDrive(*selected) && isSearchDrive(*selected)) {
    box.enabled = false;
    return box;
  }
  if (selected && isNetworkDrive(*selected)) {
    box.checked = selected->permanent != 0;
  } else {
    box.checked = d.defaultPermDrive != 0;
  }
  return box;
}

MapOutcome mapDrive(Driver& d, DriveTable& table, int drive, const std::string& field, bool permanent,
                    const Confirm& confirm) {
  MapOutcome out;
  // An out-of-range drive returns the outcome untouched, with no message.
  if (drive < 0 || drive >= 26) return out;
  // An empty path is refused before anything is asked or removed.
  std::string connection, directory;
  mapPathParts(field, connection, directory);
  if (connection.empty()) {
    out.message = IDS_MAP_NO_PATH;
    return out;
  }
  const DriveEntry e = table[static_cast<std::size_t>(drive)];
  // Covering a local drive or replacing a network drive needs confirmation, and declining returns
  // with nothing changed.
  if (e.flags == kLocalDrive && !confirm(IDS_MAP_LOCAL_QUESTION)) return out;
  if (isNetworkDrive(e)) {
    if (!confirm(IDS_MAP_REMAP_QUESTION)) return out;
    // The old connection goes before the new one is added; with the box ticked, its permanent key
    // is deleted too.
    if (!removeConnection(d, table, drive, permanent)) {
      out.message = IDS_MAP_CANNOT_REMOVE;
      return out;
    }
    out.changed = true;
  }
  const std::string local = driveName(drive);
  // Added with an empty password; `directory`, if any, is then made current on the new drive.
  uint16_t code = wnetAddConnection(d, connection.c_str(), "", local.c_str());
  // A directory that cannot be entered undoes the connection and yields code 14, the bad-directory
  // message.
  if (code == WNET_SUCCESS && !directory.empty() && !changeDirectory(d, local + "\\" + directory)) {
    wnetCancelConnection(d, local.c_str(), false);
    code = 14;
  }
  if (code != WNET_SUCCESS) {
    // The table is rebuilt on failure too, since an old connection may already have been removed;
    // `changed` then stays true from that removal.
    refreshDriveTable(d, table);
    out.message = mapErrorString(code);
    return out;
  }
  out.changed = true;
  refreshDriveTable(d, table);
  if (permanent) {
    // The stored value is read back from the drive as it is now connected, with any search prefix
    // removed.
    writePermanent(d, drive, permanentValue(driveDisplay(d, table, drive)));
    setMark(d, table, drive, 1);
  } else {
    // Unticked clears the mark, but no key is deleted here.
    setMark(d, table, drive, 0);
  }
  return out;
}

MapOutcome mapDelete(Driver& d, DriveTable& table, int drive, bool permanent, const Confirm& confirm) {
  MapOutcome out;
  if (drive < 0 || drive >= 26) return out;
  const DriveEntry e = table[static_cast<std::size_t>(drive)];
  // A non-network letter returns quietly, and a search drive gets a message instead of being
  // removed.
  if (!isNetworkDrive(e)) return out;
  if (isSearchDrive(e)) {
    out.message = IDS_MAP_SEARCH_DRIVE;
    return out;
  }
  if (!confirm(IDS_MAP_DELETE_QUESTION)) return out;
  if (!removeConnection(d, table, drive, permanent)) {
    out.message = IDS_MAP_CANNOT_REMOVE;
    return out;
  }
  out.changed = true;
  refreshDriveTable(d, table);
  return out;
}

uint16_t setPermanent(Driver& d, DriveTable& table, int drive, bool checked) {
  // Only an out-of-range drive reports a message; non-network and search drives are ignored and
  // give 0.
  if (drive < 0 || drive >= 26) return IDS_MAP_NOT_SELECTED;
  const DriveEntry& e = table[static_cast<std::size_t>(drive)];
  if (!isNetworkDrive(e) || isSearchDrive(e)) return 0;
  if (checked) {
    const std::string value = permanentValue(driveDisplay(d, table, drive));
    // With no connection to describe, nothing is written and the mark is left as it was.
    if (value.empty()) return 0;
    writePermanent(d, drive, value);
    setMark(d, table, drive, 1);
  } else {
    deletePermanentKey(d, drive);
    setMark(d, table, drive, 0);
  }
  return 0;
}

}  // namespace bvdrv
