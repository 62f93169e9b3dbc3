// The printer connection dialog's work against real servers in-process: the queues it
// offers, a port's options key, and Connect, Disconnect and Permanent with the permanent
// list of WIN.INI.
#include <string>
#include <vector>

#include "bindery.h"
#include "capture.h"
#include "connections.h"
#include "database.h"
#include "driver_strings.h"
#include "errors.h"
#include "profile.h"
#include "restore.h"
#include "restore_table.h"
#include "server_fixture.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

using test::ServerWorkstation;

// JDOE, a user of FS1 allowed on LASER only (PLOTTER keeps its user list without him).
void addQueueUser(ServerWorkstation& w) {
  std::string error;
  auto db = brivane::server::Database::open(w.folder / "FS1" / "bindery.db", false, &error);
  ASSERT_TRUE(db) << error;
  brivane::server::Caller server;
  server.server = true;
  server.supervisor = true;
  brivane::server::Bindery b(*db, server);
  ASSERT_EQ(b.createObject("JDOE", 1, false, 0x31), 0);
  ASSERT_EQ(b.createProperty("JDOE", 1, "PASSWORD", 0, 0x44), 0);
  ASSERT_EQ(b.changePassword("JDOE", 1, "", "pw"), 0);
  ASSERT_EQ(b.addToSet("LASER", 3, "Q_USERS", "JDOE", 1), 0);
}

std::string win(ServerWorkstation& w, const std::string& key) {
  return velm::readProfileString("Network", key, "<none>", 256, winIniPath(*w.driver));
}

struct Asked {
  std::vector<uint16_t> ids;
  bool answer = true;
  AskOkCancel fn() {
    return [this](uint16_t id) {
      ids.push_back(id);
      return answer;
    };
  }
};

// CAPTURE's buttons on a driver loaded in `mode`: `body` gets the workstation, the driver,
// the port table as the dialog reads it at its start and the recorder of its questions.
template <typename Body>
void withCapture(Mode mode, Body body) {
  ServerWorkstation w(mode);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  CaptureState s;
  refreshPorts(d, s.ports);
  Asked asked;
  body(w, d, s, asked);
}

TEST(CaptureDialog, QueueListHoldsTheReadableQueuesOfEveryAttachedServer) {
  ServerWorkstation w(Mode::enhanced);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  EXPECT_EQ(attachedServers(d), std::vector<std::string>{"FS1"});
  EXPECT_EQ(captureQueueList(d), (std::vector<std::string>{"FS1/LASER", "FS1/PLOTTER"}));
  EXPECT_EQ(readableQueues(d, "fs1"), (std::vector<std::string>{"LASER", "PLOTTER"}));
  EXPECT_TRUE(readableQueues(d, "FS9").empty()) << "a server not attached has none";

  // A user who may not read PLOTTER's jobs is not offered it.
  addQueueUser(w);
  ASSERT_EQ(w.shell->logout(w.fs1), 0);
  ASSERT_EQ(w.shell->login(w.fs1, "JDOE", "pw"), 0);
  EXPECT_EQ(captureQueueList(d), std::vector<std::string>{"FS1/LASER"});
}

TEST(CaptureDialog, BrowseButtonsFollowTheLoginAndTheAttachments) {
  ServerWorkstation w(Mode::enhanced);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  // Logged in on the only server the bindery knows: nothing more to attach.
  BrowseButtons b = browseButtons(d);
  EXPECT_TRUE(b.loggedIn);
  EXPECT_FALSE(b.attach);
  EXPECT_TRUE(b.detach);
  // The server holding the Windows directory may not be detached.
  d.windowsServers[0] = "FS1";
  EXPECT_FALSE(browseButtons(d).detach);
  // Logged in nowhere: Attach is offered, nothing may be detached.
  ASSERT_EQ(w.shell->logout(w.fs1), 0);
  b = browseButtons(d);
  EXPECT_FALSE(b.loggedIn);
  EXPECT_TRUE(b.attach);
  EXPECT_FALSE(b.detach);
}

TEST(CaptureDialog, PreviousSelectionIsKeptWhenTheListIsFilledAgain) {
  const std::vector<std::string> list{"FS1/LASER", "FS1/PLOTTER", "FS2/INK"};
  const struct {
    const char* previous;
    int index;
  } cases[] = {{"FS1/PLOTTER", 1}, {"fs2/ink", 2}, {"FS1/GONE", -1}, {"", -1}, {"FS1/LASE", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.previous);
    EXPECT_EQ(keptSelection(list, c.previous), c.index);
  }
}

