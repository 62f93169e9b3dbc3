// brivane serve DIR [--listen HOST:PORT] [--unix PATH] [--idle-timeout SECONDS]
// [--login-timeout SECONDS] [--print-pace SECONDS]: the daemon. It serves the servers of
// the network data folder DIR to clients over TCP (and a Unix socket with --unix), on the
// loopback address unless another is given, until SIGINT or SIGTERM. With --print-pace the
// print server (brivane print) runs beside it.
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <thread>

#include "commands.h"
#include "daemon.h"
#include "network.h"
#include "print_loop.h"
#include "tool_common.h"
#include "workstation.h"

namespace brivane {
namespace tool {
namespace {

// Seconds as milliseconds: up to six digits.
bool parseSeconds(const std::optional<std::string>& text, int& ms) {
  if (!text) return true;
  if (text->empty() || text->find_first_not_of("0123456789") != std::string::npos ||
      text->size() > 6) {
    return false;
  }
  ms = std::stoi(*text) * 1000;
  return true;
}

bool parseListen(const std::string& text, std::string& host, uint16_t& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  const std::string p = text.substr(colon + 1);
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const unsigned long n = std::stoul(p);
  if (n > 65535) return false;
  port = static_cast<uint16_t>(n);
  return true;
}

// The print server's thread: rounds until stopped; a stop cuts short the pace.
class PrintThread {
 public:
  void start(std::unique_ptr<PrintLoop> loop, int paceMs) {
    loop_ = std::move(loop);
    thread_ = std::thread([this, paceMs] {
      auto wait = [this](int ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
      };
      for (;;) {
        const int printed = loop_->round(paceMs, wait, stdout);
        if (printed < 0) break;
        if (printed == 0 && !wait(1000)) break;
      }
    });
  }
  void stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::unique_ptr<PrintLoop> loop_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};

}  // namespace

int runServe(const Args& args) {
  Options o =
      parseOptions(args, {"listen", "unix", "idle-timeout", "login-timeout", "print-pace"});
  if (!o.error.empty() || o.positional.size() != 1) {
    std::fprintf(stderr,
                 "usage: brivane serve DIR [--listen HOST:PORT] [--unix PATH]"
                 " [--idle-timeout SECONDS] [--login-timeout SECONDS] [--print-pace SECONDS]\n");
    return 2;
  }
  std::error_code ec;
  const std::string dir = std::filesystem::absolute(o.positional[0], ec).string();
  std::string error;
  auto network = server::Network::open(dir, &error);
  if (!network) {
    std::fprintf(stderr, "brivane: %s\n", error.c_str());
    return 1;
  }
  // A damaged or foreign database is refused before anything is served: clients would
  // otherwise meet it request by request.
  for (const std::string& name : network->serverNames()) {
    std::unique_ptr<server::Database> db;
    const std::string problem =
        checkServerDatabase(server::ServerFiles{name, server::serverFolder(dir, name)}, db);
    if (!problem.empty()) {
      std::fprintf(stderr, "brivane: %s; nothing is served\n", problem.c_str());
      return 1;
    }
  }
  network.reset();
  DaemonOptions d;
  if (auto listen = o.get("listen")) {
    if (!parseListen(*listen, d.host, d.port)) {
      std::fprintf(stderr, "brivane: --listen wants HOST:PORT, not %s\n", listen->c_str());
      return 2;
    }
    if (d.host != "127.0.0.1" && d.host != "localhost") {
      std::fprintf(stderr, "brivane: warning: serving on %s, reachable beyond this machine\n",
                   d.host.c_str());
    }
  }
  if (auto path = o.get("unix")) {
    d.unixPath = std::filesystem::absolute(*path, ec).string();
  }
  if (!parseSeconds(o.get("idle-timeout"), d.idleTimeoutMs) ||
      !parseSeconds(o.get("login-timeout"), d.loginIdleTimeoutMs)) {
    std::fprintf(stderr, "brivane: --idle-timeout and --login-timeout want seconds\n");
    return 2;
  }
  int printPaceMs = -1;
  std::unique_ptr<PrintLoop> printLoop;
  if (auto pace = o.get("print-pace")) {
    printPaceMs = parsePaceMs(*pace);
    if (printPaceMs < 0) {
      std::fprintf(stderr, "brivane: --print-pace wants seconds\n");
      return 2;
    }
    printLoop = std::make_unique<PrintLoop>();
    if (!printLoop->open(dir, std::nullopt)) return 1;
  }
  auto servers = makeLocalConnector(dir, error);
  if (!servers) {
    std::fprintf(stderr, "brivane: %s\n", error.c_str());
    return 1;
  }
  // The signals are taken by this thread alone (sigwait below), so the daemon's threads
  // are never interrupted in the middle of a request.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  Daemon daemon(*servers, d);
  if (!daemon.start()) {
    std::fprintf(stderr, "brivane: cannot listen on %s:%u%s%s\n", d.host.c_str(), d.port,
                 d.unixPath.empty() ? "" : " and ", d.unixPath.c_str());
    return 1;
  }
  std::printf("listening on %s:%u\n", d.host.c_str(), daemon.port());
  if (!d.unixPath.empty()) std::printf("listening on unix:%s\n", d.unixPath.c_str());
  std::fflush(stdout);
  PrintThread printer;
  if (printLoop) printer.start(std::move(printLoop), printPaceMs);
  int sig = 0;
  sigwait(&stop, &sig);
  printer.stop();
  daemon.stop();
  std::printf("stopped\n");
  return 0;
}

}  // namespace tool
}  // namespace brivane
