// Test doubles of the progress window and of the run entry points (the recording message
// boxes are testsupport's): they record what the core did and answer as a test scripts
// them. Header-only, for any test.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "recording_boxes.h"
#include "runfunctions.h"
#include "state.h"
#include "ui.h"

namespace velm::testing {

// A progress window that keeps its controls' texts and every write in order. `onPump`
// runs on each pump, for example to press Cancel.
class RecordingProgressWindow : public ProgressWindow {
 public:
  std::map<int, std::string> items;
  std::vector<std::pair<int, std::string>> writes;
  int pumps = 0;
  std::function<void()> onPump;

  void setItemText(int control, const std::string& text) override {
    items[control] = text;
    writes.emplace_back(control, text);
  }
  std::string itemText(int control) const override {
    auto it = items.find(control);
    return it == items.end() ? std::string() : it->second;
  }
  void pump() override {
    ++pumps;
    if (onPump) onPump();
  }
};

// One call of a run entry point, its arguments written as text (numbers in decimal, a
// date record as "{month,day,year,zero}").
struct RecordedCall {
  std::string name;
  std::vector<std::string> args;
  friend bool operator==(const RecordedCall& a, const RecordedCall& b) {
    return a.name == b.name && a.args == b.args;
  }
};

inline std::string argText(const std::string& s) { return s; }
inline std::string argText(int16_t n) { return std::to_string(n); }
inline std::string argText(const GivenDate& d) {
  return "{" + std::to_string(d.month) + "," + std::to_string(d.day) + "," +
         std::to_string(d.year) + "," + std::to_string(d.zero) + "}";
}

// Fills every run entry point with a recorder. Each run returns `results[name]` (0 when
// not scripted) and runs `during[name]`, if set, while it "runs".
class RunRecorder {
 public:
  std::vector<RecordedCall> calls;
  std::map<std::string, int32_t> results;
  std::map<std::string, std::function<void(VelmoranState&)>> during;

  // One recorder per entry point; it converts to the entry point's own signature.
  auto recorder(const char* name) {
    return [this, name](VelmoranState& state, const auto&... args) -> int32_t {
      calls.push_back({name, {argText(args)...}});
      if (auto it = during.find(name); it != during.end()) it->second(state);
      auto it = results.find(name);
      return it == results.end() ? 0 : it->second;
    };
  }

  void install(RunFunctions& r) {
    r.runAddUsers = recorder("runAddUsers");
    r.runDeleteFile = recorder("runDeleteFile");
    r.runDeleteGroup = recorder("runDeleteGroup");
    r.runDeleteDisabled = recorder("runDeleteDisabled");
    r.runDeleteExpired = recorder("runDeleteExpired");
    r.killDir = recorder("killDir");
    r.searchAllVolsForDir = recorder("searchAllVolsForDir");
    r.deleteUserSelection = recorder("deleteUserSelection");
    r.allUsers = recorder("allUsers");
    r.runGroupSelection = recorder("runGroupSelection");
    r.expirationOlderThan = recorder("expirationOlderThan");
    r.loginOlderThan = recorder("loginOlderThan");
    r.fileSelection = recorder("fileSelection");
    r.disabledAccounts = recorder("disabledAccounts");
    r.writeUserSelection = recorder("writeUserSelection");
    r.readUserRestrictions = recorder("readUserRestrictions");
  }
};

}  // namespace velm::testing
