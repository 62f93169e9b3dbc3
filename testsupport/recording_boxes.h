// Message boxes that record what they showed and give scripted answers in turn (then
// `fallback`): the stand-in for the user in tests of the core and of the dialogs' logic.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ui.h"

namespace velm::testing {

class RecordingMessageBoxes : public MessageBoxes {
 public:
  struct Shown {
    std::string text, caption;
    MbIcon icon;
    MbButtons buttons;
  };
  std::vector<Shown> shown;
  std::deque<MbAnswer> answers;
  MbAnswer fallback = MbAnswer::Ok;

  MbAnswer show(const std::string& text, const std::string& caption, MbIcon icon,
                MbButtons buttons) override {
    shown.push_back({text, caption, icon, buttons});
    if (answers.empty()) return fallback;
    const MbAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  std::string lastText() const { return shown.empty() ? std::string() : shown.back().text; }
};

}  // namespace velm::testing
