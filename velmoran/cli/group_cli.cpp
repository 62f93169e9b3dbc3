/*
 * Creates groups from the command line. runGroupCommand checks the arguments, starts the program
 * with terminal message boxes and, only when that succeeds, hands the names to createGroups.
 * createGroups calls createNewGroup for each name with an ErrorLines window set in state.ghWnd, so
 * errors the run writes to the error control appear on `err`.
 */
#include "group_cli.h"

#include <iostream>

#include "commands.h"
#include "newgroup.h"
#include "startup.h"
#include "terminal_boxes.h"
#include "wadapted.h"

namespace velm::cli {
namespace {

// Shows what a run reports (the server's reason) on the terminal as it goes to the log.
class ErrorLines : public ProgressWindow {
 public:
  explicit ErrorLines(std::ostream& err) : err_(err) {}
  void setItemText(int control, const std::string& text) override {
    // Only non-empty text for the error control is echoed; text for every other control is
    // dropped, and itemText always returns empty.
    if (control == kCtlError && !text.empty()) err_ << text << '\n';
  }
  std::string itemText(int) const override { return std::string(); }
  void pump() override {}

 private:
  std::ostream& err_;
};

}  // namespace

int createGroups(VelmoranState& state, const std::vector<std::string>& names, std::ostream& out,
                 std::ostream& err) {
  ErrorLines lines(err);
  state.ghWnd = &lines;
  int status = kExitOk;
  // A failure does not stop the loop; the names after it are still attempted and the status stays
  // 1.
  for (const std::string& name : names) {
    const forms::NewGroupResult result = forms::createNewGroup(state, name);
    switch (result.outcome) {
      case forms::NewGroupOutcome::Created: out << result.message << '\n'; break;
      // A name that is too long is printed and then falls through to mark failure. Failed prints
      // nothing here: its reason reaches `err` only through ErrorLines.
      case forms::NewGroupOutcome::NameTooLong: err << result.message << '\n'; [[fallthrough]];
      case forms::NewGroupOutcome::Failed: status = kExitFailed; break;
    }
  }
  state.ghWnd = nullptr;
  return status;
}

int runGroupCommand(const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
  // Requires "new" followed by at least one name.
  if (args.size() < 2 || args[0] != "new") {
    err << "usage: velmoran group new NAME...\n";
    return kExitUsage;
  }
  VelmoranState state;
  TerminalMessageBoxes boxes(std::cin, err, false);
  StartupPlatform platform;
  platform.boxes = &boxes;
  if (startProgram(state, platform) != 0) {
    printConnectionHint(err);
    return kExitFailed;
  }
  return createGroups(state, {args.begin() + 1, args.end()}, out, err);
}

}  // namespace velm::cli
