// Errors, capabilities and the user, and attaching and logging in, in each processor mode.
#include <cstring>

#include "attach.h"
#include "driver_fixture.h"
#include "driver_strings.h"
#include "errors.h"
#include "requests.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

using test::Workstation;

// Each shell code is paired with the WNet code it maps to. A fresh Workstation per case stops one
// case's lastError from carrying into the next.
TEST(DriverErrors, MapShellError) {
  struct Case {
    uint16_t code;
    uint16_t wnet;
  } cases[] = {
      {0, 0},     {80, 80},   {255, 68},  {256, 2},  {0x8801, 2}, {128, 49}, {159, 49},
      {130, 10},  {132, 10},  {134, 10},  {137, 10}, {140, 10},   {147, 10}, {148, 10},
      {193, 10},  {194, 10},  {197, 10},  {198, 10}, {217, 10},   {220, 10}, {222, 10},
      {223, 10},  {241, 10},  {249, 10},  {156, 50}, {158, 50},   {252, 50}, {162, 70},
      {213, 64},  {215, 6},   {216, 6},   {251, 5},  {253, 5},    {81, 2},   {131, 2},
      {221, 2},   {250, 2},   {254, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Workstation w(Mode::real);
    EXPECT_EQ(mapShellError(*w.driver, c.code), c.wnet);
    // Only codes above 80 are kept as the last error. Mapping 80 leaves 0; mapping 81 leaves 81.
    EXPECT_EQ(w.driver->lastError, c.code > 80 ? c.code : 0);
  }
}

// Before any error is kept, wnetGetError returns WNET_NO_ERROR. After mapShellError(213) it
// returns WNET_SUCCESS and hands back the raw 213, not the mapped code.
TEST(DriverErrors, LastErrorAndItsText) {
  Workstation w(Mode::real);
  uint16_t code = 0;
  EXPECT_EQ(wnetGetError(*w.driver, code), WNET_NO_ERROR);
  EXPECT_EQ(mapShellError(*w.driver, 213), WNET_BAD_JOBID);
  EXPECT_EQ(wnetGetError(*w.driver, code), WNET_SUCCESS);
  EXPECT_EQ(code, 213);

  const std::string text = "Cannot find the specified print job;\nIt may have already printed.";
  char buffer[300];
  uint16_t size = sizeof buffer;
  // When the buffer is large enough, size comes back unchanged.
  EXPECT_EQ(wnetGetErrorText(*w.driver, 213, buffer, size), WNET_SUCCESS);
  EXPECT_EQ(buffer, text);
  EXPECT_EQ(size, sizeof buffer);

  // This size equals the text's length, which leaves no room for the terminator. The copy is cut
  // by one character and WNET_MORE_DATA is returned. Size becomes length + 1, the room needed, and
  // a second call with that size succeeds.
  size = static_cast<uint16_t>(text.size());
  EXPECT_EQ(wnetGetErrorText(*w.driver, 213, buffer, size), WNET_MORE_DATA);
  EXPECT_EQ(buffer, text.substr(0, text.size() - 1));
  EXPECT_EQ(size, text.size() + 1);
  EXPECT_EQ(wnetGetErrorText(*w.driver, 213, buffer, size), WNET_SUCCESS);
  EXPECT_EQ(buffer, text);

  // Code 214 has no text of its own, so the call returns WNET_NO_ERROR.
  EXPECT_EQ(wnetGetErrorText(*w.driver, 214, buffer, size), WNET_NO_ERROR);
}

// Capability indices 1 to 11, plus the out-of-range 0, which answers 0 like index 5. Of the
// directory notifications, only 3 answers 1.
TEST(DriverErrors, CapsAndNotify) {
  struct Case {
    uint16_t index, answer;
  } cases[] = {{1, 0x0310}, {2, 0x0300}, {3, 0x0202}, {4, 0x0001}, {5, 0},     {6, 0x0037},
               {7, 0x3FF6}, {8, 0x0063}, {9, 0x0003}, {10, 0x0003}, {11, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(wnetGetCaps(c.index), c.answer);
  }
  EXPECT_EQ(wnetDirectoryNotify(1), 0);
  EXPECT_EQ(wnetDirectoryNotify(2), 0);
  EXPECT_EQ(wnetDirectoryNotify(3), 1);
}

// Repeated on a fresh Workstation in real, standard and enhanced mode.
TEST(DriverErrors, UserAndDirectoryTypeInEachMode) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    Workstation w(mode);
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    char name[49];
    uint16_t size = sizeof name;
    // ADMIN comes from the fixture's login to FS1. The returned size 6 is the name plus its
    // terminator.
    EXPECT_EQ(wnetGetUser(*w.driver, name, size), WNET_SUCCESS);
    EXPECT_STREQ(name, "ADMIN");
    EXPECT_EQ(size, 6);
    // With room for 3, the call returns "AD" plus a terminator, reports WNET_MORE_DATA, and sets
    // size to the 6 needed.
    size = 3;
    EXPECT_EQ(wnetGetUser(*w.driver, name, size), WNET_MORE_DATA);
    EXPECT_STREQ(name, "AD");
    EXPECT_EQ(size, 6);
    EXPECT_EQ(wnetGetUser(*w.driver, nullptr, size), WNET_BAD_POINTER);

    // Drive 6 is G: when A: counts as 0. This gives the lowercase "g:" path a network drive to
    // land on.
    ASSERT_EQ(w.shell->mapDrive(6, 1, 0, "SYS:PUBLIC"), 0);
    // Starts at 9, so the checks below show that the call really wrote the type.
    uint16_t type = 9;
    EXPECT_EQ(wnetGetDirectoryType(*w.driver, "g:\\X", type), WNET_SUCCESS);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(wnetGetDirectoryType(*w.driver, "C:\\", type), WNET_SUCCESS);
    EXPECT_EQ(type, 0);
  }
}

