// The driver against real servers in-process: what needs a server's own answers.
#include <cstring>
#include <fstream>

#include "caller_block.h"
#include "connections.h"
#include "database.h"
#include "driver_strings.h"
#include "errors.h"
#include "netpaths.h"
#include "print_server.h"
#include "printer_options.h"
#include "queue_data.h"
#include "queue_watch.h"
#include "requests.h"
#include "restore.h"
#include "restore_table.h"
#include "job_files.h"
#include "print_jobs.h"
#include "server_fixture.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

using test::putPrinterStrings;
using test::queueJobs;
using test::ServerWorkstation;

// A path with no server goes to FS1, one with no volume gets SYS:, and backslashes become '/'; the
// \\FS2\VOL1\X form names its own server and volume.
TEST(DriverOnServer, SplitNetworkPathAsksTheDefaultServer) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    ServerWorkstation w(mode);
    ASSERT_TRUE(loadDriver(*w.driver, 1));
    struct Case {
      const char* path;
      const char* server;
      const char* volumePath;
    } cases[] = {
        {"VOL1:HOME\\JDOE", "FS1", "VOL1:HOME/JDOE"},
        {"PUBLIC\\UTIL", "FS1", "SYS:PUBLIC/UTIL"},
        {"\\\\FS2\\VOL1\\X", "FS2", "VOL1:X"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      std::string server, volumePath;
      splitNetworkPath(*w.driver, c.path, server, volumePath);
      EXPECT_EQ(server, c.server);
      EXPECT_EQ(volumePath, c.volumePath);
    }
  }
}

TEST(DriverOnServer, FindQueue) {
  ServerWorkstation w(Mode::real);
  ASSERT_TRUE(loadDriver(*w.driver, 1));
  // Set to 0 first so the check below shows findQueue changes it.
  setPreferredConnection(*w.driver, 0);
  uint16_t connection = 99;
  // Server and queue names match in any case; both connection and the preferred connection end at
  // FS1's.
  const ObjectId laser = findQueue(*w.driver, "fs1", "laser", connection);
  EXPECT_FALSE(isZero(laser));
  EXPECT_EQ(connection, w.fs1);
  EXPECT_EQ(getPreferredConnection(*w.driver), w.fs1);
  // No server, or one not attached: the queue is asked of the connection in use.
  EXPECT_EQ(findQueue(*w.driver, "", "LASER", connection), laser);
  EXPECT_EQ(connection, 0);
  EXPECT_EQ(findQueue(*w.driver, "FS9", "LASER", connection), laser);
  EXPECT_EQ(connection, 0);
  EXPECT_NE(findQueue(*w.driver, "FS1", "PLOTTER", connection), laser);
  // An unknown queue gives the zero id.
  EXPECT_TRUE(isZero(findQueue(*w.driver, "FS1", "NOSUCH", connection)));
}

// The buffer is filled with 'x' so a missing terminator shows; on failure the text is "size N", N
// being what wnetGetConnection left in size.
std::string connection(Driver& d, const char* local, uint16_t& result, uint16_t room = 128) {
  char remote[512];
  std::memset(remote, 'x', sizeof remote);
  uint16_t size = room;
  result = wnetGetConnection(d, local, remote, size);
  return result == WNET_SUCCESS ? std::string(remote) : "size " + std::to_string(size);
}

