// The driver against real servers in-process: what needs a server's own answers.
#include "netpaths.h"
#include "server_fixture.h"
#include "startup.h"

namespace bvdrv {
namespace {

using test::ServerWorkstation;

TEST(DriverOnServer, SplitNetworkPathAsksTheDefaultServer) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    ServerWorkstation w(mode);
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    struct Case {
      const char* path;
      const char* server;
      const char* volumePath;
    } cases[] = {
        {"VOL1:HOME\\JDOE", "FS1", "VOL1:HOME/JDOE"},
        {"PUBLIC\\UTIL", "FS1", "SYS:PUBLIC/UTIL"},
        {"\\\\FS2\\VOL1\\X", "FS2", "VOL1:X"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      std::string server, volumePath;
      splitNetworkPath(*w.driver, c.path, server, volumePath);
      EXPECT_EQ(server, c.server);
      EXPECT_EQ(volumePath, c.volumePath);
    }
  }
}

}  // namespace
}  // namespace bvdrv
