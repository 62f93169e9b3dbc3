// The spooler's run against the driver on a real server, in each processor mode: the
// document written through the job file's handle in pieces lands at the printer byte for
// byte between the port's setup and reset strings; a refused piece leaves no job.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "caller_block.h"
#include "connections.h"
#include "database.h"
#include "errors.h"
#include "job_files.h"
#include "print_jobs.h"
#include "print_server.h"
#include "queue_watch.h"
#include "server_fixture.h"
#include "shellcalls.h"
#include "spool_core.h"
#include "startup.h"

namespace bvdrv {
namespace {

using test::putPrinterStrings;
using test::queueJobs;
using test::ServerWorkstation;

// The spooler's calls on the driver's core and the workstation DOS, as the host program
// makes them through the driver's exports and its own DOS.
struct DriverCalls : nethost::JobCalls {
  ServerWorkstation& w;
  uint16_t writeHandleOffset = 0;  // nonzero: write to a handle the shell never gave
  explicit DriverCalls(ServerWorkstation& ws) : w(ws) {}

  uint16_t openJob(const std::string& queue, const std::string& title, uint16_t copies,
                   uint16_t& handle) override {
    return wnetOpenJob(*w.driver, queue.c_str(), title.c_str(), copies, handle);
  }
  bool write(uint16_t handle, const uint8_t* data, std::size_t size, uint16_t& dosError) override {
    brivane::dos::CallerBlock b(*w.dos, size);
    if (!b.ok()) return false;
    std::memcpy(b.data(), data, size);
    Regs r;
    r.ax = 0x4000;
    r.bx = static_cast<uint16_t>(handle + writeHandleOffset);
    r.cx = static_cast<uint16_t>(size);
    r.ds = b.ptr().seg;
    r.dx = b.ptr().off;
    w.dos->int21(r);
    dosError = r.carry() ? r.ax : 0;
    return !r.carry() && r.ax == size;
  }
  uint16_t closeJob(uint16_t handle, uint16_t& job, std::string& queueName) override {
    char name[49] = {};
    const uint16_t r = wnetCloseJob(*w.driver, handle, &job, name);
    queueName = name;
    return r;
  }
  uint16_t abortJob(uint16_t handle, const std::string& queue) override {
    return wnetAbortJob(*w.driver, handle, queue.c_str());
  }
};

TEST(SpoolerOnServer, TheDocumentPrintsByteForByteBetweenThePortsStrings) {
  for (Mode mode : {Mode::real, Mode::standard, Mode::enhanced}) {
    SCOPED_TRACE(brivane::dos::modeName(mode));
    ServerWorkstation w(mode);
    Driver& d = *w.driver;
    ASSERT_TRUE(loadDriver(d, 1));
    ASSERT_EQ(wnetAddConnection(d, "FS1/LASER", "", "LPT1"), WNET_SUCCESS);
    const std::string setup = "\x1B" "E\x1B&l1O", reset = "\x1B" "E";
    putPrinterStrings(w, w.shell->captureFlags(0), setup, reset);
    std::vector<uint8_t> document(9000);
    for (std::size_t i = 0; i < document.size(); ++i) document[i] = static_cast<uint8_t>(i * 31);

    DriverCalls calls(w);
    const nethost::SpoolResult r = nethost::spoolDocument(calls, "LPT1", "REPORT.TXT", 2, document);
    ASSERT_EQ(r.result, 0) << r.failure;
    EXPECT_EQ(r.queueName, "LASER");

    uint16_t connection = 0;
    const ObjectId laser = findQueue(d, "FS1", "LASER", connection);
    setPreferredConnection(d, 0);
    EXPECT_EQ(queueJobs(d, laser), std::vector<uint16_t>{r.job}) << "the job waits under its number";

    brivane::server::ServerFiles files{"FS1", w.folder / "FS1"};
    std::string error;
    auto db = brivane::server::Database::open(files.database(), false, &error);
    ASSERT_TRUE(db) << error;
    brivane::server::PrintServer printer(*db, files);
    std::vector<brivane::server::PrintingJob> taken;
    ASSERT_TRUE(printer.take(std::time(nullptr), taken, &error)) << error;
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].job, r.job);
    std::filesystem::path output;
    ASSERT_TRUE(printer.finish(taken[0], &output, &error)) << error;
    std::ifstream in(output, std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(printed, setup + std::string(document.begin(), document.end()) + reset);
    EXPECT_TRUE(queueJobs(d, laser).empty()) << "printed, the job leaves the queue";

    // A piece the job file refuses: the job is aborted, nothing waits to print.
    calls.writeHandleOffset = 1;
    const nethost::SpoolResult refused = nethost::spoolDocument(calls, "LPT1", "BAD", 1, document);
    EXPECT_EQ(refused.result, nethost::kSpoolWriteFailed);
    EXPECT_NE(refused.failure.find("DOS error 6"), std::string::npos) << refused.failure;
    EXPECT_TRUE(queueJobs(d, laser).empty());
    EXPECT_EQ(d.print.jobs.inUse(), 0u);
  }
}

}  // namespace
}  // namespace bvdrv
