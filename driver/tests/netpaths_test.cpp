// The path forms, the drive's root, the size rule and the permanent list of WIN.INI.
#include <cstring>

#include "driver_fixture.h"
#include "netpaths.h"
#include "restore_table.h"

namespace bvdrv {
namespace {

using test::Workstation;

// Checks the driver's path helpers against tables of inputs: parseNetworkPath and splitNetworkPath
// for the "\\SRV\VOL\DIR" and "SRV/VOL:DIR" forms, the volume and queue-name splitters, cutToRoot
// at a drive's root depth, the truncation rule of putConnectionText, and the parsing of permanent
// WIN.INI values into a restore table. Each table test runs its cases in a loop under
// SCOPED_TRACE, so a failure names its input. The restore tests give buildRestoreTable a lambda
// that answers for the workstation's current connections and records each directory change it is
// asked for.
TEST(DriverPaths, NetworkPathForms) {
  struct Case {
    const char* path;
    const char* server;  // empty: the default server's
    const char* volume;
    const char* rest;
  } cases[] = {
      {"\\\\SRV\\VOL1\\DIR\\SUB", "SRV", "VOL1", "DIR/SUB"},
      {"\\\\SRV\\SYS:PUBLIC\\UTIL", "SRV", "SYS", "PUBLIC/UTIL"},
      {"\\\\SRV", "SRV", "SYS", ""},
      {"\\\\SRV\\VOL1", "SRV", "VOL1", ""},
      {"\\\\SRV\\", "SRV", "SYS", ""},
      {"SRV/VOL1:DIR/SUB", "SRV", "VOL1", "DIR/SUB"},
      {"SRV\\VOL1:DIR\\SUB", "SRV", "VOL1", "DIR/SUB"},
      {"SRV/SYS:", "SRV", "SYS", ""},
      {"VOL1:HOME\\JDOE", "", "VOL1", "HOME/JDOE"},
      {"PUBLIC\\UTIL", "", "SYS", "PUBLIC/UTIL"},
      {"SRV/LASER", "", "SYS", "SRV/LASER"},  // a queue name is no drive path
      {"/VOL1:X", "", "VOL1", "X"},
      {":X", "", "SYS", "X"},
  };
  // Read together, the cases give the rules. A leading "\\" names the server, and a missing volume
  // becomes SYS. Without it, a server is taken only from a "SRV/" or "SRV\" prefix followed by a
  // volume and a colon, so "SRV/LASER" stays whole in rest. Backslashes in rest come out as
  // slashes, and an empty volume before ":" also means SYS.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const NetworkPath p = parseNetworkPath(c.path);
    EXPECT_EQ(p.server, c.server);
    EXPECT_EQ(p.volume, c.volume);
    EXPECT_EQ(p.rest, c.rest);
  }
  // Without a shell nobody names the default server.
  Workstation none(Mode::real, false);
  // Both outputs start as "old", so the checks prove that each one is overwritten rather than left
  // as it was.
  std::string server = "old", volumePath = "old";
  // With no shell, the server comes back empty and the text is passed through whole as the volume
  // path.
  splitNetworkPath(*none.driver, "SYS:PUBLIC", server, volumePath);
  EXPECT_EQ(server, "");
  EXPECT_EQ(volumePath, "SYS:PUBLIC");
  // Empty input clears both outputs; joining them checks both in one comparison.
  splitNetworkPath(*none.driver, "", server, volumePath);
  EXPECT_EQ(server + volumePath, "");
}

TEST(DriverPaths, SplitVolumeAndQueueNames) {
  std::string volume, directory;
  // Only the first colon splits, so later colons stay in the directory part.
  EXPECT_TRUE(splitVolumePath("VOL1:HOME/JDOE:X", volume, directory));
  EXPECT_EQ(volume, "VOL1");
  EXPECT_EQ(directory, "HOME/JDOE:X");
  // Without a colon the call returns false, empties the volume and puts the whole text in the
  // directory.
  EXPECT_FALSE(splitVolumePath("PUBLIC", volume, directory));
  EXPECT_EQ(volume, "");
  EXPECT_EQ(directory, "PUBLIC");

  // The queue splitter takes the text up to the first separator as the server. "FS1\LASER/X" keeps
  // "LASER/X" whole as the rest, and a bare "LASER" becomes the server with an empty rest.
  struct Case {
    const char* name;
    const char* server;
    const char* rest;
  } cases[] = {
      {"\\\\FS1\\LASER", "FS1", "LASER"},
      {"FS1/LASER", "FS1", "LASER"},
      {"FS1\\LASER/X", "FS1", "LASER/X"},
      {"LASER", "LASER", ""},
      {"\\\\FS1", "FS1", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string server = "old", rest = "old";
    splitQueueName(c.name, server, rest);
    EXPECT_EQ(server, c.server);
    EXPECT_EQ(rest, c.rest);
  }
}

// cutToRoot keeps the volume and the first depth directory levels: "SYS:HOME/USER/WORK" at depth 2
// becomes "SYS:HOME/USER". Depths 0 and 0xFF both keep only "SYS:".
TEST(DriverPaths, RemoteNameIsCutAtTheDrivesRoot) {
  struct Case {
    const char* path;
    uint8_t depth;
    const char* remote;
  } cases[] = {
      {"SYS:PUBLIC/UTIL", 1, "SYS:PUBLIC"},
      {"SYS:PUBLIC/UTIL", 0xFF, "SYS:"},
      {"SYS:", 0xFF, "SYS:"},
      {"SYS:HOME/USER", 2, "SYS:HOME/USER"},  // the handle at the root itself
      {"SYS:HOME/USER/WORK", 2, "SYS:HOME/USER"},
      {"SYS:HOME", 0, "SYS:"},
      {"SYS:HOME", 5, "SYS:HOME"},  // a root deeper than the path keeps it whole
  };
  for (const Case& c : cases) {
    // The trace joins path and depth because several cases share a path.
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.depth));
    EXPECT_EQ(cutToRoot(c.path, c.depth), c.remote);
  }
}

