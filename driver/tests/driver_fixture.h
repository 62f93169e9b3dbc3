// A driver on a workstation of fake servers, with a recording platform: texts from the
// driver's own table, message boxes and the NOLOAD dialog answered from a script, posted
// messages and the keyboard hook recorded, the Windows directory a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "driver.h"
#include "fake_network.h"
#include "profile.h"
#include "shell.h"
#include "driver_texts.h"
#include "workstation_dos.h"

namespace bvdrv {

using brivane::dos::Mode;

namespace test {

namespace fs = std::filesystem;

// Builds a twelve-byte server address in which only the tenth byte changes. The fixture's servers
// therefore order by `last`: FS2 (2), then FS1 (5), then FS3 (9). The attach test relies on this
// order.
inline std::vector<uint8_t> address(uint8_t last) {
  return {0x7F, 0, 0, 1, 0, 0, 0, 0, 0, last, 0x04, 0x51};
}

// One message box as the driver showed it, with its text, caption and style bits. Boxes are
// appended in the order they were shown.
struct Box {
  std::string text, caption;
  uint32_t style;
};
// One message the driver posted, with its target window and both parameters, kept so a test can
// check what was sent.
struct Posted {
  Window window;
  uint32_t message;
  uint16_t wParam;
  uint32_t lParam;
};

// A DriverPlatform whose answers come from its public fields. A test sets those fields before
// calling the driver and reads the recorded ones afterwards.
class RecordingPlatform : public DriverPlatform {
 public:
  std::string windir;
  std::string sysdir;
  std::vector<Box> boxes;
  std::deque<int> answers;  // message-box answers; empty: IDNO / IDOK
  std::vector<std::string> noLoadTexts;
  bool noLoadOk = true;
  bool noLoadDisable = false;
  std::vector<Posted> posted;
  bool hook = false;

  // Texts come only from the driver's own table. A nonzero size counts the terminator, so with
  // size 5 a ten-character text is cut to four characters. Size 0 leaves the text whole.
  bool loadString(uint16_t id, std::string& text, std::size_t size) override {
    if (!tableString(id, text)) return false;
    if (size > 0 && text.size() > size - 1) text.resize(size - 1);
    return true;
  }
  // Every box is recorded before it is answered. Queued answers are used front first, one per box.
  // Once the queue is empty, a box whose low four style bits equal kMbYesNo gets kIdNo, and any
  // other box gets kIdOk.
  int messageBox(Window, const std::string& text, const std::string& caption,
                 uint32_t style) override {
    boxes.push_back({text, caption, style});
    if (!answers.empty()) {
      const int a = answers.front();
      answers.pop_front();
      return a;
    }
    return (style & 0x0F) == kMbYesNo ? kIdNo : kIdOk;
  }
  // Records the dialog's text, then reports the scripted choice: the disable flag goes out through
  // `disable`, and noLoadOk is the return value.
  bool noLoadDialog(const std::string& text, bool& disable) override {
    noLoadTexts.push_back(text);
    disable = noLoadDisable;
    return noLoadOk;
  }
  Window focusWindow() override { return 0; }
  std::string windowsDirectory() override { return windir; }
  // An empty sysdir stands for the SYSTEM folder under the Windows directory.
  std::string systemDirectory() override { return sysdir.empty() ? windir + "/SYSTEM" : sysdir; }
  void postMessage(Window w, uint32_t m, uint16_t wp, uint32_t lp) override {
    posted.push_back({w, m, wp, lp});
  }
  // The assignment yields true, so installing always succeeds and leaves `hook` set.
  bool installKeyboardHook() override { return hook = true; }
  void removeKeyboardHook() override { hook = false; }
  bool shellTimeOn = false;  // the once-a-second time of the shell is being given
  void shellTime(bool on) override { shellTimeOn = on; }
  // Timers: ids from 1 on, none when `timersFail`; the ones running.
  bool timersFail = false;
  uint16_t nextTimer = 0;
  std::vector<std::pair<uint16_t, uint32_t>> timers;  // id, milliseconds
  // Ids count up from 1 and are not reused within one platform. A failure returns 0 without
  // advancing nextTimer, so the next success continues the sequence.
  uint16_t setTimer(uint32_t ms) override {
    if (timersFail) return 0;
    timers.push_back({++nextTimer, ms});
    return nextTimer;
  }
  // An unknown id, or any id while timersFail is set, returns false and leaves the list untouched.
  bool killTimer(uint16_t id) override {
    auto it = std::find_if(timers.begin(), timers.end(), [id](const auto& t) { return t.first == id; });
    if (it == timers.end() || timersFail) return false;
    timers.erase(it);
    return true;
  }
};

// A fresh folder per test for the Windows directory.
inline std::string freshFolder(const std::string& name) {
  // The run's random seed is part of the folder name. The folder is emptied before use, so files
  // left by an earlier run with the same seed cannot leak into this test.
  const fs::path p = fs::temp_directory_path() /
                     ("bvdrv_" + name + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

// Holds a fake network of three servers, an optional shell attached and logged in to FS1 as ADMIN,
// the DOS layer, the recording platform and the driver. The constructor builds them in that order,
// each on top of the one before.
struct Workstation {
  brivane::test::FakeNetwork net;
  std::unique_ptr<brivane::Shell> shell;
  std::unique_ptr<brivane::dos::WorkstationDos> dos;
  RecordingPlatform platform;
  std::unique_ptr<Driver> driver;

  explicit Workstation(Mode mode, bool withShell = true, bool device = true) {
    net.servers["FS1"].address = address(5);
    net.servers["FS2"].address = address(2);
    net.servers["FS3"].address = address(9);
    net.servers["FS1"].users["ADMIN"] = {0x01000002, "SECRET"};
    net.servers["FS2"].users["ADMIN"] = {0x01000002, "OTHER"};
    net.servers["FS2"].users["GUEST"] = {0x01000005, ""};
    net.servers["FS3"].users["ADMIN"] = {0x01000002, "THIRD"};
    // Without a shell, `shell` stays null and the DOS layer is given a null shell pointer.
    if (withShell) {
      shell = std::make_unique<brivane::Shell>(net);
      uint8_t id = 0;
      // EXPECT rather than ASSERT, because a constructor cannot return early from the test. A
      // failed attach or login is reported, and setup carries on.
      EXPECT_EQ(shell->attach("FS1", id), 0);
      EXPECT_EQ(shell->login(id, "ADMIN", "SECRET"), 0);
    }
    dos = std::make_unique<brivane::dos::WorkstationDos>(shell.get(),
                                                          brivane::dos::MachineSettings{mode, device});
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after the running test, so each test gets its own Windows directory. It
    // is set before the Driver is constructed.
    platform.windir = freshFolder(std::string(info->test_suite_name()) + "_" + info->name());
    driver = std::make_unique<Driver>(*dos, platform);
  }
  ~Workstation() {
    // The driver is destroyed before its folder is removed. The error_code overload stops
    // remove_all from throwing inside a destructor.
    driver.reset();
    std::error_code ec;
    fs::remove_all(platform.windir, ec);
  }
  std::string ini(const std::string& file) { return platform.windir + "/" + file; }
  void write(const std::string& file, const std::string& text) {
    // Binary mode writes the text byte for byte, with no newline translation.
    std::ofstream(ini(file), std::ios::binary) << text;
  }
  std::string read(const std::string& section, const std::string& key, const std::string& file) {
    return velm::readProfileString(section, key, "<none>", 256, ini(file));
  }
};

}  // namespace test
}  // namespace bvdrv
