// Loading the driver: the shell check and its refusals, the settings with their repairs,
// ENABLE / DISABLE / WEP.
#include "driver_fixture.h"
#include "driver_strings.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

using test::Workstation;

// An empty value takes the default; "0", "F", "false", "N" and "no" give false, while "1", "T",
// "yes" and "on" in any case give true. "off" gives false, but "O" alone, "ox" and other text fall
// back to the default.
TEST(DriverSettings, BooleanRule) {
  struct Case {
    const char* value;
    bool def;
    bool want;
  } cases[] = {
      {"", true, true},     {"", false, false},  {"0", true, false},   {"F", true, false},
      {"false", true, false}, {"N", true, false}, {"no", true, false},  {"1", false, true},
      {"T", false, true},   {"yes", false, true}, {"on", false, true},  {"ON", false, true},
      {"off", true, false}, {"Off", true, false}, {"O", true, true},    {"O", false, false},
      {"ox", false, false}, {"x", true, true},    {"x", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.value + "' default " + (c.def ? "on" : "off"));
    EXPECT_EQ(iniBoolean(c.value, c.def), c.want);
  }
}

// An out-of-range value is clamped to its bound, one information box names the bound that was
// crossed, and the clamped value is written back. An in-range value is written back unchanged with
// no box, and an absent key leaves the file without it.
TEST(DriverSettings, PrintQueueValuesAreRepairedToldAndWrittenBack) {
  struct Case {
    const char* key;
    const char* value;  // nullptr: absent
    uint16_t message;   // 0: none
    const char* written;
  } cases[] = {
      {"MaxJobs", "0", IDS_MAXJOBS_LOW, "1"},
      {"MaxJobs", "-5", IDS_MAXJOBS_LOW, "1"},
      {"MaxJobs", "251", IDS_MAXJOBS_HIGH, "250"},
      {"MaxJobs", "250", 0, "250"},
      {"MaxBufSize", "3499", IDS_BUFSIZE_LOW, "3500"},
      {"MaxBufSize", "30001", IDS_BUFSIZE_HIGH, "30000"},
      {"UpdateSeconds", "0", IDS_UPDATE_LOW, "1"},
      {"UpdateSeconds", "66", IDS_UPDATE_HIGH, "65"},
      {"UpdateSeconds", "-1", IDS_UPDATE_HIGH, "65"},
      {"UpdateSeconds", nullptr, 0, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "(absent)"));
    Workstation w(Mode::real);
    if (c.value) w.write("Brivane.INI", std::string("[MSW30-PrtQ]\r\n") + c.key + "=" + c.value + "\r\n");
    // FileSysChange is already off, so the SYSTEM.INI question adds no box that the count below
    // would have to allow for.
    w.write("SYSTEM.INI", "[386Enh]\r\nFileSysChange=off\r\n");
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    if (c.message == 0) {
      EXPECT_TRUE(w.platform.boxes.empty());
    } else {
      ASSERT_EQ(w.platform.boxes.size(), 1u);
      std::string want;
      tableString(c.message, want);
      EXPECT_EQ(w.platform.boxes[0].text, want);
      EXPECT_EQ(w.platform.boxes[0].caption, "Brivane.INI");
      EXPECT_EQ(w.platform.boxes[0].style, kMbOk | kMbIconInformation | kMbSystemModal);
    }
    EXPECT_EQ(w.read("MSW30-PrtQ", c.key, "Brivane.INI"), c.written);
  }
  // With no Brivane.INI at all, the load keeps its built-in values.
  Workstation w(Mode::real);
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  EXPECT_EQ(w.driver->updateInterval, 30000u);
  EXPECT_EQ(w.driver->maxJobs, 50);
  EXPECT_EQ(w.driver->maxBufSize, 3500);
}