TEST(DriverPaths, SizeRule) {
  const std::string answer = "FS1/SYS:HOME/ABCDEFG";  // 20 characters
  struct Case {
    uint16_t size;
    uint16_t result;
    const char* text;
  } cases[] = {
      {10, 3, "FS1/SYS:H"},
      {20, 3, "FS1/SYS:HOME/ABCDEF"},
      {21, 0, "FS1/SYS:HOME/ABCDEFG"},
      {200, 0, "FS1/SYS:HOME/ABCDEFG"},
      {1, 3, ""},
  };
  // From the cases: a buffer of size bytes gets at most size−1 characters and a terminator. The
  // call answers 3 when the text was cut and 0 when it fit, and size is always set to 21, the 20
  // characters plus the terminator. Size 20 keeps 19 characters and answers 3; size 21 is the
  // first that fits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[256];
    // Filling with 'x' makes EXPECT_STREQ fail unless a terminator was written inside the first
    // size bytes.
    std::memset(buffer, 'x', sizeof buffer);
    uint16_t size = c.size;
    EXPECT_EQ(putConnectionText(answer, buffer, size), c.result);
    EXPECT_EQ(size, 21);
    EXPECT_STREQ(buffer, c.text);
  }
  // With size 0 not even a terminator is written, so the single char keeps its 'x'. The call still
  // answers 3 and reports 21.
  char untouched = 'x';
  uint16_t size = 0;
  EXPECT_EQ(putConnectionText(answer, &untouched, size), 3);
  EXPECT_EQ(untouched, 'x');
  EXPECT_EQ(size, 21);
}

