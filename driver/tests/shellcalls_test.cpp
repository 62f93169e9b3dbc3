// The internal shell calls in each processor mode, against the shell on fake servers.
#include <cstring>

#include "driver_fixture.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

TEST(ShellCalls, InternalCallsInEachMode) {
  // A fresh Workstation is built for each processor mode, so nothing set in one pass carries into
  // the next.
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    test::Workstation w(mode);
    ASSERT_TRUE(loadDriver(*w.driver, 1));

    // The version block is 46 bytes: the two version bytes sit at offsets 2 and 3, and the
    // operating system's name is a NUL-terminated string from offset 6.
    uint8_t version[46] = {};
    getShellVersion(*w.driver, version);
    EXPECT_EQ(version[2], 4);   // BH.BL = 4.10
    EXPECT_EQ(version[3], 10);
    EXPECT_STREQ(reinterpret_cast<char*>(version + 6), "MS-DOS");

    uint8_t flags[63] = {};
    flags[2] = 8;  // tab size
    std::memcpy(flags + 7, "BANNER", 6);
    // The 63-byte block is checked twice, once through the driver's get call and once in the
    // shell's own copy for connection 1, which shows the set call really reaches the shell.
    EXPECT_EQ(setCaptureFlags(*w.driver, 1, flags, 63), 0);
    uint8_t back[63] = {};
    EXPECT_EQ(getCaptureFlags(*w.driver, 1, back, 63), 0);
    EXPECT_EQ(back[2], 8);
    EXPECT_EQ(std::memcmp(back + 7, "BANNER", 6), 0);
    EXPECT_EQ(w.shell->captureFlags(1)[2], 8);

    const uint8_t banner[12] = {'J', 'D', 'O', 'E'};
    EXPECT_EQ(setBannerName(*w.driver, banner), 0);
    uint8_t bannerBack[12] = {};
    EXPECT_EQ(getBannerName(*w.driver, bannerBack), 0);
    EXPECT_EQ(std::memcmp(bannerBack, banner, 12), 0);

    EXPECT_EQ(setCaptureQueue(*w.driver, 0, 0x00AB0001), 0);
    // The queue's object id is stored high byte first at offset 57 of connection 0's capture
    // flags.
    EXPECT_EQ(fromHighFirst(w.shell->captureFlags(0).data() + 57), 0x00AB0001u);

    EXPECT_EQ(redirectDevice(*w.driver, 4, "G:", "FS1/SYS:PUBLIC"), 0);
    // Drive G is index 6 when A counts as 0, and its entry names connection 1.
    EXPECT_EQ(getDriveConnectionTable(*w.driver)[6], 1);
    EXPECT_EQ(redirectDevice(*w.driver, 4, "G:", "FS1/SYS:PUBLIC"), 85) << "already redirected";
    EXPECT_EQ(getDirectoryHandle(*w.driver, 6) >> 8 & 1, 1);
    EXPECT_EQ(cancelRedirection(*w.driver, "G:"), 0);
    // A second cancel answers 15 because G is no longer redirected.
    EXPECT_EQ(cancelRedirection(*w.driver, "G:"), 15);

    uint8_t search[16];
    // Filling the buffer with 0xCC lets the test tell an untouched buffer from one the call wrote.
    std::memset(search, 0xCC, sizeof search);
    getSearchDriveVector(*w.driver, search);
    EXPECT_NE(search[0], 0xCC) << "the vector came back";

    setPrimaryConnection(*w.driver, 1);
    EXPECT_EQ(getPrimaryConnection(*w.driver), 1);
    setPreferredConnection(*w.driver, 1);
    EXPECT_EQ(getPreferredConnection(*w.driver), 1);
    EXPECT_EQ(getDefaultConnection(*w.driver), 1);
    EXPECT_EQ(getRootDepth(*w.driver, 3), 0xFF);
  }
}

}  // namespace
}  // namespace bvdrv
