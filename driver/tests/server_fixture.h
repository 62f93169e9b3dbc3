// A driver on a workstation of real servers, in-process: a fresh network folder with FS1
// (volumes SYS and VOL1, queues LASER and PLOTTER, SUPERVISOR's password "secret", user
// JDOE with password "pw") and the shell attached and logged in to FS1 as SUPERVISOR.
// Native only: the server is.
#pragma once

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "connections.h"
#include "driver_fixture.h"
#include "errors.h"
#include "network.h"
#include "requests.h"
#include "shell.h"

namespace bvdrv {
namespace test {

class FolderConnector : public brivane::ServerConnector {
 public:
  explicit FolderConnector(const fs::path& folder)
      : network_(brivane::server::Network::open(folder)) {}
  uint8_t connect(const std::string& name, std::unique_ptr<brivane::ServerLink>& link) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!network_) return brivane::kConnectUnreachable;
    link = network_->connect(name);
    return link ? 0 : brivane::kConnectNoSuchServer;
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<brivane::server::Network> network_;
};

struct ServerWorkstation {
  fs::path folder;
  std::unique_ptr<FolderConnector> connector;
  std::unique_ptr<brivane::Shell> shell;
  std::unique_ptr<brivane::dos::WorkstationDos> dos;
  RecordingPlatform platform;
  std::unique_ptr<Driver> driver;
  uint8_t fs1 = 0;

  // `extendedDirectory` false: FS1 offers only the old-style file requests.
  explicit ServerWorkstation(Mode mode, bool extendedDirectory = true) {
    std::random_device rd;
    folder =
        fs::temp_directory_path() / ("bvdrv-net-" + std::to_string(rd()) + std::to_string(rd()));
    fs::remove_all(folder);
    brivane::server::InitOptions o;
    o.server = "FS1";
    o.supervisorPassword = "secret";
    o.volumes = {"VOL1"};
    o.queues = {"LASER", "PLOTTER"};
    o.extendedDirectory = extendedDirectory;
    std::string error;
    EXPECT_TRUE(brivane::server::initServer(folder, o, &error)) << error;
    connector = std::make_unique<FolderConnector>(folder);
    shell = std::make_unique<brivane::Shell>(*connector);
    EXPECT_EQ(shell->attach("FS1", fs1), 0);
    EXPECT_EQ(shell->login(fs1, "SUPERVISOR", "secret"), 0);
    dos = std::make_unique<brivane::dos::WorkstationDos>(shell.get(),
                                                         brivane::dos::MachineSettings{mode, true});
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    platform.windir = freshFolder(std::string(info->test_suite_name()) + "_" + info->name());
    driver = std::make_unique<Driver>(*dos, platform);
  }
  ~ServerWorkstation() {
    driver.reset();
    dos.reset();
    shell.reset();
    connector.reset();
    std::error_code ec;
    fs::remove_all(platform.windir, ec);
    fs::remove_all(folder, ec);
  }
  fs::path sys() const { return folder / "FS1" / "volumes" / "SYS"; }
};

// The setup and reset string blocks in the shell's conventional memory (one segment, as
// the shell keeps them), their far addresses put into the capture flags (+45 and +49:
// offset word, then segment word).
inline void putPrinterStrings(ServerWorkstation& w, std::array<uint8_t, 63>& flags,
                       const std::string& setup, const std::string& reset) {
  uint16_t seg = 0;
  ASSERT_TRUE(w.dos->memory().allocate(8, seg));
  const std::pair<std::size_t, const std::string*> strings[] = {{45, &setup}, {49, &reset}};
  uint16_t off = 0;
  for (const auto& [at, text] : strings) {
    uint8_t* block = w.dos->memory().real(seg, off, 4 + text->size());
    ASSERT_NE(block, nullptr);
    block[2] = static_cast<uint8_t>(text->size());
    std::memcpy(block + 4, text->data(), text->size());
    flags[at] = static_cast<uint8_t>(off);
    flags[at + 1] = 0;
    flags[at + 2] = static_cast<uint8_t>(seg);
    flags[at + 3] = static_cast<uint8_t>(seg >> 8);
    off = 0x40;
  }
}

// What WNETGETCONNECTION answers for the device `local` ("-" when it fails).
inline std::string connectionOf(Driver& d, const char* local) {
  char remote[256] = {};
  uint16_t size = sizeof remote;
  return wnetGetConnection(d, local, remote, size) == WNET_SUCCESS ? remote : "-";
}

// The jobs waiting in a queue, in order.
inline std::vector<uint16_t> queueJobs(Driver& d, const ObjectId& queue) {
  std::vector<uint16_t> list;
  EXPECT_EQ(getQueueJobList(d, queue, list), 0);
  return list;
}

}  // namespace test
}  // namespace bvdrv
