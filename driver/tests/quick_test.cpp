// The hot key's decisions, the QUICK menu's place and what the HOTKEY dialog keeps.
#include "driver_fixture.h"
#include "quick.h"
#include "startup.h"
#include "translate.h"

namespace bvdrv {
namespace {

using test::Workstation;

TEST(HotKey, KeyboardFilterDecisions) {
  struct Case {
    const char* what;
    uint16_t hotKey;
    bool suspended, menuOpen;
    int code;
    uint16_t key;
    uint32_t data;
    // want is the decision for code, key and data under the given hotKey, suspended and menuOpen
    // state.
    KeyAction want;
  } cases[] = {
      {"the hot key pressed", 117, false, false, 0, 117, 0x00400001, KeyAction::kOpenQuickMenu},
      {"another key", 117, false, false, 0, 118, 0, KeyAction::kLetThrough},
      {"negative code", 117, false, false, -1, 117, 0, KeyAction::kPassToNextHook},
      {"code 3 (not removed)", 117, false, false, 3, 117, 0, KeyAction::kPassToNextHook},
      {"suspended", 117, true, false, 0, 117, 0, KeyAction::kLetThrough},
      {"menu already open: the key reaches the menu", 117, false, true, 0, 117, 0,
       KeyAction::kLetThrough},
      {"the hot key released", 117, false, false, 0, 117, 0xC0000001, KeyAction::kLetThrough},
      {"no hot key set", 0, false, false, 0, 0, 0, KeyAction::kLetThrough},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fields are set directly on an unloaded driver, so only keyboardFilterAction's logic is
    // exercised.
    Workstation w(Mode::real);
    w.driver->hotKey = c.hotKey;
    w.driver->hotKeySuspended = c.suspended;
    w.driver->quickMenuOpen = c.menuOpen;
    // Only code 0, the matching key, neither suspended nor menu open, and data without the top two
    // bits (0xC0000001 is named the release) open the menu. Negative codes and code 3 go to the
    // next hook. A hot key of 0 never matches.
    EXPECT_EQ(keyboardFilterAction(*w.driver, c.code, c.key, c.data), c.want);
  }
}

TEST(HotKey, HookIsInstalledAtLoadOnlyForAKeyAndRemovedAtWep) {
  struct Case {
    const char* stored;  // nullptr: absent
    uint16_t key;
  } cases[] = {{nullptr, 0}, {"0", 0}, {"1", 117}, {"118", 118}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    Workstation w(Mode::enhanced);
    // An absent or "0" setting gives no key and no hook. "1" loads as 117, and "118" is kept as
    // given.
    if (c.stored) w.write("Brivane.INI", std::string("[Options]\nBrivaneHotKey=") + c.stored + "\n");
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    EXPECT_EQ(w.driver->hotKey, c.key);
    EXPECT_EQ(w.platform.hook, c.key != 0);
    wepDriver(*w.driver);
    // wepDriver removes the hook whenever one was installed.
    EXPECT_FALSE(w.platform.hook);
  }
}

TEST(QuickMenu, FirstShowingIsCentredThenTheMovedPlaceIsUsed) {
  Workstation w(Mode::real);
  Driver& d = *w.driver;
  EXPECT_FALSE(quickMenuUsesRememberedPlace(d));
  d.quickShown = true;
  // quickShown alone is not enough; only rememberQuickMenuPlace makes the stored place used.
  EXPECT_FALSE(quickMenuUsesRememberedPlace(d)) << "shown but never moved: centred";
  // Client area at (104, 83) with a frame of 4 x 4 and a caption of 19.
  rememberQuickMenuPlace(d, 104, 83, 4, 4, 19);
  // From (104, 83): x moves left by 5, and y moves up by 23, the 4 frame plus the 19 caption.
  EXPECT_EQ(d.quickX, 99);
  EXPECT_EQ(d.quickY, 60);
  EXPECT_TRUE(quickMenuUsesRememberedPlace(d));
}

TEST(HotKeyDialog, ButtonsAreTheKeysPlus43) {
  struct Case {
    uint16_t key;
    int button;
  } cases[] = {{112, 155}, {117, 160}, {123, 166}, {111, 0}, {124, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Keys 112 to 123 map to buttons 155 to 166 (key + 43); any other key, including 0, gives 0.
    EXPECT_EQ(hotKeyButton(c.key), c.button);
    if (c.button) {
      EXPECT_EQ(hotKeyOfButton(c.button), c.key);
    }
  }
  // Buttons just outside 155 to 166, and the disable button, map back to no key.
  EXPECT_EQ(hotKeyOfButton(154), 0);
  EXPECT_EQ(hotKeyOfButton(167), 0);
  EXPECT_EQ(hotKeyOfButton(kHotKeyDisable), 0);
}

TEST(HotKeyDialog, OkWritesTheKeyOrSuspendsWithoutWriting) {
  struct Case {
    const char* what;
    const char* stored;
    // The key chosen in the dialog and whether disable was ticked.
    HotKeyChoice choice;
    const char* written;
    uint16_t hotKey;
    bool suspended, hook;
  } cases[] = {
      {"F7 chosen", "117", {118, false}, "118", 118, false, true},
      {"disable ticked", "117", {118, true}, "117", 117, true, true},
      {"a key chosen where none was set installs the hook", "0", {114, false}, "114", 114, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workstation w(Mode::real);
    w.write("Brivane.INI", std::string("[Options]\nBrivaneHotKey=") + c.stored + "\n");
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    EXPECT_TRUE(applyHotKeyChoice(*w.driver, c.choice));
    // Disabling keeps the stored key ("117") and only suspends it. Choosing a key writes it, and
    // from a stored "0" this also installs the hook.
    EXPECT_EQ(w.read("Options", "BrivaneHotKey", "Brivane.INI"), c.written);
    EXPECT_EQ(w.driver->hotKey, c.hotKey);
    EXPECT_EQ(w.driver->hotKeySuspended, c.suspended);
    EXPECT_EQ(w.platform.hook, c.hook);
    // A suspended key is ignored from then on.
    EXPECT_EQ(keyboardFilterAction(*w.driver, 0, c.hotKey, 0),
              c.suspended ? KeyAction::kLetThrough : KeyAction::kOpenQuickMenu);
  }
}

TEST(DriverBroadcast, AMessageOnTheServerReachesTheNoticeWhenTheShellIsGivenTime) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    Workstation w(mode);
    // The broadcast path needs enableDriver after loading; loading alone leaves the shell time
    // notification off.
    ASSERT_TRUE(loadDriver(*w.driver, 0x4321));
    EXPECT_FALSE(w.platform.shellTimeOn);
    enableDriver(*w.driver);
    EXPECT_TRUE(w.platform.shellTimeOn) << "the notification is installed";
    // Window 77 is where the notice is posted.
    setBServer(*w.driver, 77);
    // With no message waiting on FS1, giving the shell time posts nothing.
    giveShellTime(*w.driver);
    EXPECT_TRUE(w.platform.posted.empty()) << "nothing waits";
    w.net.servers["FS1"].messages.push_back("Lunch at noon");
    // After a message is queued on FS1, one notice is posted to window 77 and the shell holds one
    // waiting message.
    giveShellTime(*w.driver);
    ASSERT_EQ(w.platform.posted.size(), 1u);
    EXPECT_EQ(w.platform.posted[0].window, 77u);
    EXPECT_EQ(w.platform.posted[0].message, kNoticeMessage);
    EXPECT_EQ(w.shell->waitingMessages(), 1u);
    disableDriver(*w.driver);
    EXPECT_FALSE(w.platform.shellTimeOn) << "DISABLE takes the notification and the time away";
    wepDriver(*w.driver);
  }
}

}  // namespace
}  // namespace bvdrv
