// A fresh network for the selection, list, delete and directory removal tests: a data
// folder with server FS1 (volumes SYS and VOL1), reached in-process, the program's
// workstation attached and logged in as SUPERVISOR, and a work directory for the
// reports. Helpers make users, groups and trustee directories as account creation
// leaves them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "acctrec.h"
#include "bindfunc.h"
#include "bvcalls.h"
#include "network.h"
#include "recorders.h"
#include "shell.h"
#include "state.h"
#include "files.h"
#include "scratch_dir.h"
#include "workstation.h"

namespace velm::testing {

// Each test gets its own server folder and workstation, built in SetUp and dropped in TearDown.
// The fields are shared with derived tests: `state` holds the connection that every helper passes,
// and it points at `window` and `boxes`, so those two must live as long as any run the test
// starts.
class SelectNetwork : public ::testing::Test {
 protected:
  // Named from two random_device draws under the system temp directory, so concurrent or leftover
  // runs do not share a server; TearDown removes it.
  std::filesystem::path folder;
  // The reports and the error log are read from here by file(), lines() and the derived tests.
  ScratchDir work;
  VelmoranState state;
  RecordingProgressWindow window;
  RecordingMessageBoxes boxes;

  void SetUp() override {
    std::random_device rd;
    folder = std::filesystem::temp_directory_path() /
             ("velm-select-net-" + std::to_string(rd()) + std::to_string(rd()));
    brivane::server::InitOptions o;
    o.server = "FS1";
    o.supervisorPassword = "SECRET";
    o.volumes = {"VOL1"};
    std::string error;
    // Only VOL1 is listed, yet the tests find both SYS and VOL1. A failed ASSERT in SetUp ends the
    // test before its body runs.
    ASSERT_TRUE(brivane::server::initServer(folder, o, &error)) << error;
    brivane::NetConfig config;
    config.kind = brivane::NetConfig::Kind::dir;
    config.path = folder.string();
    auto w = brivane::startWorkstation(config, {}, error);
    ASSERT_TRUE(w) << error;
    brivane::setCurrentWorkstation(std::move(w));
    brivane::Shell& shell = *brivane::currentWorkstation()->shell;
    uint8_t id = 0;
    // attach returns 0 on success and writes the connection number into `id`, which login then
    // uses.
    ASSERT_EQ(shell.attach("FS1", id), 0);
    ASSERT_EQ(shell.login(id, "SUPERVISOR", "SECRET"), 0);
    uint16_t conn = 0;
    // The connection that the BV call layer sees as primary is read back here. state.gconn takes
    // it, and every BV call below passes that value.
    ASSERT_EQ(BVGETPRIMARYCONNECTIONID(&conn), 0);
    state.gconn = conn;
    state.ghWnd = &window;
    state.messageBoxes = &boxes;
    // Fills state.runs so that WINmassMode dispatches to the program's own runs.
    installRunFunctions(state.runs);
  }
  void TearDown() override {
    // The workstation is released before its folder is deleted. The error_code overload of
    // remove_all keeps a failed deletion from throwing out of TearDown.
    brivane::setCurrentWorkstation(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // A user as account creation makes one: LOGIN_CONTROL (grace logins unlimited, never
  // logged in), IDENTIFICATION with `fullname`, GROUPS_I'M_IN, SECURITY_EQUALS.
  void makeUser(const std::string& name, const std::string& fullname = "") {
    const char* n = name.c_str();
    // An ASSERT inside these void helpers returns only from the helper and the calling test goes
    // on, so a failed step leaves a partly built user.
    ASSERT_EQ(BVCREATEOBJECT(state.gconn, n, kObjectTypeUser, 0, 0x31), 0) << name;
    LOGIN_CONTROL_RECORD login{};
    login.graceLoginsRemaining = 0xFF;
    login.graceLoginsAllowed = 0xFF;
    // LOGIN_CONTROL is created empty and then filled by writeLogin with the record built above,
    // which is all zero except the two grace counts.
    ASSERT_EQ(BVCREATEPROPERTY(state.gconn, n, kObjectTypeUser, "LOGIN_CONTROL", 0, 0x31), 0);
    writeLogin(name, login);
    // The two membership properties take flag 2 where the others take 0. join() later adds groups
    // to both with BVADDOBJECTTOSET, which needs them to exist.
    ASSERT_EQ(BVCREATEPROPERTY(state.gconn, n, kObjectTypeUser, "GROUPS_I'M_IN", 2, 0x31), 0);
    ASSERT_EQ(BVCREATEPROPERTY(state.gconn, n, kObjectTypeUser, "SECURITY_EQUALS", 2, 0x32), 0);
    if (!fullname.empty()) {
      ASSERT_EQ(BVCREATEPROPERTY(state.gconn, n, kObjectTypeUser, "IDENTIFICATION", 0, 0x31), 0);
      // The name goes into a zeroed 128-byte segment and is cut at 127 bytes, so the segment ends
      // in at least one zero byte; a 200-character name keeps its first 127.
      uint8_t value[128] = {};
      std::memcpy(value, fullname.data(), std::min<std::size_t>(fullname.size(), 127));
      ASSERT_EQ(BVWRITEPROPERTYVALUE(state.gconn, n, kObjectTypeUser, "IDENTIFICATION", 1,
                                     value, 0),
                0);
    }
  }
  // Reads segment 1 into a zeroed buffer and copies the record from its start. The read is checked
  // with EXPECT, so a failed read records a failure and still returns a record made from zero
  // bytes.
  LOGIN_CONTROL_RECORD readLogin(const std::string& name) {
    uint8_t value[128] = {};
    EXPECT_EQ(BVREADPROPERTYVALUE(state.gconn, name.c_str(), kObjectTypeUser, "LOGIN_CONTROL", 1,
                                  value, nullptr, nullptr),
              0);
    LOGIN_CONTROL_RECORD r;
    std::memcpy(&r, value, sizeof r);
    return r;
  }
  // Writes the record back as segment 1. The setters below read the record, change one field and
  // call this, so the other fields keep their values.
  void writeLogin(const std::string& name, const LOGIN_CONTROL_RECORD& r) {
    uint8_t value[128];
    std::memcpy(value, &r, sizeof value);
    ASSERT_EQ(BVWRITEPROPERTYVALUE(state.gconn, name.c_str(), kObjectTypeUser, "LOGIN_CONTROL",
                                   1, value, 0),
              0);
  }
  // Dates as the server keeps them: year, month, day.
  void setExpiry(const std::string& name, uint8_t m, uint8_t d, uint8_t y) {
    // The year goes in the first byte, then the month, then the day, while the parameters come
    // month, day, year: setExpiry(name, 1, 2, 3) stores 3, 1, 2.
    auto r = readLogin(name);
    r.userExpiryDate[0] = y;
    r.userExpiryDate[1] = m;
    r.userExpiryDate[2] = d;
    writeLogin(name, r);
  }
  // Same byte order as setExpiry. A user who never set it keeps the zeros that makeUser wrote.
  void setLastLogin(const std::string& name, uint8_t m, uint8_t d, uint8_t y) {
    auto r = readLogin(name);
    r.lastLoginDate[0] = y;
    r.lastLoginDate[1] = m;
    r.lastLoginDate[2] = d;
    writeLogin(name, r);
  }
  void setDisabled(const std::string& name) {
    auto r = readLogin(name);
    r.disabled = 1;
    writeLogin(name, r);
  }
  // True only when BVGETOBJECTID returns 0. Any error code, not just a missing object, reads as
  // false.
  bool exists(const std::string& name, uint16_t type = kObjectTypeUser) {
    uint32_t id = 0;
    return BVGETOBJECTID(state.gconn, name.c_str(), type, &id) == 0;
  }
  // Goes through the program's own createGroup, so the group is made as the program makes one.
  void makeGroup(const std::string& group) { ASSERT_EQ(createGroup(state, group), 0); }
  // Writes both sides of a membership: the group into the user's GROUPS_I'M_IN and
  // SECURITY_EQUALS, and the user into the group's GROUP_MEMBERS. The user needs the properties
  // that makeUser creates.
  void join(const std::string& user, const std::string& group) {
    const char* u = user.c_str();
    const char* g = group.c_str();
    ASSERT_EQ(BVADDOBJECTTOSET(state.gconn, u, kObjectTypeUser, "GROUPS_I'M_IN", g,
                               kObjectTypeGroup), 0);
    ASSERT_EQ(BVADDOBJECTTOSET(state.gconn, u, kObjectTypeUser, "SECURITY_EQUALS", g,
                               kObjectTypeGroup), 0);
    ASSERT_EQ(BVADDOBJECTTOSET(state.gconn, g, kObjectTypeGroup, "GROUP_MEMBERS", u,
                               kObjectTypeUser), 0);
  }
  // A directory on the server (its parents first) with `user` as trustee.
  void makeTrusteeDir(const std::string& path, const std::string& user) {
    ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, path.c_str(), 0x20), 0) << path;
    uint32_t id = 0;
    // The trustee is added by numeric object ID, so the user must already exist.
    ASSERT_EQ(BVGETOBJECTID(state.gconn, user.c_str(), kObjectTypeUser, &id), 0);
    ASSERT_EQ(BVADDTRUSTEE(state.gconn, 0, path.c_str(), id, 0xFB), 0);
  }
  void makeDir(const std::string& path) {
    ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, path.c_str(), 0x20), 0) << path;
  }
  // Turns a network path into its path under the data folder. On failure the EXPECT records it and
  // the zeroed buffer gives an empty path.
  std::filesystem::path host(const std::string& networkPath) {
    char buffer[4096] = {};
    EXPECT_EQ(BVRESOLVEPATH(networkPath.c_str(), buffer, sizeof buffer), 0) << networkPath;
    return buffer;
  }
  std::string file(const std::string& name) { return readBytes(work.path() / name); }
  // Splits on LF and drops every CR wherever it stands, so CR LF and LF files read alike. A last
  // line without a line feed is kept, but a trailing empty line is not: "a\r\nb" gives {"a", "b"},
  // and "a\r\n\r\n" gives {"a", ""}.
  std::vector<std::string> lines(const std::string& name) {
    std::vector<std::string> out;
    std::string text = file(name), line;
    for (char c : text) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else if (c != '\r') {
        line += c;
      }
    }
    if (!line.empty()) out.push_back(line);
    return out;
  }
};

// Pads with blanks on the right up to `width`. Longer text comes back whole, not cut: pad("ANN",
// 15) is ANN followed by 12 blanks.
inline std::string pad(const std::string& text, std::size_t width) {
  std::string out = text;
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

}  // namespace velm::testing
