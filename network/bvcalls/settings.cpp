/*
 * Finds, reads and writes the workstation settings file, an INI text with a [Workstation] section
 * of servers and primary and one [Login <server>] section per kept login. Loading upper-cases
 * section names, keys and kept values and stops at the first malformed line with a path:line
 * message. Saving builds the whole text first, writes it to a .new file beside the target and
 * renames that over the target; on POSIX it first makes missing folders with owner-only modes.
 */
#include "settings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell_paths.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace brivane {
namespace {

// An unset variable and an empty one both give an empty string, which callers treat as unset.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Strips spaces, tabs and carriage returns from both ends, so CRLF files parse like LF ones; a
// blank line gives an empty string.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Takes exactly 32 hex digits of either case, each pair one byte with the high nibble first:
// "0aFF…" gives 0x0A, 0xFF. On false, out may already be partly written.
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

// The inverse of parseDigest, always in upper case: 16 bytes give 32 characters, and 0x0A gives
// "0A".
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

// Order of choice: BRIVANE_WORKSTATION as a whole path, then XDG_CONFIG_HOME, then HOME/.config,
// then ./.config; with only HOME=/home/a set the result is
// /home/a/.config/brivane/workstation.ini.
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
  // out is reset first, so a file that cannot be opened gives empty settings and success, and a
  // failed load leaves partly filled settings.
  out = WorkstationSettings{};
  std::ifstream in(path, std::ios::binary);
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
      // The name between the brackets is trimmed: "[ Login fs1 ]" gives "Login fs1", upper-cased
      // below to "LOGIN FS1".
      section = trim(line.substr(1, line.size() - 2));
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      error = path + ":" + std::to_string(number) + ": expected key=value";
      return false;
    }
    const std::string key = upperCase(trim(line.substr(0, eq)));
    const std::string value = trim(line.substr(eq + 1));
    const std::string sec = upperCase(section);
    if (sec == "WORKSTATION" && key == "SERVERS") {
      std::stringstream ss(value);
      std::string item;
      while (std::getline(ss, item, ',')) {
        item = upperCase(trim(item));
        if (!item.empty()) out.servers.push_back(item);
      }
    } else if (sec == "WORKSTATION" && key == "PRIMARY") {
      out.primary = upperCase(value);
    } else if (sec.compare(0, 6, "LOGIN ") == 0) {
      const std::string server = trim(sec.substr(6));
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
  // Commas go only between names, so {"FS1","FS2"} gives "Servers=FS1,FS2" and no servers gives
  // "Servers=".
  for (std::size_t i = 0; i < s.servers.size(); ++i) text << (i ? "," : "") << s.servers[i];
  text << "\nPrimary=" << s.primary << "\n";
  for (const auto& [server, login] : s.logins) {
    text << "\n[Login " << server << "]\nUser=" << login.user
         << "\nDigest=" << hexDigest(login.digest) << "\n";
  }
  const std::string data = text.str();
  const auto slash = path.find_last_of("/\\");
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  const std::string temp = path + ".new";
#ifndef _WIN32
  // The folder and the file are the owner's alone: the file holds login digests.
  std::string partial;
  // The loop runs one past the end so the whole folder is made as well as each prefix ending at a
  // slash: "/a/b" tries "/a" then "/a/b", skipping the empty prefix. mkdir results are ignored, so
  // existing folders pass.
  for (std::size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      partial = dir.substr(0, i);
      if (!partial.empty()) mkdir(partial.c_str(), 0700);
    }
  }
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    error = "cannot write " + temp;
    return false;
  }
  // open applies its mode only when it creates the file, so a .new file left with a looser mode is
  // narrowed here.
  fchmod(fd, 0600);
  // The data is flushed to disk before the rename makes it the settings file; a short write or
  // failed flush removes the temporary file and leaves the old settings in place.
  const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()) &&
                  ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    error = "cannot write " + path;
    return false;
  }
#else
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  out << data;
  out.close();
  // The target is removed first because std::rename on Windows does not replace an existing file.
  std::remove(path.c_str());
  if (!out || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path;
    return false;
  }
#endif
  return true;
}

}  // namespace brivane