TEST(DriverSettings, SystemIniQuestions) {
  // FileSysChange absent counts as on and is asked about; InDOSPolling absent is not.
  {
    Workstation w(Mode::enhanced);
    // The queued Yes answers the FileSysChange box, and the answer is written back to SYSTEM.INI
    // as "off".
    w.platform.answers = {kIdYes};
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    ASSERT_EQ(w.platform.boxes.size(), 1u);
    std::string want;
    tableString(IDS_FILESYSCHANGE, want);
    EXPECT_EQ(w.platform.boxes[0].text, want);
    EXPECT_EQ(w.platform.boxes[0].caption, "Invalid Parameter");
    EXPECT_EQ(w.platform.boxes[0].style, kMbYesNo | kMbIconInformation | kMbSystemModal);
    EXPECT_EQ(w.read("386Enh", "FileSysChange", "SYSTEM.INI"), "off");
  }
  {
    Workstation w(Mode::enhanced);
    // FileSysChange is already set here, so the only box is the InDOSPolling question, and
    // InDOSPolling keeps its value "yes".
    w.write("SYSTEM.INI", "[386Enh]\r\nFileSysChange=no\r\nInDOSPolling=yes\r\n");
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    ASSERT_EQ(w.platform.boxes.size(), 1u) << "answered No: nothing written";
    std::string want;
    tableString(IDS_INDOSPOLLING, want);
    EXPECT_EQ(w.platform.boxes[0].text, want);
    EXPECT_EQ(w.read("386Enh", "InDOSPolling", "SYSTEM.INI"), "yes");
  }
}

TEST(DriverSettings, MessagesAndHotKey) {
  struct Case {
    const char* options;
    uint8_t mode;
    uint16_t hotKey;
  } cases[] = {
      {"", 0, 0},
      {"Messages=off\r\n", 3, 0},
      {"Messages=Off\r\n", 3, 0},
      {"Messages=0\r\n", 3, 0},
      {"Messages=no\r\n", 3, 0},
      {"Messages=O\r\n", 0, 0},
      {"BrivaneHotKey=1\r\n", 0, 117},
      {"BrivaneHotKey=112\r\n", 0, 112},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Workstation w(Mode::real);
    w.write("SYSTEM.INI", "[386Enh]\r\nFileSysChange=off\r\n");
    w.write("Brivane.INI", std::string("[Options]\r\n") + c.options);
    // Shell call 0xDE00 with 2 in the fourth register sets the broadcast mode to 2 before loading,
    // so the driver has a non-default mode to save in savedBroadcastMode and WEP has one to
    // restore.
    brivane::ShellRegs mode{0xDE00, 0, 0, 2, false};
    brivane::ShellBuffers none;
    w.shell->call(mode, none);
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    EXPECT_EQ(w.shell->broadcastMode(), c.mode);
    EXPECT_EQ(w.driver->savedBroadcastMode, 2);
    EXPECT_EQ(w.driver->hotKey, c.hotKey);
    EXPECT_EQ(w.platform.hook, c.hotKey != 0);
    wepDriver(*w.driver);
    EXPECT_EQ(w.shell->broadcastMode(), 2) << "WEP puts the saved mode back";
    EXPECT_FALSE(w.platform.hook);
  }
}

TEST(DriverLoad, RefusalsByResult) {
  struct Case {
    const char* name;
    Mode mode;
    bool shell;
    bool device;
    bool oldShell;
    uint16_t result;
    uint16_t text;
  } cases[] = {
      {"no shell", Mode::real, false, true, false, kNoShell, IDS_NO_SHELL},
      {"old shell", Mode::standard, true, true, true, kShellTooOld, IDS_SHELL_VERSION},
      {"no device", Mode::enhanced, true, false, false, kNoVirtualDevice, IDS_NO_VIRTUAL_DEVICE},
  };
  // Each refusal shows exactly one no-load text and sets NetWarn=1 in WIN.INI.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workstation w(c.mode, c.shell, c.device);
    if (c.oldShell) {
      const auto previous = w.dos->realInt21Vector();
      // The old shell is modelled by a real-mode INT 21h handler that answers AX=B506 with 0001
      // and passes every other call on to the previous handler.
      w.dos->setRealInt21(std::make_shared<const brivane::dos::Handler>([previous](Regs& r) {
        if (r.ax == 0xB506) r.ax = 0x0001;
        else (*previous)(r);
      }));
    }
    EXPECT_EQ(checkShell(*w.driver), c.result);
    refuseLoad(*w.driver, c.result);
    ASSERT_EQ(w.platform.noLoadTexts.size(), 1u);
    std::string want;
    tableString(c.text, want);
    EXPECT_EQ(w.platform.noLoadTexts[0], want);
    EXPECT_EQ(w.read("Windows", "NetWarn", "WIN.INI"), "1");
  }
  // The warning switched off in the dialog; then no dialog at all.
  Workstation w(Mode::real, false);
  // Disabling the warning in the dialog writes NetWarn=0, after which a second failed load shows
  // no dialog.
  w.platform.noLoadDisable = true;
  EXPECT_FALSE(loadDriver(*w.driver, 1));
  EXPECT_EQ(w.read("Windows", "NetWarn", "WIN.INI"), "0");
  EXPECT_FALSE(loadDriver(*w.driver, 1));
  EXPECT_EQ(w.platform.noLoadTexts.size(), 1u);
  // Cancel writes nothing.
  Workstation c(Mode::real, false);
  // Cancelling the dialog leaves NetWarn absent from WIN.INI.
  c.platform.noLoadOk = false;
  EXPECT_FALSE(loadDriver(*c.driver, 1));
  EXPECT_EQ(c.read("Windows", "NetWarn", "WIN.INI"), "<none>");
}

