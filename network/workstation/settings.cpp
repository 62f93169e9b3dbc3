/*
 * Reads and writes the workstation settings file as a small INI text. workstationSettingsPath
 * picks the location from the environment. loadWorkstationSettings parses sections and key=value
 * lines into a WorkstationSettings, and saveWorkstationSettings renders one back and replaces the
 * file whole. Server, user and primary names are upper-cased on load, and digests travel as 32 hex
 * digits read in either case and written in upper case, so a load after a save gives the same
 * bytes. On POSIX the save keeps the folder and file owner-only and works relative to one opened
 * folder descriptor.
 */
#include "settings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell_paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace brivane {
namespace {

// Returns an empty string both for an unset variable and for one set to empty, so callers treat
// the two alike.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Strips blanks, tabs and carriage returns at both ends. The CR matters because lines are read in
// binary mode, so a CRLF file leaves '\r' at each line's end. All-blank input gives an empty
// string.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Needs exactly 32 hex digits in either case, and each pair becomes one byte, high digit first:
// "0a" or "0A" gives 0x0A. On a bad digit it returns false, with the bytes before it already
// written to out.
bool parseDigest(const std::string& hex, std::array<uint8_t, 16>& out) {
  if (hex.size() != 32) return false;
  for (std::size_t i = 0; i < 16; ++i) {
    unsigned v = 0;
    for (std::size_t k = 0; k < 2; ++k) {
      const char c = hex[2 * i + k];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else return false;
    }
    out[i] = static_cast<uint8_t>(v);
  }
  return true;
}

// Inverse of parseDigest in upper case: byte 0x0A becomes "0A", so 16 bytes give 32 characters.
std::string hexDigest(const std::array<uint8_t, 16>& d) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : d) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

}  // namespace

// A non-empty BRIVANE_WORKSTATION is the whole file path. Otherwise HOME=/home/u with no
// XDG_CONFIG_HOME gives /home/u/.config/brivane/workstation.ini, and with no HOME the base is the
// current folder.
std::string workstationSettingsPath() {
  std::string p = env("BRIVANE_WORKSTATION");
  if (!p.empty()) return p;
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = env("HOME");
    if (home.empty()) home = ".";
    config = home + "/.config";
  }
  return config + "/brivane/workstation.ini";
}

bool loadWorkstationSettings(const std::string& path, WorkstationSettings& out,
                             std::string& error) {
  // Starting from defaults leaves fields absent from the file empty; on a false return, out keeps
  // what was parsed before the bad line.
  out = WorkstationSettings{};
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened, for any reason, yields these defaults and true.
  if (!in) return true;  // no settings yet: attached nowhere
  std::string line;
  std::string section;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        error = path + ":" + std::to_string(number) + ": unclosed section";
        return false;
      }
      // "[ Login fs1 ]" keeps "Login fs1" here; it is upper-cased per key line below.
      section = trim(line.substr(1, line.size() - 2));
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      error = path + ":" + std::to_string(number) + ": expected key=value";
      return false;
    }
    // Only the first '=' splits, so a value may contain '='. Keys compare case-insensitively.
    const std::string key = upperCase(trim(line.substr(0, eq)));
    const std::string value = trim(line.substr(eq + 1));
    const std::string sec = upperCase(section);
    if (sec == "WORKSTATION" && key == "SERVERS") {
      std::stringstream ss(value);
      std::string item;
      // "fs1, ,FS2" gives FS1 and FS2. Empty items are dropped, and a later Servers line appends
      // rather than replaces.
      while (std::getline(ss, item, ',')) {
        item = upperCase(trim(item));
        if (!item.empty()) out.servers.push_back(item);
      }
    } else if (sec == "WORKSTATION" && key == "PRIMARY") {
      out.primary = upperCase(value);
    } else if (sec.compare(0, 6, "LOGIN ") == 0) {
      const std::string server = trim(sec.substr(6));
      // operator[] creates the entry on the section's first key line of any name, so a section
      // with only other keys still yields a login with an empty user and a zero digest.
      KeptLogin& k = out.logins[server];
      if (key == "USER") {
        k.user = upperCase(value);
      } else if (key == "DIGEST" && !parseDigest(value, k.digest)) {
        error = path + ":" + std::to_string(number) + ": the digest is not 32 hex digits";
        return false;
      }
    }
  }
  return true;
}

