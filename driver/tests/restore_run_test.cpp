// Restoring the permanent connections of WIN.INI against real servers in-process: what
// the RESTORE dialog does per entry, ATTACHME for a server not attached, and the
// PERMANENT dialog's list and deletions.
#include <algorithm>
#include <fstream>

#include "connections.h"
#include "database.h"
#include "driver_strings.h"
#include "errors.h"
#include "profile.h"
#include "restore_run.h"
#include "server_fixture.h"
#include "startup.h"

namespace bvdrv {
namespace {

using test::connectionOf;
using test::ServerWorkstation;

// A second server, FS2, that the workstation is not attached to.
void addSecondServer(ServerWorkstation& w) {
  // FS2 is set up in the same folder as FS1, with supervisor password "two" and one queue, INK.
  brivane::server::InitOptions o;
  o.server = "FS2";
  o.supervisorPassword = "two";
  o.queues = {"INK"};
  std::string error;
  // ASSERT_TRUE in a void helper returns only from the helper; the calling test carries on after a
  // failed set-up.
  ASSERT_TRUE(brivane::server::initServer(w.folder, o, &error)) << error;
}

// Plays the RESTORE dialog: each entry of the table goes to restoreEntry, and the inner callback
// stands in for ATTACHME, recording the server asked about, answering SUPERVISOR with password and
// returning attachOk as the outcome.
struct RestoreRun {
  std::vector<std::string> servers;  // the ATTACHME dialogs shown
  bool attachOk = true;
  std::string password = "two";
  // Replaced by wnetRestoreConnection's result when the run happens.
  uint16_t result = 0xFFFF;
  void operator()(Driver& d) {
    result = wnetRestoreConnection(d, [&](const std::vector<RestoreEntry>& table, const RestoreSettings& s) {
      for (const RestoreEntry& e : table) {
        restoreEntry(d, e, s, 0, [&](const std::string& server, std::string& user, std::string& pw) {
          servers.push_back(server);
          user = "SUPERVISOR";
          pw = password;
          return attachOk;
        });
      }
    });
  }
};

std::string boxTexts(const test::RecordingPlatform& p) {
  std::string all;
  // Every box as "caption: text|", for failure messages.
  for (const auto& b : p.boxes) all += b.caption + ": " + b.text + "|";
  return all;
}

TEST(RestoreConnections, EntriesAgainstTheServers) {
  struct Case {
    const char* name;
    std::string network;          // WIN.INI [Network] lines
    std::string options;          // BRIVANE.INI [Options] lines
    bool mapFElsewhere;           // F: mapped to FS1/VOL1: before
    // Handed to the platform, which gives them to the message boxes in order.
    std::deque<int> answers;      // message-box answers in order
    bool attachOk;
    std::string password;
    const char* drive;            // the local name looked at afterwards
    // "-" is what connectionOf gives for a name connected to nothing.
    std::string connection;       // what it is connected to then ("-": nothing)
    std::vector<std::string> attachMe;
    std::vector<uint16_t> shown;  // the strings shown, in order
    bool keyKept;
    bool marked = false;  // the permanent mark set
  };
  const std::vector<Case> cases = {
      {"attached server: connected and marked", "H:=FS1/SYS:PUBLIC\r\n", "", false, {}, true, "", "H:",
       "FS1/SYS:", {}, {}, true, true},
      {"server not attached: ATTACHME, Yes attaches and connects", "H:=FS2/SYS:\r\n", "", false, {}, true,
       "two", "H:", "FS2/SYS:", {"FS2"}, {}, true, true},
      {"ATTACHME answered Cancel: the removal is offered, No keeps the key", "H:=FS2/SYS:\r\n", "", false,
       {kIdNo}, false, "two", "H:", "-", {"FS2"}, {IDS_RESTORE_REMOVE_DRIVE}, true},
      {"login refused: the error with its code", "H:=FS2/SYS:\r\n", "", false, {}, true, "wrong", "H:", "-",
       {"FS2"}, {IDS_RESTORE_LOGIN_ERROR}, true},
      {"no such server", "H:=FS9/SYS:\r\n", "", false, {}, true, "", "H:", "-", {"FS9"},
       {IDS_RESTORE_NOT_A_SERVER}, true},
      {"conflict asked, No, then removal Yes deletes the key", "F:=FS1/SYS:\r\n", "", true, {kIdNo, kIdYes},
       true, "", "F:", "FS1/VOL1:", {}, {IDS_RESTORE_DRIVE_CONFLICT, IDS_RESTORE_REMOVE_DRIVE}, false},
      {"conflict asked, Yes replaces", "F:=FS1/SYS:\r\n", "", true, {kIdYes}, true, "", "F:", "FS1/SYS:", {},
       {IDS_RESTORE_DRIVE_CONFLICT}, true, true},
      {"ForceRestore replaces unasked", "F:=FS1/SYS:\r\n", "ForceRestore=1\r\n", true, {}, true, "", "F:",
       "FS1/SYS:", {}, {}, true, true},
      {"directory missing: kept on Yes", "H:=[FS1/SYS:] NOPE\r\n", "", false, {kIdYes}, true, "", "H:",
       "FS1/SYS:", {}, {IDS_RESTORE_NO_DIRECTORY}, true},
      {"no volume on an attached server", "H:=FS1/NOVOL:\r\n", "", false, {}, true, "", "H:", "-", {},
       {IDS_RESTORE_NO_PATH}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new workstation per case, so no connection, mark or file carries over.
    ServerWorkstation w(Mode::enhanced);
    Driver& d = *w.driver;
    ASSERT_TRUE(loadDriver(d, 1));
    addSecondServer(w);
    if (c.mapFElsewhere) {
      ASSERT_EQ(wnetAddConnection(d, "FS1/VOL1:", "", "F:"), WNET_SUCCESS);
    }
    // Written in binary with \r\n line ends, replacing what an earlier run left.
    std::ofstream(winIniPath(d), std::ios::binary) << "[Network]\r\n" << c.network;
    std::ofstream(driverIniPath(d), std::ios::binary) << "[Options]\r\n" << c.options;
    w.platform.answers = c.answers;
    // Only the boxes the restore shows are counted.
    w.platform.boxes.clear();
    RestoreRun run;
    run.attachOk = c.attachOk;
    run.password = c.password;
    run(d);
    EXPECT_EQ(run.result, WNET_SUCCESS);
    EXPECT_EQ(connectionOf(d, c.drive), c.connection);
    EXPECT_EQ(run.servers, c.attachMe);
    // Each box shows its string: the longest fixed part of the text is in it.
    ASSERT_EQ(w.platform.boxes.size(), c.shown.size()) << boxTexts(w.platform);
    // Box text has its values filled in, so each table string is cut at every '%', skipping the
    // placeholder's two characters, and its longest fixed piece must appear. For "ERROR [%X] on
    // %s" the pieces are "ERROR [", "] on " and an empty tail, so "ERROR [" is looked for.
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      std::string t, part, longest;
      tableString(c.shown[i], t);
      // at <= size lets the piece after the last placeholder count and takes a string with no '%'
      // whole.
      for (std::size_t at = 0; at <= t.size();) {
        const std::size_t next = std::min(t.find('%', at), t.size());
        part = t.substr(at, next - at);
        if (part.size() > longest.size()) longest = part;
        at = next + 2;
      }
      EXPECT_NE(w.platform.boxes[i].text.find(longest), std::string::npos) << boxTexts(w.platform);
    }
    // Kept means [Network] still gives a non-empty value for the local name.
    const bool kept = !velm::readProfileString("Network", c.drive, "", 256, winIniPath(d)).empty();
    EXPECT_EQ(kept, c.keyKept);
    // permDrives is indexed from A, so F: is 5 and H: is 7.
    EXPECT_EQ(d.permDrives[static_cast<std::size_t>(c.drive[0] - 'A')], c.marked ? 1 : 0);
  }
}

TEST(RestoreConnections, MessagesCarryTheirValuesAndCaptions) {
  ServerWorkstation w(Mode::standard);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  addSecondServer(w);
  std::ofstream(winIniPath(d), std::ios::binary) << "[Network]\r\nH:=FS2/SYS:\r\n";
  w.platform.boxes.clear();
  RestoreRun run;
  // The wrong password fails the login to FS2, giving one error box.
  run.password = "wrong";
  run(d);
  ASSERT_EQ(w.platform.boxes.size(), 1u);
  EXPECT_EQ(w.platform.boxes[0].caption, "BRIVANE ERROR");
  EXPECT_NE(w.platform.boxes[0].text.find("while logging into file server FS2"), std::string::npos)
      << w.platform.boxes[0].text;
  // Placeholders are filled in order with the texts as given, spaces included; %X takes "FF" as
  // text, not as a number.
  EXPECT_EQ(fillText("Network drive %s   is already connected to\n%s", {"F:", "[FS1/VOL1:]  "}),
            "Network drive F:   is already connected to\n[FS1/VOL1:]  ");
  EXPECT_EQ(fillText("ERROR [%X] on %s", {"FF", "FS2"}), "ERROR [FF] on FS2");
}

TEST(RestoreConnections, PortWithOptionsAndItsRemoval) {
  ServerWorkstation w(Mode::real);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  addSecondServer(w);
  std::ofstream(winIniPath(d), std::ios::binary)
      << "[Network]\r\nLPT2:=FS1/LASER\r\nLPT2-OPTIONS=192,2,8,5,3,REPORTS,JDOE\r\n"
         "LPT3:=FS2/INK\r\nLPT3-OPTIONS=64,1,8,0,0,,\r\n";
  // With attachOk false, attaching FS2 fails; the one answer, Yes, goes to the question that
  // follows and removes LPT3.
  w.platform.answers = {kIdYes};  // ATTACHME cancelled for FS2: remove LPT3 from the list
  RestoreRun run;
  run.attachOk = false;
  run(d);
  EXPECT_EQ(connectionOf(d, "LPT2"), "FS1/LASER");
  // permPorts and captureFlags count ports from 0, so 1 is LPT2.
  EXPECT_EQ(d.permPorts[1], 1);
  // The options' first value, 192, lands in flags[1] and the second, 2, in flags[4].
  EXPECT_EQ(w.shell->captureFlags(1)[1], 192);
  EXPECT_EQ(w.shell->captureFlags(1)[4], 2);
  EXPECT_EQ(run.servers, std::vector<std::string>{"FS2"});
  EXPECT_EQ(connectionOf(d, "LPT3"), "-");
  const std::string ini = winIniPath(d);
  // Removing the port deletes its options key too; LPT2-OPTIONS stays as written.
  EXPECT_EQ(velm::readProfileString("Network", "LPT3:", "", 256, ini), "");
  EXPECT_EQ(velm::readProfileString("Network", "LPT3-OPTIONS", "", 256, ini), "");
  EXPECT_EQ(velm::readProfileString("Network", "LPT2-OPTIONS", "", 256, ini), "192,2,8,5,3,REPORTS,JDOE");
}

TEST(PermanentDialog, ListAndDeletions) {
  ServerWorkstation w(Mode::enhanced);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  const std::string ini = winIniPath(d);
  std::ofstream(ini, std::ios::binary)
      << "[Network]\r\nF:=[FS1/SYS:HOME] WORK\r\nLPT1-OPTIONS=64,3,8,1,0,,\r\nLPT1:=FS1/LASER\r\n"
         "LPT2:=FS1/PLOTTER\r\nLPT2-OPTIONS=0,1,8,0,0,,\r\nOther=1\r\n";
  const std::vector<std::string> list = permanentList(d);
  // Only drive and port keys are listed, in file order, as local name, tab and remote text;
  // -OPTIONS keys and Other are left out.
  EXPECT_EQ(list, (std::vector<std::string>{"F:\t[FS1/SYS:HOME] WORK", "LPT1:\tFS1/LASER", "LPT2:\tFS1/PLOTTER"}));
  EXPECT_EQ(permanentDeleteQuestion(list[0]), IDS_PERMANENT_DELETE_DRIVE);
  EXPECT_EQ(permanentDeleteQuestion(list[1]), IDS_PERMANENT_DELETE_PORT);
  // F: is drive 5; LPT1 and LPT2 are ports 0 and 1.
  d.permDrives[5] = 1;
  d.permPorts[0] = 1;
  d.permPorts[1] = 1;
  // Each deletion clears only its own mark, so LPT2 keeps its 1.
  deletePermanent(d, list[1]);
  deletePermanent(d, list[0]);
  EXPECT_EQ(d.permDrives[5], 0);
  EXPECT_EQ(d.permPorts[0], 0);
  EXPECT_EQ(d.permPorts[1], 1);
  velm::ProfileFile win;
  ASSERT_TRUE(win.load(ini));
  // LPT1: goes together with its LPT1-OPTIONS line, and F: is gone; the other keys keep their
  // order.
  EXPECT_EQ(win.keyNames("Network"), (std::vector<std::string>{"LPT2:", "LPT2-OPTIONS", "Other"}));
}

}  // namespace
}  // namespace bvdrv
