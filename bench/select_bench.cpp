// The selection runs' throughput and memory on servers of 1,000 and 50,000 users: a list
// run over all users with every restriction column of the report (full name, account
// expiration and status, balance, password rules, connections, grace logins, the
// volumes and the groups), and a mock delete of a group of (up to) 8,000 members, the
// most a group's member list can address (its members read over all GROUP_MEMBERS
// segments, each member's trustee directories collected on every volume). Figures: users per second, CPU per user and the peak
// memory of the run's process. The cost per user must not grow with the number of
// users: compare the rates of the two sizes.
//
// Each run is a process of its own (so its peak memory is its own), on the in-process
// network.
//
// Usage: select_bench [SIZE...]   (default 1000 50000)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "acctrec.h"
#include "bench_daemon.h"
#include "bindfunc.h"
#include "bvcalls.h"
#include "deleting.h"
#include "measured_child.h"
#include "network.h"
#include "selection.h"
#include "workstation.h"

namespace {

namespace fs = std::filesystem;
using namespace velm;
using Clock = std::chrono::steady_clock;

constexpr char kPassword[] = "BENCH";
constexpr int kBenchGroupMembers = 8000;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "select_bench: %s\n", what.c_str());
  std::exit(1);
}

// Through the daemon on `port` when it is not 0, otherwise in-process.
void connect(const fs::path& net, VelmoranState& state, uint16_t port = 0) {
  brivane::NetConfig c;
  if (port != 0) {
    c.kind = brivane::NetConfig::Kind::tcp;
    c.host = "127.0.0.1";
    c.port = port;
  } else {
    c.kind = brivane::NetConfig::Kind::dir;
    c.path = net.string();
  }
  std::string error;
  auto w = brivane::startWorkstation(c, {}, error);
  uint8_t id = 0;
  if (!w || w->shell->attach("FS1", id) != 0 || w->shell->login(id, "SUPERVISOR", kPassword) != 0)
    fail("cannot log in: " + error);
  brivane::setCurrentWorkstation(std::move(w));
  state.gconn = id;
  state.serverInUse = "FS1";
}

void check(uint16_t rc, const char* what) {
  if (rc != 0) fail(std::string(what) + " failed with " + std::to_string(rc));
}

// `count` users as account creation leaves them, members of one of four groups and the
// first 8,000 of BENCHGRP, each the trustee of his home directory and with a limit on SYS;
// made in a process of its own.
void makeNetwork(const fs::path& net, int count) {
  fs::remove_all(net);
  brivane::server::InitOptions o;
  o.server = "FS1";
  o.supervisorPassword = kPassword;
  o.volumes = {"VOL1"};
  std::string error;
  if (!brivane::server::initServer(net, o, &error)) fail(error);
  const pid_t pid = fork();
  if (pid == 0) {
    VelmoranState state;
    connect(net, state);
    const uint16_t c = state.gconn;
    const char* groups[] = {"BENCHGRP", "GRPA", "GRPB", "GRPC", "GRPD"};
    for (const char* g : groups) check(createGroup(state, g), "a group");
    check(BVCREATEDIRECTORY(c, 0, "SYS:USERS", 0x20), "SYS:USERS");
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "U%06d", i);
      check(BVCREATEOBJECT(c, name, kObjectTypeUser, 0, 0x31), "a user");
      LOGIN_CONTROL_RECORD login{};
      login.graceLoginsRemaining = 0xFF;
      login.graceLoginsAllowed = 0xFF;
      login.minPasswordLength = 8;
      login.userExpiryDate[0] = 130;
      login.userExpiryDate[1] = 12;
      login.userExpiryDate[2] = 31;
      uint8_t value[128] = {};
      std::memcpy(value, &login, sizeof value);
      check(BVCREATEPROPERTY(c, name, kObjectTypeUser, "LOGIN_CONTROL", 0, 0x31), "LOGIN_CONTROL");
      check(BVWRITEPROPERTYVALUE(c, name, kObjectTypeUser, "LOGIN_CONTROL", 1, value, 0), "login");
      check(BVCREATEPROPERTY(c, name, kObjectTypeUser, "IDENTIFICATION", 0, 0x31), "IDENT");
      std::memset(value, 0, sizeof value);
      std::snprintf(reinterpret_cast<char*>(value), sizeof value, "Person Number %d", i);
      check(BVWRITEPROPERTYVALUE(c, name, kObjectTypeUser, "IDENTIFICATION", 1, value, 0), "name");
      check(BVCREATEPROPERTY(c, name, kObjectTypeUser, "GROUPS_I'M_IN", 2, 0x31), "GROUPS");
      check(BVCREATEPROPERTY(c, name, kObjectTypeUser, "SECURITY_EQUALS", 2, 0x32), "SECEQ");
      // A group's member list reaches 255 segments of 32 (8,160 members): BENCHGRP holds
      // the first 8,000 users.
      for (const char* g : {groups[1 + i % 4], i < kBenchGroupMembers ? groups[0] : nullptr}) {
        if (g == nullptr) continue;
        check(BVADDOBJECTTOSET(c, name, kObjectTypeUser, "GROUPS_I'M_IN", g, kObjectTypeGroup), "in");
        check(BVADDOBJECTTOSET(c, name, kObjectTypeUser, "SECURITY_EQUALS", g, kObjectTypeGroup), "eq");
        check(BVADDOBJECTTOSET(c, g, kObjectTypeGroup, "GROUP_MEMBERS", name, kObjectTypeUser), "mem");
      }
      // Homes in folders of 500: one folder of 50,000 entries would measure the host
      // folder's name look-ups, not the runs.
      const std::string folder = "SYS:USERS\\G" + std::to_string(i / 500);
      if (i % 500 == 0) check(BVCREATEDIRECTORY(c, 0, folder.c_str(), 0x20), "folder");
      const std::string home = folder + "\\" + name;
      check(BVCREATEDIRECTORY(c, 0, home.c_str(), 0x20), "home");
      uint32_t id = 0;
      check(BVGETOBJECTID(c, name, kObjectTypeUser, &id), "id");
      check(BVADDTRUSTEE(c, 0, home.c_str(), id, 0xFB), "trustee");
      check(BVSETOBJECTVOLSPACELIMIT(c, 0, id, 5120), "limit");
    }
    brivane::setCurrentWorkstation(nullptr);
    std::_Exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
}