TEST(DriverOnServer, DriveConnections) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    ServerWorkstation w(mode);
    Driver& d = *w.driver;
    ASSERT_TRUE(loadDriver(d, 1));
    uint16_t result = 0;
    // Drives count from A = 0, so 5 is F: and 6 is G:.
    ASSERT_EQ(w.shell->mapDrive(5, w.fs1, 0, "SYS:PUBLIC"), 0);
    // With no root set, the connection reads as the volume alone though the drive maps SYS:PUBLIC.
    EXPECT_EQ(connection(d, "F:", result), "FS1/SYS:");
    EXPECT_EQ(connection(d, "f:", result), "FS1/SYS:");
    ASSERT_EQ(w.shell->mapDrive(6, w.fs1, 0, "SYS:PUBLIC"), 0);
    // Setting the root makes the mapped directory part of the name.
    ASSERT_EQ(w.shell->setDriveRoot(6, 1), 0);
    EXPECT_EQ(connection(d, "G:", result), "FS1/SYS:PUBLIC");
    // An unmapped drive sets size to 0; an empty name leaves it at 128.
    EXPECT_EQ(connection(d, "C:", result), "size 0");
    EXPECT_EQ(result, WNET_NOT_CONNECTED);
    EXPECT_EQ(connection(d, "", result), "size 128");
    EXPECT_EQ(result, WNET_NOT_CONNECTED);

    // The size rule: the text cut, 3 and the full size.
    char small[10];
    // Ten bytes take nine characters and the terminator; size becomes the full need, 14 characters
    // of "FS1/SYS:PUBLIC" plus one.
    uint16_t size = sizeof small;
    EXPECT_EQ(wnetGetConnection(d, "G:", small, size), WNET_MORE_DATA);
    EXPECT_STREQ(small, "FS1/SYS:P");
    EXPECT_EQ(size, 15);

    // Add and cancel through the redirector.
    EXPECT_EQ(wnetAddConnection(d, "FS1/SYS:PUBLIC", "", "H:"), WNET_SUCCESS);
    // A drive added through the redirector reads back as its volume root, not the directory asked
    // for.
    EXPECT_EQ(connection(d, "H:", result), "FS1/SYS:");
    // A second add on a connected drive fails before the redirector, so H: keeps its volume.
    EXPECT_EQ(wnetAddConnection(d, "FS1/VOL1:", "", "H:"), WNET_ALREADY_CONNECTED);
    EXPECT_EQ(connection(d, "H:", result), "FS1/SYS:") << "the redirector was not asked";
    EXPECT_EQ(wnetAddConnection(d, "\\\\FS1\\VOL1", "", "I:"), WNET_SUCCESS);
    EXPECT_EQ(connection(d, "I:", result), "FS1/VOL1:");
    // An unknown volume and an unknown server both give WNET_BAD_NETNAME.
    EXPECT_EQ(wnetAddConnection(d, "FS1/NOVOL:X", "", "J:"), WNET_BAD_NETNAME);
    EXPECT_EQ(wnetAddConnection(d, "FS9/SYS:", "", "J:"), WNET_BAD_NETNAME);
    EXPECT_EQ(wnetCancelConnection(d, "H:", false), WNET_SUCCESS);
    EXPECT_EQ(connection(d, "H:", result), "size 0");
    // Once cancelled, even a forced cancel finds nothing connected.
    EXPECT_EQ(wnetCancelConnection(d, "H:", true), WNET_NOT_CONNECTED);
    EXPECT_EQ(getPreferredConnection(d), 0) << "the preferred connection is put back";
  }
}

TEST(DriverOnServer, PortConnections) {
  ServerWorkstation w(Mode::enhanced);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  uint16_t result = 0;
  // An unconnected port sets size to 1, where an unconnected drive sets 0.
  EXPECT_EQ(connection(d, "LPT2", result), "size 1");
  EXPECT_EQ(result, WNET_NOT_CONNECTED);

  EXPECT_EQ(wnetAddConnection(d, "FS1/LASER", "", "LPT1:"), WNET_SUCCESS);
  EXPECT_EQ(connection(d, "LPT1:", result), "FS1/LASER");
  // Port names match in any case, with or without the colon.
  EXPECT_EQ(connection(d, "lpt1", result), "FS1/LASER");
  EXPECT_EQ(wnetAddConnection(d, "FS1/PLOTTER", "", "LPT1"), WNET_ALREADY_CONNECTED);
  EXPECT_EQ(wnetAddConnection(d, "FS1/NOSUCH", "", "LPT2"), WNET_BAD_NETNAME);

  // A port captured to a server printer: the printer's queue is asked and kept.
  auto& flags = w.shell->captureFlags(2);
  flags[42] = 0xFF;
  flags[53] = w.fs1;
  flags[3] = 1;  // printer 1: PLOTTER
  EXPECT_EQ(connection(d, "LPT3", result), "FS1/PLOTTER");
  EXPECT_NE(flags[55], 0);

  std::string server, rest;
  // A connected port splits into server and queue, a \\server\queue name into its two parts, an
  // unconnected port into two empty strings.
  splitPortConnection(d, "LPT1", server, rest);
  EXPECT_EQ(server + "|" + rest, "FS1|LASER");
  splitPortConnection(d, "\\\\FS2\\OTHER", server, rest);
  EXPECT_EQ(server + "|" + rest, "FS2|OTHER");
  splitPortConnection(d, "LPT2", server, rest);
  EXPECT_EQ(server + "|" + rest, "|");
  EXPECT_TRUE(isServerAttached(d, "fs1"));
  EXPECT_FALSE(isServerAttached(d, "FS2"));

  // A cancelled port reads as unconnected and a second cancel fails.
  EXPECT_EQ(wnetCancelConnection(d, "LPT1:", false), WNET_SUCCESS);
  EXPECT_EQ(connection(d, "LPT1", result), "size 1");
  EXPECT_EQ(wnetCancelConnection(d, "LPT1", false), WNET_NOT_CONNECTED);
}

