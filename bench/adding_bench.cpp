// The adding run's throughput and memory: people per second and peak resident memory
// for generated user lists of 1,000, 10,000 and 50,000 people, mock and real, with the
// network in-process and through the daemon. Every run verifies by full name (usernames
// generated), uses algorithm passwords and one template with an account expiration,
// password rules, two groups, a volume limit and a home directory. A last mock run of
// 1,000 new people (whose names meet none of the list's) on the server that now holds the
// list's accounts shows whether the cost per person grows with the size of the server.
//
// Each run is a process of its own (so its peak memory is its own); through the daemon,
// the server is another process and its peak memory is given too.
//
// Usage: adding_bench [--real-up-to N] [--unix] [--daemon-only | --in-process-only] [SIZE...]
// (default 1000 10000 50000). --unix: the daemon's rows through its Unix domain socket
// instead of loopback TCP; --daemon-only: no in-process rows; --in-process-only: no
// daemon rows (a profile of the run alone).
// Lists longer than N (default: all) are measured by their mock runs only.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "adding_run.h"
#include "bench_daemon.h"
#include "measured_child.h"
#include "bindfunc.h"
#include "bvcalls.h"
#include "connection.h"
#include "daemon.h"
#include "network.h"
#include "strings_ids.h"
#include "templcmd.h"
#include "terminal_boxes.h"
#include "texts.h"
#include "ui.h"
#include "workstation.h"

namespace {

namespace fs = std::filesystem;
using namespace velm;
using Clock = std::chrono::steady_clock;

constexpr char kPassword[] = "BENCH";

brivane::NetConfig dirConfig(const fs::path& folder) {
  brivane::NetConfig c;
  c.kind = brivane::NetConfig::Kind::dir;
  c.path = folder.string();
  return c;
}

brivane::NetConfig unixConfig(const fs::path& path) {
  brivane::NetConfig c;
  c.kind = brivane::NetConfig::Kind::unixSocket;
  c.path = path.string();
  return c;
}

// Through the daemon: its Unix domain socket (--unix) instead of loopback TCP.
bool viaUnixSocket = false;

brivane::NetConfig tcpConfig(uint16_t port) {
  brivane::NetConfig c;
  c.kind = brivane::NetConfig::Kind::tcp;
  c.host = "127.0.0.1";
  c.port = port;
  return c;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "adding_bench: %s\n", what.c_str());
  std::exit(1);
}

// Logs in as SUPERVISOR and makes the connection the server in use of `state`.
void connect(const brivane::NetConfig& config, VelmoranState& state) {
  std::string error;
  auto w = brivane::startWorkstation(config, {}, error);
  uint8_t id = 0;
  if (!w || w->shell->attach("FS1", id) != 0 || w->shell->login(id, "SUPERVISOR", kPassword) != 0)
    fail("cannot log in: " + error);
  brivane::setCurrentWorkstation(std::move(w));
  state.gconn = id;
  state.serverInUse = "FS1";
}

// A list of `count` people, TAB-separated; names drawn from a pool large enough that
// collisions stay about as frequent at 50,000 people as at 1,000 (some usernames and a
// few full names still collide, as in a real school or company).
// `prefix` begins every last name: a list with a prefix of its own meets none of the
// names of another.
void writeList(const fs::path& file, int count, unsigned seed, const std::string& prefix = "") {
  static const char* kFirst[] = {"Anna", "Ben", "Clara", "David", "Emma", "Felix", "Grace",
                                 "Hugo", "Iris", "Jonas", "Karin", "Leo", "Maria", "Nils",
                                 "Olga", "Paul", "Rosa", "Sven", "Tara", "Umar", "Vera",
                                 "Walt", "Xena", "Yann", "Zoe"};
  static const char* kSyllables[] = {
      "ber", "can", "dol", "fen", "gar", "hal", "ken", "lor", "mar", "nor", "pel", "qui",
      "ros", "sal", "tor", "vin", "wes", "yar", "zel", "ash", "bri", "cor", "dun", "eld",
      "fal", "gil", "hen", "ivo", "jan", "kal", "lin", "mos", "nil", "oster", "pra", "rud",
      "sta", "tul", "ulf", "vor"};
  std::mt19937 rng(seed);
  std::ofstream out(file, std::ios::binary);
  for (int i = 0; i < count; ++i) {
    std::string last = prefix;
    for (int s = 0; s < 3; ++s) last += kSyllables[rng() % std::size(kSyllables)];
    if (prefix.empty()) last[0] = static_cast<char>(last[0] - 32);
    const char* first = kFirst[rng() % std::size(kFirst)];
    const char middle = static_cast<char>('A' + rng() % 26);
    out << last << '\t' << first << '\t' << middle << "\tBENCH\tperson " << i << '\n';
  }
}

