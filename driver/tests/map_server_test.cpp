// The MAP and BROWCON dialogs' work against real servers in-process: mapping through the
// path field (with the permanent entry that a restore takes back), the questions and
// errors, search drives, and walking a volume's directories.
#include <cstring>
#include <filesystem>

#include "browse_dialog.h"
#include "caller_block.h"
#include "connections.h"
#include "driver_strings.h"
#include "errors.h"
#include "map_dialog.h"
#include "profile.h"
#include "restore.h"
#include "restore_run.h"
#include "server_fixture.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

using test::connectionOf;
using test::ServerWorkstation;

// Sends the search-drive list through brivaneRequest: AX is 0xE902, and DS:DX points at a 16-byte
// block in the caller's memory. The list is padded to 16 entries with 0xFF.
void setSearchDrives(Driver& d, std::vector<uint8_t> drives) {
  drives.resize(16, 0xFF);
  brivane::dos::CallerBlock b(d.dos, 16);
  // ASSERT in a void helper returns only from the helper; the test itself continues.
  ASSERT_TRUE(b.ok());
  std::memcpy(b.data(), drives.data(), 16);
  Regs r;
  r.ax = 0xE902;
  r.ds = b.ptr().seg;
  r.dx = b.ptr().off;
  brivaneRequest(d, r);
}

// Answers the questions in turn and records them.
struct Questions {
  std::vector<uint16_t> asked;
  bool answer = true;
  // The returned Confirm captures `this`, so the Questions object must outlive every use of it.
  // Each question's id is recorded, and every question gets the same `answer`.
  Confirm confirm() {
    return [this](uint16_t id) {
      asked.push_back(id);
      return answer;
    };
  }
};

// G: as a drive index, counting A: as 0.
constexpr int G = 6;

// Maps G: as permanent through the path field, checks its [Network] entry in win.ini, then cancels
// it and restores it, in each processor mode.
TEST(MapDialogOnServer, MapWithPermanentIsRestored) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    ServerWorkstation w(mode);
    Driver& d = *w.driver;
    ASSERT_TRUE(loadDriver(d, 1));
    w.platform.boxes.clear();
    std::filesystem::create_directories(w.sys() / "PUBLIC" / "UTIL");
    DriveTable table;
    refreshDriveTable(d, table);
    EXPECT_EQ(table[G].flags, kNoDrive);
    Questions q;
    // The bracket sets FS1/SYS:PUBLIC as the root, with UTIL below it. Mapping a free letter asks
    // no question.
    const MapOutcome out = mapDrive(d, table, G, "[FS1/SYS:PUBLIC]   UTIL", true, q.confirm());
    EXPECT_EQ(out.message, 0);
    EXPECT_TRUE(out.changed);
    EXPECT_TRUE(q.asked.empty());
    EXPECT_TRUE(isNetworkDrive(table[G]));
    EXPECT_EQ(table[G].permanent, 1);
    EXPECT_EQ(d.permDrives[G], 1);
    const std::string display = driveDisplay(d, table, G);
    const std::string value = velm::readProfileString("Network", "G:", "", 256, winIniPath(d));
    ASSERT_FALSE(value.empty());
    EXPECT_EQ(value[0], '[');
    EXPECT_EQ(value, permanentValue(display));
    // The stored value brackets only the server and volume, followed by the whole directory with
    // backslashes. The root chosen in the field is not kept.
    EXPECT_EQ(value, "[FS1/SYS:]  PUBLIC\\UTIL");

    // Cancelled, a restore makes it again as it was.
    ASSERT_EQ(wnetCancelConnection(d, "G:", false), WNET_SUCCESS);
    // The single restore entry is made again. A run that shows no message box counts as success.
    const std::vector<RestoreEntry> entries = restoreTable(d);
    ASSERT_EQ(entries.size(), 1u);
    restoreEntry(d, entries[0], RestoreSettings{}, 0, nullptr);
    // gtest builds the streamed message only when the check fails, which is when boxes has a first
    // element.
    EXPECT_TRUE(w.platform.boxes.empty()) << w.platform.boxes[0].text;
    refreshDriveTable(d, table);
    EXPECT_EQ(driveDisplay(d, table, G), display);
  }
}

