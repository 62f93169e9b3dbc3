// The permanent connections of WIN.INI [Network] as WNETRESTORECONNECTION reads them: the
// key list, the restore table (at most 36 entries), the value's connection and directory,
// the decision per entry, and the capture options of a permanent port (LPTn-OPTIONS).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bvdrv {

constexpr std::size_t kRestoreEntries = 36;
constexpr std::size_t kRestoreKeyBlock = 256;  // the key list is read into this many bytes
constexpr std::size_t kRestoreRemoteSize = 256;
constexpr std::size_t kRestoreLocalSize = 10;

enum RestoreKind : uint16_t { kRestoreEmpty = 0, kRestoreDrive = 1, kRestorePort = 3 };
enum RestoreAction : uint16_t {
  kRestoreConnect = 0,  // not connected: connect
  kRestoreConnectedElsewhere = 1,
  kRestoreNoDirectory = 2,  // connected as listed, the listed directory cannot be entered
};

struct RestoreEntry {
  uint16_t kind = kRestoreEmpty;
  uint16_t action = kRestoreConnect;
  std::string local;   // the key: F: or LPT1:
  std::string remote;  // the listed value, cut at 256 characters
};

// The keys the 256-byte key list holds, in file order (a key that does not fit whole is
// left out with all after it).
std::vector<std::string> keysInBlock(const std::vector<std::string>& keys);

// F: (second character a colon) is a drive; LPT1: .. LPT3: (fifth a colon) a port.
uint16_t restoreKind(const std::string& key);

// A listed value's connection and directory: the part in brackets, else the text up to and
// including the first colon; the directory is the rest after blanks and backslashes. A
// value without brackets or colon is all connection.
void splitPermanentValue(const std::string& value, std::string& connection, std::string& directory);

// What the workstation has for an entry's local name: the WNETGETCONNECTION result and
// remote name, and a way to try changing to a directory of the drive.
struct CurrentConnection {
  uint16_t result = 48;
  std::string remote;
  std::function<bool(const std::string& path)> changeDirectory;  // "F:\DIR"
};

// Whether an entry must be restored and how, or (false) whether it is already right.
bool restoreAction(uint16_t kind, const std::string& local, const std::string& value,
                   const CurrentConnection& now, uint16_t& action);

// The restore table from the [Network] keys in file order and a way to see what each local
// name is connected to now. Entries already right are left out and named in `alreadyRight`
// (their permanent mark is then set by the caller, a port's options restored).
std::vector<RestoreEntry> buildRestoreTable(
    const std::vector<std::pair<std::string, std::string>>& keys,
    const std::function<CurrentConnection(const std::string& local)>& current,
    std::vector<RestoreEntry>* alreadyRight);

// LPTn-OPTIONS: print flags, copies, tab size, timeout seconds, form number, banner text,
// banner name, separated by commas. A field that is missing leaves its byte as it was.
struct PortOptions {
  int fields = 0;  // how many numbers the value held (0..5)
  uint8_t printFlags = 0, copies = 0, tabSize = 0, formNumber = 0;
  uint32_t timeoutSeconds = 0;
  bool hasBannerText = false, hasBannerName = false;
  std::string bannerText, bannerName;
};
PortOptions parsePortOptions(const std::string& value);
// Into the 63-byte capture flags: flags +1, copies +4, tab +2, timeout x 18 ticks +22 (high
// byte first), form +5, banner text +7 ("LST:" when empty; 12 characters and a zero).
void applyPortOptions(const PortOptions& options, uint8_t* captureFlags);
// The 12-byte banner name block of SetBannerName (zero-padded, cut at 12).
std::vector<uint8_t> bannerNameBlock(const std::string& name);
// "LPT1-OPTIONS" .. "LPT3-OPTIONS" for port 0..2.
std::string portOptionsKey(int port);

}  // namespace bvdrv