TEST(CaptureDialog, PortOptionsValue) {
  const struct {
    uint8_t printFlags, copies, tab, form;
    uint16_t ticks;
    const char* bannerText;
    const char* bannerName;
    const char* value;
  } cases[] = {
      {0xC0, 2, 8, 3, 90, "REPORTS", "JDOE", "192,2,8,5,3,REPORTS,JDOE"},
      {0x08, 1, 0, 0, 17, "LST:", "", "8,1,0,0,0,LST:,"},       // under a second is 0
      {0x10, 255, 18, 7, 18000, "", "ANN", "16,255,18,1000,7,,ANN"},
      {0, 0, 0, 0, 0xFFFF, "ABCDEFGHIJKL", "X", "0,0,0,3640,0,ABCDEFGHIJKL,X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    uint8_t flags[kCaptureFlagsSize] = {};
    flags[1] = c.printFlags;
    flags[4] = c.copies;
    flags[2] = c.tab;
    flags[5] = c.form;
    flags[22] = static_cast<uint8_t>(c.ticks >> 8);  // high byte first
    flags[23] = static_cast<uint8_t>(c.ticks);
    std::string text = c.bannerText;
    std::copy(text.begin(), text.end(), flags + 7);
    EXPECT_EQ(portOptionsValue(flags, c.bannerName), c.value);
    // What the restore of a permanent port reads back is what was written.
    uint8_t back[kCaptureFlagsSize] = {};
    applyPortOptions(parsePortOptions(c.value), back);
    EXPECT_EQ(back[1], flags[1]);
    EXPECT_EQ(back[4], flags[4]);
    EXPECT_EQ(back[5], flags[5]);
  }
}

TEST(CaptureDialog, WritePortOptionsTakesTheBannerNameElseTheLoginName) {
  ServerWorkstation w(Mode::standard);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  auto& flags = w.shell->captureFlags(1);
  flags[1] = 0x80;
  flags[4] = 3;
  flags[2] = 4;
  flags[22] = 0;
  flags[23] = 36;
  flags[5] = 2;
  const std::string banner = "MEMO";
  std::fill(flags.begin() + 7, flags.begin() + 20, 0);
  std::copy(banner.begin(), banner.end(), flags.begin() + 7);
  EXPECT_EQ(bannerNameOrLogin(d), "SUPERVISOR");
  ASSERT_TRUE(writePortOptions(d, 1));
  EXPECT_EQ(win(w, "LPT2-OPTIONS"), "128,3,4,2,2,MEMO,SUPERVISOR");
  EXPECT_EQ(win(w, "LPT1-OPTIONS"), "<none>");

  ASSERT_EQ(setBannerName(d, bannerNameBlock("ANN").data()), 0);
  ASSERT_TRUE(writePortOptions(d, 1));
  EXPECT_EQ(win(w, "LPT2-OPTIONS"), "128,3,4,2,2,MEMO,ANN");
  EXPECT_FALSE(writePortOptions(d, 3)) << "no fourth port";
}

TEST(CaptureDialog, ConnectOnAConnectedPortCancelsRewritesAndMarks) {
  withCapture(Mode::enhanced, [](ServerWorkstation& w, Driver& d, CaptureState& s, Asked& asked) {
    ASSERT_EQ(captureConnect(d, s, 1, "FS1/LASER", true, asked.fn()), 0);
    EXPECT_TRUE(asked.ids.empty()) << "a free port is not asked about";
    EXPECT_EQ(s.ports[1].remote, "FS1/LASER");
    EXPECT_TRUE(s.changed);
    EXPECT_EQ(d.permPorts[1], 1);
    EXPECT_EQ(win(w, "LPT2:"), "FS1/LASER");
    EXPECT_NE(win(w, "LPT2-OPTIONS"), "<none>");

    // Cancelled at the question: nothing changes.
    asked.answer = false;
    ASSERT_EQ(captureConnect(d, s, 1, "FS1/PLOTTER", true, asked.fn()), 0);
    EXPECT_EQ(asked.ids, std::vector<uint16_t>{IDS_CAPTURE_CHANGE});
    EXPECT_EQ(readPort(d, 1).remote, "FS1/LASER");

    // Permanent ticked: the old keys go, the new ones are written.
    ASSERT_TRUE(velm::writeProfileString("Network", "LPT2-OPTIONS", "stale", winIniPath(d)));
    asked.answer = true;
    ASSERT_EQ(captureConnect(d, s, 1, "FS1/PLOTTER", true, asked.fn()), 0);
    EXPECT_EQ(readPort(d, 1).remote, "FS1/PLOTTER");
    EXPECT_EQ(win(w, "LPT2:"), "FS1/PLOTTER");
    EXPECT_NE(win(w, "LPT2-OPTIONS"), "stale");
    EXPECT_EQ(d.permPorts[1], 1);

    // A queue typed in another case or form is listed as the driver answers it, which the
    // restore at the next start takes as already right.
    ASSERT_EQ(captureConnect(d, s, 1, "\\\\fs1\\laser", true, asked.fn()), 0);
    EXPECT_EQ(win(w, "LPT2:"), "FS1/LASER");
    ASSERT_EQ(captureConnect(d, s, 1, "fs1/plotter", true, asked.fn()), 0);
    EXPECT_EQ(win(w, "LPT2:"), "FS1/PLOTTER");
    EXPECT_TRUE(restoreTable(d).empty());

    // Permanent not ticked: the port changes, the list keeps what it had.
    ASSERT_EQ(captureConnect(d, s, 1, "FS1/LASER", false, asked.fn()), 0);
    EXPECT_EQ(readPort(d, 1).remote, "FS1/LASER");
    EXPECT_EQ(d.permPorts[1], 0);
    EXPECT_EQ(win(w, "LPT2:"), "FS1/PLOTTER");
    EXPECT_EQ(captureResult(s), WNET_SUCCESS);
  });
}

TEST(CaptureDialog, ButtonsTellTheirErrors) {
  withCapture(Mode::real, [](ServerWorkstation& w, Driver& d, CaptureState& s, Asked& asked) {
    // A stale table: LPT3 is listed as connected, the shell has no capture for it.
    CaptureState stale = s;
    stale.ports[2] = PortEntry{0, "FS1/LASER"};
    const struct {
      const char* what;
      std::function<uint16_t()> press;
      uint16_t message;
    } cases[] = {
        {"connect, no port", [&] { return captureConnect(d, s, kNoPort, "FS1/LASER", false, asked.fn()); },
         IDS_CAPTURE_NO_PORT},
        {"connect, no queue", [&] { return captureConnect(d, s, 0, "", false, asked.fn()); }, IDS_CAPTURE_NO_QUEUE},
        {"connect, no such queue", [&] { return captureConnect(d, s, 0, "FS1/NOSUCH", true, asked.fn()); },
         IDS_CAPTURE_ADD_FAILED},
        {"connect, cancel fails", [&] { return captureConnect(d, stale, 2, "FS1/LASER", false, asked.fn()); },
         IDS_CAPTURE_CANCEL_FAILED},
        {"disconnect, cancel fails", [&] { return captureDisconnect(d, stale, 2, true, asked.fn()); },
         IDS_CAPTURE_DISCONNECT_FAILED},
        {"permanent, no port", [&] { return capturePermanent(d, s, kNoPort, true); },
         IDS_CAPTURE_NO_PRINTER_PERMANENT},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(c.press(), c.message);
    }
    EXPECT_FALSE(s.changed);
    EXPECT_EQ(captureResult(s), WNET_CANCELLED);
    EXPECT_EQ(win(w, "LPT1:"), "<none>") << "a failed connect writes nothing";
    EXPECT_EQ(win(w, "LPT1-OPTIONS"), "<none>");
  });
}

TEST(CaptureDialog, DisconnectAndPermanentKeepTheListInStep) {
  withCapture(Mode::standard, [](ServerWorkstation& w, Driver& d, CaptureState& s, Asked& asked) {
    ASSERT_EQ(captureConnect(d, s, 0, "FS1/LASER", false, asked.fn()), 0);
    EXPECT_EQ(win(w, "LPT1:"), "<none>");

    // Ticked afterwards: both keys and the mark; unticked: both keys go.
    ASSERT_EQ(capturePermanent(d, s, 0, true), 0);
    EXPECT_EQ(win(w, "LPT1:"), "FS1/LASER");
    EXPECT_NE(win(w, "LPT1-OPTIONS"), "<none>");
    EXPECT_EQ(d.permPorts[0], 1);
    EXPECT_TRUE(permanentBoxFor(d, s, 0));
    ASSERT_EQ(capturePermanent(d, s, 0, false), 0);
    EXPECT_EQ(win(w, "LPT1:"), "<none>");
    EXPECT_EQ(win(w, "LPT1-OPTIONS"), "<none>");
    EXPECT_EQ(d.permPorts[0], 0);
    // Ticked on a port that is not connected: nothing is written.
    ASSERT_EQ(capturePermanent(d, s, 1, true), 0);
    EXPECT_EQ(win(w, "LPT2:"), "<none>");

    ASSERT_EQ(capturePermanent(d, s, 0, true), 0);
    asked.answer = false;
    ASSERT_EQ(captureDisconnect(d, s, 0, true, asked.fn()), 0);
    EXPECT_EQ(readPort(d, 0).remote, "FS1/LASER") << "cancelled at the question";
    asked.answer = true;
    ASSERT_EQ(captureDisconnect(d, s, 0, true, asked.fn()), 0);
    EXPECT_EQ(asked.ids, (std::vector<uint16_t>{IDS_CAPTURE_DISCONNECT, IDS_CAPTURE_DISCONNECT}));
    EXPECT_FALSE(readPort(d, 0).connected());
    EXPECT_FALSE(s.ports[0].connected());
    EXPECT_EQ(win(w, "LPT1:"), "<none>");
    EXPECT_EQ(win(w, "LPT1-OPTIONS"), "<none>");
    EXPECT_EQ(d.permPorts[0], 0);
    EXPECT_TRUE(s.changed);

    // The box of a port not connected follows DefaultPermPrinter.
    EXPECT_FALSE(permanentBoxFor(d, s, 0));
    d.defaultPermPrinter = 1;
    EXPECT_TRUE(permanentBoxFor(d, s, 0));
  });
}

}  // namespace
}  // namespace bvdrv