// Each case starts by cancelling G:. Mapping over a mapped drive asks the remap question, and a
// "no" keeps the old mapping. A failed directory removes the drive the call had just made.
TEST(MapDialogOnServer, QuestionsAndErrors) {
  ServerWorkstation w(Mode::real);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  std::filesystem::create_directories(w.sys() / "PUBLIC");
  DriveTable table;
  refreshDriveTable(d, table);
  struct Case {
    const char* name;
    const char* field;
    bool mappedBefore;  // G: mapped to FS1/VOL1: first
    bool answer;
    std::vector<uint16_t> asked;
    uint16_t message;
    const char* after;  // G:'s connection afterwards
  };
  const Case cases[] = {
      {"empty path: nothing asked, nothing removed", "", true, true, {}, IDS_MAP_NO_PATH, "FS1/VOL1:"},
      {"remap cancelled", "FS1/SYS:", true, false, {IDS_MAP_REMAP_QUESTION}, 0, "FS1/VOL1:"},
      {"remap", "FS1/SYS:PUBLIC", true, true, {IDS_MAP_REMAP_QUESTION}, 0, "FS1/SYS:"},
      {"no such volume", "FS1/NOVOL:", false, true, {}, IDS_MAP_BAD_SERVER_VOLUME, "-"},
      {"no such server", "[FS9/SYS:]", false, true, {}, IDS_MAP_BAD_SERVER_VOLUME, "-"},
      {"no such directory: the new drive goes again", "[FS1/SYS:]  NODIR", false, true, {},
       IDS_MAP_BAD_DIRECTORY, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wnetCancelConnection(d, "G:", false);
    if (c.mappedBefore) {
      ASSERT_EQ(wnetAddConnection(d, "FS1/VOL1:", "", "G:"), WNET_SUCCESS);
    }
    refreshDriveTable(d, table);
    Questions q;
    q.answer = c.answer;
    const MapOutcome out = mapDrive(d, table, G, c.field, false, q.confirm());
    EXPECT_EQ(q.asked, c.asked);
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(connectionOf(d, "G:"), c.after);
    // connectionOf gives "-" when the letter has no connection.
    EXPECT_EQ(isNetworkDrive(table[G]), std::string(c.after) != "-");
  }
  // Nothing selected: nothing at all.
  Questions q;
  // Index -1 means no drive is selected. Map does nothing, and Permanent reports
  // IDS_MAP_NOT_SELECTED.
  EXPECT_EQ(mapDrive(d, table, -1, "FS1/SYS:", false, q.confirm()).message, 0);
  EXPECT_EQ(setPermanent(d, table, -1, true), IDS_MAP_NOT_SELECTED);
}

// Turning Permanent on writes "[FS1/VOL1:]" and sets permDrives. Turning it off removes both the
// key and the flag. Delete asks once: "no" keeps everything, "yes" clears the drive, the key and
// the flag.
TEST(MapDialogOnServer, DeleteAndPermanentToggle) {
  ServerWorkstation w(Mode::real);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  DriveTable table;
  ASSERT_EQ(wnetAddConnection(d, "FS1/VOL1:", "", "G:"), WNET_SUCCESS);
  refreshDriveTable(d, table);
  const std::string ini = winIniPath(d);
  EXPECT_EQ(setPermanent(d, table, G, true), 0);
  EXPECT_EQ(velm::readProfileString("Network", "G:", "", 256, ini), "[FS1/VOL1:]");
  EXPECT_EQ(d.permDrives[G], 1);
  EXPECT_EQ(setPermanent(d, table, G, false), 0);
  EXPECT_EQ(velm::readProfileString("Network", "G:", "<none>", 256, ini), "<none>");
  EXPECT_EQ(d.permDrives[G], 0);
  EXPECT_EQ(setPermanent(d, table, G, true), 0);

  Questions no;
  no.answer = false;
  MapOutcome out = mapDelete(d, table, G, true, no.confirm());
  EXPECT_EQ(no.asked, std::vector<uint16_t>{IDS_MAP_DELETE_QUESTION});
  EXPECT_FALSE(out.changed);
  EXPECT_EQ(connectionOf(d, "G:"), "FS1/VOL1:");
  Questions yes;
  out = mapDelete(d, table, G, true, yes.confirm());
  EXPECT_TRUE(out.changed);
  EXPECT_EQ(out.message, 0);
  EXPECT_EQ(connectionOf(d, "G:"), "-");
  EXPECT_EQ(table[G].flags, kNoDrive);
  EXPECT_EQ(velm::readProfileString("Network", "G:", "<none>", 256, ini), "<none>");
  EXPECT_EQ(d.permDrives[G], 0);
  // A letter without a drive: nothing to delete, nothing asked.
  out = mapDelete(d, table, G, true, yes.confirm());
  EXPECT_FALSE(out.changed);
  // The count is still 1, because the call on an empty letter asked nothing.
  EXPECT_EQ(yes.asked.size(), 1u);
}

// The search list {7, 6} makes H: first and G: second. The table's search field counts from 0,
// while the display counts from 1 (S1:, S2:). permanentValue strips the search label.
TEST(MapDialogOnServer, SearchDrivesAreShownAndKept) {
  ServerWorkstation w(Mode::real);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  ASSERT_EQ(wnetAddConnection(d, "FS1/SYS:", "", "G:"), WNET_SUCCESS);
  ASSERT_EQ(wnetAddConnection(d, "FS1/VOL1:", "", "H:"), WNET_SUCCESS);
  setSearchDrives(d, {7, 6});
  DriveTable table;
  refreshDriveTable(d, table);
  EXPECT_EQ(table[7].search, 0);
  EXPECT_EQ(table[G].search, 1);
  EXPECT_EQ(driveDisplay(d, table, G), "(S2:) [FS1/SYS:]  ");
  EXPECT_EQ(driveDisplay(d, table, 7), "(S1:) [FS1/VOL1:]  ");
  EXPECT_EQ(permanentValue(driveDisplay(d, table, G)), "[FS1/SYS:]  ");
  // Index 8, I:, has no drive and shows an empty line.
  EXPECT_EQ(driveDisplay(d, table, 8), "");

  Questions q;
  const MapOutcome out = mapDelete(d, table, G, true, q.confirm());
  // A search drive is not deleted here. The call returns a message, asks nothing and keeps the
  // mapping.
  EXPECT_EQ(out.message, IDS_MAP_SEARCH_DRIVE);
  EXPECT_FALSE(out.changed);
  EXPECT_TRUE(q.asked.empty());
  EXPECT_EQ(connectionOf(d, "G:"), "FS1/SYS:");
  // Permanent is not offered for a search drive.
  EXPECT_EQ(setPermanent(d, table, G, true), 0);
  EXPECT_EQ(velm::readProfileString("Network", "G:", "<none>", 256, winIniPath(d)), "<none>");
}

// The volume list is the same with either flag value, and SYS: comes first.
TEST(BrowseDialogOnServer, VolumesAndDirectories) {
  ServerWorkstation w(Mode::standard);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  std::filesystem::create_directories(w.sys() / "PUBLIC" / "UTIL");
  const std::vector<std::string> volumes = serverVolumeList(d, false);
  EXPECT_EQ(volumes, serverVolumeList(d, true));
  ASSERT_GE(volumes.size(), 2u);
  EXPECT_EQ(volumes[0], "FS1/SYS:");
  EXPECT_NE(std::find(volumes.begin(), volumes.end(), "FS1/VOL1:"), volumes.end());

  const BrowseButtons buttons = browseButtons(d);
  EXPECT_TRUE(buttons.loggedIn);
  EXPECT_FALSE(buttons.attach) << "the only server of the bindery is attached";
  EXPECT_TRUE(buttons.detach);

  // At the volume root there is no "[..]". Inside a directory, "[..]" comes first. pathFor adds
  // the server and volume and joins names with forward slashes; "[..]" from PUBLIC gives the
  // volume itself.
  DirectoryBrowser b(d);
  ASSERT_TRUE(b.open("FS1/SYS:"));
  const auto& root = b.entries();
  ASSERT_NE(std::find(root.begin(), root.end(), "PUBLIC"), root.end());
  EXPECT_EQ(std::find(root.begin(), root.end(), "[..]"), root.end());
  std::string field;
  ASSERT_TRUE(b.pathFor("PUBLIC", field));
  EXPECT_EQ(field, "FS1/SYS:PUBLIC");
  ASSERT_TRUE(b.enter("PUBLIC"));
  EXPECT_EQ(b.currentPath(), "SYS:PUBLIC");
  EXPECT_EQ(b.entries(), (std::vector<std::string>{"[..]", "UTIL"}));
  ASSERT_TRUE(b.pathFor("UTIL", field));
  EXPECT_EQ(field, "FS1/SYS:PUBLIC/UTIL");
  ASSERT_TRUE(b.pathFor("[..]", field));
  EXPECT_EQ(field, "FS1/SYS:");
  ASSERT_TRUE(b.enter("UTIL"));
  EXPECT_EQ(b.entries(), std::vector<std::string>{"[..]"});
  // A failed enter leaves the current path where it was.
  EXPECT_FALSE(b.enter("NOSUCH"));
  EXPECT_EQ(b.currentPath(), "SYS:PUBLIC/UTIL");
  ASSERT_TRUE(b.enter("[..]"));
  ASSERT_TRUE(b.enter("[..]"));
  EXPECT_EQ(b.currentPath(), "SYS:");
  EXPECT_EQ(b.entries(), root);
  // A path over 120 characters is refused.
  EXPECT_FALSE(b.pathFor(std::string(120, 'X'), field));
  // The refused call leaves `field` as it was.
  EXPECT_EQ(field, "FS1/SYS:");
  // A failed open clears the entries.
  EXPECT_FALSE(b.open("FS9/SYS:"));
  EXPECT_TRUE(b.entries().empty());
  // Browsing does not leave the preferred connection changed; it is back at 0.
  EXPECT_EQ(getPreferredConnection(d), 0) << "the preferred connection is put back";
}

}  // namespace
}  // namespace bvdrv
