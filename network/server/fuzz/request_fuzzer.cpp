// Fuzzes the request dispatcher: each input is a function byte followed by a request
// block, sent on a connection logged in as SUPERVISOR (so that every handler is reached)
// to a server set up once in a temporary folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "network.h"
#include "protocol.h"

namespace {

struct Fixture {
  std::filesystem::path dir;
  std::unique_ptr<brivane::server::Network> net;
  std::unique_ptr<brivane::ServerLink> link;

  Fixture() {
    dir = std::filesystem::temp_directory_path() /
          ("brivane-fuzz-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::remove_all(dir);
    brivane::server::InitOptions o;
    o.server = "FUZZ";
    o.supervisorPassword = "secret";
    o.volumes = {"VOL1"};
    o.queues = {"LASER"};
    std::string error;
    if (!brivane::server::initServer(dir, o, &error)) std::abort();
    net = brivane::server::Network::open(dir, &error);
    link = net->connect("FUZZ", &error);
    if (!link) std::abort();
    login();
  }
  ~Fixture() {
    link.reset();
    net.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void login() {
    brivane::protocol::BlockWriter w;
    w.u8(brivane::protocol::bindery::kLoginPlain).u16(1).name("SUPERVISOR").name("secret");
    std::vector<uint8_t> reply;
    link->request(0xE3, w.finish(), reply);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  if (size < 1) return 0;
  std::vector<uint8_t> block(data + 1, data + size);
  std::vector<uint8_t> reply;
  uint8_t rc = fixture.link->request(data[0], block, reply);
  // A failure never carries a reply.
  if (rc != 0 && !reply.empty()) std::abort();
  if (data[0] == 0xF2 && size > 3 && data[3] == brivane::protocol::service::kLogout) fixture.login();
  return 0;
}
