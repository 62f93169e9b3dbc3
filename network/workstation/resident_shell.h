// One resident shell per workstation, shared by every program of the workstation.
//
// A workstation is named by a folder: BRIVANE_SHELL=FOLDER (a host path; a Windows
// program under Wine reaches it through drive Z:). A program started with it reaches the
// workstation's shell process, started on first use from the shell program beside it
// ("bvshell", "BVSHELL.EXE"; BRIVANE_SHELL_PROGRAM names another); a program started
// without it keeps a shell of its own in its process. The folder holds:
//   SHELL.LCK   held by the shell process: one shell per workstation
//   SHELL.PORT  "PORT TOKEN PID": where the shell listens (loopback) and the token a
//               program must present (the file is the owner's only)
//   TABLES      the shell's tables (docs/shell.md), mapped by the shell and every program
//   SHELL.ERR   why the shell process could not start
// The shell ends when no program has been connected to it for BRIVANE_SHELL_IDLE seconds
// (10 by default; 0: as soon as its last program has gone). docs/shell.md says more.
#pragma once

#include <memory>
#include <string>

#include "shell_access.h"

namespace brivane {

constexpr char kShellLockFile[] = "SHELL.LCK";
constexpr char kShellPortFile[] = "SHELL.PORT";
constexpr char kShellTablesFile[] = "TABLES";
constexpr char kShellErrorFile[] = "SHELL.ERR";
constexpr int kDefaultShellIdleSeconds = 10;

// The workstation folder of this program (BRIVANE_SHELL), as this program reaches it;
// empty when the program has no resident shell.
std::string residentShellFolder();

// The workstation's resident shell in `folder`, started when none runs; null and the
// reason when it cannot be reached.
std::unique_ptr<ShellAccess> connectResidentShell(const std::string& folder,
                                                  std::string& error);

// The shell process of the workstation in `folder`: loads the shell on the network of
// BRIVANE_NET (attached and logged in as the workstation settings and BRIVANE_SERVER
// say), serves the programs until it is idle. Returns the exit status: 0 when it served
// and ended, 0 at once when another shell already serves the folder, 1 when it could not
// start (the reason also in SHELL.ERR).
int runResidentShell(const std::string& folder, int idleSeconds);

}  // namespace brivane
