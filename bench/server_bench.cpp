// Requests per second of the in-process file server: the account-creation mix at 1,000
// and at 100,000 existing users, and a scan of all users. Run: build/bin/server_bench
// [--large N] [--batch N] [--dir PATH]; see bench/README.md.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "network.h"
#include "test_client.h"

namespace {

using namespace brivane::testing;
using Clock = std::chrono::steady_clock;

// One account as the management program makes it: the object, five properties, two
// values, the password, home and mail directory with their trustees, one group. The id
// for the mail directory's name is looked up as the program does.
int createAccount(Client& c, const std::string& name, uint64_t& requests) {
  // Each request is counted before it is sent, so a failing request is counted too.
  auto call = [&](const Req& r) {
    ++requests;
    return c.call(r);
  };
  std::vector<uint8_t> lc(128, 0);
  lc[7] = lc[10] = 0xFF;
  for (int i = 14; i < 56; ++i) lc[static_cast<size_t>(i)] = 0xFF;
  std::vector<uint8_t> full(name.begin(), name.end());
  // call returns nonzero on failure; the first failing request stops the chain and the account is
  // abandoned partway.
  if (call(req::createObject(name, kUser)) || call(req::createProperty(name, kUser, "LOGIN_CONTROL", 0, 0x31)) ||
      call(req::writeValue(name, kUser, "LOGIN_CONTROL", 1, false, lc)) ||
      call(req::createProperty(name, kUser, "GROUPS_I'M_IN", 2, 0x31)) ||
      call(req::createProperty(name, kUser, "IDENTIFICATION", 0, 0x31)) ||
      call(req::writeValue(name, kUser, "IDENTIFICATION", 1, false, full)) ||
      call(req::createProperty(name, kUser, "PASSWORD", 0, 0x44)) ||
      call(req::changePassword(name, kUser, "", "PW" + name)) ||
      call(req::createProperty(name, kUser, "SECURITY_EQUALS", 2, 0x32))) {
    return 1;
  }
  // objectId sends a request outside call, so it is counted here by hand.
  ++requests;
  uint32_t id = 0;
  if (c.objectId(name, kUser, id)) return 1;
  char mail[32];
  // The mail directory is named by the id in hex; id 0x1A2B gives SYS:\MAIL\1A2B.
  std::snprintf(mail, sizeof mail, "SYS:\\MAIL\\%X", id);
  // The home directory takes the first 8 characters of the name, which is all of a name from
  // userName.
  std::string home = "SYS:\\USERS\\" + name.substr(0, 8);
  // The trustees need the id looked up above, so the directories are made only after the object
  // exists.
  if (call(req::createDirectory(home)) || call(req::addTrustee(home, id, 0xFB)) ||
      call(req::createDirectory(mail)) || call(req::addTrustee(mail, id, 0xDB)) ||
      call(req::setOp(svc::kAddObjectToSet, name, kUser, "GROUPS_I'M_IN", "EVERYONE", kGroup))) {
    return 1;
  }
  return 0;
}

std::string userName(uint64_t n) {
  char buf[32];
  // The number wraps at ten million, so every name is "U" and 7 digits; n = 42 gives U0000042, and
  // numbers ten million apart give the same name.
  std::snprintf(buf, sizeof buf, "U%07llu", static_cast<unsigned long long>(n % 10000000));
  return buf;
}

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// CPU seconds (user and system) of this process so far: the machine is shared, so the
// rates are also given per CPU second.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Both fields are summed before converting, so microsecond sums past one second are still
  // counted right.
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// next is advanced in place; on success it ends at upTo, and on failure it stays at the account
// that failed.
bool populate(Client& c, uint64_t& next, uint64_t upTo) {
  uint64_t requests = 0;
  auto t0 = Clock::now();
  for (; next < upTo; ++next) {
    if (createAccount(c, userName(next), requests)) {
      std::fprintf(stderr, "populating failed at %s\n", userName(next).c_str());
      return false;
    }
    // Progress is printed every 10,000 accounts, as a rate averaged since this call began.
    if (next % 10000 == 0 && next > 0) {
      std::fprintf(stderr, "  %llu users (%.0f req/s)\n", static_cast<unsigned long long>(next),
                   static_cast<double>(requests) / seconds(t0, Clock::now()));
    }
  }
  return true;
}

// A full account is 15 requests, so a batch of 2000 is 30,000 requests when all succeed. Failed
// accounts are reported but still count in both rates.
void measureMix(Client& c, uint64_t& next, uint64_t batch, uint64_t existing) {
  uint64_t requests = 0;
  auto t0 = Clock::now();
  double c0 = cpuSeconds();
  for (uint64_t i = 0; i < batch; ++i, ++next) {
    if (createAccount(c, userName(next), requests)) std::fprintf(stderr, "account failed\n");
  }
  double s = seconds(t0, Clock::now());
  // CPU time is taken from this process alone, the only one running the in-process server, so the
  // second column does not depend on other load on the machine.
  double cpu = cpuSeconds() - c0;
  std::printf("| account creation mix | %llu existing users | %.0f | %.0f | %.0f |\n",
              static_cast<unsigned long long>(existing), static_cast<double>(requests) / s,
              static_cast<double>(requests) / cpu, static_cast<double>(batch) / s);
  std::fflush(stdout);
}

void measureScan(Client& c, uint64_t existing) {
  uint64_t requests = 0, found = 0;
  // Each reply carries the id of the object found, which becomes the starting point of the next
  // request.
  uint32_t last = brivane::protocol::kScanStart;
  auto t0 = Clock::now();
  double c0 = cpuSeconds();
  for (;;) {
    ++requests;
    // The scan ends at the first nonzero result, so requests is one more than the number of users
    // found.
    if (c.call(req::scanObject(last, kUser, "*")) != 0) break;
    last = c.read().u32();
    ++found;
  }
  double s = seconds(t0, Clock::now());
  double cpu = cpuSeconds() - c0;
  std::printf("| scan of all users | %llu users | %.0f | %.0f | (%.2f s in all) |\n",
              static_cast<unsigned long long>(found), static_cast<double>(requests) / s,
              static_cast<double>(requests) / cpu, s);
  std::fflush(stdout);
  (void)existing;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t large = 100000, batch = 2000;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "brivane-bench";
  // Arguments are read in pairs; an unknown flag skips its value, and an unpaired last argument is
  // ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--large")) large = std::strtoull(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--batch")) batch = std::strtoull(argv[i + 1], nullptr, 10);
    if (!std::strcmp(argv[i], "--dir")) dir = argv[i + 1];
  }
  // The server directory is cleared first, so each run starts from an empty server.
  std::filesystem::remove_all(dir);
  brivane::server::InitOptions o;
  o.server = "BENCH";
  o.supervisorPassword = "bench";
  std::string error;
  if (!brivane::server::initServer(dir, o, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  auto net = brivane::server::Network::open(dir);
  Client c(net->connect("BENCH"));
  // Every home directory is made under SYS:USERS, so it must exist before any account is created.
  if (c.login("SUPERVISOR", "bench") || c.call(req::createDirectory("SYS:USERS"))) return 1;

  std::printf("| measurement | size | requests/s (wall) | requests per CPU second | accounts/s (wall) |\n"
              "|---|---|---|---|---|\n");
  uint64_t next = 0;
  // The first mix is measured on exactly 1000 existing accounts.
  if (!populate(c, next, 1000)) return 1;
  measureMix(c, next, batch, 1000);
  // Population continues from where the first mix stopped, so that mix's accounts count toward the
  // larger size.
  if (!populate(c, next, large)) return 1;
  measureMix(c, next, batch, large);
  measureScan(c, next);
  std::filesystem::remove_all(dir);
  return 0;
}
