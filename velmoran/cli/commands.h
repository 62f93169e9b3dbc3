// The headless front end's subcommands. Each takes its own arguments (the words after
// its name) and the output streams, and returns the program's exit status:
// 0 success, 1 a run that failed, 2 an error in the arguments.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "state.h"

namespace velm::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitErrors = 3;  // the run went through, but reported errors

using SubcommandFn = int (*)(const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err);

struct Subcommand {
  const char* name;
  const char* usage;    // the arguments, for the help text
  const char* summary;  // one line for the help text
  SubcommandFn run;
};

// `velmoran run [--yes] "<command string>"`: dispatches one command string in the
// current directory as the progress dialogs do, with the progress window on the
// terminal. Prints the result; exit status 0 when it is 0, else 1.
int runRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `velmoran strings`: the string table, one "id<TAB>text" line per text.
int runStringsCommand(const std::vector<std::string>& args, std::ostream& out,
                      std::ostream& err);

// A text of the string table written on one line: TAB, line feed, carriage return and
// backslash as \t, \n, \r and \\.
std::string escapeTableText(const std::string& text);

// The hint for a program without a server in use: how to attach and log in.
void printConnectionHint(std::ostream& err);

// The non-blank lines of a user list: the people an adding run will read.
uint32_t countListLines(const std::string& filename);

// The whole program: `args` are the arguments after the program name.
int velmoranMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velm::cli