// splitPermanentValue has two forms. In "[conn] dir" the bracketed text is the connection, and the
// spaces and leading backslashes before the directory are dropped while inner backslashes stay
// ("WORK\SUB"). An unbracketed value is cut just after its first colon, and a value with no colon
// is all connection, as for a queue.
TEST(DriverRestore, PermanentValues) {
  struct Case {
    const char* value;
    const char* connection;
    const char* directory;
  } cases[] = {
      {"[SRV/SYS:HOME] WORK", "SRV/SYS:HOME", "WORK"},
      {"[SRV/SYS:HOME]  \\\\WORK\\SUB", "SRV/SYS:HOME", "WORK\\SUB"},
      {"[SRV/SYS:HOME]", "SRV/SYS:HOME", ""},
      {"SRV/SYS:PUBLIC/UTIL", "SRV/SYS:", "PUBLIC/UTIL"},
      {"SRV/SYS: \\PUBLIC", "SRV/SYS:", "PUBLIC"},
      {"SRV/LASER", "SRV/LASER", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string connection, directory;
    splitPermanentValue(c.value, connection, directory);
    EXPECT_EQ(connection, c.connection);
    EXPECT_EQ(directory, c.directory);
  }
  // restoreKind accepts one letter and a colon as a drive, and LPT1: to LPT3: as ports, in either
  // case. Anything else is kRestoreEmpty and gets no entry, including LPT4:, COM1:, two letters or
  // a missing colon.
  EXPECT_EQ(restoreKind("F:"), kRestoreDrive);
  EXPECT_EQ(restoreKind("f:"), kRestoreDrive);
  EXPECT_EQ(restoreKind("LPT3:"), kRestorePort);
  EXPECT_EQ(restoreKind("lpt1:"), kRestorePort);
  for (const char* other : {"LPT1-OPTIONS", "LPT4:", "COM1:", "LPT1", "1:", "F", "FG:"}) {
    EXPECT_EQ(restoreKind(other), kRestoreEmpty) << other;
  }
}

TEST(DriverRestore, TableFromTheNetworkKeys) {
  // What the workstation has now, per local name.
  std::vector<std::string> tried;
  // Each CurrentConnection holds an error code, the remote name now in use and a changeDirectory
  // function. J: carries error 2 and no name, while a local name not listed here keeps c's default
  // values.
  auto current = [&tried](const std::string& local) {
    CurrentConnection c;
    if (local == "F:") c = {0, "SRV/SYS:HOME", nullptr};  // as listed, WORK exists
    if (local == "G:") c = {0, "SRV/SYS:HOME", nullptr};  // as listed, no SUB
    if (local == "H:") c = {0, "OTHER/SYS:", nullptr};    // elsewhere
    if (local == "I:") c = {0, "srv/sys:", nullptr};      // case counts
    if (local == "J:") c = {2, "", nullptr};              // network error
    if (local == "LPT1:") c = {0, "SRV/LASER", nullptr};  // as listed
    if (local == "LPT2:") c = {0, "SRV/OTHERQ", nullptr};
    // Every directory tried is recorded, and only "F:\WORK" succeeds. That is why F: counts as
    // already restored and G: gets kRestoreNoDirectory.
    c.changeDirectory = [&tried](const std::string& path) {
      tried.push_back(path);
      return path == "F:\\WORK";
    };
    return c;
  };
  // The LPT1-OPTIONS and Setup keys are not local names, so restoreKind drops them. K:'s value is
  // longer than a remote name may be.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"F:", "[SRV/SYS:HOME] WORK"},
      {"LPT1-OPTIONS", "192,1,8,5,0,,"},
      {"G:", "[SRV/SYS:HOME] SUB"},
      {"H:", "SRV/SYS:PUBLIC"},
      {"I:", "SRV/SYS:"},
      {"J:", "SRV/SYS:"},
      {"K:", "SRV/VOL1:" + std::string(300, 'D')},
      {"LPT1:", "SRV/LASER"},
      {"LPT2:", "SRV/LASER"},
      {"LPT3:", "SRV/LASER"},
      {"Setup", "x"},
  };
  std::vector<RestoreEntry> right;
  // Entries whose connection and directory already match go to right instead of the table; the
  // others stay in key order.
  const auto table = buildRestoreTable(keys, current, &right);
  struct Want {
    const char* local;
    uint16_t kind, action;
  } want[] = {
      {"G:", kRestoreDrive, kRestoreNoDirectory},
      {"H:", kRestoreDrive, kRestoreConnectedElsewhere},
      {"I:", kRestoreDrive, kRestoreConnectedElsewhere},
      {"J:", kRestoreDrive, kRestoreConnect},
      {"K:", kRestoreDrive, kRestoreConnect},
      {"LPT2:", kRestorePort, kRestoreConnectedElsewhere},
      {"LPT3:", kRestorePort, kRestoreConnect},
  };
  // I: is listed as connected elsewhere because connection names are compared case-sensitively.
  // J:'s error and LPT3:'s missing connection both ask for a connect.
  ASSERT_EQ(table.size(), std::size(want));
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(want[i].local);
    EXPECT_EQ(table[i].local, want[i].local);
    EXPECT_EQ(table[i].kind, want[i].kind);
    EXPECT_EQ(table[i].action, want[i].action);
  }
  // table[4] is K:, whose 300-character directory leaves its remote cut to kRestoreRemoteSize.
  EXPECT_EQ(table[4].remote.size(), kRestoreRemoteSize);
  ASSERT_EQ(right.size(), 2u);
  EXPECT_EQ(right[0].local, "F:");
  EXPECT_EQ(right[1].local, "LPT1:");
  // Only drives whose connection matched are sent to changeDirectory. H: and I: differ, and ports
  // are never tried.
  EXPECT_EQ(tried, (std::vector<std::string>{"F:\\WORK", "G:\\SUB"}));
}