// Every column of the list report.
void everyColumn(CHANGES& c) {
  c.ffullname = 1;
  c.facctExpiryDate = 1;
  c.facctDisabled = 1;
  c.facctBalance = 1;
  c.freqPw = 1;
  c.fpwExpiryDate = 1;
  c.fminPwLength = 1;
  c.fpwDays = 1;
  c.funiqPw = 1;
  c.fmaxConnect = 1;
  c.fgrLogAllowed = 1;
  c.fgrLogRemain = 1;
  c.fvolumes = 1;
  c.fgroups = 1;
}

struct Figures {
  double seconds = 0;
  long lines = 0;  // report lines written (users handled)
  long peakKb = 0;
  long serverPeakKb = 0;  // the daemon's, when there is one
  double cpuSeconds = 0;  // the run's process and the daemon's
  double requests = 0;    // carried out by the server
  double messages = 0;    // the messages they travelled in (a batch is one)
  double writeTransactions = 0;
};

// Counted a block at a time: the report of a large run is not held in memory, whose
// peak the benchmark reports.
long countLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char block[65536];
  long n = 0;
  while (in.read(block, sizeof block) || in.gcount() > 0)
    n += static_cast<long>(std::count(block, block + in.gcount(), '\n'));
  return n;
}

enum class Run { List, MockDelete };

// --without-volumes: the list leaves the volume columns out (their in-use figures are
// counted from the host folders at each read).
bool withoutVolumes = false;

Figures runChild(const fs::path& net, const fs::path& work, Run run, uint16_t port) {
  fs::remove_all(work);
  fs::create_directories(work);
  const ChildUsage child = runMeasured([&] {
    fs::current_path(work);
    VelmoranState state;
    connect(net, state, port);
    everyColumn(state.gchange);
    if (withoutVolumes) state.gchange.fvolumes = 0;
    const uint64_t requests0 = brivane::server::requestCount();
    const uint64_t messages0 = brivane::server::messageCount();
    const uint64_t writes0 = brivane::server::transactionCounts().writes;
    const auto t0 = Clock::now();
    const int32_t result = run == Run::List
                               ? allUsers(state, kModeList, 1, "PASSIT.FIL", "0")
                               : runDeleteGroup(state, "BENCHGRP", 1);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Less the title and the header.
    const long lines =
        countLines(run == Run::List ? work / "PASSIT.FIL" : work / kDeletedReport) - 2;
    if (result != 0) fail("the run failed with " + std::to_string(result));
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.6f %ld %llu %llu %llu\n", seconds, lines,
                  static_cast<unsigned long long>(brivane::server::requestCount() - requests0),
                  static_cast<unsigned long long>(brivane::server::messageCount() - messages0),
                  static_cast<unsigned long long>(brivane::server::transactionCounts().writes -
                                                  writes0));
    brivane::setCurrentWorkstation(nullptr);
    return std::string(buf);
  });
  if (!child.ok) fail("a run failed");
  Figures f;
  std::sscanf(child.output.c_str(), "%lf %ld %lf %lf %lf", &f.seconds, &f.lines, &f.requests,
              &f.messages, &f.writeTransactions);
  f.peakKb = child.peakKb;
  f.cpuSeconds = child.cpuSeconds;
  return f;
}

