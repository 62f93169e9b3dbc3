/*
 * Reads the restore settings from the driver's INI file and builds the restore table from WIN.INI
 * [Network]. For each listed local name it asks wnetGetConnection what that name is connected to
 * now. buildRestoreTable decides each entry; entries reported as already right get their permanent
 * mark here, and a port also gets its capture options restored. The remaining entries are returned
 * for the dialog, and changeDirectory (DOS function 3Bh) is passed in as the way to test a listed
 * directory.
 */
#include "restore.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "caller_block.h"
#include "connections.h"
#include "errors.h"
#include "profile.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {

namespace {

constexpr int32_t kMaxDisplaySeconds = 60;
constexpr std::size_t kRemoteRoom = 400;

// Drive keys index permDrives by letter, so F: sets permDrives[5]; port keys index permPorts by
// port number minus one, so LPT2: sets permPorts[1] and restores the options of port 1.
void markPermanent(Driver& d, const RestoreEntry& e) {
  if (e.kind == kRestoreDrive) {
    d.permDrives[static_cast<std::size_t>(std::toupper(static_cast<unsigned char>(e.local[0])) -
                                          'A')] = 1;
  } else if (const int port = portNumber(e.local); port != 0) {
    d.permPorts[static_cast<std::size_t>(port - 1)] = 1;
    restorePortOptions(d, port - 1);
  }
}

}  // namespace

RestoreSettings readRestoreSettings(Driver& d) {
  const std::string ini = driverIniPath(d);
  RestoreSettings s;
  s.force = velm::readProfileInt("Options", "ForceRestore", 0, ini) != 0;
  const int32_t seconds = velm::readProfileInt("Options", "RestoreDisplayTimeout", 1, ini);
  // Out-of-range seconds are clamped before the conversion to milliseconds: -5 gives 0, and 90
  // gives 60000.
  s.displayMs = static_cast<uint32_t>(std::clamp<int32_t>(seconds, 0, kMaxDisplaySeconds)) * 1000u;
  return s;
}

bool changeDirectory(Driver& d, const std::string& path) {
  brivane::dos::CallerBlock b(d.dos, path.size() + 1);
  if (!b.ok()) return false;
  // The terminating zero is copied too, since DOS reads the path as a zero-terminated string.
  std::memcpy(b.data(), path.c_str(), path.size() + 1);
  Regs r;
  r.ax = 0x3B00;
  r.ds = b.ptr().seg;
  r.dx = b.ptr().off;
  d.dos.int21(r);
  // DOS signals failure with the carry flag.
  return !r.carry();
}

std::vector<RestoreEntry> restoreTable(Driver& d) {
  velm::ProfileFile win;
  if (!win.load(winIniPath(d))) return {};
  std::vector<std::pair<std::string, std::string>> keys;
  for (const std::string& key : keysInBlock(win.keyNames("Network"))) {
    keys.push_back({key, win.getString("Network", key, "", kRestoreRemoteSize + 1)});
  }
  auto current = [&d](const std::string& local) {
    CurrentConnection now;
    char remote[kRemoteRoom];
    uint16_t size = sizeof remote;
    now.result = wnetGetConnection(d, local.c_str(), remote, size);
    // The remote name is kept only on success; otherwise it stays empty and only the result code
    // is compared.
    if (now.result == WNET_SUCCESS) now.remote = remote;
    now.changeDirectory = [&d](const std::string& path) { return changeDirectory(d, path); };
    return now;
  };
  std::vector<RestoreEntry> right;
  std::vector<RestoreEntry> table = buildRestoreTable(keys, current, &right);
  for (const RestoreEntry& e : right) markPermanent(d, e);
  return table;
}

}  // namespace bvdrv
