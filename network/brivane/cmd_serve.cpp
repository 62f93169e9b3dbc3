// brivane serve DIR [--listen HOST:PORT] [--unix PATH] [--idle-timeout SECONDS]
// [--login-timeout SECONDS]:
// the daemon. It serves the servers of the network data folder DIR to clients over TCP,
// on the loopback address unless another is given, until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pthread.h>

#include "commands.h"
#include "daemon.h"
#include "network.h"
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

}  // namespace

int runServe(const Args& args) {
  Options o = parseOptions(args, {"listen", "unix", "idle-timeout", "login-timeout"});
  if (!o.error.empty() || o.positional.size() != 1) {
    std::fprintf(stderr,
                 "usage: brivane serve DIR [--listen HOST:PORT] [--unix PATH]"
                 " [--idle-timeout SECONDS] [--login-timeout SECONDS]\n");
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
  int sig = 0;
  sigwait(&stop, &sig);
  daemon.stop();
  std::printf("stopped\n");
  return 0;
}

}  // namespace tool
}  // namespace brivane