TEST(DriverLoad, StandardModeWithoutConventionalMemory) {
  Workstation w(Mode::standard);
  const auto vector = w.dos->int21Vector();
  // Another program holds all conventional memory.
  uint16_t seg = 0, sel = 0;
  // Blocks of 0x1000 paragraphs are taken until none is left, then single paragraphs, so no
  // conventional memory remains.
  while (w.dos->dpmiAllocDosMemory(0x1000, seg, sel)) {
  }
  while (w.dos->dpmiAllocDosMemory(1, seg, sel)) {
  }
  EXPECT_EQ(checkShell(*w.driver), kNoConventionalMemory);
  EXPECT_FALSE(w.driver->translationMode) << "nothing installed";
  // The refused check leaves the INT 21h vector as it found it.
  EXPECT_EQ(w.dos->int21Vector(), vector);
}

TEST(DriverLoad, ModeByteAndTranslationPerMode) {
  struct Case {
    Mode mode;
    uint8_t loaded;
    bool translating;
  } cases[] = {{Mode::real, 4, false}, {Mode::standard, 4, true}, {Mode::enhanced, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(brivane::dos::modeName(c.mode));
    Workstation w(c.mode);
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    brivane::ShellRegs r{0xB504, 0, 0, 0, false};
    brivane::ShellBuffers b;
    // Shell call 0xB504 hands back a pointer to the mode byte, which reads 2 again after ENABLE,
    // DISABLE and WEP.
    w.shell->call(r, b);
    ASSERT_NE(b.pointer, nullptr);
    EXPECT_EQ(*b.pointer, c.loaded);
    EXPECT_EQ(w.driver->translationMode, c.translating);
    enableDriver(*w.driver);
    disableDriver(*w.driver);
    wepDriver(*w.driver);
    EXPECT_EQ(*b.pointer, 2);
  }
}

TEST(DriverLoad, WindowsServersFromNetworkDrives) {
  Workstation w(Mode::real);
  // Drive F (index 5) is mapped to SYS:PUBLIC on connection 1, and the system directory lives on
  // F:, so the first entry names FS1.
  ASSERT_EQ(w.shell->mapDrive(5, 1, 0, "SYS:PUBLIC"), 0);
  w.platform.sysdir = "F:\\WINDOWS\\SYSTEM";
  w.write("SYSTEM.INI", "[386Enh]\r\nFileSysChange=off\r\n");
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  EXPECT_EQ(w.driver->windowsServers[0], "FS1");
  EXPECT_EQ(w.driver->windowsServers[1], "") << "a local Windows directory";
}

TEST(DriverUtilities, CenterAndCompareAndPorts) {
  int32_t x = 0, y = 0;
  centerPosition(640, 480, Rect{0, 0, 300, 200}, nullptr, x, y);
  EXPECT_EQ(x, 168);  // (340 / 2 + 4) with the low three bits cleared
  EXPECT_EQ(y, 140);
  const Rect owner{500, 400, 700, 600};
  // The window is centred on the owner, (600 - 150, 500 - 100) = (450, 400), then pulled back to
  // fit the 640 by 480 screen at (340, 280).
  centerPosition(640, 480, Rect{0, 0, 300, 200}, &owner, x, y);
  EXPECT_EQ(x, 340);
  EXPECT_EQ(y, 280);
  const Rect left{-200, -100, 0, 0};
  // The owner's centre (-100, -50) gives (-250, -150), which is clamped to (0, 0).
  centerPosition(640, 480, Rect{0, 0, 300, 200}, &left, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);

  const uint8_t a[] = {1, 2, 3}, b[] = {1, 2, 4};
  // The result is only the sign of the first differing byte: -1, 0 or 1.
  EXPECT_EQ(farCompare(a, a, 3), 0);
  EXPECT_EQ(farCompare(a, b, 3), -1);
  EXPECT_EQ(farCompare(b, a, 3), 1);
  struct P {
    const char* name;
    int n;
  } ports[] = {{"LPT1", 1}, {"lpt3:", 3}, {"LpT2", 2}, {"LPT4", 0}, {"LPT1x", 0}, {"LPT", 0}, {"COM1", 0}};
  for (const P& p : ports) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(portNumber(p.name), p.n);
  }
  EXPECT_EQ(swapWord(0x1234), 0x3412);
  const uint8_t id[] = {0x01, 0x00, 0x00, 0x02};
  EXPECT_EQ(fromHighFirst(id), 0x01000002u);
}

}  // namespace
}  // namespace bvdrv

