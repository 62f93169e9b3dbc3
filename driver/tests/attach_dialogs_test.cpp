// The ATTACH and DETACH dialogs' lists and OK, on a workstation of fake servers.
#include "attach_dialogs.h"
#include "driver_fixture.h"
#include "driver_strings.h"
#include "startup.h"

namespace bvdrv {
namespace {

TEST(AttachDialog, OkWipesThePasswordAndAnswersWithTheMessage) {
  // The same checks run once in each of the three modes.
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    test::Workstation w(mode);
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    EXPECT_EQ(currentUser(*w.driver), "ADMIN");
    std::string password = "other";
    EXPECT_EQ(attachFromDialog(*w.driver, "FS2", "admin", password, true), 0);
    // The text the caller typed is replaced by "22041", and the failed attach below leaves the
    // same value.
    EXPECT_EQ(password, "22041");
    password = "wrong";
    EXPECT_EQ(attachFromDialog(*w.driver, "FS3", "ADMIN", password, true), IDS_ATTACH_CANNOT);
    EXPECT_EQ(password, "22041");
    password = "";
    // The name is all 'S', so the answer depends only on its length of 49.
    EXPECT_EQ(attachFromDialog(*w.driver, std::string(49, 'S'), "ADMIN", password, true),
              IDS_ATTACH_BAD_SERVER);
  }
}

TEST(DetachDialog, ListLeavesOutWindowsServersAndOkDetaches) {
  test::Workstation w(Mode::real);
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  uint8_t id2 = 0, id3 = 0;
  ASSERT_EQ(w.shell->attach("FS2", id2), 0);
  ASSERT_EQ(w.shell->attach("FS3", id3), 0);
  // Naming FS3 in lower case at index 1 is enough to drop it from the list, so the match ignores
  // case.
  w.driver->windowsServers[1] = "fs3";
  std::vector<std::string> names;
  for (const auto& e : detachServerList(*w.driver, true)) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"FS1", "FS2"}));
  // With false, the list is empty even though three servers are attached.
  EXPECT_TRUE(detachServerList(*w.driver, false).empty());

  int asked = 0;
  // FS2 is neither the primary connection nor a Windows server, so it is detached without the
  // question, and asked stays 0.
  EXPECT_EQ(detachFromDialog(*w.driver, "fs2", [&] { return ++asked, true; }), DetachOutcome::closed);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(w.shell->findServer("FS2"), 0);
  // The primary connection: Cancel keeps the dialog open and the attachment.
  EXPECT_EQ(detachFromDialog(*w.driver, "FS1", [&] { return ++asked, false; }), DetachOutcome::keptOpen);
  EXPECT_EQ(asked, 1);
  EXPECT_NE(w.shell->findServer("FS1"), 0);
  // FS3 is left out of the list but still detaches when named directly.
  EXPECT_EQ(detachFromDialog(*w.driver, "FS3", [] { return true; }), DetachOutcome::closed);
  // One attachment left: logged out, still attached.
  EXPECT_EQ(detachFromDialog(*w.driver, "FS1", [] { return true; }), DetachOutcome::closed);
  EXPECT_NE(w.shell->findServer("FS1"), 0);
  EXPECT_EQ(w.shell->loggedInUser(w.shell->findServer("FS1")), "");
}

}  // namespace
}  // namespace bvdrv

namespace bvdrv {
namespace {

// A plain, unkeyed login carries the password to the server, so every segment of conventional
// memory is searched for it afterwards.
TEST(AttachDialog, NoPasswordIsLeftInConventionalMemory) {
  for (Mode mode : {Mode::real, Mode::standard}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    test::Workstation w(mode);
    w.net.servers["FS2"].keyed = false;  // a plain login carries the password itself
    w.net.servers["FS2"].users["PLAIN"] = {0x01000009, "PLAINPASSWORD"};
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    std::string password = "plainpassword";
    EXPECT_EQ(attachFromDialog(*w.driver, "FS2", "PLAIN", password, true), 0);
    // Neither the caller's string nor memory may keep the password, in the case it was typed or in
    // the server's upper case.
    EXPECT_EQ(password.find("plain"), std::string::npos);
    std::string all;
    // Steps of 0x1000 paragraphs are 64 KB, so each pass appends one whole segment read from
    // offset 0.
    for (uint32_t seg = 0; seg < brivane::dos::Memory::kConventionalSize / 16; seg += 0x1000) {
      const uint8_t* p = w.dos->memory().real(static_cast<uint16_t>(seg), 0, 0x10000);
      ASSERT_NE(p, nullptr);
      all.append(reinterpret_cast<const char*>(p), 0x10000);
    }
    EXPECT_EQ(all.find("PLAINPASSWORD"), std::string::npos);
  }
}

}  // namespace
}  // namespace bvdrv

namespace bvdrv {
namespace {

TEST(AttachDialog, ServerListLeavesOutAttachedServersWhenLoggedIn) {
  test::Workstation w(Mode::standard);
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  // Logged in, FS1 is left out because it is already attached; not logged in, all three servers
  // are offered.
  EXPECT_EQ(attachServerList(*w.driver, true), (std::vector<std::string>{"FS2", "FS3"}));
  EXPECT_EQ(attachServerList(*w.driver, false), (std::vector<std::string>{"FS1", "FS2", "FS3"}));
}

}  // namespace
}  // namespace bvdrv
