// The MAP dialog's rules that need no server: the path field's forms, Set Root's rewrite
// at each caret position, the error strings of a failed Map, and what a selected drive
// enables.
#include <gtest/gtest.h>

#include "driver_fixture.h"
#include "driver_strings.h"
#include "map_dialog.h"

namespace bvdrv {
namespace {

// A bracketed field splits into the bracket's contents and the rest, with leading spaces and a
// backslash removed. An unbracketed field splits just after its first colon. An empty field gives
// two empty parts.
TEST(MapDialog, PathFieldParts) {
  struct Case {
    const char* field;
    const char* connection;
    const char* directory;
  };
  const Case cases[] = {
      {"[FS1/SYS:PUBLIC]   UTIL", "FS1/SYS:PUBLIC", "UTIL"},
      {"[FS1/SYS:]  \\PUBLIC\\UTIL", "FS1/SYS:", "PUBLIC\\UTIL"},
      {"[FS1/SYS:HOME]", "FS1/SYS:HOME", ""},
      {"FS1/SYS:PUBLIC/UTIL", "FS1/SYS:", "PUBLIC/UTIL"},
      {"FS1\\VOL1:", "FS1\\VOL1:", ""},
      {"SYS:  PUBLIC", "SYS:", "PUBLIC"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::string connection, directory;
    mapPathParts(c.field, connection, directory);
    EXPECT_EQ(connection, c.connection);
    EXPECT_EQ(directory, c.directory);
  }
}

// The caret decides where the root ends. At 0 or in the last name, the whole path is the root. In
// the server or volume name, the root is the volume. Otherwise the root ends after the name that
// starts at or before the caret. Example: in FS1/SYS:PUBLIC/UTIL, carets 8 to 14 end the root
// after PUBLIC. Slashes become backslashes, and three spaces follow the closing bracket.
TEST(MapDialog, SetRootRewritesAtTheCaret) {
  struct Case {
    const char* field;
    std::size_t caret;
    const char* text;
  };
  const Case cases[] = {
      {"FS1/SYS:PUBLIC/UTIL", 0, "[FS1\\SYS:PUBLIC\\UTIL]   "},
      {"FS1/SYS:PUBLIC/UTIL", 2, "[FS1\\SYS:]   PUBLIC\\UTIL"},   // in the server name
      {"FS1/SYS:PUBLIC/UTIL", 5, "[FS1\\SYS:]   PUBLIC\\UTIL"},   // in the volume
      {"FS1/SYS:PUBLIC/UTIL", 8, "[FS1\\SYS:PUBLIC]   UTIL"},    // just after the colon
      {"FS1/SYS:PUBLIC/UTIL", 14, "[FS1\\SYS:PUBLIC]   UTIL"},   // on the slash
      {"FS1/SYS:PUBLIC/UTIL", 15, "[FS1\\SYS:PUBLIC\\UTIL]   "},  // in the last name
      {"FS1/SYS:PUBLIC/UTIL", 19, "[FS1\\SYS:PUBLIC\\UTIL]   "},  // at the end
      {"FS1/SYS:A/B/C", 9, "[FS1\\SYS:A]   B\\C"},
      {"FS1/SYS:A/B/C", 11, "[FS1\\SYS:A\\B]   C"},
      // A field that names a connection already is one path.
      {"[FS1/SYS:]  PUBLIC/UTIL", 0, "[FS1\\SYS:PUBLIC\\UTIL]   "},
      {"[FS1/SYS:]  PUBLIC/UTIL", 13, "[FS1\\SYS:PUBLIC]   UTIL"},
      {"[FS1/SYS:HOME]  WORK", 0, "[FS1\\SYS:HOME\\WORK]   "},
      {"[FS1/SYS:HOME]  WORK/OLD", 17, "[FS1\\SYS:HOME\\WORK]   OLD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " at " + std::to_string(c.caret));
    EXPECT_EQ(setRootText(c.field, c.caret), c.text);
  }
}

// Each Map return code against the string it shows. Codes 0 and 13 give 0, so no message appears.
TEST(MapDialog, ErrorStringOfEachCode) {
  const std::pair<uint16_t, uint16_t> cases[] = {
      {0, 0},
      {13, 0},  // the user cancelled
      {52, IDS_MAP_ALREADY_CONNECTED},
      {53, IDS_MAP_INTERNAL_ERROR},
      {255, IDS_MAP_INTERNAL_ERROR},
      {2, IDS_RESTORE_UNKNOWN_ERROR},
      {4, IDS_MAP_BAD_SERVER_VOLUME},
      {6, IDS_MAP_BAD_SERVER_VOLUME},
      {50, IDS_MAP_BAD_SERVER_VOLUME},
      {51, IDS_MAP_BAD_SERVER_VOLUME},
      {7, IDS_RESTORE_ACCESS_DENIED},
      {11, IDS_RESTORE_NO_MEMORY},
      {14, IDS_MAP_BAD_DIRECTORY},
      {5, IDS_MAP_INTERNAL_ERROR},
      {48, IDS_MAP_INTERNAL_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(mapErrorString(c.first), c.second);
  }
}

// One entry per kind of drive. `none` keeps the DriveEntry defaults, which these cases treat as no
// drive.
TEST(MapDialog, ButtonsAndPermanentBoxOfASelectedDrive) {
  test::Workstation w(Mode::real);
  DriveEntry none, local, network, search, permanent;
  local.flags = kLocalDrive;
  network.flags = 0x01;
  search.flags = 0x01;
  search.search = 0;
  permanent.flags = 0x02;
  permanent.permanent = 1;
  struct Case {
    const char* name;
    const DriveEntry* drive;
    int32_t defaultPerm;
    MapButtons buttons;
    PermanentBox box;
  };
  // For a letter with no drive, the Permanent box's tick follows defaultPermDrive. For a network
  // drive it follows the entry's permanent field. A search drive leaves only Map enabled and the
  // box disabled.
  const Case cases[] = {
      {"nothing selected", nullptr, 0, {false, false, false, false}, {true, false}},
      {"no drive", &none, 1, {true, false, true, true}, {true, true}},
      {"local drive", &local, 0, {true, false, true, true}, {true, false}},
      {"network drive", &network, 1, {true, true, true, true}, {true, false}},
      {"permanent drive", &permanent, 0, {true, true, true, true}, {true, true}},
      {"search drive", &search, 1, {true, false, false, false}, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // permanentBox reads this setting from the driver, so it is set again for every case.
    w.driver->defaultPermDrive = c.defaultPerm;
    const MapButtons b = mapButtons(c.drive);
    EXPECT_EQ(b.map, c.buttons.map);
    EXPECT_EQ(b.mapDelete, c.buttons.mapDelete);
    EXPECT_EQ(b.setRoot, c.buttons.setRoot);
    EXPECT_EQ(b.browse, c.buttons.browse);
    const PermanentBox p = permanentBox(*w.driver, c.drive);
    EXPECT_EQ(p.enabled, c.box.enabled);
    EXPECT_EQ(p.checked, c.box.checked);
  }
}

}  // namespace
}  // namespace bvdrv