TEST(DriverOnServer, RestorePortOptions) {
  ServerWorkstation w(Mode::standard);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  ASSERT_EQ(wnetAddConnection(d, "FS1/LASER", "", "LPT2:"), WNET_SUCCESS);
  const auto before = w.shell->captureFlags(1);
  // With no LPT2-OPTIONS key the flags stay exactly as they were.
  restorePortOptions(d, 1);  // no options: nothing changes
  EXPECT_EQ(w.shell->captureFlags(1), before);
  ASSERT_TRUE(velm::writeProfileString("Network", "LPT2-OPTIONS", "192,2,8,5,3,REPORTS,JDOE",
                                       winIniPath(d)));
  // The values map as: 192 to flags[1], 2 to flags[4], 8 to flags[2], 5 to flags[22..23] as 90
  // high byte first, 3 to flags[5], REPORTS to the text at 7, JDOE to the banner name.
  restorePortOptions(d, 1);
  const auto& flags = w.shell->captureFlags(1);
  EXPECT_EQ(flags[1], 192);
  EXPECT_EQ(flags[4], 2);
  EXPECT_EQ(flags[2], 8);
  EXPECT_EQ(flags[22] << 8 | flags[23], 90);
  EXPECT_EQ(flags[5], 3);
  EXPECT_STREQ(reinterpret_cast<const char*>(flags.data() + 7), "REPORTS");
  EXPECT_NE(flags[42], 0) << "still captured";
  // The banner name field is 12 bytes; only the first four are compared.
  uint8_t banner[12] = {};
  getBannerName(d, banner);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(banner), 4), "JDOE");
}

TEST(DriverOnServer, RestoreTableFromWinIni) {
  ServerWorkstation w(Mode::enhanced);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  // WORK exists under HOME but NOPE does not; F: and G: both have root SYS:HOME.
  std::filesystem::create_directories(w.sys() / "HOME" / "WORK");
  ASSERT_EQ(w.shell->mapDrive(5, w.fs1, 0, "SYS:HOME"), 0);
  ASSERT_EQ(w.shell->setDriveRoot(5, 1), 0);
  ASSERT_EQ(w.shell->mapDrive(6, w.fs1, 0, "SYS:HOME"), 0);
  ASSERT_EQ(w.shell->setDriveRoot(6, 1), 0);
  ASSERT_EQ(wnetAddConnection(d, "FS1/LASER", "", "LPT1"), WNET_SUCCESS);
  ASSERT_EQ(wnetAddConnection(d, "FS1/PLOTTER", "", "LPT2"), WNET_SUCCESS);
  std::ofstream(winIniPath(d), std::ios::binary)
      << "[windows]\r\nload=\r\n[Network]\r\nF:=[FS1/SYS:HOME] WORK\r\nG:=[FS1/SYS:HOME] NOPE\r\n"
         "LPT1-OPTIONS=64,3,8,1,0,,\r\nH:=FS1/SYS:PUBLIC\r\nLPT1:=FS1/LASER\r\nLPT2:=FS1/LASER\r\n";
  std::ofstream(driverIniPath(d), std::ios::binary)
      << "[Options]\r\nForceRestore=1\r\nRestoreDisplayTimeout=99\r\n";

  // F: and LPT1: already match, so they are dropped; G: (NOPE missing), H: (not mapped) and LPT2:
  // (on PLOTTER, listed as LASER) stay in file order with actions 2, 0 and 1.
  const std::vector<RestoreEntry> table = restoreTable(d);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].local + " " + std::to_string(table[0].action), "G: 2");
  EXPECT_EQ(table[1].local + " " + std::to_string(table[1].action), "H: 0");
  EXPECT_EQ(table[2].local + " " + std::to_string(table[2].action), "LPT2: 1");
  // F: is as listed and WORK can be entered: dropped silently and marked permanent; so
  // is LPT1:, whose capture options come back.
  EXPECT_EQ(d.permDrives[5], 1);
  // Entries still to restore get no mark.
  EXPECT_EQ(d.permDrives[6], 0);
  EXPECT_EQ(d.permPorts[0], 1);
  EXPECT_EQ(d.permPorts[1], 0);
  // LPT1-OPTIONS is applied: 64 to flags[1], 3 to flags[4].
  EXPECT_EQ(w.shell->captureFlags(0)[1], 64);
  EXPECT_EQ(w.shell->captureFlags(0)[4], 3);

  const RestoreSettings settings = readRestoreSettings(d);
  EXPECT_TRUE(settings.force);
  // RestoreDisplayTimeout=99 reads back as 60000; with no keys, force is off and the time 1000.
  EXPECT_EQ(settings.displayMs, 60000u);
  std::ofstream(driverIniPath(d), std::ios::binary) << "[Options]\r\n";
  EXPECT_FALSE(readRestoreSettings(d).force);
  EXPECT_EQ(readRestoreSettings(d).displayMs, 1000u);
}