namespace bvdrv {
namespace {

TEST(DriverBroadcast, NoticeReachesTheRegisteredWindowInEachMode) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    test::Workstation w(mode);
    // The second argument to loadDriver comes back as the lParam of every posted notice.
    ASSERT_TRUE(loadDriver(*w.driver, 0x4321));
    enableDriver(*w.driver);
    // Window 99 is registered as the one that receives notices.
    setBServer(*w.driver, 99);
    w.shell->deliverBroadcast("one");
    ASSERT_EQ(w.platform.posted.size(), 1u);
    EXPECT_EQ(w.platform.posted[0].window, 99u);
    EXPECT_EQ(w.platform.posted[0].message, kNoticeMessage);
    EXPECT_EQ(w.platform.posted[0].lParam, 0x4321u);
    // Good for one notice, until ENABLE registers the window again.
    w.shell->deliverBroadcast("two");
    EXPECT_EQ(w.platform.posted.size(), 1u);
    enableDriver(*w.driver);
    w.shell->deliverBroadcast("three");
    EXPECT_EQ(w.platform.posted.size(), 2u);
    // CLEARBSERVER, then a broadcast: nothing is posted.
    clearBServer(*w.driver);
    enableDriver(*w.driver);
    w.shell->deliverBroadcast("four");
    EXPECT_EQ(w.platform.posted.size(), 2u);
    // DISABLE takes the notification away; WEP leaves nothing behind.
    setBServer(*w.driver, 99);
    disableDriver(*w.driver);
    w.shell->deliverBroadcast("five");
    EXPECT_EQ(w.platform.posted.size(), 2u);
    wepDriver(*w.driver);
    // WEP puts back the broadcast mode the shell had before loading, which is 0 for a fresh
    // Workstation.
    EXPECT_EQ(w.shell->broadcastMode(), 0);
  }
}

TEST(DriverBroadcast, DisableLeavesAForeignMultiplexHookInPlace) {
  test::Workstation w(Mode::real);
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  enableDriver(*w.driver);
  const auto driverHook = w.dos->int2FVector();
  // Another program hooks INT 2Fh after the driver.
  const auto foreign = std::make_shared<const brivane::dos::Handler>([driverHook](Regs& r) { (*driverHook)(r); });
  w.dos->setInt2FVector(foreign);
  disableDriver(*w.driver);
  EXPECT_EQ(w.dos->int2FVector(), foreign) << "the careful form leaves it";
  wepDriver(*w.driver);
  EXPECT_NE(w.dos->int2FVector(), foreign) << "WEP puts the saved vector back";
}

}  // namespace
}  // namespace bvdrv
