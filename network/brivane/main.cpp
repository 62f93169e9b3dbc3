// brivane: sets up and inspects the servers of a network data folder.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

// One subcommand: its word, the function given the arguments after that word, and the usage text
// printed after "brivane WORD".
struct Command {
  const char* name;
  int (*run)(const brivane::tool::Args&);
  const char* usage;
};

// The order here is the order of the usage listing; main matches argv[1] against these names
// exactly and case-sensitively.
const Command kCommands[] = {
    {"init", brivane::tool::runInit,
     "DIR --server NAME [--volume NAME]... [--queue NAME]... [--password-file FILE]"
     " [--no-extended-directory]"},
    {"show", brivane::tool::runShow, "DIR USER|GROUP|ID [--server NAME]"},
    {"users", brivane::tool::runUsers, "DIR [--server NAME]"},
    {"groups", brivane::tool::runGroups, "DIR [--server NAME]"},
    {"volumes", brivane::tool::runVolumes, "DIR [--server NAME]"},
    {"queues", brivane::tool::runQueues, "DIR [--server NAME]"},
    {"jobs", brivane::tool::runJobs, "DIR [QUEUE] [--server NAME]"},
    {"files", brivane::tool::runFiles, "DIR VOL:PATH [--server NAME]"},
    {"passwd", brivane::tool::runPasswd, "DIR USER [--server NAME] [--password-file FILE]"},
    {"intruder", brivane::tool::runIntruder,
     "DIR [--server NAME] [--attempts N] [--window MINUTES] [--lockout MINUTES]"},
    {"unlock", brivane::tool::runUnlock, "DIR USER [--server NAME]"},
    {"forms", brivane::tool::runForms, "DIR list|add NAME NUMBER|remove NAME [--server NAME]"},
    {"serve", brivane::tool::runServe,
     "DIR [--listen HOST:PORT] [--unix PATH] [--idle-timeout SECONDS] [--login-timeout SECONDS]"
     " [--print-pace SECONDS]"},
    {"print", brivane::tool::runPrint, "DIR [--server NAME] [--pace SECONDS] [--once]"},
    {"login", brivane::tool::runLogin, "SERVER USER [--password-file FILE]"},
    {"logout", brivane::tool::runLogout, "SERVER"},
    {"send", brivane::tool::runSend, "SERVER (--user NAME | --connection N)... TEXT"},
};

// Lists every command's usage on stderr and gives exit status 2, the same status the commands use
// for bad usage.
int usage() {
  std::fprintf(stderr, "usage: brivane COMMAND ...\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  brivane %s %s\n", c.name, c.usage);
  return 2;
}

}  // namespace

// With no command word, or one not in kCommands, prints usage; otherwise the command's return
// value becomes the exit status.
int main(int argc, char** argv) {
  if (argc < 2) return usage();
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) == 0) {
      // Args holds argv[2] onward, so a command sees only its own arguments.
      return c.run(brivane::tool::Args(argv + 2, argv + argc));
    }
  }
  return usage();
}
