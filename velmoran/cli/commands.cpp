/*
 * Implements the headless front end's dispatcher and its run and strings subcommands. velmoranMain
 * matches the first argument against kSubcommands and hands the remaining words to that entry's
 * function. runRunCommand parses its options, starts the program with terminal message boxes, and
 * attaches a terminal progress window through state.ghWnd. It then runs the command string and
 * maps the result and the reported-error count to the exit status. runStringsCommand prints the
 * compiled string table with escapeTableText, so each text stays on one line.
 */
#include "commands.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "group_cli.h"
#include "selectruns.h"
#include "startup.h"
#include "statusrun.h"
#include "template_cli.h"
#include "tempint.h"
#include "terminal_boxes.h"
#include "terminal_progress.h"
#include "texts.h"
#include "wadapted.h"

namespace velm::cli {
namespace {

// Every subcommand, one line each.
const Subcommand kSubcommands[] = {
    {"run", "[--yes] [--template FILE TITLE] \"<command string>\"",
     "dispatch one run command string in the current directory", &runRunCommand},
    {"strings", "", "print the string table, one id<TAB>text line per text",
     &runStringsCommand},
    {"template", "<new|list|show|set|delete|convert> FILE ...",
     "keep a template file (velmoran template --help)", &runTemplateCommand},
    {"group", "new NAME...", "create groups on the server in use", &runGroupCommand},
};

// Builds each command line from the table, adding the separating blank only when there is a usage.
// For example, "strings" prints alone, while "group" prints as "group new NAME...".
void printUsage(std::ostream& os) {
  os << "usage: velmoran <command> [arguments]\n"
        "       velmoran --help\n\n"
        "commands:\n";
  for (const auto& c : kSubcommands) {
    const std::string call = std::string(c.name) + (*c.usage != '\0' ? " " : "") + c.usage;
    os << "  " << call << "\n      " << c.summary << "\n";
  }
  os << "\nrun: the command string is nine blank-separated words, for example\n"
        "  velmoran run \"g1 0 0 1 0 0 0 0 0\"\n"
        "--yes answers yes to every question the run asks. Ctrl-C cancels the run.\n"
        "--template FILE TITLE: the restrictions a modify (c) run writes and a list (g)\n"
        "run shows, as the template TITLE of the template file FILE holds them.\n"
        "Exit status: 0 success (result 0 and no error reported), 1 the run failed,\n"
        "2 wrong arguments, 3 the run went through but reported errors (their number\n"
        "is printed; the error log ERRORLOG.RPT holds them).\n";
}

// Puts the problem first and the whole usage after it on the error stream, and always yields exit
// status 2.
int usageError(std::ostream& err, const std::string& problem) {
  err << "velmoran: " << problem << "\n";
  printUsage(err);
  return kExitUsage;
}

bool isHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

}  // namespace

void printConnectionHint(std::ostream& err) {
  err << "velmoran: no server connection: attach and log in with \"brivane login SERVER USER\""
         " and set BRIVANE_NET\n";
}

// Counts only lines holding something other than blanks, tabs, carriage returns or the 0x1A byte.
// For example, "a", "", " \r" and "b" count 2. An unreadable file counts 0, because the first
// getline already fails.
uint32_t countListLines(const std::string& filename) {
  std::ifstream in(filename, std::ios::binary);
  uint32_t lines = 0;
  std::string line;
  while (std::getline(in, line))
    if (line.find_first_not_of(" \t\r\x1a") != std::string::npos) ++lines;
  return lines;
}

// The backslash is doubled so a real backslash cannot be read back as an escape. For example, TAB
// followed by a backslash becomes the four characters \t\\.
std::string escapeTableText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\\': escaped += "\\\\"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

int runStringsCommand(const std::vector<std::string>& args, std::ostream& out,
                      std::ostream& err) {
  if (!args.empty()) {
    // Only a lone help word is accepted; any other argument, help included with others, is a usage
    // error.
    if (args.size() == 1 && isHelp(args[0])) {
      printUsage(out);
      return kExitOk;
    }
    return usageError(err, "strings takes no arguments");
  }
  for (auto* e = compiledStringsBegin(); e != compiledStringsEnd(); ++e)
    out << e->id << '\t' << escapeTableText(e->text) << '\n';
  out.flush();
  // The status follows the stream's state after the flush, so a write the stream reports as failed
  // gives 1.
  return out ? kExitOk : kExitFailed;
}

// Walks the arguments once. After "--", every argument, even "--yes", is a word of the command
// string.
int runRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool assumeYes = false;
  bool optionsEnded = false;
  std::vector<std::string> words;
  std::vector<std::string> runTemplate;  // --template FILE TITLE: the modify/list changes
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--template") {
      // Both values must exist at k+1 and k+2. For args {"--template", "f"}, k is 0 and 2 >= 2
      // gives the usage error.
      if (k + 2 >= args.size()) return usageError(err, "--template needs a FILE and a TITLE");
      runTemplate = {args[k + 1], args[k + 2]};
      k += 2;
    } else if (!optionsEnded && (arg == "--yes" || arg == "-y")) {
      assumeYes = true;
    } else if (!optionsEnded && isHelp(arg)) {
      printUsage(out);
      return kExitOk;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return usageError(err, "unknown option " + arg);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return usageError(err, "run needs a command string");
  // An unquoted command string arrives as several words, which this check turns into a usage
  // error.
  if (words.size() > 1)
    return usageError(err, "run takes one command string: put it in quotes");
  const std::string& command = words.front();
  if (command.size() > kCommandLimit)
    return usageError(err, "the command string is longer than " +
                               std::to_string(kCommandLimit) + " characters");

  // "a1" runs under the adding progress dialog, everything else under DLG_STATUS.
  const std::size_t first = command.find_first_not_of(' ');
  // The first non-blank character selects the layout. "  A1 ..." runs as adding, while an
  // all-blank string runs as status.
  const bool adding = first != std::string::npos && (command[first] == 'a' || command[first] == 'A');

  VelmoranState state;
  TerminalMessageBoxes boxes(std::cin, err, assumeYes);
  StartupPlatform platform;
  platform.boxes = &boxes;
  // Every run reports a missing connection through its own errors; the adding run's
  // user also gets the way to make one.
  if (startProgram(state, platform) != 0 && adding) printConnectionHint(err);
  state.str = command;
  state.menuNumber = menuNumberForCommand(command);
  std::string problem;
  // A template that fails to load is reported and ends the run with status 1 before any window or
  // run starts.
  if (!runTemplate.empty() && !loadRunTemplate(state, runTemplate[0], runTemplate[1], problem)) {
    err << "velmoran: " << problem << "\n";
    return kExitFailed;
  }

  // Redrawing is used only when `out` is the real standard output and that is a terminal; captured
  // streams and pipes get plain output.
  const bool redraw = &out == &std::cout && isatty(STDOUT_FILENO) == 1;
  InterruptCancels interrupts;
  // The window receives InterruptCancels::take and a callback that sets state.contflag to 0, which
  // is how Ctrl-C reaches the run.
  TerminalProgressWindow window(out, err, adding ? ProgressLayout::Adding : ProgressLayout::Status,
                                redraw, &InterruptCancels::take,
                                [&state] { state.contflag = 0; });
  state.ghWnd = &window;
  if (adding) {
    // The bar's whole: the people of the user list (word 3 of the command).
    RunCommandWords commandWords;
    // Parses the command words only to learn the user list's file name, whose non-blank line count
    // becomes the bar's total.
    readFileArgs(command, commandWords);
    window.showCounts(&state.addingCounts, countListLines(commandWords.filename));
  }

  const int32_t result = adding ? runAddingDialogCommand(state) : runStatusDialogCommand(state);

  // Clears both pointers before the window and boxes, which are locals, go out of scope, so the
  // state keeps no pointer to them.
  state.ghWnd = nullptr;
  state.messageBoxes = nullptr;
  window.finish();
  out << "result: " << result << '\n';
  if (state.errorsReported != 0)
    out << "errors: " << state.errorsReported << " (see " << kErrorLogFile << ")\n";
  out.flush();
  // A nonzero result gives 1 whatever the error count. Result 0 with, say, 5 errors reported gives
  // 3.
  if (result != 0) return kExitFailed;
  // A run that went through but reported errors (some users failed) is not a success.
  return state.errorsReported == 0 ? kExitOk : kExitErrors;
}

int velmoranMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usageError(err, "no command given");
  // "--help", "-h" and "help" followed by anything more are usage errors rather than help.
  if (isHelp(args[0]) || args[0] == "help") {
    if (args.size() > 1) return usageError(err, args[0] + " takes no arguments");
    printUsage(out);
    return kExitOk;
  }
  // The first table entry whose name equals the command wins, and it receives only the words after
  // the name.
  for (const auto& c : kSubcommands)
    if (args[0] == c.name) return c.run({args.begin() + 1, args.end()}, out, err);
  return usageError(err, "unknown command " + args[0]);
}

}  // namespace velm::cli