// A fresh network with server FS1, the template's groups and the home directories' base,
// and the template file in `work`. Made in a process of its own.
void makeNetwork(const fs::path& net, const fs::path& work) {
  fs::remove_all(net);
  fs::remove_all(work);
  fs::create_directories(work);
  brivane::server::InitOptions o;
  o.server = "FS1";
  o.supervisorPassword = kPassword;
  std::string error;
  if (!brivane::server::initServer(net, o, &error)) fail(error);

  const pid_t pid = fork();
  if (pid == 0) {
    VelmoranState state;
    connect(dirConfig(net), state);
    if (createGroup(state, "STAFFGRP") != 0 || createGroup(state, "LIBRARY") != 0 ||
        BVCREATEDIRECTORY(state.gconn, 0, "SYS:\\USERS", 0x20) != 0)
      fail("cannot prepare the server");
    fs::current_path(work);
    std::istringstream in;
    std::ostringstream out, err;
    TerminalMessageBoxes boxes(in, err, false);
    const std::string file = "BENCH.TMP";
    if (templateCommand({"new", file}, boxes, out, err) != 0 ||
        templateCommand({"set", file, "BENCH", "facctExpiryDate=1", "acctExpiryDate[0]=12",
                         "acctExpiryDate[1]=31", "acctExpiryDate[2]=130", "freqPw=1",
                         "fminPwLength=1", "minPwLength=8", "funiqPw=1", "fpwDays=1",
                         "pwDays=90", "fgroups=1", "numGroups=2", "group[0]=STAFFGRP",
                         "group[1]=LIBRARY", "fvolumes=1", "numVolumes=1", "volName[0]=SYS",
                         "volLimit[0]=20480", "fdirHome=1", "dirHome=SYS:USERS"},
                        boxes, out, err) != 0)
      fail("cannot write the template: " + err.str());
    brivane::setCurrentWorkstation(nullptr);
    std::_Exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
}

struct Figures {
  double seconds = 0;
  double startup = 0;     // building the name files from the server, before the first line
  long created = 0;
  long peakKb = 0;        // the run's process
  long serverPeakKb = 0;  // the daemon's process, when there is one
  double cpuSeconds = 0;  // user and system time of the run's process and the daemon's
  // Carried out by the server of the run's own process (in-process runs only).
  double requests = 0;
  double messages = 0;  // the messages they travelled in (a request batch is one)
  double writeTransactions = 0;
  double readTransactions = 0;
};

// Notes when the run begins its first line: what comes before is its start-up (the name
// files made from every user of the server), whose cost is the server's size, once.
class FirstLineClock : public ProgressWindow {
 public:
  Clock::time_point firstLine{};
  void setItemText(int control, const std::string& text) override {
    if (control == 204 && firstLine == Clock::time_point{} && text == reading_)
      firstLine = Clock::now();
  }
  std::string itemText(int) const override { return std::string(); }
  void pump() override {}

 private:
  std::string reading_ = loadText(IDS_READING_USER_INFORMATION);  // "Reading user information..."
};

// Runs the adding command in a child process; its people per second and peak memory.
Figures runChild(const brivane::NetConfig& config, const fs::path& work, const std::string& list,
                 int16_t mock) {
  const ChildUsage child = runMeasured([&] {
    fs::current_path(work);
    VelmoranState state;
    connect(config, state);
    FirstLineClock clock;
    state.ghWnd = &clock;
    const uint64_t requests0 = brivane::server::requestCount();
    const uint64_t messages0 = brivane::server::messageCount();
    const brivane::server::TransactionCounts tx0 = brivane::server::transactionCounts();
    const auto t0 = Clock::now();
    const int32_t result =
        runAddUsers(state, list, 0, 0, mock, "BENCH.TMP", "1203712", -1, 0);
    const auto t1 = Clock::now();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    const double startup = std::chrono::duration<double>(clock.firstLine - t0).count();
    if (result != 0) fail("the run failed with " + std::to_string(result));
    const brivane::server::TransactionCounts tx1 = brivane::server::transactionCounts();
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.6f %u %.6f %llu %llu %llu %llu\n", seconds,
                  state.addingCounts.created, startup,
                  static_cast<unsigned long long>(brivane::server::requestCount() - requests0),
                  static_cast<unsigned long long>(brivane::server::messageCount() - messages0),
                  static_cast<unsigned long long>(tx1.writes - tx0.writes),
                  static_cast<unsigned long long>(tx1.reads - tx0.reads));
    brivane::setCurrentWorkstation(nullptr);
    return std::string(buf);
  });
  if (!child.ok) fail("a run failed");
  Figures f;
  std::sscanf(child.output.c_str(), "%lf %ld %lf %lf %lf %lf %lf", &f.seconds, &f.created,
              &f.startup, &f.requests, &f.messages, &f.writeTransactions, &f.readTransactions);
  f.peakKb = child.peakKb;
  f.cpuSeconds = child.cpuSeconds;
  return f;
}

