#include "group_cli.h"

#include "bindfunc.h"
#include "commands.h"
#include "errmsg_run.h"
#include "texts.h"
#include "wadapted.h"

namespace velm::cli {
namespace {

constexpr std::size_t kGroupNameLimit = 48;  // a name of 48 characters or more is refused
constexpr int kTextGroup = 1200;             // "Group: "
constexpr int kTextCreated = 1201;           // " Successfully Created"
constexpr int kTextErrorCreating = 1202;     // "Error Creating Group: "
constexpr int kTextNameTooLong = 1203;

// Shows what a run reports (the server's reason) on the terminal as it goes to the log.
class ErrorLines : public ProgressWindow {
 public:
  explicit ErrorLines(std::ostream& err) : err_(err) {}
  void setItemText(int control, const std::string& text) override {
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
  for (const std::string& name : names) {
    if (name.size() >= kGroupNameLimit) {
      err << loadText(kTextNameTooLong) << '\n';
      status = kExitFailed;
      continue;
    }
    const uint16_t code = createGroup(state, name);
    if (code != 0) {
      runProcessError(state, loadText(kTextErrorCreating) + name + ".");
      errorCodes(state, code);
      status = kExitFailed;
      continue;
    }
    out << loadText(kTextGroup) << name << loadText(kTextCreated) << '\n';
  }
  state.ghWnd = nullptr;
  return status;
}

int runGroupCommand(const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
  if (args.size() < 2 || args[0] != "new") {
    err << "usage: velmoran group new NAME...\n";
    return kExitUsage;
  }
  VelmoranState state;
  if (!connectToServer(state, err)) return kExitFailed;
  return createGroups(state, {args.begin() + 1, args.end()}, out, err);
}

}  // namespace velm::cli