// Each request builder against its exact bytes. The function byte comes first; names are preceded
// by their length, and the object type is written high byte first.
TEST(DriverRequests, BlocksAtTheirOffsets) {
  const uint8_t enc[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* name;
    Bytes got, want;
  } cases[] = {
      {"GetServerInfo", request::getServerInfo(), {0x11}},
      {"LoginPlain", request::loginPlain("AB", "XYZ"), {0x14, 0, 1, 2, 'A', 'B', 3, 'X', 'Y', 'Z'}},
      {"GetConnectionInfo", request::getConnectionInfo(7), {0x16, 7}},
      {"GetLoginKey", request::getLoginKey(), {0x17}},
      {"LoginKeyed", request::loginKeyed(enc, "AB"), {0x18, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 'A', 'B'}},
      {"GetObjectId", request::getObjectId(kObjectFileServer, "FS"), {0x35, 0, 4, 2, 'F', 'S'}},
      {"GetObjectName", request::getObjectName({1, 0, 0, 2}), {0x36, 1, 0, 0, 2}},
      {"ScanObject", request::scanObject({0xFF, 0xFF, 0xFF, 0xFF}, kObjectFileServer, "*"),
       {0x37, 0xFF, 0xFF, 0xFF, 0xFF, 0, 4, 1, '*'}},
      {"ReadPropertyValue", request::readNetAddress("FS"),
       {0x3D, 0, 4, 2, 'F', 'S', 1, 11, 'N', 'E', 'T', '_', 'A', 'D', 'D', 'R', 'E', 'S', 'S'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
  // The block lengths: LoginPlain n + p + 5, LoginKeyed n + 12, ReadPropertyValue n + 17.
  EXPECT_EQ(request::loginPlain("AB", "XYZ").size(), 2u + 3u + 5u);
  // With a two-character name: the function byte, 8 key bytes, the type word and the name's length
  // byte, plus the name.
  EXPECT_EQ(request::loginKeyed(enc, "AB").size(), 2u + 12u);
  EXPECT_EQ(request::readNetAddress("FS").size(), 2u + 17u);
  // The "*" scan is 1 function byte + 4 id bytes + 2 type bytes + 1 length byte + 1 character = 9.
  EXPECT_EQ(request::scanObject({}, 4, "*").size(), 9u);
}

// The limits are checked first: a 49-character server name, an empty user name and a 129-character
// password are each refused with their own code.
TEST(DriverAttach, AttachLogInAndLimitsInEachMode) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    Workstation w(mode);
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    EXPECT_EQ(attachAndLogin(*w.driver, std::string(49, 'S'), "ADMIN", "", false), kBadServerName);
    EXPECT_EQ(attachMessageId(*w.driver, kBadServerName), IDS_ATTACH_BAD_SERVER);
    EXPECT_EQ(attachAndLogin(*w.driver, "FS2", "", "", false), kBadUserName);
    EXPECT_EQ(attachAndLogin(*w.driver, "FS2", "ADMIN", std::string(129, 'p'), false), kPasswordTooLong);

    const uint8_t preferred = getPreferredConnection(*w.driver);
    // Lowercase server, user and password still log in, with the stored names in capitals. The
    // login is keyed, and the preferred connection is restored afterwards.
    EXPECT_EQ(attachAndLogin(*w.driver, "fs2", "admin", "other", false), 0);
    const uint8_t id = w.shell->findServer("FS2");
    ASSERT_NE(id, 0);
    EXPECT_EQ(w.shell->loggedInUser(id), "ADMIN");
    std::array<uint8_t, 16> digest{};
    EXPECT_TRUE(w.shell->loginDigest(id, digest)) << "the keyed login's digest went to the shell";
    EXPECT_EQ(getPreferredConnection(*w.driver), preferred);
    // Ordered by address: FS2 (…02) before FS1 (…05).
    EXPECT_LT(w.shell->connectionIdTable()[(id - 1) * 32 + 1],
              w.shell->connectionIdTable()[(w.shell->findServer("FS1") - 1) * 32 + 1]);

    // Attached already: logged in again, not attached again.
    const int links = w.net.servers["FS2"].openLinks;
    // FS2 is already attached, so this call only logs in again and opens no new link.
    EXPECT_EQ(attachAndLogin(*w.driver, "FS2", "ADMIN", "OTHER", false), 0);
    EXPECT_EQ(w.net.servers["FS2"].openLinks, links);

    // A wrong password: refused, and the server attached in this call is detached again.
    EXPECT_EQ(attachAndLogin(*w.driver, "FS3", "ADMIN", "WRONG", false), kCannotAttach);
    // The failed login detaches FS3 again, because this call was the one that attached it.
    EXPECT_EQ(w.shell->findServer("FS3"), 0);
    EXPECT_EQ(attachMessageId(*w.driver, kCannotAttach), IDS_ATTACH_CANNOT);
    // An unknown server.
    EXPECT_EQ(attachAndLogin(*w.driver, "NOSUCH", "ADMIN", "", false), 0xFB);
  }
}

// With keyed logins turned off on FS2, GUEST with an empty password logs in through the plain
// request.
TEST(DriverAttach, PlainLoginWhenTheServerOffersNoKey) {
  Workstation w(Mode::standard);
  w.net.servers["FS2"].keyed = false;
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  EXPECT_EQ(attachAndLogin(*w.driver, "FS2", "GUEST", "", false), 0);
  EXPECT_EQ(w.shell->loggedInUser(w.shell->findServer("FS2")), "GUEST");
}

// With FS1 logged out and replace set, FS1's attachment is dropped and FS2 becomes the primary
// connection.
TEST(DriverAttach, ReplaceWhenLoggedInNowhere) {
  Workstation w(Mode::real);
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  ASSERT_EQ(w.shell->logout(1), 0);
  EXPECT_EQ(attachAndLogin(*w.driver, "FS2", "ADMIN", "OTHER", true), 0);
  const uint8_t id = w.shell->findServer("FS2");
  EXPECT_EQ(w.shell->findServer("FS1"), 0) << "the first attachment was replaced";
  EXPECT_EQ(w.shell->primary(), id);
  EXPECT_EQ(w.shell->loggedInUser(id), "ADMIN");
}

// Seven more attachments beside FS1's leave no connection free, so the driver's attach fails with
// kNoFreeConnection.
TEST(DriverAttach, AllConnectionsUsed) {
  Workstation w(Mode::real);
  for (int i = 0; i < 7; ++i) {
    const std::string name = "X" + std::to_string(i);
    w.net.servers[name].address = test::address(static_cast<uint8_t>(20 + i));
    uint8_t id = 0;
    ASSERT_EQ(w.shell->attach(name, id), 0);
  }
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  EXPECT_EQ(attachAndLogin(*w.driver, "FS2", "ADMIN", "OTHER", false), kNoFreeConnection);
  std::string text;
  tableString(attachMessageId(*w.driver, kNoFreeConnection), text);
  EXPECT_EQ(text, "No available connections;\nDetach an unused server and try again.");
}

}  // namespace
}  // namespace bvdrv
