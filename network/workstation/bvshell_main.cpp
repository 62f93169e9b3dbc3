// bvshell (BVSHELL.EXE in the Windows build): the resident shell of one workstation, as a
// process of its own. The first program of the workstation starts it; it serves every
// program of the workstation and ends when none has been connected for the idle time.
//
//   bvshell FOLDER     the workstation's folder (BRIVANE_SHELL of its programs)
// BRIVANE_SHELL_IDLE: the idle time in seconds (default 10; 0: end with the last program).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "resident_shell.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bvshell FOLDER\n");
    return 2;
  }
  int idle = brivane::kDefaultShellIdleSeconds;
  if (const char* v = std::getenv("BRIVANE_SHELL_IDLE")) {
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (*v == '\0' || *end != '\0' || n < 0 || n > 86400) {
      std::fprintf(stderr, "bvshell: BRIVANE_SHELL_IDLE: %s\n", v);
      return 2;
    }
    idle = static_cast<int>(n);
  }
  return brivane::runResidentShell(argv[1], idle);
}
