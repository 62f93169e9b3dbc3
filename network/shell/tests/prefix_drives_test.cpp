// Drives of the Wine prefix: the host folder of a volume path (never outside the
// volume's folder) and the links the redirector makes and removes.
// The links are host links a native shell makes (a Windows shell makes none).
#ifndef _WIN32
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fake_network.h"
#include "prefix_drives.h"
#include "shell.h"
#include "shell_codes.h"

namespace fs = std::filesystem;

namespace brivane {
namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    char pattern[] = "/tmp/prefix_drives_XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// net/FS1/volumes/SYS with PUBLIC, users/jdoe, a link out of the volume and one inside it.
struct Network {
  TempDir dir;
  fs::path net = dir.path / "net";
  fs::path sys = net / "FS1" / "volumes" / "SYS";
  Network() {
    fs::create_directories(sys / "PUBLIC");
    fs::create_directories(sys / "users" / "jdoe");
    fs::create_directories(net / "FS1" / "volumes" / "VOL1");
    fs::create_directories(dir.path / "outside");
    fs::create_directory_symlink(dir.path / "outside", sys / "OUT");
    fs::create_directory_symlink(sys / "PUBLIC", sys / "PUB2");
    std::ofstream(sys / "PUBLIC" / "FILE.TXT") << "x";
  }
};

TEST(PrefixDrives, HostFolderOfAVolumePath) {
  Network n;
  struct Case {
    const char* server;
    const char* path;
    const char* want;  // below the data folder; null: refused
  } cases[] = {
      {"FS1", "SYS:", "FS1/volumes/SYS"},
      {"FS1", "SYS:PUBLIC", "FS1/volumes/SYS/PUBLIC"},
      {"fs1", "sys:Users\\JDOE", "FS1/volumes/SYS/users/jdoe"},
      {"FS1", "SYS:USERS/JDOE", "FS1/volumes/SYS/users/jdoe"},
      {"FS1", "SYS:PUB2", "FS1/volumes/SYS/PUBLIC"},  // a link inside the volume
      {"FS1", "VOL1:", "FS1/volumes/VOL1"},
      {"FS1", "SYS:OUT", nullptr},                     // a link out of the volume
      {"FS1", "SYS:USERS\\..\\..", nullptr},
      {"FS1", "SYS:..", nullptr},
      {"FS1", "SYS:PUBLIC\\FILE.TXT", nullptr},        // not a folder
      {"FS1", "SYS:NOWHERE", nullptr},
      {"FS1", "NOVOL:", nullptr},
      {"FS1", "PUBLIC", nullptr},                      // no volume
      {"FS9", "SYS:", nullptr},
      {"..", "SYS:", nullptr},
      {"FS1/volumes/SYS", "OUT:", nullptr},
      {"FS1", "../../FS1/volumes/SYS:", nullptr},
  };
  const fs::path root = fs::canonical(n.net);
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.server) + " " + k.path);
    fs::path out;
    const bool ok = hostFolderOf(n.net, k.server, k.path, out);
    EXPECT_EQ(ok, k.want != nullptr);
    if (ok && k.want) {
      EXPECT_EQ(out, root / k.want);
    }
  }
}

// The redirector under a prefix: F: becomes dosdevices/f: -> the volume's folder,
// cancelling removes it, a drive the prefix has is refused, an escape maps nothing.
TEST(PrefixDrives, RedirectorMakesAndRemovesTheDrive) {
  Network n;
  const fs::path prefix = n.dir.path / "prefix";
  fs::create_directories(prefix / "dosdevices");
  fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
  setenv("WINEPREFIX", prefix.c_str(), 1);
  setenv("BRIVANE_NET_FOLDER", n.net.c_str(), 1);
  test::FakeNetwork net;
  net.servers["FS1"].address = {0x7F, 0, 0, 1, 0, 0, 0, 0, 0, 5, 0x04, 0x51};
  for (const char* d : {"SYS:USERS/JDOE", "SYS:PUBLIC", "SYS:OUT"}) {
    net.servers["FS1"].directories.insert(d);
  }
  auto shell = std::make_unique<Shell>(net);
  unsetenv("WINEPREFIX");
  unsetenv("BRIVANE_NET_FOLDER");
  uint8_t id = 0;
  ASSERT_EQ(shell->attach("FS1", id), kOk);
  auto call = [&](uint16_t ax, const char* local, const char* remote) {
    ShellRegs r;
    r.ax = ax;
    r.bx = 4;
    ShellBuffers b;
    b.in = reinterpret_cast<const uint8_t*>(local);
    b.inSize = std::strlen(local) + 1;
    if (remote) {
      b.in2 = reinterpret_cast<const uint8_t*>(remote);
      b.in2Size = std::strlen(remote) + 1;
    }
    shell->call(r, b);
    return r.carry ? r.ax : uint16_t{0};
  };
  const fs::path f = prefix / "dosdevices" / "f:";
  ASSERT_EQ(call(0x5F03, "F:", "FS1/SYS:USERS\\JDOE"), 0);
  ASSERT_TRUE(fs::is_symlink(f));
  EXPECT_EQ(fs::read_symlink(f), fs::canonical(n.sys / "users" / "jdoe"));
  EXPECT_EQ(call(0x5F04, "F:", nullptr), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(f)));

  EXPECT_EQ(call(0x5F03, "C:", "FS1/SYS:PUBLIC"), kDosDuplicateRedirection);
  EXPECT_EQ(shell->driveConnectionTable()[2], 0);
  EXPECT_TRUE(fs::is_symlink(prefix / "dosdevices" / "c:"));

  EXPECT_EQ(call(0x5F03, "G:", "FS1/SYS:OUT"), kDosNetworkNameNotFound);
  EXPECT_EQ(shell->driveConnectionTable()[6], 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(prefix / "dosdevices" / "g:")));

  // The drives go with the shell.
  ASSERT_EQ(call(0x5F03, "H:", "FS1/SYS:PUBLIC"), 0);
  ASSERT_TRUE(fs::is_symlink(prefix / "dosdevices" / "h:"));
  shell.reset();
  EXPECT_FALSE(fs::exists(fs::symlink_status(prefix / "dosdevices" / "h:")));
}

}  // namespace
}  // namespace brivane

#endif  // _WIN32
