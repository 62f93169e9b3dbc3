/*
 * Drives one print server per server of a network folder. open builds a Unit for each server,
 * holding the opened database and a PrintServer over it, and has each PrintServer recover first.
 * round then takes jobs from all units, waits the pace and finishes them, while release recovers
 * again to give back jobs taken and not finished. open must succeed before round is called, and
 * units_ keeps the order of the server names; parsePaceMs turns the --pace text into milliseconds.
 */
#include "print_loop.h"

#include <ctime>

#include "network.h"

namespace brivane {
namespace tool {

bool PrintLoop::open(const std::string& dir, const std::optional<std::string>& server) {
  std::vector<std::string> names;
  if (server) {
    names.push_back(*server);
  } else {
    std::string error;
    auto net = server::Network::open(dir, &error);
    if (!net) {
      std::fprintf(stderr, "brivane: %s\n", error.c_str());
      return false;
    }
    names = net->serverNames();
  }
  for (const std::string& name : names) {
    auto unit = std::make_unique<Unit>();
    // A failure returns false at once; units opened before it stay in units_.
    if (!openServer(dir, name, unit->open)) return false;
    unit->printer = std::make_unique<server::PrintServer>(*unit->open.db, unit->open.files);
    std::string error;
    if (!unit->printer->recover(&error)) {
      std::fprintf(stderr, "brivane: %s: %s\n", name.c_str(), error.c_str());
      return false;
    }
    units_.push_back(std::move(unit));
  }
  return true;
}

void PrintLoop::release() {
  for (auto& u : units_) {
    std::string error;
    if (!u->printer->recover(&error)) {
      std::fprintf(stderr, "brivane: %s: %s\n", u->open.files.name.c_str(), error.c_str());
    }
  }
}

int PrintLoop::round(int paceMs, const std::function<bool(int)>& wait, std::FILE* log) {
  std::vector<std::pair<Unit*, server::PrintingJob>> taken;
  for (auto& u : units_) {
    std::vector<server::PrintingJob> jobs;
    std::string error;
    if (!u->printer->take(std::time(nullptr), jobs, &error)) {
      std::fprintf(stderr, "brivane: %s: %s\n", u->open.files.name.c_str(), error.c_str());
      // Jobs already taken from earlier units in this round are given back before returning -1.
      release();
      return -1;
    }
    for (const auto& j : jobs) {
      std::fprintf(log, "printing %s/%s job %u\n", u->open.files.name.c_str(), j.queueName.c_str(),
                   j.job);
      taken.push_back({u.get(), j});
    }
  }
  // Flushed before the wait so the "printing" lines show while the jobs are held.
  std::fflush(log);
  if (taken.empty()) return 0;
  if (paceMs > 0 && !wait(paceMs)) {
    release();
    return -1;
  }
  int printed = 0;
  for (const auto& t : taken) {
    std::filesystem::path out;
    std::string error;
    // A job that fails to finish is reported on stderr and does not stop the others; only
    // successes are counted.
    if (t.first->printer->finish(t.second, &out, &error)) {
      std::fprintf(log, "printed %s/%s job %u to %s\n", t.first->open.files.name.c_str(),
                   t.second.queueName.c_str(), t.second.job, out.string().c_str());
      ++printed;
    } else {
      std::fprintf(stderr, "brivane: %s/%s job %u: %s\n", t.first->open.files.name.c_str(),
                   t.second.queueName.c_str(), t.second.job, error.c_str());
    }
  }
  std::fflush(log);
  return printed;
}

// "1.5" gives 1000 + 500 = 1500 and "1.25" gives 1250; "2." and ".5" are refused, and "86400.001"
// passes 86400000 and gives -1. At most five whole digits keeps std::stol well within range.
int parsePaceMs(const std::string& text) {
  const auto dot = text.find('.');
  const std::string whole = text.substr(0, dot);
  const std::string part = dot == std::string::npos ? "" : text.substr(dot + 1);
  auto digits = [](const std::string& s) {
    return s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (whole.empty() || whole.size() > 5 || !digits(whole) || part.size() > 3 || !digits(part) ||
      (dot != std::string::npos && part.empty())) {
    return -1;
  }
  const long seconds = std::stol(whole);
  if (seconds > 86400) return -1;
  long ms = seconds * 1000;
  if (!part.empty()) ms += std::stol(part + std::string(3 - part.size(), '0'));
  return ms > 86400000 ? -1 : static_cast<int>(ms);
}

}  // namespace tool
}  // namespace brivane