bool saveWorkstationSettings(const std::string& path, const WorkstationSettings& s,
                             std::string& error) {
  std::ostringstream text;
  text << "; The workstation's attachments and kept logins (brivane login / logout).\n";
  text << "[Workstation]\nServers=";
  // Joined with commas and no blanks, e.g. FS1,FS2, which the loader splits back.
  for (std::size_t i = 0; i < s.servers.size(); ++i) text << (i ? "," : "") << s.servers[i];
  text << "\nPrimary=" << s.primary << "\n";
  for (const auto& [server, login] : s.logins) {
    text << "\n[Login " << server << "]\nUser=" << login.user
         << "\nDigest=" << hexDigest(login.digest) << "\n";
  }
  const std::string data = text.str();
  // "a/b/w.ini" gives folder "a/b" and name "w.ini"; a bare name uses folder ".".
  const auto slash = path.find_last_of("/\\");
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string temp = name + ".new";
#ifndef _WIN32
  // The folder and the file are the owner's alone: the file holds login digests. Every
  // step works on the folder as opened once, and no link is followed: a link planted at
  // the folder, the file or the temporary name would send the digest elsewhere.
  std::string partial;
  // "/h/.config/brivane" tries /h, /h/.config and /h/.config/brivane, each 0700. Results are not
  // checked here, because the open below decides, and existing folders keep their mode.
  for (std::size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      partial = dir.substr(0, i);
      if (!partial.empty()) mkdir(partial.c_str(), 0700);
    }
  }
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    error = "cannot open the workstation folder " + dir + " (a link is not taken)";
    return false;
  }
  struct stat st;
  // Ownership is judged on the opened descriptor, not on the path again.
  if (fstat(folder, &st) != 0 || st.st_uid != geteuid()) {
    ::close(folder);
    error = "the workstation folder " + dir + " is not yours: refused";
    return false;
  }
  if ((st.st_mode & 077) != 0 && fchmod(folder, 0700) != 0) {
    ::close(folder);
    error = "the workstation folder " + dir + " is open to others and cannot be made private";
    return false;
  }
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  // O_EXCL with O_NOFOLLOW makes the open fail rather than reuse or follow whatever sits at the
  // temporary name.
  int fd = ::openat(folder, temp.c_str(), flags, 0600);
  if (fd < 0 && errno == EEXIST) {
    // Left by a crash, or planted: removed (a link as the link itself), then made anew.
    ::unlinkat(folder, temp.c_str(), 0);
    fd = ::openat(folder, temp.c_str(), flags, 0600);
  }
  if (fd < 0) {
    ::close(folder);
    error = "cannot write " + dir + "/" + temp;
    return false;
  }
  // A short write counts as failure; fsync makes the data durable before the rename exposes it.
  const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()) &&
                  ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  const bool renamed = ok && closed && ::renameat(folder, temp.c_str(), folder, name.c_str()) == 0;
  // On any failure the temporary file is removed; the folder fsync then makes the rename itself
  // durable.
  if (!renamed) ::unlinkat(folder, temp.c_str(), 0);
  ::fsync(folder);
  ::close(folder);
  if (!renamed) {
    error = "cannot write " + path;
    return false;
  }
#else
  const std::string tempPath = dir + "/" + temp;
  // A leftover temporary file is removed; the new one is made exclusively.
  std::remove(tempPath.c_str());
  const int fd = ::_open(tempPath.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                         _S_IREAD | _S_IWRITE);
  bool ok = fd >= 0;
  if (ok) {
    ok = ::_write(fd, data.data(), static_cast<unsigned>(data.size())) ==
         static_cast<int>(data.size());
    ok = ::_close(fd) == 0 && ok;
  }
  // The target is removed first because the C rename on Windows does not replace an existing file.
  if (ok) std::remove(path.c_str());
  if (!ok || std::rename(tempPath.c_str(), path.c_str()) != 0) {
    std::remove(tempPath.c_str());
    error = "cannot write " + path;
    return false;
  }
#endif
  return true;
}

}  // namespace brivane