// Jobs made as the spooler's would be, and the print server that prints them.
struct Jobs {
  // Reaches LASER through the driver and opens FS1's database and print server directly, to take
  // and finish jobs.
  ServerWorkstation& w;
  ObjectId laser{};
  std::unique_ptr<brivane::server::Database> db;
  brivane::server::ServerFiles files;
  // Declared after db, so it is destroyed first and the database it was built on outlives it.
  std::unique_ptr<brivane::server::PrintServer> printer;

  explicit Jobs(ServerWorkstation& ws) : w(ws) {
    uint16_t connection = 0;
    laser = findQueue(*w.driver, "FS1", "LASER", connection);
    // findQueue moves the preferred connection; it is put back to 0 so tests can check the driver
    // leaves it there.
    setPreferredConnection(*w.driver, 0);
    files = brivane::server::ServerFiles{"FS1", w.folder / "FS1"};
    std::string error;
    db = brivane::server::Database::open(files.database(), false, &error);
    printer = std::make_unique<brivane::server::PrintServer>(*db, files);
  }
  // Creates a job on LASER with zeroed flags, one copy and owner SUPERVISOR; its number is reply
  // bytes 22 and 23, high byte first. With start false the job stays unstarted.
  uint16_t submit(const std::string& title, bool start = true) {
    uint8_t flags[63] = {};
    Bytes reply;
    EXPECT_EQ(shellRequest(
                  *w.driver, 0xE3,
                  request::createQueueJob(laser, request::jobRecord(flags, 1, title, "SUPERVISOR")),
                  261, reply),
              0);
    const uint16_t job = static_cast<uint16_t>(reply[22] << 8 | reply[23]);
    if (start) {
      EXPECT_EQ(shellRequest(*w.driver, 0xE3, request::startQueueJob(laser, job), 0, reply), 0);
    }
    return job;
  }
  std::array<uint8_t, 256> record(uint16_t job, uint8_t& code) {
    Bytes reply;
    // On a non-zero code the record is all zeros; the code goes back to the caller, e.g. 0xD5 for
    // a cancelled job.
    code = shellRequest(*w.driver, 0xE3, request::readQueueJob(laser, job), 256, reply);
    std::array<uint8_t, 256> r{};
    if (code == 0) std::copy_n(reply.begin(), 256, r.begin());
    return r;
  }
  // Takes what is ready now; exactly one job is expected and kept in printing for finishPrinting.
  void takeForPrinting() {
    std::vector<brivane::server::PrintingJob> taken;
    std::string error;
    ASSERT_TRUE(printer->take(std::time(nullptr), taken, &error)) << error;
    ASSERT_EQ(taken.size(), 1u);
    printing = taken[0];
  }
  void finishPrinting() {
    std::string error;
    ASSERT_TRUE(printer->finish(printing, nullptr, &error)) << error;
  }
  brivane::server::PrintingJob printing;
};

