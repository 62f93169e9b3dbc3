// The print servers of a network folder's servers, run round by round: `brivane print`
// runs them alone, `brivane serve --print-pace` beside the daemon.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "print_server.h"
#include "tool_common.h"

namespace brivane {
namespace tool {

class PrintLoop {
 public:
  // Opens every server of DIR (or the one named), checks its database and gives back the
  // jobs a print server stopped in the middle left. Prints what is wrong.
  bool open(const std::string& dir, const std::optional<std::string>& server);
  // One round: takes the first ready job of every queue, keeps them "being printed" for
  // `paceMs` (through `wait`, which returns false when asked to stop), then writes them
  // out and removes them, telling each on `log`. Returns the jobs printed, -1 when asked
  // to stop (the jobs taken then wait again) or when a database fails.
  int round(int paceMs, const std::function<bool(int)>& wait, std::FILE* log);
  // Gives back the jobs taken and not printed.
  void release();

 private:
  struct Unit {
    OpenServer open;
    std::unique_ptr<server::PrintServer> printer;
  };
  std::vector<std::unique_ptr<Unit>> units_;
};

// "--pace SECONDS": whole seconds or with up to three decimals, at most a day; -1 when not.
int parsePaceMs(const std::string& text);

}  // namespace tool
}  // namespace brivane
