// brivane print DIR [--server NAME] [--pace SECONDS] [--once]: the print server. It
// services every queue of the folder's servers (or of the one named): each ready job
// stays "being printed" for the pace, then its data goes to SERVER/printed/QUEUE/ and
// the job leaves the queue. It runs until SIGINT or SIGTERM; with --once it ends when
// nothing is left to print.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "commands.h"
#include "print_loop.h"

namespace brivane {
namespace tool {
namespace {

constexpr int kIdlePollMs = 1000;  // how often an idle print server looks at its queues

// Sleeps up to `ms` unless SIGINT or SIGTERM (blocked, in `stop`) comes first.
bool sleepUnlessStopped(const sigset_t& stop, int ms) {
  timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  for (;;) {
    int sig = sigtimedwait(&stop, nullptr, &t);
    if (sig > 0) return false;
    if (errno == EAGAIN) return true;
    if (errno != EINTR) return true;
  }
}

}  // namespace

int runPrint(const Args& args) {
  Options o = parseOptions(args, {"server", "pace"});
  int paceMs = 2000;
  if (auto pace = o.get("pace")) paceMs = parsePaceMs(*pace);
  const bool once = o.has("once");
  bool unknownFlag = false;
  for (const std::string& f : o.flags) unknownFlag = unknownFlag || f != "once";
  if (!o.error.empty() || o.positional.size() != 1 || paceMs < 0 || unknownFlag) {
    std::fprintf(stderr, "usage: brivane print DIR [--server NAME] [--pace SECONDS] [--once]\n");
    return 2;
  }
  std::error_code ec;
  const std::string dir = std::filesystem::absolute(o.positional[0], ec).string();
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  sigprocmask(SIG_BLOCK, &stop, nullptr);

  PrintLoop loop;
  if (!loop.open(dir, o.get("server"))) return 1;
  auto wait = [&stop](int ms) { return sleepUnlessStopped(stop, ms); };
  for (;;) {
    const int printed = loop.round(paceMs, wait, stdout);
    if (printed < 0) break;
    if (printed > 0) continue;
    if (once || !wait(kIdlePollMs)) break;
  }
  return 0;
}

}  // namespace tool
}  // namespace brivane