TEST(DriverRestore, AtMost36EntriesAndTheKeyBlock) {
  std::vector<std::pair<std::string, std::string>> keys;
  // Letters wrap after Z, so the 40 keys repeat A to N. With only 26 distinct letters the table
  // still reaches kRestoreEntries, so repeated names are not merged.
  for (int i = 0; i < 40; ++i) {
    keys.push_back({std::string(1, static_cast<char>('A' + i % 26)) + ":", "SRV/SYS:"});
  }
  auto notConnected = [](const std::string&) { return CurrentConnection{48, "", nullptr}; };
  EXPECT_EQ(buildRestoreTable(keys, notConnected, nullptr).size(), kRestoreEntries);

  // 84 keys of two characters fill 253 bytes of the 256; the 85th does not fit with
  // its terminator and the list's end.
  std::vector<std::string> names(90, "F:");
  EXPECT_EQ(keysInBlock(names).size(), 85u);
  // A 254-character key with its terminator takes 255 bytes. With the list's end byte added,
  // nothing is left for "F:", so only one key is kept.
  EXPECT_EQ(keysInBlock({std::string(254, 'K'), "F:"}).size(), 1u);
}

TEST(DriverRestore, PortOptions) {
  uint8_t flags[63];
  std::memset(flags, 0xEE, sizeof flags);
  // The value's fields are, in order: the flags byte, copies, tab size, timeout seconds, form,
  // banner text and banner name. They land at flags[1], [4], [2], [22..23], [5] and 7, and the
  // 0xEE fill shows which bytes were written.
  applyPortOptions(parsePortOptions("192,2,8,5,3,REPORTS,JDOE"), flags);
  EXPECT_EQ(flags[1], 192);
  EXPECT_EQ(flags[4], 2);
  EXPECT_EQ(flags[2], 8);
  EXPECT_EQ(flags[22], 0);
  EXPECT_EQ(flags[23], 90);  // 5 seconds of 18 ticks
  EXPECT_EQ(flags[5], 3);
  EXPECT_STREQ(reinterpret_cast<const char*>(flags + 7), "REPORTS");
  // The banner text field is zero-filled through byte 19 and ends there, so byte 20 keeps its
  // fill.
  EXPECT_EQ(flags[19], 0);
  EXPECT_EQ(flags[20], 0xEE);
  EXPECT_EQ(flags[3], 0xEE) << "the server printer stays";

  const PortOptions named = parsePortOptions("0,1,8,100,0,,A BANNER NAME TOO LONG");
  // The parsed options keep the banner name whole; bannerNameBlock then keeps its first 12 bytes,
  // with no terminator.
  EXPECT_EQ(named.bannerName, "A BANNER NAME TOO LONG");
  EXPECT_EQ(bannerNameBlock(named.bannerName),
            (std::vector<uint8_t>{'A', ' ', 'B', 'A', 'N', 'N', 'E', 'R', ' ', 'N', 'A', 'M'}));
  applyPortOptions(named, flags);
  // An empty banner text field is written as "LST:".
  EXPECT_STREQ(reinterpret_cast<const char*>(flags + 7), "LST:");  // empty banner text
  // 100 seconds times 18 ticks gives 1800, stored with the high byte at 22 and the low byte at 23.
  EXPECT_EQ(flags[22] << 8 | flags[23], 1800);

  // A short value changes only the fields it holds; a long timeout stops at 16 bits.
  std::memset(flags, 0xEE, sizeof flags);
  const PortOptions shortValue = parsePortOptions("64,3");
  // "64,3" holds two fields, so only flags[1] and the copies at flags[4] change.
  EXPECT_EQ(shortValue.fields, 2);
  applyPortOptions(shortValue, flags);
  EXPECT_EQ(flags[1], 64);
  EXPECT_EQ(flags[4], 3);
  EXPECT_EQ(flags[2], 0xEE);
  EXPECT_EQ(flags[7], 0xEE);
  // 99999 seconds give 1799982 ticks, which is held at 0xFFFF.
  applyPortOptions(parsePortOptions("0,1,8,99999,0"), flags);
  EXPECT_EQ(flags[22] << 8 | flags[23], 0xFFFF);
  // Port indexes count from 0, so index 2 names LPT3's key.
  EXPECT_EQ(portOptionsKey(2), "LPT3-OPTIONS");
}

}  // namespace
}  // namespace bvdrv