TEST(DriverOnServer, NewJobsTakeThePortsCaptureFlags) {
  ServerWorkstation w(Mode::standard);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  Jobs jobs(w);
  auto& lpt2 = w.shell->captureFlags(1);
  lpt2[1] = 0x80;  // banner
  lpt2[2] = 5;     // tab size
  lpt2[5] = 3;     // form
  std::memcpy(lpt2.data() + 7, "MONTHLY", 7);
  lpt2[26] = 66;  // lines
  lpt2[28] = 80;  // characters
  std::memcpy(lpt2.data() + 29, "WIDE", 4);

  // Before any port's flags are read, a queue name gets tab size 0; after LPT2's are read, it gets
  // those.
  EXPECT_EQ(jobCaptureFlags(d, "FS1/LASER")[2], 0) << "nothing read yet";
  EXPECT_EQ(jobCaptureFlags(d, "LPT2")[2], 5);
  EXPECT_EQ(jobCaptureFlags(d, "FS1/LASER")[2], 5) << "a queue name keeps the last port's";
  // With no banner name from the shell, the login name is used.
  EXPECT_EQ(jobBannerUser(d), "SUPERVISOR");

  auto create = [&](const std::string& on, const std::string& title) {
    Bytes reply;
    EXPECT_EQ(shellRequest(d, 0xE3, createJobRequest(d, jobs.laser, on, title, 2), 261, reply), 0);
    uint8_t code = 0;
    return jobs.record(static_cast<uint16_t>(reply[22] << 8 | reply[23]), code);
  };
  auto r = create("LPT2", "Budget");
  // Form 3 from lpt2[5] lands at 25; byte 27 is 0x20 for a job created but not started.
  EXPECT_EQ(r[25], 3);
  EXPECT_EQ(r[27], 0x20);
  EXPECT_STREQ(reinterpret_cast<const char*>(&r[54]), "Budget");
  const uint8_t* c = r.data() + 104;
  EXPECT_EQ(c[1], 5);
  EXPECT_EQ(c[2] << 8 | c[3], 2);
  EXPECT_EQ(c[5], 0x80);
  EXPECT_EQ(c[6] << 8 | c[7], 66);
  EXPECT_EQ(c[8] << 8 | c[9], 80);
  EXPECT_STREQ(reinterpret_cast<const char*>(c + 10), "WIDE");
  EXPECT_STREQ(reinterpret_cast<const char*>(c + 32), "SUPERVISOR");
  EXPECT_STREQ(reinterpret_cast<const char*>(c + 45), "MONTHLY");

  // The shell's banner name goes before the login name.
  const uint8_t banner[12] = {'J', 'D', 'O', 'E'};
  ASSERT_EQ(setBannerName(d, banner), 0);
  r = create("LPT3", "Empty port");
  EXPECT_STREQ(reinterpret_cast<const char*>(r.data() + 104 + 32), "JDOE");
  // The job takes LPT3's own flags, not LPT2's read before.
  EXPECT_EQ(r[104 + 1], w.shell->captureFlags(2)[2]) << "LPT3's own tab size";
}

TEST(DriverOnServer, HoldReleaseCancelAndCopies) {
  ServerWorkstation w(Mode::real);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  Jobs jobs(w);
  const uint16_t first = jobs.submit("first");
  const uint16_t second = jobs.submit("second");
  ASSERT_EQ(wnetAddConnection(d, "FS1/LASER", "", "LPT2"), WNET_SUCCESS);
  // Watching LPT2 makes job changes post messages, counted in w.platform.posted.
  ASSERT_EQ(wnetWatchQueue(d, 55, "LPT2", nullptr, 7), WNET_SUCCESS);
  uint8_t code = 0;

  EXPECT_EQ(wnetHoldJob(d, "FS1/LASER", second), WNET_SUCCESS);
  // Hold sets bit 0x40 of byte 27 and release clears it; the queue can be named directly or by a
  // port connected to it.
  EXPECT_EQ(jobs.record(second, code)[27] & 0x40, 0x40);
  EXPECT_EQ(w.platform.posted.size(), 1u) << "watchers are told at once";
  EXPECT_EQ(wnetReleaseJob(d, "LPT2", second), WNET_SUCCESS);
  EXPECT_EQ(jobs.record(second, code)[27] & 0x40, 0);
  EXPECT_EQ(wnetHoldJob(d, "FS1/NOSUCH", second), WNET_BAD_QUEUE);

  // Being printed: hold gives 2 and the error's text; release is no fault.
  jobs.takeForPrinting();
  EXPECT_EQ(jobs.printing.job, first);
  // Holding a printing job gives WNET_NET_ERROR; the server's code 0xD7 and its text come from
  // wnetGetError and wnetGetErrorText.
  EXPECT_EQ(wnetHoldJob(d, "\\\\FS1\\LASER", first), WNET_NET_ERROR);
  uint16_t error = 0;
  EXPECT_EQ(wnetGetError(d, error), WNET_SUCCESS);
  EXPECT_EQ(error, 0xD7);
  char text[200];
  uint16_t size = sizeof text;
  EXPECT_EQ(wnetGetErrorText(d, error, text, size), WNET_SUCCESS);
  EXPECT_STREQ(text,
               "You cannot pause a print job while it is printing;\nYou can delete it and resubmit "
               "it to the printer later.");
  // Release of a printing job is accepted; setting its copies is not.
  EXPECT_EQ(wnetReleaseJob(d, "FS1/LASER", first), WNET_SUCCESS);
  EXPECT_EQ(wnetSetJobCopies(d, "FS1/LASER", first, 4), WNET_CANT_SET_COPIES);
  jobs.finishPrinting();
  // Once printed the job is gone: release still succeeds, hold fails.
  EXPECT_EQ(wnetReleaseJob(d, "FS1/LASER", first), WNET_SUCCESS) << "printed and gone";
  EXPECT_EQ(wnetHoldJob(d, "FS1/LASER", first), WNET_NET_ERROR);

  EXPECT_EQ(wnetSetJobCopies(d, "LPT2", second, 0x0103), WNET_SUCCESS);
  const auto r = jobs.record(second, code);
  // Copies are stored high byte first at 106 and 107, the client part's bytes 2 and 3.
  EXPECT_EQ(r[106] << 8 | r[107], 0x0103);
  EXPECT_EQ(wnetSetJobCopies(d, "FS1/LASER", 999, 2), WNET_CANT_SET_COPIES);
  EXPECT_EQ(wnetSetJobCopies(d, "FS1/NOSUCH", second, 2), WNET_CANT_SET_COPIES);

  w.platform.posted.clear();
  EXPECT_EQ(wnetCancelJob(d, "FS1/LASER", second), WNET_SUCCESS);
  jobs.record(second, code);
  EXPECT_EQ(code, 0xD5);
  EXPECT_EQ(wnetCancelJob(d, "FS1/LASER", second), WNET_SUCCESS) << "gone already";
  EXPECT_EQ(wnetCancelJob(d, "FS1/NOSUCH", second), WNET_BAD_QUEUE);
  // Three messages are posted over the three cancel calls.
  EXPECT_EQ(w.platform.posted.size(), 3u);
  EXPECT_EQ(getPreferredConnection(d), 0);
}