// One run, through a daemon of its own when `viaDaemon` (its memory and time count).
Figures measure(bool viaDaemon, const fs::path& net, const fs::path& work,
                const std::string& list, int16_t mock) {
  if (!viaDaemon) return runChild(dirConfig(net), work, list, mock);
  const fs::path socket = net.parent_path() / "daemon.sock";
  const BenchDaemon daemon = startBenchDaemon(net.string(), viaUnixSocket ? socket.string() : "");
  if (daemon.pid < 0) fail("the daemon did not start");
  Figures f = runChild(viaUnixSocket ? unixConfig(socket) : tcpConfig(daemon.port), work, list,
                       mock);
  const DaemonEnd server = stopBenchDaemon(daemon);
  f.serverPeakKb = server.usage.ru_maxrss;
  f.cpuSeconds += cpuOf(server.usage);
  // The daemon's count includes the log-in of the run's connection and the run's start.
  f.requests = static_cast<double>(server.requests);
  f.messages = static_cast<double>(server.messages);
  f.writeTransactions = static_cast<double>(server.writeTransactions);
  f.readTransactions = static_cast<double>(server.readTransactions);
  return f;
}

void report(const char* transport, int size, const char* what, const Figures& f, int people) {
  std::printf("| %s | %d | %s | %d | %.1f | %.2f | %.0f | %.0f | %.2f | %.1f |", transport,
              size, what, people, f.seconds, f.startup, people / f.seconds,
              people / (f.seconds - f.startup), f.cpuSeconds * 1000.0 / people,
              static_cast<double>(f.peakKb) / 1024.0);
  if (f.serverPeakKb != 0)
    std::printf(" %.1f |", static_cast<double>(f.serverPeakKb) / 1024.0);
  else
    std::printf(" - |");
  if (f.requests != 0)
    std::printf(" %.1f | %.1f | %.2f | %.2f |\n", f.requests / people, f.messages / people,
                f.writeTransactions / people, f.readTransactions / people);
  else
    std::printf(" - | - | - | - |\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  int realUpTo = 0;
  bool daemonOnly = false;
  bool inProcessOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--real-up-to" && i + 1 < argc)
      realUpTo = std::atoi(argv[++i]);
    else if (std::string(argv[i]) == "--unix")
      viaUnixSocket = true;
    else if (std::string(argv[i]) == "--daemon-only")
      daemonOnly = true;
    else if (std::string(argv[i]) == "--in-process-only")
      inProcessOnly = true;
    else
      sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {1000, 10000, 50000};
  const fs::path base = fs::temp_directory_path() / ("adding-bench-" + std::to_string(getpid()));
  const fs::path net = base / "net";
  const fs::path work = base / "work";
  constexpr int kLater = 1000;

  std::printf("| transport | list | run | people | seconds | start-up s | people/s | people/s after start-up | CPU ms/person | peak RSS MB | server peak RSS MB | requests/person | messages/person | write transactions/person | read transactions/person |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const char* transport : {"in-process", viaUnixSocket ? "daemon (unix:)" : "daemon"}) {
    const bool viaDaemon = std::string(transport) != "in-process";
    if ((daemonOnly && !viaDaemon) || (inProcessOnly && viaDaemon)) continue;
    for (int size : sizes) {
      makeNetwork(net, work);
      writeList(work / "PEOPLE.TXT", size, static_cast<unsigned>(size));
      // The later people have names of their own: their cost is the run's, not that of
      // walking through more taken names.
      writeList(work / "LATER.TXT", kLater, 7u, "Xy");
      const bool real = realUpTo == 0 || size <= realUpTo;
      Figures mock = measure(viaDaemon, net, work, "PEOPLE.TXT", 1);
      report(transport, size, "mock", mock, size);
      if (real) {
        Figures made = measure(viaDaemon, net, work, "PEOPLE.TXT", 0);
        if (mock.created != made.created) fail("the mock and the real run disagree");
        report(transport, size, "real", made, size);
        Figures later = measure(viaDaemon, net, work, "LATER.TXT", 1);
        const std::string after = "mock of 1,000 more on the server with " +
                                  std::to_string(made.created) + " new accounts";
        report(transport, size, after.c_str(), later, kLater);
      }
    }
  }
  fs::remove_all(base);
  return 0;
}
