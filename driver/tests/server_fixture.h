// A driver on a workstation of real servers, in-process: a fresh network folder with FS1
// (volumes SYS and VOL1, queues LASER and PLOTTER, SUPERVISOR's password "secret", user
// JDOE with password "pw") and the shell attached and logged in to FS1 as SUPERVISOR.
// Native only: the server is.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "driver_fixture.h"
#include "network.h"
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

}  // namespace test
}  // namespace bvdrv