TEST(DriverOnServer, QueueDataOfAServerQueue) {
  ServerWorkstation w(Mode::standard);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  Jobs jobs(w);
  const uint16_t first = jobs.submit("Quarterly report");
  const uint16_t second = jobs.submit("Still being written", false);
  jobs.takeForPrinting();
  ASSERT_EQ(wnetAddConnection(d, "FS1/LASER", "", "LPT1"), WNET_SUCCESS);

  const uint8_t* block = nullptr;
  ASSERT_EQ(wnetLockQueueData(d, "LPT1", nullptr, block), WNET_SUCCESS);
  ASSERT_NE(block, nullptr);
  // The block is maxBufSize + 504 bytes; words are low byte first, and text fields are offsets
  // from its start.
  const std::vector<uint8_t> b(block, block + d.maxBufSize + 504);
  auto word = [&b](std::size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
  auto text = [&b](std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at));
  };
  EXPECT_EQ(text(word(0)), "FS1/LASER");
  // Two jobs; each job's fields repeat 22 bytes on: number at 10 and 32, status at 18 and 40,
  // title offset at 30 and 52.
  EXPECT_EQ(word(6), 2);
  EXPECT_EQ(word(8), 1);
  EXPECT_EQ(word(10), first);
  EXPECT_EQ(text(word(12)), "SUPERVISOR");
  EXPECT_EQ(word(18), kJobStatusPrinting);
  EXPECT_EQ(word(28), 1) << "one copy";
  EXPECT_EQ(text(word(30)), "Quarterly report");
  EXPECT_EQ(word(32), second);
  EXPECT_EQ(word(40), kJobStatusSpooling);
  EXPECT_EQ(text(word(52)), "Still being written");

  const uint8_t* again = nullptr;
  // While locked, a second lock fails even under the queue's name rather than the port's.
  EXPECT_EQ(wnetLockQueueData(d, "FS1/LASER", nullptr, again), WNET_ALREADY_LOCKED);
  EXPECT_EQ(wnetUnlockQueueData(d, "LPT1"), WNET_SUCCESS);
  // After unlocking, a lower-case name with a user also locks, and the block names the queue in
  // upper case.
  ASSERT_EQ(wnetLockQueueData(d, "fs1/laser", "SUPERVISOR", again), WNET_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(again + (again[0] | again[1] << 8))),
            "FS1/LASER");
  EXPECT_EQ(wnetUnlockQueueData(d, "FS1/LASER"), WNET_SUCCESS);
  EXPECT_EQ(wnetLockQueueData(d, "FS1/NOSUCH", nullptr, again), WNET_BAD_QUEUE);
  EXPECT_EQ(wnetLockQueueData(d, "LPT3", nullptr, again), WNET_NOT_CONNECTED);
  EXPECT_EQ(getPreferredConnection(d), 0);
}

// The caller's own write to the job file's handle, as the spooler makes it.
bool writeHandle(ServerWorkstation& w, uint16_t handle, const std::string& data) {
  // DOS function 40h: BX the handle, CX the count, DS:DX a block in caller memory; success needs
  // carry clear and every byte written.
  brivane::dos::CallerBlock b(*w.dos, data.size());
  if (!b.ok()) return false;
  std::memcpy(b.data(), data.data(), data.size());
  Regs r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = static_cast<uint16_t>(data.size());
  r.ds = b.ptr().seg;
  r.dx = b.ptr().off;
  w.dos->int21(r);
  return !r.carry() && r.ax == data.size();
}

