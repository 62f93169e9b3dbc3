// Test helper: a network folder for the Windows program's run under Wine. Creates
// server FS1 (volume VOL1, SUPERVISOR's password from the given file) with the users
// JDOE and ABCDEFGHIJKL and their home directories VOL1:HOME\JDOE and
// VOL1:HOME\ABCDEFGH, the state an adding run leaves behind.
//   pellixor_make_network NETDIR PASSWORD_FILE
#include <cstdio>
#include <fstream>
#include <string>

#include "bvcalls.h"
#include "network.h"
#include "workstation.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pellixor_make_network NETDIR PASSWORD_FILE\n");
    return 2;
  }
  std::string password;
  std::getline(std::ifstream(argv[2]), password);
  brivane::server::InitOptions options;
  options.server = "FS1";
  options.supervisorPassword = password;
  options.volumes = {"VOL1"};
  std::string error;
  if (!brivane::server::initServer(argv[1], options, &error)) {
    std::fprintf(stderr, "init: %s\n", error.c_str());
    return 1;
  }
  brivane::NetConfig config;
  config.kind = brivane::NetConfig::Kind::dir;
  config.path = argv[1];
  auto workstation = brivane::startWorkstation(config, {}, error);
  if (!workstation) {
    std::fprintf(stderr, "workstation: %s\n", error.c_str());
    return 1;
  }
  brivane::setCurrentWorkstation(std::move(workstation));
  brivane::Shell& shell = *brivane::currentWorkstation()->shell;
  uint8_t id = 0;
  if (shell.attach("FS1", id) != 0 || shell.login(id, "SUPERVISOR", password) != 0) {
    std::fprintf(stderr, "login failed\n");
    return 1;
  }
  uint16_t rc = BVCREATEDIRECTORY(id, 0, "VOL1:HOME", 0xFF);
  for (const char* user : {"JDOE", "ABCDEFGHIJKL"}) {
    const std::string home = "VOL1:HOME\\" + std::string(user).substr(0, 8);
    rc = static_cast<uint16_t>(rc | BVCREATEOBJECT(id, user, 0x0100, 0, 0x31) |
                               BVCREATEDIRECTORY(id, 0, home.c_str(), 0xFF));
  }
  brivane::setCurrentWorkstation(nullptr);
  if (rc != 0) std::fprintf(stderr, "creating the accounts failed\n");
  return rc == 0 ? 0 : 1;
}
