// The one start-up of both front ends, on a workstation attached to FS1, and the
// new-group logic both front ends share.
#include <gtest/gtest.h>

#include "files.h"
#include "newgroup.h"
#include "recording_boxes.h"
#include "server_fixture.h"
#include "startup.h"
#include "wadapted.h"

namespace velm::testing {
namespace {

// Reuses ServerTest, so FS1 is attached and logged in before startProgram runs, and the fresh
// state can take over that connection.
class StartupTest : public ServerTest {};

TEST_F(StartupTest, SettingsRunsAndTheServerInUse) {
  // A leftover log from an earlier start, which startProgram must delete.
  writeBytes(kErrorLogFile, "an error of an earlier start\r\n");
  VelmoranState fresh;
  RecordingMessageBoxes boxes;
  StartupPlatform platform;
  // The INI file is created in this directory, and its full path becomes fresh.iniFileName.
  platform.windowsDirectory = dir.path().string();
  platform.boxes = &boxes;
  EXPECT_EQ(startProgram(fresh, platform), 0);

  EXPECT_FALSE(fileExists(kErrorLogFile));
  EXPECT_TRUE(fileExists(dir.path() / "VELMORAN.INI"));
  EXPECT_EQ(fresh.iniFileName, (dir.path() / "VELMORAN.INI").string());
  EXPECT_TRUE(static_cast<bool>(fresh.runs.runAddUsers));
  EXPECT_TRUE(static_cast<bool>(fresh.runs.readUserRestrictions));
  // The fresh state picks up the connection that the fixture logged in.
  EXPECT_EQ(fresh.gconn, state.gconn);
  EXPECT_EQ(fresh.serverInUse, "FS1");
  EXPECT_EQ(fresh.first, 0);
  EXPECT_EQ(fresh.tdata.fTemplLoaded, 0);
  EXPECT_EQ(mainCaption(fresh), "Velmoran v1.3 - FS1");
  EXPECT_EQ(fresh.HomeDir, std::filesystem::current_path().string());
  EXPECT_EQ(fresh.messageBoxes, &boxes);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(StartupTest, WithoutAServerStartUpGoesOnAndSaysSo) {
  // With FS1 detached no server is attached. startProgram then returns nonzero, shows exactly one
  // message box and still creates the INI file.
  ASSERT_EQ(brivane::currentWorkstation()->shell->detach(static_cast<uint8_t>(state.gconn)), 0);
  VelmoranState fresh;
  RecordingMessageBoxes boxes;
  StartupPlatform platform;
  platform.windowsDirectory = dir.path().string();
  platform.boxes = &boxes;
  EXPECT_NE(startProgram(fresh, platform), 0);
  EXPECT_EQ(fresh.first, 0);
  EXPECT_EQ(mainCaption(fresh), "Velmoran v1.3 - ");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "No servers found--Cannot run program without a server!");
  EXPECT_TRUE(fileExists(dir.path() / "VELMORAN.INI"));
}

TEST_F(StartupTest, NewGroupOutcomes) {
  using forms::NewGroupOutcome;
  // The first creation succeeds. The second, with the same name, fails with a nonzero code, and
  // its message becomes the first line of the error log.
  const forms::NewGroupResult made = forms::createNewGroup(state, "STAFFGRP");
  EXPECT_EQ(made.outcome, NewGroupOutcome::Created);
  EXPECT_EQ(made.message, "Group: STAFFGRP Successfully Created");

  const forms::NewGroupResult again = forms::createNewGroup(state, "STAFFGRP");
  EXPECT_EQ(again.outcome, NewGroupOutcome::Failed);
  EXPECT_EQ(again.message, "Error Creating Group: STAFFGRP.");
  EXPECT_NE(again.code, 0);
  EXPECT_EQ(readBytes(kErrorLogFile).rfind("Error Creating Group: STAFFGRP.\r\n", 0), 0u);

  // A name of 48 characters is already refused: names must stay under 48.
  const forms::NewGroupResult longName = forms::createNewGroup(state, std::string(48, 'G'));
  EXPECT_EQ(longName.outcome, NewGroupOutcome::NameTooLong);
  EXPECT_EQ(longName.message, "Group name must be less than 48 characters.");
}

}  // namespace
}  // namespace velm::testing