// The options chosen for a port in its printer options dialog apply to the next job
// printed through that port: the form in the job record, the print flags, tab size, banner
// text and banner name in its client part; the copies are the printing program's.
TEST(DriverOnServer, APortsPrinterOptionsTravelWithItsNextJob) {
  for (Mode mode : {Mode::real, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    ServerWorkstation w(mode);
    Driver& d = *w.driver;
    ASSERT_TRUE(loadDriver(d, 1));
    Jobs jobs(w);
    ASSERT_EQ(wnetAddConnection(d, "FS1/LASER", "", "LPT2"), WNET_SUCCESS);
    std::array<uint8_t, kCaptureFlagsSize> flags{};
    ASSERT_EQ(getCaptureFlags(d, 1, flags.data(), kCaptureFlagsSize), 0);
    flags[kFlagsForm] = 4;  // the form picked in the list
    storeBannerText(flags.data(), "PAYROLL");
    PrinterOptionsOk ok;
    // These copies, 3, are not used; the job gets the 2 passed to wnetOpenJob.
    ok.copies = "3";
    ok.tabs = true;
    ok.tabSize = "6";
    ok.banner = true;
    ok.bannerName = "CLERK";
    ASSERT_EQ(savePrinterOptions(d, 1, flags.data(), ok), 0);

    uint16_t handle = 0;
    ASSERT_EQ(wnetOpenJob(d, "LPT2", "Payslips", 2, handle), WNET_SUCCESS);
    ASSERT_TRUE(writeHandle(w, handle, "slip\r\n"));
    uint16_t job = 0;
    ASSERT_EQ(wnetCloseJob(d, handle, &job, nullptr), WNET_SUCCESS);
    uint8_t code = 0;
    const auto r = jobs.record(job, code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(r[25], 4) << "form";
    const uint8_t* c = r.data() + 104;
    EXPECT_EQ(c[1], 6) << "tab size";
    EXPECT_EQ(c[2] << 8 | c[3], 2) << "the program's copies";
    // Tabs and banner were both ticked, so both flags are set.
    EXPECT_EQ(c[5], kPrintTabs | kPrintBanner);
    EXPECT_STREQ(reinterpret_cast<const char*>(c + 32), "CLERK");
    EXPECT_STREQ(reinterpret_cast<const char*>(c + 45), "PAYROLL");
  }
}

TEST(DriverOnServer, PrintJobsThroughTheJobFile) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    ServerWorkstation w(mode);
    Driver& d = *w.driver;
    ASSERT_TRUE(loadDriver(d, 1));
    Jobs jobs(w);
    ASSERT_EQ(wnetAddConnection(d, "FS1/LASER", "", "LPT2"), WNET_SUCCESS);
    ASSERT_EQ(wnetWatchQueue(d, 55, "LPT2", nullptr, 7), WNET_SUCCESS);
    auto& lpt2 = w.shell->captureFlags(1);
    lpt2[1] = 0x80;  // banner
    lpt2[2] = 4;     // tab size
    lpt2[5] = 2;     // form
    std::memcpy(lpt2.data() + 7, "WEEKLY", 6);
    std::memcpy(lpt2.data() + 29, "LETTER", 6);
    // Split after \x1B because "\x1BE" would be read as one hex escape swallowing the E.
    const std::string setup = "\x1B" "E\x1B(s12H", reset = "\x1B" "E";
    putPrinterStrings(w, lpt2, setup, reset);

    // Open, write through the handle, close: the job waits in the queue.
    uint16_t handle = 0;
    ASSERT_EQ(wnetOpenJob(d, "LPT2", "Quarterly report", 3, handle), WNET_SUCCESS);
    // The open job holds one of the driver's job slots until closed.
    EXPECT_EQ(d.print.jobs.inUse(), 1u);
    const std::string document = "Page one\r\n\f";
    ASSERT_TRUE(writeHandle(w, handle, document));
    w.platform.posted.clear();
    uint16_t job = 0;
    char queueName[49] = "x";
    // queueName starts as "x" so its overwrite shows; it gets the queue name alone, without the
    // server.
    ASSERT_EQ(wnetCloseJob(d, handle, &job, queueName), WNET_SUCCESS);
    EXPECT_STREQ(queueName, "LASER");
    EXPECT_EQ(w.platform.posted.size(), 1u) << "watchers are told at once";
    EXPECT_EQ(d.print.jobs.inUse(), 0u);
    EXPECT_EQ(getPreferredConnection(d), 0);
    // The job number comes back native: the one the queue lists, the one hold takes.
    EXPECT_EQ(queueJobs(d, jobs.laser), std::vector<uint16_t>{job});
    uint8_t code = 0;
    const auto r = jobs.record(job, code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(r[25], 2);
    // Close has started the job, so byte 27 is 0 rather than 0x20.
    EXPECT_EQ(r[27], 0) << "started: the entry is closed";
    EXPECT_STREQ(reinterpret_cast<const char*>(&r[54]), "Quarterly report");
    const uint8_t* c = r.data() + 104;
    EXPECT_EQ(c[1], 4);
    EXPECT_EQ(c[2] << 8 | c[3], 3);
    EXPECT_EQ(c[5], 0x80);
    EXPECT_STREQ(reinterpret_cast<const char*>(c + 10), "LETTER");
    EXPECT_STREQ(reinterpret_cast<const char*>(c + 32), "SUPERVISOR");
    EXPECT_STREQ(reinterpret_cast<const char*>(c + 45), "WEEKLY");
    EXPECT_EQ(wnetHoldJob(d, "FS1/LASER", job), WNET_SUCCESS);
    EXPECT_EQ(wnetReleaseJob(d, "FS1/LASER", job), WNET_SUCCESS);

    // Printed byte for byte: setup string, document, reset string.
    jobs.takeForPrinting();
    EXPECT_EQ(jobs.printing.job, job);
    std::filesystem::path output;
    std::string error;
    // The print server's output file holds setup string, document and reset string in that order.
    ASSERT_TRUE(jobs.printer->finish(jobs.printing, &output, &error)) << error;
    std::ifstream in(output, std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(printed, setup + document + reset);

    // A queue name takes the flags last read for a port; abort leaves no job.
    ASSERT_EQ(wnetOpenJob(d, "FS1/LASER", "Draft", 1, handle), WNET_SUCCESS);
    ASSERT_TRUE(writeHandle(w, handle, "draft"));
    // The job is in the queue while still open.
    EXPECT_EQ(queueJobs(d, jobs.laser).size(), 1u);
    w.platform.posted.clear();
    // Abort removes the job and posts one message; after it the handle is unknown to abort and
    // close.
    EXPECT_EQ(wnetAbortJob(d, handle, "FS1/LASER"), WNET_SUCCESS);
    EXPECT_EQ(w.platform.posted.size(), 1u);
    EXPECT_TRUE(queueJobs(d, jobs.laser).empty());
    EXPECT_EQ(wnetAbortJob(d, handle, "FS1/LASER"), WNET_BAD_FILE_HANDLE);
    EXPECT_EQ(wnetCloseJob(d, handle, nullptr, nullptr), WNET_BAD_FILE_HANDLE);
    // A failed open leaves no slot in use.
    EXPECT_EQ(wnetOpenJob(d, "FS1/NOSUCH", "None", 1, handle), WNET_BAD_QUEUE);
    EXPECT_EQ(d.print.jobs.inUse(), 0u);

    // Closing with nowhere to put the number or name still starts the job.
    ASSERT_EQ(wnetOpenJob(d, "fs1/laser", "Plain", 1, handle), WNET_SUCCESS);
    // Close with null outputs still starts the job, so byte 27 reads 0.
    EXPECT_EQ(wnetCloseJob(d, handle, nullptr, nullptr), WNET_SUCCESS);
    const auto waiting = queueJobs(d, jobs.laser);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(jobs.record(waiting[0], code)[27], 0);
    EXPECT_EQ(getPreferredConnection(d), 0);
  }
}

TEST(DriverOnServer, TwentyOpenJobsAtMost) {
  ServerWorkstation w(Mode::enhanced);
  Driver& d = *w.driver;
  ASSERT_TRUE(loadDriver(d, 1));
  Jobs jobs(w);
  std::vector<uint16_t> handles;
  for (int i = 0; i < 20; ++i) {
    uint16_t handle = 0;
    ASSERT_EQ(wnetOpenJob(d, "FS1/LASER", ("Job " + std::to_string(i)).c_str(), 1, handle), WNET_SUCCESS);
    handles.push_back(handle);
  }
  uint16_t handle = 0;
  // The twenty-first open fails with WNET_OUT_OF_MEMORY before any job is made.
  EXPECT_EQ(wnetOpenJob(d, "FS1/LASER", "One too many", 1, handle), WNET_OUT_OF_MEMORY);
  EXPECT_EQ(queueJobs(d, jobs.laser).size(), 20u) << "no job made for the 21st";
  // Aborting each handle empties the queue.
  for (uint16_t h : handles) EXPECT_EQ(wnetAbortJob(d, h, "FS1/LASER"), WNET_SUCCESS);
  EXPECT_TRUE(queueJobs(d, jobs.laser).empty());
}

}  // namespace
}  // namespace bvdrv
