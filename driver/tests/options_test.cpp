// The spin control's value rules, DEVICE2's check and save, IDD_FLAGS's field rules and
// OK, and the form list of NET$PRN.DAT, on a workstation of fake servers.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "driver_strings.h"
#include "form_file_fixture.h"
#include "form_list.h"
#include "network_options.h"
#include "capture.h"
#include "print_state.h"
#include "printer_options.h"
#include "profile.h"
#include "shellcalls.h"
#include "spin_control.h"
#include "startup.h"

namespace bvdrv {
namespace {

using test::Workstation;

// Drives the options dialogs' logic without windows. It covers SpinControl's range, stepping,
// press and timer handling, with Notices recording its notices and beeps. It also covers the
// network options (DEVICE2) check, read, restart notice and save across three INI files of a fake
// Workstation, and the printer options (IDD_FLAGS) field limits and save into a port's capture
// flags and WIN.INI key. parseFormList is tested on built NET$PRN.DAT images. Saving tests call
// loadDriver first and read a NetworkOptionsStart, which save and restartNotice take to tell what
// changed.
struct Notices : SpinOutput {
  // Each scroll notice, in order, as its code and the value sent with it.
  std::vector<std::pair<uint16_t, int16_t>> scroll;
  int beeps = 0;
  void scrollNotice(uint16_t code, int16_t value) override { scroll.push_back({code, value}); }
  void beep() override { ++beeps; }
};

TEST(SpinControl, StartsFromItsTextOrTheDefaultRange) {
  // A third number not strictly between min and max moves the value to (min+max)/2: 0..1000 gives
  // 500, 3500..30000 gives 16750, and 1..255 gives 128. Text with the wrong count of numbers or a
  // non-number, or a style without kSpinTextRange, leaves the default 0..9 with value 5.
  struct Case {
    uint32_t style;
    const char* text;
    int16_t min, max, value;
  } cases[] = {
      {kSpinTextRange, "0,1000,0", 0, 1000, 500},  // 0 is not strictly inside
      {kSpinTextRange, "1,18,8", 1, 18, 8},
      {kSpinTextRange, "1,250,50", 1, 250, 50},
      {kSpinTextRange, "3500,30000,3500", 3500, 30000, 16750},
      {kSpinTextRange, "1,255,255", 1, 255, 128},
      {kSpinTextRange, "-5,5,-1", -5, 5, -1},
      {kSpinTextRange, "1,18", 0, 9, 5},
      {kSpinTextRange, "1,18,8,4", 0, 9, 5},
      {kSpinTextRange, "a,18,8", 0, 9, 5},
      {kSpinTextRange, "", 0, 9, 5},
      {0, "1,18,8", 0, 9, 5},  // the text counts only with style bit 8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SpinControl s(c.style, c.text);
    EXPECT_EQ(s.minimum(), c.min);
    EXPECT_EQ(s.maximum(), c.max);
    EXPECT_EQ(s.value(), c.value);
    // State 0 means no half is pressed.
    EXPECT_EQ(s.state(), 0);
  }
}

TEST(SpinControl, SetValueRefusesValuesOutsideTheRangeWithoutANotice) {
  SpinControl s(kSpinTextRange, "1,250,50");
  Notices n;
  // Values outside 1..250 answer -1, leave the value at 50 and send no notice.
  EXPECT_EQ(s.setValue(251, n), -1);
  EXPECT_EQ(s.setValue(0, n), -1);
  EXPECT_TRUE(n.scroll.empty());
  EXPECT_EQ(s.value(), 50);
  EXPECT_EQ(s.setValue(250, n), 50) << "the old value is answered";
  EXPECT_EQ(s.value(), 250);
  ASSERT_EQ(n.scroll.size(), 1u);
  // An accepted value is notified once, as kSpinSet with the new value.
  EXPECT_EQ(n.scroll[0], (std::pair<uint16_t, int16_t>{kSpinSet, 250}));
}

TEST(SpinControl, SetRangeMovesAValueNotInsideToTheMiddle) {
  SpinControl s(kSpinTextRange, "1,18,8");
  Notices n;
  // setRange answers the old range packed as max<<16 | min, here 18<<16 | 1. 8 is outside the new
  // 0..7, so the value moves to the middle, 7/2 = 3, with one notice.
  EXPECT_EQ(s.setRange(0, 7, false, n), (18u << 16) | 1u);
  EXPECT_EQ(s.value(), 3);
  ASSERT_EQ(n.scroll.size(), 1u);
  EXPECT_EQ(s.range(), 7u << 16);
  n.scroll.clear();
  // After the call with true, the test expects the style to carry kSpinNoEndNotice. 3 lies inside
  // 0..100, so no notice follows.
  EXPECT_EQ(s.setRange(0, 100, true, n), 7u << 16);
  EXPECT_EQ(s.value(), 3) << "a value inside stays";
  EXPECT_TRUE(n.scroll.empty());
  EXPECT_NE(s.style() & kSpinNoEndNotice, 0u);
}

TEST(SpinControl, StepsHoldAtTheEndsWithABeep) {
  // Each case makes five step attempts: the press, the first timer and three repeats. Up from 8
  // reaches 8 + 5 = 13. Down from 3 goes to 2, then 1, then beeps three times at 1. Held at 18
  // beeps all five times, and with kSpinNoEndNotice it still beeps but sends no notice at all.
  struct Case {
    const char* name;
    uint32_t style;
    bool second;  // the lower (or right) half: down
    int16_t start;
    int ticks;
    int16_t end;
    int beeps;
    std::size_t notices;
  } cases[] = {
      {"up from 8", kSpinTextRange, false, 8, 3, 13, 0, 5},       // press, first timer, 3 repeats
      {"down from 3", kSpinTextRange, true, 3, 3, 1, 3, 5},      // 2, 1, then held at 1
      {"held up on 18", kSpinTextRange, false, 18, 3, 18, 5, 5},  // a beep and a notice each
      {"held up on 18, no end notice", kSpinTextRange | kSpinNoEndNotice, false, 18, 3, 18, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpinControl s(c.style, "1,18,8");
    Notices n;
    // setValue's own notice is cleared so that only the stepping notices are counted.
    s.setValue(c.start, n);
    n.scroll.clear();
    s.press(c.second, n);
    // The first timer's tick answers true so the caller can switch to the repeating timer; repeat
    // ticks answer false.
    EXPECT_TRUE(s.tick(kSpinFirstTimer, n)) << "the first timer gives way to the repeating one";
    for (int i = 0; i < c.ticks; ++i) EXPECT_FALSE(s.tick(kSpinRepeatTimer, n));
    EXPECT_EQ(s.value(), c.end);
    EXPECT_EQ(n.beeps, c.beeps);
    EXPECT_EQ(n.scroll.size(), c.notices);
    s.release();
    EXPECT_EQ(s.state(), 0);
  }
}

TEST(SpinControl, APointerOutsideThePressedHalfStopsTheRepeat) {
  SpinControl s(kSpinTextRange, "1,18,8");
  Notices n;
  s.press(false, n);
  // Pressing the upper half (second false) sets kSpinUpPressed.
  EXPECT_EQ(s.state(), kSpinUpPressed);
  EXPECT_TRUE(s.pointerOver(false));
  s.tick(kSpinRepeatTimer, n);
  EXPECT_EQ(s.value(), 9);
  EXPECT_TRUE(s.pointerOver(true));
  EXPECT_FALSE(s.pointerOver(true));
  s.tick(kSpinRepeatTimer, n);
  EXPECT_EQ(s.value(), 10);
  s.release();
  // Once released, ticks no longer step the value.
  s.tick(kSpinRepeatTimer, n);
  EXPECT_EQ(s.value(), 10) << "no step once released";
}

// ---- DEVICE2

TEST(NetworkOptions, OkRefusesTheFirstNumberOutOfItsRange) {
  // The valid ranges read from the cases are jobs 1..250, buffer 3500..30000 and seconds 1..65,
  // and empty or non-numeric text fails. Fields are checked in the order jobs, buffer, seconds,
  // and only the first failure is reported. The "251","100","0" case shows this, with all three
  // out of range.
  struct Case {
    const char* jobs;
    const char* buffer;
    const char* seconds;
    bool ok;
    OptionNumber field;
    uint16_t message;
  } cases[] = {
      {"50", "3500", "30", true, OptionNumber::maxJobs, 0},
      {"1", "30000", "65", true, OptionNumber::maxJobs, 0},
      {"abc", "3500", "30", false, OptionNumber::maxJobs, IDS_OPTIONS_MAXJOBS_RANGE},
      {"", "3500", "30", false, OptionNumber::maxJobs, IDS_OPTIONS_MAXJOBS_RANGE},
      {"0", "3500", "30", false, OptionNumber::maxJobs, IDS_OPTIONS_MAXJOBS_RANGE},
      {"251", "100", "0", false, OptionNumber::maxJobs, IDS_OPTIONS_MAXJOBS_RANGE},
      {"75", "3200", "30", false, OptionNumber::bufferSize, IDS_OPTIONS_BUFSIZE_RANGE},
      {"75", "30001", "30", false, OptionNumber::bufferSize, IDS_OPTIONS_BUFSIZE_RANGE},
      {"75", "x", "30", false, OptionNumber::bufferSize, IDS_OPTIONS_BUFSIZE_RANGE},
      {"75", "4000", "0", false, OptionNumber::updateSeconds, IDS_OPTIONS_UPDATE_RANGE},
      {"75", "4000", "66", false, OptionNumber::updateSeconds, IDS_OPTIONS_UPDATE_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.jobs) + "/" + c.buffer + "/" + c.seconds);
    NetworkOptions o;
    o.maxJobs = c.jobs;
    o.bufferSize = c.buffer;
    o.updateSeconds = c.seconds;
    // field and message are compared only when the check fails.
    OptionNumber field = OptionNumber::maxJobs;
    uint16_t message = 0;
    EXPECT_EQ(checkNetworkOptions(o, field, message), c.ok);
    if (!c.ok) {
      EXPECT_EQ(field, c.field);
      EXPECT_EQ(message, c.message);
    }
  }
}

TEST(NetworkOptions, AFieldTellsItsSpinTheValueHeldToTheFieldsBounds) {
  // spinValueFor holds a typed value to the field's bounds, but the buffer's lower bound here is
  // 3000, not the 3500 of the check. So 100 becomes 3000 and 3200 stays.
  struct Case {
    OptionNumber field;
    int32_t typed, told;
  } cases[] = {
      {OptionNumber::maxJobs, 0, 1},          {OptionNumber::maxJobs, 300, 250},
      {OptionNumber::maxJobs, 75, 75},        {OptionNumber::bufferSize, 3200, 3200},
      {OptionNumber::bufferSize, 100, 3000},  {OptionNumber::bufferSize, 40000, 30000},
      {OptionNumber::updateSeconds, 0, 1},    {OptionNumber::updateSeconds, 70, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(spinValueFor(c.field, c.typed), c.told);
  }
  // 3200 is told to the buffer's spin, which keeps its value: its range starts at 3500.
  SpinControl spin(kSpinTextRange, "3500,30000,3500");
  Notices n;
  // The spin refuses 3200 with -1 because it lies under its 3500 minimum, so it keeps its value.
  EXPECT_EQ(spin.setValue(static_cast<int16_t>(spinValueFor(OptionNumber::bufferSize, 3200)), n), -1);
}

TEST(NetworkOptions, ShowsTheSettingsFromTheirFiles) {
  Workstation w(Mode::enhanced);
  // Messages comes from the driver's INI file, sharing and restore from SYSTEM.INI, NetWarn from
  // WIN.INI, and the queue numbers from the driver's queue section. No buffer size is written
  // there, so it reads as 3500.
  w.write("Brivane.INI", "[Options]\nMessages=off\n[MSW30-PrtQ]\nMaxJobs=75\nUpdateSeconds=10\n");
  w.write("SYSTEM.INI", "[Brivane]\nBVShareHandles=TRUE\nRestoreDrives=FALSE\n");
  w.write("WIN.INI", "[Windows]\nNetWarn=0\n");
  NetworkOptionsStart start;
  const NetworkOptions o = readNetworkOptions(*w.driver, start);
  EXPECT_FALSE(o.messages);
  EXPECT_TRUE(o.shareHandles);
  EXPECT_FALSE(o.restoreDrives);
  EXPECT_FALSE(o.netWarn);
  EXPECT_EQ(o.maxJobs, "75");
  EXPECT_EQ(o.bufferSize, "3500");
  EXPECT_EQ(o.updateSeconds, "10");
  // The start records the boxes that are on as bits, here just kStartShareHandles, and keeps
  // MaxJobs as a number.
  EXPECT_EQ(start.bits, kStartShareHandles);
  EXPECT_EQ(start.maxJobs, 75);

  Workstation fresh(Mode::enhanced);
  NetworkOptionsStart defaults;
  const NetworkOptions d = readNetworkOptions(*fresh.driver, defaults);
  // With no files, messages, restore and NetWarn default to on, sharing to off, and the numbers to
  // 50/3500/30.
  EXPECT_TRUE(d.messages && !d.shareHandles && d.restoreDrives && d.netWarn);
  EXPECT_EQ(defaults.bits, kStartMessages | kStartRestoreDrives | kStartNetWarn);
  EXPECT_EQ(d.maxJobs + "/" + d.bufferSize + "/" + d.updateSeconds, "50/3500/30");
}

TEST(NetworkOptions, VersionsOfDriverAndShell) {
  Workstation w(Mode::real);
  EXPECT_EQ(driverVersionText(*w.driver), "Version 2.02");
  EXPECT_EQ(shellVersionText(*w.driver), "Brivane XMS Shell Version 4.10d");
}

TEST(NetworkOptions, SaveWritesWhatChangedAndSystemIniOnlyInEnhancedMode) {
  for (Mode mode : {Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    Workstation w(mode);
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    Driver& d = *w.driver;
    NetworkOptionsStart start;
    NetworkOptions o = readNetworkOptions(d, start);
    o.shareHandles = true;
    o.maxJobs = "75";
    o.netWarn = false;
    // restartNotice is taken before the save, while start still holds what was read.
    const uint16_t notice = restartNotice(d, o, start);
    saveNetworkOptions(d, o, start);
    // Only enhanced mode writes SYSTEM.INI and warns of a restart. Both keys are written although
    // only sharing changed.
    if (mode == Mode::enhanced) {
      EXPECT_EQ(notice, IDS_OPTIONS_RESTART_SHARE);
      EXPECT_EQ(w.read("Brivane", "BVShareHandles", "SYSTEM.INI"), "TRUE");
      EXPECT_EQ(w.read("Brivane", "RestoreDrives", "SYSTEM.INI"), "TRUE") << "both keys";
    } else {
      EXPECT_EQ(notice, 0);
      EXPECT_EQ(w.read("Brivane", "BVShareHandles", "SYSTEM.INI"), "<none>");
      EXPECT_EQ(w.read("Brivane", "RestoreDrives", "SYSTEM.INI"), "<none>");
    }
    // MaxBufSize, UpdateSeconds and Messages are written too, though of the saved values only
    // sharing, MaxJobs and NetWarn changed.
    EXPECT_EQ(w.read("MSW30-PrtQ", "MaxJobs", "Brivane.INI"), "75");
    EXPECT_EQ(w.read("MSW30-PrtQ", "MaxBufSize", "Brivane.INI"), "3500");
    EXPECT_EQ(w.read("MSW30-PrtQ", "UpdateSeconds", "Brivane.INI"), "30");
    EXPECT_EQ(w.read("Options", "Messages", "Brivane.INI"), "1");
    EXPECT_EQ(w.read("Windows", "NetWarn", "WIN.INI"), "0");
  }
}

TEST(NetworkOptions, SaveWithNothingChangedWritesNothing) {
  Workstation w(Mode::enhanced);
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  NetworkOptionsStart start;
  const NetworkOptions o = readNetworkOptions(*w.driver, start);
  EXPECT_EQ(restartNotice(*w.driver, o, start), 0);
  saveNetworkOptions(*w.driver, o, start);
  EXPECT_EQ(w.read("Options", "Messages", "Brivane.INI"), "<none>");
  EXPECT_EQ(w.read("Brivane", "BVShareHandles", "SYSTEM.INI"), "<none>");
  EXPECT_EQ(w.read("Windows", "NetWarn", "WIN.INI"), "<none>");
}

TEST(NetworkOptions, RestartNoticeNamesTheBoxesThatDifferFromTheFile) {
  // A box brings a restart notice only when it differs both from the start (sharing off, restore
  // on) and from what SYSTEM.INI holds when the notice is asked. In the fourth case restore stays
  // on, as at the start, so only SHARE is named. A value of "yes" reads as on.
  struct Case {
    bool share, restore;
    const char* file;
    uint16_t notice;
  } cases[] = {
      // Restore drives unticked: changed from the start, but the file read with default off
      // holds the same.
      {true, false, "", IDS_OPTIONS_RESTART_SHARE},
      {true, false, "[Brivane]\nRestoreDrives=TRUE\n", IDS_OPTIONS_RESTART_BOTH},
      {false, false, "[Brivane]\nRestoreDrives=yes\n", IDS_OPTIONS_RESTART_RESTORE},
      {true, true, "", IDS_OPTIONS_RESTART_SHARE},
      {false, false, "", 0},  // the file holds no RestoreDrives: read off, as now
      {true, true, "[Brivane]\nBVShareHandles=TRUE\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.share) + std::to_string(c.restore) + c.file);
    Workstation w(Mode::enhanced);
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    NetworkOptionsStart start;
    NetworkOptions o = readNetworkOptions(*w.driver, start);
    // The file is written after the read, so start holds the defaults and only restartNotice sees
    // the new file.
    w.write("SYSTEM.INI", c.file);
    o.shareHandles = c.share;
    o.restoreDrives = c.restore;
    EXPECT_EQ(restartNotice(*w.driver, o, start), c.notice);
  }
}

TEST(NetworkOptions, SaveRestartsTheQueueTimerAndSwitchesMessagesAtOnce) {
  Workstation w(Mode::real);
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  Driver& d = *w.driver;
  enableDriver(d);
  // A running queue timer is set up by hand so that the save has one to restart.
  d.print.timer = w.platform.setTimer(d.updateInterval);
  NetworkOptionsStart start;
  NetworkOptions o = readNetworkOptions(d, start);
  o.updateSeconds = "10";
  o.messages = false;
  saveNetworkOptions(d, o, start);
  // 10 seconds are kept as 10000. The timer list still holds one entry, with that interval, and
  // d.print.timer names it.
  EXPECT_EQ(d.updateInterval, 10000u);
  ASSERT_EQ(w.platform.timers.size(), 1u);
  EXPECT_EQ(w.platform.timers[0].second, 10000u);
  EXPECT_EQ(d.print.timer, w.platform.timers[0].first);
  EXPECT_FALSE(d.messagesEnabled);
  EXPECT_EQ(getBroadcastMode(d), 3) << "DISABLE with messages off holds them";
  EXPECT_EQ(w.read("Options", "Messages", "Brivane.INI"), "0");

  o.messages = true;
  NetworkOptionsStart now;
  // A fresh start is read, so the saved "10" no longer counts as a change and only Messages
  // differs.
  readNetworkOptions(d, now);
  // With no timer running, the save must not start one.
  d.print.timer = 0;
  w.platform.timers.clear();
  saveNetworkOptions(d, o, now);
  EXPECT_EQ(getBroadcastMode(d), 0);
  EXPECT_TRUE(w.platform.timers.empty()) << "no timer ran, none is started";
}

// ---- IDD_FLAGS

TEST(PrinterOptions, NumberFieldsAreHeldToTheirBounds) {
  // The bounds read from the cases are copies 1..255, tab size 1..18 and timeout 0..1000 seconds.
  // corrected is set only when the value was moved.
  struct Case {
    const char* name;
    FieldValue (*rule)(int);
    int typed;
    FieldValue want;
  } cases[] = {
      {"copies 0", copiesField, 0, {1, true}},     {"copies 256", copiesField, 256, {255, true}},
      {"copies 3", copiesField, 3, {3, false}},    {"tabs 19", tabSizeField, 19, {18, true}},
      {"tabs 0", tabSizeField, 0, {1, true}},      {"tabs 18", tabSizeField, 18, {18, false}},
      {"timeout 1001", timeoutField, 1001, {1000, true}}, {"timeout 0", timeoutField, 0, {0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldValue v = c.rule(c.typed);
    EXPECT_EQ(v.value, c.want.value);
    EXPECT_EQ(v.corrected, c.want.corrected);
  }
  std::array<uint8_t, kCaptureFlagsSize> flags{};
  // 1000 seconds times 18 ticks gives 18000, stored high byte first at 22 and 23; timeoutSeconds
  // turns it back into 1000.
  storeTimeoutSeconds(flags.data(), timeoutField(1001).value);
  EXPECT_EQ(flags[22] << 8 | flags[23], 18000) << "1000 seconds in ticks";
  EXPECT_EQ(timeoutSeconds(flags.data()), 1000);
}

TEST(PrinterOptions, BannerTextIsLstWhenEmptyAndCutAtEleven) {
  std::array<uint8_t, kCaptureFlagsSize> flags{};
  // 0xEE marks every byte that the store does not write.
  flags.fill(0xEE);
  storeBannerText(flags.data(), "");
  EXPECT_EQ(bannerText(flags.data()), "LST:");
  // 16 characters are cut to 11, and the zero bytes at 18 and 19 fill the rest of the field.
  storeBannerText(flags.data(), "QUARTERLY REPORT");
  EXPECT_EQ(bannerText(flags.data()), "QUARTERLY R");
  EXPECT_EQ(flags[7 + 11], 0);
  EXPECT_EQ(flags[7 + 12], 0);
  EXPECT_EQ(flags[20], 0xEE) << "the byte after the field is left alone";
}

TEST(PrinterOptions, TheDialogShowsThePortsFlags) {
  std::array<uint8_t, kCaptureFlagsSize> flags{};
  // The form-feed box works the other way round: it is on while kPrintNoFormFeed is clear.
  flags[1] = kPrintBanner | kPrintTabs | kPrintNotify;
  flags[2] = 4;
  flags[4] = 2;
  flags[5] = 7;
  storeBannerText(flags.data(), "MEMO");
  storeTimeoutSeconds(flags.data(), 5);
  const PrinterOptions o = printerOptions(flags.data(), "JDOE");
  // timeout is on because the stored timeout is not zero.
  EXPECT_TRUE(o.notify && o.formFeed && o.tabs && o.timeout && o.banner);
  EXPECT_EQ(o.copies, 2);
  EXPECT_EQ(o.tabSize, 4);
  EXPECT_EQ(o.timeoutSeconds, 5);
  EXPECT_EQ(o.bannerText, "MEMO");
  EXPECT_EQ(o.bannerName, "JDOE");
  EXPECT_EQ(o.formNumber, 7);

  flags[1] = kPrintNoFormFeed;
  storeTimeoutSeconds(flags.data(), 0);
  // With the banner bit off, both banner texts come back empty, even though a name is passed in.
  const PrinterOptions off = printerOptions(flags.data(), "JDOE");
  EXPECT_FALSE(off.notify || off.formFeed || off.tabs || off.timeout || off.banner);
  EXPECT_EQ(off.bannerText, "");
  EXPECT_EQ(off.bannerName, "");
}

TEST(PrinterOptions, OkWritesTheFlagsAndOnlyAPermanentPortsOptionsKey) {
  for (bool permanent : {false, true}) {
    SCOPED_TRACE(permanent ? "permanent" : "not permanent");
    Workstation w(Mode::standard);
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    Driver& d = *w.driver;
    d.permPorts[1] = permanent ? 1 : 0;
    std::array<uint8_t, kCaptureFlagsSize> flags{};
    ASSERT_EQ(getCaptureFlags(d, 1, flags.data(), kCaptureFlagsSize), 0);
    storeBannerText(flags.data(), "");
    // The form number comes from the flags as they stand, not from the options, and comes back as
    // 3.
    flags[kFlagsForm] = 3;
    PrinterOptionsOk ok;
    ok.notify = true;
    ok.formFeed = false;
    ok.tabs = true;
    ok.tabSize = "x";  // not a number: 8
    ok.timeout = true;
    ok.timeoutSeconds = "2";
    ok.banner = true;
    ok.copies = "";  // not a number: 1
    ok.bannerName = "MARY-ANNE-SMITH";
    // Port 1 is LPT2. Its WIN.INI value lists the flags byte, copies, tab size, timeout, form,
    // banner text and the 11-character banner name, and it is written only when the port is
    // permanent.
    EXPECT_EQ(savePrinterOptions(d, 1, flags.data(), ok), 0);
    std::array<uint8_t, kCaptureFlagsSize> back{};
    ASSERT_EQ(getCaptureFlags(d, 1, back.data(), kCaptureFlagsSize), 0);
    EXPECT_EQ(back[1], kPrintNotify | kPrintNoFormFeed | kPrintTabs | kPrintBanner);
    EXPECT_EQ(back[4], 1);
    EXPECT_EQ(back[2], 8);
    EXPECT_EQ(back[5], 3);
    // 2 seconds times 18 gives 36 ticks.
    EXPECT_EQ(back[22] << 8 | back[23], 36);
    EXPECT_EQ(bannerText(back.data()), "LST:");
    // The 12-byte buffer is zeroed, and only its first 11 bytes are compared.
    uint8_t banner[12] = {};
    ASSERT_EQ(getBannerName(d, banner), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(banner), 11), "MARY-ANNE-S");
    EXPECT_EQ(w.read("Network", "LPT2-OPTIONS", "WIN.INI"),
              permanent ? "216,1,8,2,3,LST:,MARY-ANNE-S" : "<none>");
  }
}


// ---- NET$PRN.DAT

TEST(FormList, ParsesTheTableAndRefusesBadFilesSafely) {
  // The table at 130, every form's second byte 42h.
  const std::vector<uint8_t> good = test::formFile({{"PLAIN", 0}, {"LETTERHEAD", 3}, {"", 9}}, 130, 0x42);
  std::vector<FormEntry> forms;
  ASSERT_EQ(parseFormList(good, forms), FormFile::listed);
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[1].name, "LETTERHEAD");
  EXPECT_EQ(forms[1].number, 3);
  EXPECT_EQ(forms[1].second, 0x42);
  // A form with an empty name is still listed, with its number.
  EXPECT_EQ(forms[2].name, "");
  EXPECT_EQ(forms[2].number, 9);

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    FormFile want;
  };
  std::vector<Case> cases;
  // A 125-byte zero file holds a table offset of 0, which means no list rather than a bad file.
  // One byte less no longer holds the offset field, so that file is refused.
  std::vector<uint8_t> none(125, 0);
  cases.push_back({"offset 0: no list", none, FormFile::noTable});
  cases.push_back({"shorter than the offset field", std::vector<uint8_t>(124, 0), FormFile::refused});
  cases.push_back({"empty file", {}, FormFile::refused});
  // Changing bytes 121 and 124 moves the table offset past the file's end.
  std::vector<uint8_t> far = good;
  far[121] = 0xFF;
  far[124] = 0x7F;
  cases.push_back({"table offset past the end", far, FormFile::refused});
  std::vector<uint8_t> count = good;
  // The table starts with its count at 130, so 200 asks for more offsets than the file holds.
  count[130] = 200;
  cases.push_back({"more offsets than the file holds", count, FormFile::refused});
  std::vector<uint8_t> record = good;
  // Bytes 132 and 133 hold the first record's offset.
  record[132] = 0xF0;
  record[133] = 0xFF;
  cases.push_back({"a record offset past the end", record, FormFile::refused});
  // Dropping the last three bytes cuts the last record short.
  std::vector<uint8_t> cut(good.begin(), good.end() - 3);
  cases.push_back({"the last record cut short", cut, FormFile::refused});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stale entry shows that every result other than listed leaves the list empty, noTable
    // included.
    std::vector<FormEntry> got{{"stale", 1, 1}};
    EXPECT_EQ(parseFormList(c.file, got), c.want);
    if (c.want != FormFile::listed) {
      EXPECT_TRUE(got.empty());
    }
  }
}

}  // namespace
}  // namespace bvdrv
