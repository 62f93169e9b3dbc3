// The current drive and directories of the workstation, and making and removing
// directories: local drives are host folders, network drives lead through the shell to
// the server volume's folder (resolver.h). Paths are DOS paths: a drive letter, "\\" or
// "/" as separators, "." and "..", at most 128 characters.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "net_config.h"
#include "resolver.h"
#include "shell.h"
#include "workstation_dos.h"

namespace brivane {
namespace dos {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidDrive = 15;
constexpr uint16_t kCurrentDirectory = 16;
constexpr std::size_t kPathRoom = 128;
constexpr std::size_t kCurrentDirRoom = 64;

bool separator(char c) { return c == '\\' || c == '/'; }

void fail(Regs& r, uint16_t error) {
  r.ax = error;
  r.setCarry(true);
}

}  // namespace

bool WorkstationDos::validDrive(uint8_t drive) const {
  // A..Z, and for the shell's temporary drives the six after Z.
  if (drive >= 32) return false;
  if (shell_ && shell_->driveConnectionTable()[drive] != 0) return true;
  if (drive >= 26) return false;
  return settings_.localDrives.count(static_cast<char>('A' + drive)) != 0;
}

bool WorkstationDos::resolvePath(const std::string& text, uint8_t& drive, std::string& below,
                                 std::string& host, uint16_t& error) {
  std::string rest = text;
  drive = currentDrive_;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(rest[0])) - 'A');
    rest = rest.substr(2);
  }
  if (!validDrive(drive)) {
    error = kInvalidDrive;
    return false;
  }
  std::vector<std::string> parts;
  if (rest.empty() || !separator(rest[0])) {
    // Relative to the drive's current directory.
    std::string part;
    for (char c : currentDirs_[drive] + "\\") {
      if (c == '\\') {
        if (!part.empty()) parts.push_back(part);
        part.clear();
      } else {
        part += c;
      }
    }
  }
  std::string part;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && !separator(rest[i])) {
      part += rest[i];
      continue;
    }
    if (part == "..") {
      if (parts.empty()) {
        error = kPathNotFound;
        return false;
      }
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  }
  below.clear();
  for (const std::string& p : parts) below += (below.empty() ? "" : "\\") + p;
  // A drive the shell maps is the network's, whatever the local drive of that letter.
  const bool network = shell_ && shell_->driveConnectionTable()[drive] != 0;
  const auto local = settings_.localDrives.find(static_cast<char>('A' + drive));
  if (!network && local != settings_.localDrives.end()) {
    host = local->second;
    for (const std::string& p : parts) host += "/" + p;
    return true;
  }
  const std::string path = std::string(1, static_cast<char>('A' + drive)) + ":\\" + below;
  if (resolveNetworkPath(*shell_, path, host) != 0) {
    error = kPathNotFound;
    return false;
  }
  host = hostPathForProgram(host);  // the volume's folder as this program reaches it
  return true;
}

void WorkstationDos::dosDirectories(Regs& r, Addressing how) {
  r.setCarry(false);
  switch (r.ah()) {
    case 0x19:
      r.setAl(currentDrive_);
      return;
    case 0x0E:
      if (validDrive(r.dl())) {
        currentDrive_ = r.dl();
        if (shell_) shell_->setCurrentDrive(currentDrive_);
      }
      r.setAl(26);
      return;
    case 0x47: {
      const uint8_t drive = r.dl() == 0 ? currentDrive_ : static_cast<uint8_t>(r.dl() - 1);
      uint8_t* out = address(how, r.ds, r.si, kCurrentDirRoom);
      if (!validDrive(drive) || !out) return fail(r, kInvalidDrive);
      const std::string& dir = currentDirs_[drive];
      const std::size_t n = std::min(dir.size(), kCurrentDirRoom - 1);
      std::memcpy(out, dir.data(), n);
      out[n] = 0;
      return;
    }
    default:
      break;
  }
  // 39h, 3Ah, 3Bh: a path at DS:DX.
  const std::size_t room = std::min(addressRoom(how, r.ds, r.dx), kPathRoom);
  const uint8_t* p = room ? address(how, r.ds, r.dx, room) : nullptr;
  if (!p) return fail(r, kPathNotFound);
  const std::string text(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), room));
  uint8_t drive = 0;
  std::string below, host;
  uint16_t error = 0;
  if (!resolvePath(text, drive, below, host, error)) return fail(r, error);
  std::error_code ec;
  switch (r.ah()) {
    case 0x3B:
      if (!fs::is_directory(host, ec)) return fail(r, kPathNotFound);
      currentDirs_[drive] = below;
      return;
    case 0x39:
      if (below.empty() || fs::exists(host, ec)) return fail(r, kAccessDenied);
      if (!fs::create_directory(host, ec)) return fail(r, kPathNotFound);
      return;
    case 0x3A:
      if (!fs::is_directory(host, ec)) return fail(r, kPathNotFound);
      if (below.empty() || currentDirs_[drive] == below) return fail(r, kCurrentDirectory);
      if (!fs::is_empty(host, ec) || !fs::remove(host, ec)) return fail(r, kAccessDenied);
      return;
    default:
      return;
  }
}

}  // namespace dos
}  // namespace brivane
