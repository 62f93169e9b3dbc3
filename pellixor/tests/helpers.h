// Shared pieces of the batch runner's tests: a scratch folder the program starts in, an
// in-memory stand-in for the client library's drive table (so the mapping rules run in
// both builds), batch files for the build's interpreter, and whole-file reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drives.h"
#include "consoles.h"
#include "newmain.h"
#include "templfile.h"
#include "templfmt.h"
#include "templrec.h"
#include "wgeneral.h"

namespace velm::pellixor::testing {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Lines as this program writes them to its reports: each ends in CR CR LF.
inline std::string reportLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\r\n";
  return bytes;
}

// The created-accounts report as the adding run writes it: the heading, the dashes and
// the account lines (username, last, first, middle, template; password, server, extra
// are added).
inline std::string createdReport(const std::vector<std::vector<std::string>>& accounts) {
  std::string text =
      "USERNAME       \tLAST NAME      \tFIRST          \tMIDDLE         \tDEPARTMENT     \t"
      "PASSWORD            \tSERVER NAME    \tEXTRA\r\n"
      "---------------\t---------------\t---------------\t---------------\t---------------\t"
      "--------------------\t---------------\t-----\r\n";
  for (const auto& a : accounts) {
    for (std::size_t i = 0; i < a.size(); ++i) text += (i ? "\t" : "") + a[i];
    text += "\r\n";
  }
  return text;
}

// A template file holding `templates` (title, home directory base, batch file).
struct TemplateSpec {
  std::string title;
  std::string dirHome;
  std::string dirBatch;
};
inline void writeTemplates(const fs::path& file, const std::vector<TemplateSpec>& templates) {
  std::string bytes = kTemplVersionMark;
  for (const auto& t : templates) {
    CHANGES rec;
    initCHANGES(&rec);
    copyText(rec.title, sizeof rec.title, t.title);
    rec.fdirHome = t.dirHome.empty() ? 0 : 1;
    copyText(rec.dirHome, sizeof rec.dirHome, t.dirHome);
    rec.fdirBatch = t.dirBatch.empty() ? 0 : 1;
    copyText(rec.dirBatch, sizeof rec.dirBatch, t.dirBatch);
    bytes += formatTemplRecord(rec);
  }
  writeFile(file, bytes);
}

// The program starts in a folder of its own; the test's folder comes back afterwards.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: template files keep paths of at most 79 characters.
    std::random_device random;
    const std::string name = "pxr" + std::to_string(random() % 100000000u);
    start_ = fs::current_path();
    dir_ = fs::temp_directory_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(start_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path path(const std::string& name) const { return dir_ / name; }
  std::string report() const { return readFile(dir_ / "PELLIXOR.RPT"); }
  std::string errorLog() const { return readFile(dir_ / "ERRORLOG.RPT"); }

  fs::path start_;
  fs::path dir_;
};

// A batch file for the build's interpreter that writes "username id" into OUT.TXT in
// the folder it runs in, and ends with `exitCode`.
inline fs::path writeBatchFile(const fs::path& folder, const std::string& stem, int exitCode) {
#ifdef _WIN32
  const fs::path file = folder / (stem + ".BAT");
  writeFile(file, "@echo off\r\necho %1 %2> OUT.TXT\r\nexit /b " + std::to_string(exitCode) +
                      "\r\n");
#else
  const fs::path file = folder / (stem + ".sh");
  writeFile(file, "#!/bin/sh\nprintf '%s %s\\n' \"$1\" \"$2\" > OUT.TXT\nexit " +
                      std::to_string(exitCode) + "\n");
  fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
#endif
  return file;
}

// What OUT.TXT of writeBatchFile holds for these arguments.
inline std::string batchOutput(const std::string& username, const std::string& id) {
#ifdef _WIN32
  return username + " " + id + "\r\n";
#else
  return username + " " + id + "\n";
#endif
}

// The client library's drive operations in memory: one server with its users, drive
// letters leading to "VOL:DIR" paths, each path a host folder below `root`. A call
// named in `failing` fails with `failCode`.
class FakeDrives : public DriveClient {
 public:
  explicit FakeDrives(fs::path root) : root_(std::move(root)) {}

  std::string server = "FS1";
  uint16_t conn = 1;
  std::map<std::string, uint32_t> users;  // name -> id as stored (high byte first)
  std::map<uint16_t, std::pair<uint16_t, std::string>> drives;  // number -> conn, path
  std::set<std::string> failing;  // "setDriveBase", "setDriveBase#2", "getDrivePath", ...
  uint16_t failCode = 0x8801;
  std::vector<std::string> calls;

  uint16_t init() override { return 0; }
  uint16_t connectionHandle(const std::string& name, uint16_t& c) override {
    c = 0;
    if (name != server) return 0x8801;
    c = conn;
    return 0;
  }
  uint16_t objectId(uint16_t, const std::string& username, uint32_t& id) override {
    if (fails("objectId")) return failCode;
    auto it = users.find(username);
    if (it == users.end()) return 0x89FC;
    id = it->second;
    return 0;
  }
  uint16_t setDriveBase(uint16_t drive, uint16_t c, const std::string& path) override {
    if (fails("setDriveBase")) return failCode;
    if (drives.count(drive)) return kBvDriveInUse;
    drives[drive] = {c, path};
    return 0;
  }
  uint16_t getDrivePath(uint16_t drive, uint16_t& c, std::string& path) override {
    if (fails("getDrivePath")) return failCode;
    auto it = drives.find(drive);
    if (it == drives.end()) return 15;
    c = it->second.first;
    path = it->second.second;
    return 0;
  }
  uint16_t deleteDriveBase(uint16_t drive) override {
    if (fails("deleteDriveBase")) return failCode;
    return drives.erase(drive) ? 0 : 15;
  }
  uint16_t resolvePath(const std::string& networkPath, std::string& hostPath) override {
    calls.push_back("resolvePath " + networkPath);
    if (networkPath.size() < 2 || networkPath[1] != ':') return 0x899C;
    auto it = drives.find(static_cast<uint16_t>(networkPath[0] - 'A' + 1));
    if (it == drives.end()) return 0x899C;
    hostPath = hostFolder(it->second.second + networkPath.substr(2)).string();
    return 0;
  }

  // The host folder of "VOL:DIR\SUB" (created on demand by the tests).
  fs::path hostFolder(const std::string& networkPath) const {
    std::string relative;
    for (char c : networkPath) relative += (c == ':' || c == '\\') ? '/' : c;
    fs::path p = root_;
    std::stringstream parts(relative);
    for (std::string part; std::getline(parts, part, '/');) {
      if (!part.empty()) p /= part;
    }
    return p;
  }

 private:
  bool fails(const std::string& call) {
    const int n = ++counts_[call];
    calls.push_back(call);
    return failing.count(call) || failing.count(call + "#" + std::to_string(n));
  }
  fs::path root_;
  std::map<std::string, int> counts_;
};

// Object ids as the library stores them: the bytes high first in memory.
inline uint32_t storedId(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  uint32_t id = 0;
  const uint8_t bytes[4] = {b0, b1, b2, b3};
  std::memcpy(&id, bytes, sizeof id);
  return id;
}

}  // namespace velm::pellixor::testing
