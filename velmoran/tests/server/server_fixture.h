// A fresh network for the account operations: a data folder holding server FS1 (volumes
// SYS and VOL1, SUPERVISOR's password SECRET), opened in-process and installed as the
// program's workstation, attached and logged in as SUPERVISOR. The test runs in its own
// current directory (reports and the error log land there) with a program state whose
// `gconn` is FS1's connection.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adding.h"
#include "bindfunc.h"
#include "bvcalls.h"
#include "network.h"
#include "shell.h"
#include "state.h"
#include "files.h"
#include "scratch_dir.h"
#include "workstation.h"

namespace velm::testing {

class ServerTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::filesystem::path network = dir.path() / "network";
  VelmoranState state;

  void SetUp() override {
    brivane::server::InitOptions o;
    o.server = "FS1";
    o.supervisorPassword = "SECRET";
    o.volumes = {"VOL1"};
    std::string error;
    ASSERT_TRUE(brivane::server::initServer(network, o, &error)) << error;
    auto w = std::make_unique<brivane::Workstation>();
    w->connector = brivane::makeLocalConnector(network.string(), error);
    ASSERT_TRUE(w->connector) << error;
    w->shell = std::make_unique<brivane::Shell>(*w->connector);
    uint8_t id = 0;
    ASSERT_EQ(w->shell->attach("FS1", id), 0);
    ASSERT_EQ(w->shell->login(id, "SUPERVISOR", "SECRET"), 0);
    brivane::setCurrentWorkstation(std::move(w));
    state.gconn = id;
    state.serverInUse = "FS1";
  }
  void TearDown() override { brivane::setCurrentWorkstation(nullptr); }

  // A user as an adding run makes it, with `fullname` as its IDENTIFICATION.
  void makeUser(const std::string& name, const std::string& fullname = "JOHN DOE") {
    std::strncpy(state.current_data.fullname, fullname.c_str(),
                 sizeof state.current_data.fullname - 1);
    ASSERT_EQ(createUser(state, name, "PASSWORD1"), 0) << name;
  }

  std::vector<uint8_t> readSegment(const std::string& object, uint16_t type,
                                   const std::string& property, uint8_t segment = 1) {
    std::vector<uint8_t> value(128);
    uint16_t rc = BVREADPROPERTYVALUE(state.gconn, object.c_str(), type, property.c_str(),
                                      segment, value.data(), nullptr, nullptr);
    EXPECT_EQ(rc, 0) << object << " " << property;
    return value;
  }
  void writeSegment(const std::string& object, const std::string& property,
                    const std::vector<uint8_t>& value) {
    ASSERT_EQ(BVWRITEPROPERTYVALUE(state.gconn, object.c_str(), kObjectTypeUser,
                                   property.c_str(), 1, value.data(), 0),
              0);
  }

  uint32_t userId(const std::string& name) {
    uint32_t id = 0;
    EXPECT_EQ(getUserObjectID(state, name, id), 0) << name;
    return id;
  }

  // The host path of a network path on FS1.
  std::filesystem::path hostPath(const std::string& networkPath) {
    char buffer[1024] = {};
    EXPECT_EQ(BVRESOLVEPATH(("FS1/" + networkPath).c_str(), buffer, sizeof buffer), 0)
        << networkPath;
    return buffer;
  }

  // The error log's lines (CR LF ended on disk).
  std::vector<std::string> errorLog() {
    std::vector<std::string> lines;
    const std::string bytes = readBytes(dir.path() / "ERRORLOG.RPT");
    std::size_t start = 0;
    while (start < bytes.size()) {
      std::size_t end = bytes.find("\r\n", start);
      if (end == std::string::npos) end = bytes.size();
      lines.push_back(bytes.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
};

}  // namespace velm::testing
