// The daemon of a benchmark's network in a process of its own, so that its peak memory
// and CPU time are its own, and the counts of what its server carried out.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "connection.h"
#include "daemon.h"
#include "network.h"
#include "workstation.h"

struct BenchDaemon {
  pid_t pid = -1;
  uint16_t port = 0;
  int countsFd = -1;  // the daemon writes its counts here when it stops
};

// What the daemon's server carried out, and its process's usage.
struct DaemonEnd {
  struct rusage usage {};
  uint64_t requests = 0;
  uint64_t messages = 0;  // the requests travelled in this many messages (batches are one)
  uint64_t writeTransactions = 0;
  uint64_t readTransactions = 0;
};

// Starts the daemon on the network folder `net` (and on a Unix domain socket at
// `unixPath` when one is given); pid -1 when it did not start.
inline BenchDaemon startBenchDaemon(const std::string& net, const std::string& unixPath = "") {
  BenchDaemon d;
  int portPipe[2], countsPipe[2];
  if (pipe(portPipe) != 0) return d;
  if (pipe(countsPipe) != 0) return d;
  const pid_t pid = fork();
  if (pid == 0) {
    close(portPipe[0]);
    close(countsPipe[0]);
    std::string error;
    auto servers = brivane::makeLocalConnector(net, error);
    if (!servers) std::_Exit(1);
    brivane::DaemonOptions options;
    options.port = 0;
    options.unixPath = unixPath;
    brivane::Daemon daemon(*servers, options);
    if (!daemon.start()) std::_Exit(1);
    const uint16_t p = daemon.port();
    if (write(portPipe[1], &p, sizeof p) != sizeof p) std::_Exit(1);
    close(portPipe[1]);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    int sig = 0;
    sigwait(&set, &sig);
    daemon.stop();
    const brivane::server::TransactionCounts tx = brivane::server::transactionCounts();
    const uint64_t counts[4] = {brivane::server::requestCount(), tx.writes, tx.reads,
                                brivane::server::messageCount()};
    std::_Exit(write(countsPipe[1], counts, sizeof counts) == sizeof counts ? 0 : 1);
  }
  close(portPipe[1]);
  close(countsPipe[1]);
  if (pid > 0 && read(portPipe[0], &d.port, sizeof d.port) == sizeof d.port) {
    d.pid = pid;
    d.countsFd = countsPipe[0];
  } else {
    close(countsPipe[0]);
  }
  close(portPipe[0]);
  return d;
}

inline DaemonEnd stopBenchDaemon(const BenchDaemon& d) {
  DaemonEnd end;
  kill(d.pid, SIGTERM);
  uint64_t counts[4] = {};
  if (read(d.countsFd, counts, sizeof counts) == sizeof counts) {
    end.requests = counts[0];
    end.writeTransactions = counts[1];
    end.readTransactions = counts[2];
    end.messages = counts[3];
  }
  close(d.countsFd);
  int status = 0;
  wait4(d.pid, &status, 0, &end.usage);
  return end;
}
