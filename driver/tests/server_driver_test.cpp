// The driver against real servers in-process: what needs a server's own answers.
#include "netpaths.h"
#include "print_jobs.h"
#include "shellcalls.h"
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

TEST(DriverOnServer, FindQueue) {
  ServerWorkstation w(Mode::real);
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  setPreferredConnection(*w.driver, 0);
  uint16_t connection = 99;
  const ObjectId laser = findQueue(*w.driver, "fs1", "laser", connection);
  EXPECT_FALSE(isZero(laser));
  EXPECT_EQ(connection, w.fs1);
  EXPECT_EQ(getPreferredConnection(*w.driver), w.fs1);
  // No server, or one not attached: the queue is asked of the connection in use.
  EXPECT_EQ(findQueue(*w.driver, "", "LASER", connection), laser);
  EXPECT_EQ(connection, 0);
  EXPECT_EQ(findQueue(*w.driver, "FS9", "LASER", connection), laser);
  EXPECT_EQ(connection, 0);
  EXPECT_NE(findQueue(*w.driver, "FS1", "PLOTTER", connection), laser);
  EXPECT_TRUE(isZero(findQueue(*w.driver, "FS1", "NOSUCH", connection)));
}

}  // namespace
}  // namespace bvdrv