// One run, through a daemon of its own when `viaDaemon` (its memory and CPU count).
Figures measure(bool viaDaemon, const fs::path& net, const fs::path& work, Run run) {
  if (!viaDaemon) return runChild(net, work, run, 0);
  const BenchDaemon daemon = startBenchDaemon(net.string());
  if (daemon.pid < 0) fail("the daemon did not start");
  Figures f = runChild(net, work, run, daemon.port);
  const DaemonEnd server = stopBenchDaemon(daemon);
  f.serverPeakKb = server.usage.ru_maxrss;
  f.cpuSeconds += cpuOf(server.usage);
  // The daemon's counts include the run's log-in.
  f.requests = static_cast<double>(server.requests);
  f.messages = static_cast<double>(server.messages);
  f.writeTransactions = static_cast<double>(server.writeTransactions);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  bool listOnly = false, inProcessOnly = false, daemonOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--list-only") {
      listOnly = true;
    } else if (arg == "--in-process-only") {
      inProcessOnly = true;
    } else if (arg == "--daemon-only") {
      daemonOnly = true;
    } else if (arg == "--without-volumes") {
      withoutVolumes = true;
    } else if (arg.empty() || arg[0] == '-' || std::atoi(arg.c_str()) <= 0) {
      fail("usage: select_bench [--list-only] [--without-volumes]"
           " [--in-process-only | --daemon-only] [SIZE...]");
    } else {
      sizes.push_back(std::atoi(arg.c_str()));
    }
  }
  if (sizes.empty()) sizes = {1000, 50000};
  const fs::path base = fs::temp_directory_path() / ("select-bench-" + std::to_string(getpid()));
  std::printf("| transport | users | run | seconds | users/s | CPU ms/user | peak MB |"
              " server peak MB | requests/user | messages/user | write transactions |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (int size : sizes) {
    // SELECT_BENCH_KEEP=DIR keeps the networks in DIR and uses them again: making 50,000
    // users takes long, the runs do not change them (the delete is a mock run).
    const char* keep = std::getenv("SELECT_BENCH_KEEP");
    const fs::path net = (keep != nullptr ? fs::path(keep) : base) / ("net" + std::to_string(size));
    if (keep == nullptr || !fs::exists(net / "FS1")) {
      const auto t0 = Clock::now();
      makeNetwork(net, size);
      const double setup = std::chrono::duration<double>(Clock::now() - t0).count();
      std::fprintf(stderr, "(%d users made in %.1f s)\n", size, setup);
    }
    for (bool viaDaemon : {false, true}) {
      if ((viaDaemon && inProcessOnly) || (!viaDaemon && daemonOnly)) continue;
      for (Run run : {Run::List, Run::MockDelete}) {
        if (listOnly && run != Run::List) continue;
        const Figures f = measure(viaDaemon, net, base / "work", run);
        const long users = run == Run::List ? f.lines : std::min(size, kBenchGroupMembers);
        std::printf("| %s | %d | %s | %.2f | %.0f | %.3f | %.1f | ",
                    viaDaemon ? "daemon" : "in-process", size,
                    run == Run::List ? "list all" : "mock delete", f.seconds,
                    static_cast<double>(users) / f.seconds,
                    f.cpuSeconds * 1000.0 / static_cast<double>(users),
                    static_cast<double>(f.peakKb) / 1024.0);
        if (viaDaemon)
          std::printf("%.1f | ", static_cast<double>(f.serverPeakKb) / 1024.0);
        else
          std::printf("- | ");
        std::printf("%.1f | %.2f | %.0f |\n", f.requests / static_cast<double>(users),
                    f.messages / static_cast<double>(users), f.writeTransactions);
        std::fflush(stdout);
        // Each member's line and his home directory's.
        if (run == Run::MockDelete && f.lines != 2 * users)
          fail("the mock delete listed " + std::to_string(f.lines) + " lines for " +
               std::to_string(users) + " members");
      }
    }
  }
  fs::remove_all(base);
  return 0;
}
