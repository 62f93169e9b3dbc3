// File properties against real servers in-process: the selection on a network drive read
// in both styles, the states the controls start with, and what OK writes.
#include <fstream>

#include "connections.h"
#include "driver_strings.h"
#include "errors.h"
#include "network.h"
#include "properties.h"
#include "server_fixture.h"
#include "startup.h"
#include "test_client.h"

namespace bvdrv {
namespace {

using test::ServerWorkstation;
namespace fs = std::filesystem;

// Opening a std::ofstream without flags truncates, so this replaces any earlier content of p with
// exactly the given text.
void writeFile(const fs::path& p, const std::string& content) { std::ofstream(p) << content; }

// F: on FS1/SYS:, through the driver: the File Manager names files from the drive's root.
void mapDrive(ServerWorkstation& w) {
  // The driver must be loaded before a connection can be added. An ASSERT in this void helper
  // returns only from mapDrive, not from the calling test.
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  ASSERT_EQ(wnetAddConnection(*w.driver, "FS1/SYS:", "", "F:"), WNET_SUCCESS);
}

// The Sharable state a fresh dialog shows for `text`.
int sharableState(Driver& d, const std::string& text) {
  // EXPECT rather than ASSERT is used because gtest's ASSERT macros need a void function. Index 0
  // is the Sharable row, the first entry (0x80) of the attribute table's order.
  PropertySession s(d);
  EXPECT_EQ(s.open(text), 0);
  return s.initialStates()[0];
}

// One variant of every server test. extended goes to the ServerWorkstation constructor and is
// compared with the session's extendedStyle(); name only labels the trace.
struct Style {
  const char* name;
  bool extended;
};
const Style kStyles[] = {{"extended", true}, {"old", false}};

TEST(PropertiesOnServer, OneFileIsReadShownAndSaved) {
  for (const Style& style : kStyles) {
    // The single-file test also repeats in both real and enhanced mode, giving four runs.
    for (Mode mode : {Mode::real, Mode::enhanced}) {
      SCOPED_TRACE(std::string(style.name) + " " + brivane::dos::modeName(mode));
      // A fresh workstation and server for each combination, so attributes saved in one run cannot
      // show in the next.
      ServerWorkstation w(mode, style.extended);
      mapDrive(w);
      // Written straight into the server's SYS folder. The five characters are the size the
      // details report later.
      writeFile(w.sys() / "PUBLIC" / "REPORT.TXT", "12345");
      Driver& d = *w.driver;
      {
        PropertySession s(d);
        ASSERT_EQ(s.open("F:\\PUBLIC\\REPORT.TXT"), 0);
        EXPECT_EQ(s.extendedStyle(), style.extended);
        EXPECT_FALSE(s.several());
        // F: maps the root of FS1/SYS:, so the full path is the server and volume followed by the
        // drive-relative path.
        EXPECT_EQ(s.selection().fullPath, "FS1/SYS:\\PUBLIC\\REPORT.TXT");
        EXPECT_EQ(s.selection().displayName, "REPORT.TXT");
        // 0x00071080 is all five rows (0x80, 0x1000, 0x10000, 0x20000, 0x40000). 0x00003080 drops
        // the three high rows and adds 0x2000, which is no row.
        EXPECT_EQ(s.applicable(), style.extended ? 0x00071080u : 0x00003080u);
        EXPECT_TRUE(s.editable());
        // Value-initialised, so every row is 0, the off state.
        const std::array<int, kAttributeRows> off{};
        EXPECT_EQ(s.initialStates(), off);
        const PropertyDetails details = s.details();
        EXPECT_EQ(details.owner, "SUPERVISOR");
        // The two styles format the same 5-byte size and archive flag differently.
        EXPECT_EQ(details.size, style.extended ? "5  Bytes" : "5");
        EXPECT_EQ(details.archived, style.extended ? "Not Archived" : "NotArchived");
        EXPECT_FALSE(details.created.empty());
        // Date and time are joined by two blanks, as dateTimeText does in the unit tests.
        EXPECT_NE(details.updated.find("  "), std::string::npos);  // date, two blanks, time
        std::array<int, kAttributeRows> states = off;
        states[0] = kStateOn;  // Sharable
        states[1] = kStateOn;  // Transactional
        // Row 4 (0x40000) is in the applicable set only in the extended style, so the old style's
        // expectations leave it off.
        if (style.extended) states[4] = kStateOn;  // Delete inhibit
        EXPECT_EQ(s.save(states), 0);
      }
      // The first session has been destroyed, so this second one reads the saved attributes back
      // through the driver.
      PropertySession again(d);
      ASSERT_EQ(again.open("F:\\PUBLIC\\REPORT.TXT"), 0);
      const std::array<int, kAttributeRows> expected = {1, 1, 0, 0, style.extended ? 1 : 0};
      EXPECT_EQ(again.initialStates(), expected);
      // The file itself is untouched by the write of its attributes.
      std::ifstream in(w.sys() / "PUBLIC" / "REPORT.TXT");
      // operator>> stops at whitespace; "12345" has none, so a whole-content match is checked.
      std::string content;
      in >> content;
      EXPECT_EQ(content, "12345");
    }
  }
}

TEST(PropertiesOnServer, TwoFilesOneSharableShowMixedAndLeavingItKeepsBoth) {
  for (const Style& style : kStyles) {
    SCOPED_TRACE(style.name);
    ServerWorkstation w(Mode::real, style.extended);
    mapDrive(w);
    writeFile(w.sys() / "PUBLIC" / "A.TXT", "a");
    writeFile(w.sys() / "PUBLIC" / "B.TXT", "b");
    Driver& d = *w.driver;
    {
      PropertySession s(d);
      ASSERT_EQ(s.open("F:\\PUBLIC\\A.TXT"), 0);
      // Only Sharable on: A becomes sharable and B is never touched.
      EXPECT_EQ(s.save({kStateOn, 0, 0, 0, 0}), 0);
    }
    {
      PropertySession s(d);
      ASSERT_EQ(s.open("F:\\PUBLIC\\A.TXT F:\\PUBLIC\\B.TXT"), 0);
      EXPECT_TRUE(s.several());
      // One of two names has the bit, so the control starts mixed rather than on or off.
      EXPECT_EQ(s.initialStates()[0], kStateMixed);
      EXPECT_EQ(s.details().owner, "");  // no details for several names
      // Saving the initial states unchanged writes mixed, which leaves each file's bit as it was,
      // as the next two checks confirm.
      EXPECT_EQ(s.save(s.initialStates()), 0);
    }
    EXPECT_EQ(sharableState(d, "F:\\PUBLIC\\A.TXT"), kStateOn);
    EXPECT_EQ(sharableState(d, "F:\\PUBLIC\\B.TXT"), kStateOff);
    {
      PropertySession s(d);
      // The quoted form selects the same two names as the unquoted one.
      ASSERT_EQ(s.open("\"F:\\PUBLIC\\A.TXT\" \"F:\\PUBLIC\\B.TXT\""), 0);
      EXPECT_EQ(s.save({kStateOn, 0, 0, 0, 0}), 0);
    }
    // Both files now carry the bit, so the combined control reads on instead of mixed.
    EXPECT_EQ(sharableState(d, "F:\\PUBLIC\\A.TXT F:\\PUBLIC\\B.TXT"), kStateOn);
  }
}

TEST(PropertiesOnServer, DirectoriesLocalDrivesAndMissingNames) {
  ServerWorkstation w(Mode::real);
  mapDrive(w);
  // Created directly in the server folder; the session must report it as a directory.
  fs::create_directories(w.sys() / "PUBLIC" / "SUB");
  Driver& d = *w.driver;
  {
    PropertySession s(d);
    ASSERT_EQ(s.open("F:\\PUBLIC\\SUB"), 0);
    ASSERT_EQ(s.records().size(), 1u);
    EXPECT_TRUE(s.records()[0].isDirectory);
    // A directory offers only the three high rows (0x10000, 0x20000, 0x40000).
    EXPECT_EQ(s.applicable(), 0x00070000u);
    const PropertyDetails details = s.details();
    // A directory has no size or archive text, but it still has a creation date.
    EXPECT_TRUE(details.size.empty());
    EXPECT_TRUE(details.archived.empty());
    EXPECT_FALSE(details.created.empty());
    EXPECT_EQ(s.save({0, 0, 0, kStateOn, 0}), 0);  // rename inhibit
  }
  PropertySession sub(d);
  ASSERT_EQ(sub.open("F:\\PUBLIC\\SUB"), 0);
  EXPECT_EQ(sub.initialStates()[3], kStateOn);
  // A local drive, a missing file, and an existing directory paired with a missing file all fail
  // with the same string id. One missing name rejects the whole selection.
  for (const char* text : {"C:\\AUTOEXEC.BAT", "F:\\PUBLIC\\NOFILE.TXT", "F:\\PUBLIC\\SUB F:\\PUBLIC\\NOFILE.TXT"}) {
    SCOPED_TRACE(text);
    PropertySession s(d);
    EXPECT_EQ(s.open(text), IDS_PROPERTY_LOCAL_DRIVE);
  }
}

// Without Modify the controls stay disabled and OK writes nothing, in either style.
TEST(PropertiesOnServer, WithoutModifyNothingChanges) {
  for (const Style& style : kStyles) {
    SCOPED_TRACE(style.name);
    ServerWorkstation w(Mode::real, style.extended);
    mapDrive(w);
    writeFile(w.sys() / "PUBLIC" / "REPORT.TXT", "x");
    {
      // The supervisor sets up the new user through a client of its own. That client exists only
      // inside this block.
      auto net = brivane::server::Network::open(w.folder);
      brivane::testing::Client admin(net->connect("FS1"));
      ASSERT_EQ(admin.login("SUPERVISOR", "secret"), 0);
      ASSERT_EQ(admin.createUser("JDOE", "pw"), 0);
      // JDOE gets trustee rights 0x41 on SYS:PUBLIC. With these rights the session below is not
      // editable.
      ASSERT_EQ(admin.call(brivane::testing::req::addTrustee("SYS:PUBLIC", admin.idOf("JDOE"), 0x41)), 0);
    }
    // From here the driver's connection acts as JDOE, not as the supervisor that mapDrive logged
    // in.
    ASSERT_EQ(w.shell->login(w.fs1, "JDOE", "pw"), 0);
    Driver& d = *w.driver;
    {
      PropertySession s(d);
      ASSERT_EQ(s.open("F:\\PUBLIC\\REPORT.TXT"), 0);
      EXPECT_FALSE(s.editable());
      // save still returns 0, but the check below shows Sharable stayed off.
      EXPECT_EQ(s.save({kStateOn, kStateOn, 0, 0, 0}), 0);
    }
    EXPECT_EQ(sharableState(d, "F:\\PUBLIC\\REPORT.TXT"), kStateOff);
  }
}

}  // namespace
}  // namespace bvdrv
