// The directory dialog's logic against a real server: volumes, subdirectories by
// selection and double click, the path shown and chosen, a failed listing.
#include <gtest/gtest.h>

#include "bvcalls.h"
#include "files.h"
#include "homedir.h"
#include "server_fixture.h"
#include "wadapted.h"

namespace velm::testing {
namespace {

// Adds nothing to ServerTest, so each test works through the fixture's state and its connection to
// the server.
class HomeDirTest : public ServerTest {};

TEST_F(HomeDirTest, VolumesDirectoriesAndTheChosenPath) {
  // Builds a chain four levels deep under SYS, each parent before its child, so the dialog can
  // walk down far enough for the shown path to be shortened.
  for (const char* d : {"SYS:USERS", "SYS:USERS\\STAFF", "SYS:USERS\\STAFF\\A", "SYS:USERS\\STAFF\\A\\B"})
    ASSERT_EQ(BVCREATEDIRECTORY(state.gconn, 0, d, 0x20), 0) << d;
  forms::HomeDirectoryForm form(state);
  // An empty start path opens on the volume list alone: volumes are filled and no directory is
  // listed until a volume is opened.
  ASSERT_EQ(form.open(""), 0);
  ASSERT_GE(form.volumes().size(), 2u);
  EXPECT_EQ(form.volumes()[0], "SYS");
  // The field text for a volume is its name with a colon added, so index 0 gives "SYS:".
  EXPECT_EQ(form.volumeField(0), "SYS:");
  EXPECT_TRUE(form.directories().empty());

  // Opening a volume by its index makes its root the current path.
  ASSERT_EQ(form.openVolume(0), 0);
  EXPECT_EQ(form.currentPath(), "SYS:");
  EXPECT_NE(std::find(form.directories().begin(), form.directories().end(), "USERS"),
            form.directories().end());
  EXPECT_EQ(form.directoryField("USERS"), "SYS:USERS");
  ASSERT_EQ(form.openDirectory("USERS"), 0);
  EXPECT_EQ(form.directories(), std::vector<std::string>{"STAFF"});
  EXPECT_EQ(form.directoryField("STAFF"), "SYS:USERS\\STAFF");
  ASSERT_EQ(form.openDirectory("STAFF"), 0);
  ASSERT_EQ(form.openDirectory("A"), 0);
  ASSERT_EQ(form.openDirectory("B"), 0);
  EXPECT_EQ(form.currentPath(), "SYS:USERS\\STAFF\\A\\B");
  EXPECT_EQ(form.shownPath(), "SYS:USERS\\...\\A\\B");  // four levels: first and last parts

  std::string message;
  // accept fails with a message on an empty path; on success it stores the path in upper case in
  // state.FileName, as the lower-case input shows.
  EXPECT_FALSE(form.accept("", message));
  EXPECT_EQ(message, "No path specified.");
  EXPECT_TRUE(form.accept("sys:users\\staff", message));
  EXPECT_EQ(state.FileName, "SYS:USERS\\STAFF");

  // A second form opened directly on a path lists that path's subdirectories at once, without a
  // volume being chosen first.
  forms::HomeDirectoryForm started(state);
  ASSERT_EQ(started.open("SYS:USERS"), 0);
  EXPECT_EQ(started.directories(), std::vector<std::string>{"STAFF"});
}

TEST_F(HomeDirTest, AFailedListingIsLogged) {
  forms::HomeDirectoryForm form(state);
  // A listing on a volume that does not exist makes open return nonzero, and rfind with position 0
  // checks that the log file begins with the error line.
  EXPECT_NE(form.open("NOVOL:X"), 0);
  EXPECT_EQ(readBytes(kErrorLogFile).rfind("Error reading directories from path NOVOL:X\r\n", 0), 0u);
  EXPECT_EQ(forms::listingErrorQuestion(),
            "Error reading directories. Do you want to view the errorlog?");
}

}  // namespace
}  // namespace velm::testing
