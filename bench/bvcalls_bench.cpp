// Client library throughput and round-trip time, in-process and through the daemon.
// One client: the program's workstation calling BVGETOBJECTID and BVREADPROPERTYVALUE in
// a loop. Four clients: four workstations (each its own shell and server connection) in
// four threads. Usage: bvcalls_bench [SECONDS per figure, default 2]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "bvcalls.h"
#include "daemon.h"
#include "network.h"
#include "protocol.h"
#include "workstation.h"

namespace {

using namespace brivane;
using Clock = std::chrono::steady_clock;

// Loopback TCP to the daemon started in main, on the port it reports through daemon.port().
NetConfig tcpConfig(uint16_t port) {
  NetConfig c;
  c.kind = NetConfig::Kind::tcp;
  c.host = "127.0.0.1";
  c.port = port;
  return c;
}

NetConfig unixConfig(const std::string& path) {
  NetConfig c;
  c.kind = NetConfig::Kind::unixSocket;
  c.path = path;
  return c;
}

// User and system time of this process (the daemon's threads are in it too).
double cpuSeconds() {
  // The daemon runs in this same process, so this sum of user and system time covers the client
  // and the server together.
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

NetConfig dirConfig(const std::string& folder) {
  NetConfig c;
  c.kind = NetConfig::Kind::dir;
  c.path = folder;
  return c;
}

// Attaches to FS1 and logs in as SUPERVISOR with the password main gave initServer; any failure
// ends the whole program, because no figure can be taken without a session.
std::unique_ptr<Workstation> loggedIn(const NetConfig& config) {
  std::string error;
  auto w = startWorkstation(config, {}, error);
  uint8_t id = 0;
  if (!w || w->shell->attach("FS1", id) != 0 || w->shell->login(id, "SUPERVISOR", "BENCH") != 0) {
    std::fprintf(stderr, "cannot log in: %s\n", error.c_str());
    std::exit(1);
  }
  return w;
}

struct Figure {
  double callsPerSecond;
  double medianMicros;
  double cpuMicrosPerCall;  // both ends: the client and the daemon share this process
};

// One client through the library: alternating an id lookup and a property read.
Figure oneClient(const NetConfig& config, double seconds) {
  // The BV calls below go through the current workstation, so it is set first and cleared once the
  // loop is done.
  setCurrentWorkstation(loggedIn(config));
  uint16_t conn = 0;
  BVGETPRIMARYCONNECTIONID(&conn);
  std::vector<double> micros;
  uint8_t value[128];
  uint32_t id = 0;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  long calls = 0;
  const double cpu0 = cpuSeconds();
  const auto start = Clock::now();
  // Each call is timed on its own, so the list of timings grows by one entry per call for the
  // whole figure's length.
  while (Clock::now() < end) {
    const auto t0 = Clock::now();
    // Odd calls read the property and even calls look up the id, so the two kinds alternate and
    // each makes up about half of the calls.
    const uint16_t rc = (calls & 1) ? BVREADPROPERTYVALUE(conn, "SUPERVISOR", 0x0100,
                                                         "IDENTIFICATION", 1, value, nullptr, nullptr)
                                    : BVGETOBJECTID(conn, "SUPERVISOR", 0x0100, &id);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    // Besides 0, the return code 0x89FB is let through; any other code stops the benchmark.
    if (rc != 0 && rc != 0x89FB) {
      std::fprintf(stderr, "call failed: %04X\n", rc);
      std::exit(1);
    }
    ++calls;
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = cpuSeconds() - cpu0;
  setCurrentWorkstation(nullptr);
  // nth_element puts the middle value at index size/2 without a full sort: with 5 timings that is
  // the third smallest, and with 4 it is the upper of the two middle ones.
  std::nth_element(micros.begin(), micros.begin() + static_cast<long>(micros.size() / 2), micros.end());
  // CPU per call in microseconds: for example, 0.5 s of CPU over 100,000 calls gives 5 us.
  return {static_cast<double>(calls) / elapsed, micros[micros.size() / 2],
          cpu * 1e6 / static_cast<double>(calls)};
}

// Four workstations at once, each sending the library's GetObjectId block.
double fourClients(const NetConfig& config, double seconds) {
  std::vector<std::unique_ptr<Workstation>> ws;
  for (int i = 0; i < 4; ++i) ws.push_back(loggedIn(config));
  // The request block is built once and only read by all four threads.
  protocol::BlockWriter w;
  w.u8(protocol::bindery::kGetObjectId).u16(protocol::kTypeUser).name("SUPERVISOR");
  const auto block = w.finish();
  std::atomic<long> calls{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (auto& station : ws) {
    Shell* shell = station->shell.get();
    // The shell pointer is captured by value, one per thread; the call counter and the stop flag
    // are shared by reference.
    threads.emplace_back([&, shell] {
      std::vector<uint8_t> reply;
      while (!stop) {
        // Any non-zero result ends the process, since a failed call would otherwise count toward
        // the rate.
        if (shell->request(1, protocol::kFunctionBindery, block, reply) != 0) std::exit(1);
        ++calls;
      }
    });
  }
  // The main thread only sleeps and then raises the flag; elapsed is read after the joins, so it
  // also includes each thread's last call.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(calls) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  std::random_device rd;
  // A random suffix keeps separate runs from sharing one network folder.
  const auto folder = std::filesystem::temp_directory_path() / ("bvcalls-bench-" + std::to_string(rd()));
  server::InitOptions o;
  o.server = "FS1";
  o.supervisorPassword = "BENCH";
  std::string error;
  if (!server::initServer(folder, o, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The daemon runs inside this process and serves the same folder that the in-process transport
  // opens directly.
  auto serverSide = makeLocalConnector(folder.string(), error);
  DaemonOptions options;
  options.unixPath = (folder / "daemon.sock").string();
  Daemon daemon(*serverSide, options);
  if (!daemon.start()) return 1;

  // The three configurations line up with the names below by index, and the loop walks all three.
  const NetConfig configs[] = {dirConfig(folder.string()), tcpConfig(daemon.port()),
                               unixConfig(options.unixPath)};
  const char* names[] = {"in-process (dir:)", "daemon (tcp:, loopback)",
                         "daemon (unix:, Unix domain socket)"};
  std::printf("| transport | 1 client, calls/s | median round trip | CPU per call (both ends) |"
              " 4 clients, calls/s in all |\n");
  std::printf("|---|---|---|---|---|\n");
  for (std::size_t i = 0; i < 3; ++i) {
    const Figure one = oneClient(configs[i], seconds);
    const double four = fourClients(configs[i], seconds);
    std::printf("| %s | %.0f | %.0f us | %.1f us | %.0f |\n", names[i], one.callsPerSecond,
                one.medianMicros, one.cpuMicrosPerCall, four);
    std::fflush(stdout);
  }
  // The daemon is stopped before its folder, which also holds its socket, is removed.
  daemon.stop();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
