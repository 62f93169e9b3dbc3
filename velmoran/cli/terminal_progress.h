// The progress window on a terminal: the progress texts as a status line on standard
// output, error texts on standard error, Ctrl-C as the Cancel button.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "adding_counts.h"
#include "ui.h"

namespace velm::cli {

// Which progress dialog the window stands for: it decides what the status line shows.
enum class ProgressLayout {
  Status,  // DLG_STATUS: category (201), item (202), status (204)
  Adding,  // DLG_USERIRPT: username (201), full name (205), template (206), status (204);
           // never the password (202)
};

class TerminalProgressWindow : public ProgressWindow {
 public:
  // `redrawInPlace`: a terminal, where the status line is redrawn in place; otherwise
  // (a file or pipe) a line is written whenever the category or status changes.
  // `takeCancel` answers, once per request, whether the user asked to cancel; then
  // `onCancel` runs.
  TerminalProgressWindow(std::ostream& out, std::ostream& err, ProgressLayout layout,
                         bool redrawInPlace, std::function<bool()> takeCancel,
                         std::function<void()> onCancel);
  ~TerminalProgressWindow() override;

  void setItemText(int control, const std::string& text) override;
  std::string itemText(int control) const override;
  void pump() override;

  // Shows the adding run's counts instead of its texts: on a terminal a progress bar
  // with the people read out of `total` (0: not known) and the counts, redrawn in place
  // at most every 50 ms; otherwise a plain line every kPlainCountsEvery people and one
  // at the end. `counts` must outlive the window; null goes back to the texts.
  void showCounts(const AddingCounts* counts, uint32_t total);

  // Ends an open status line, so that later output starts on a line of its own. With
  // counts shown, draws them a last time first.
  void finish();

  // The counts line: "[####------] 12/40  created 10  not created 1  modified 1".
  std::string countsLine() const;

  static constexpr uint32_t kPlainCountsEvery = 1000;

 private:
  std::string statusLine() const;
  void show(int control, bool changed);
  void drawCounts(bool final);
  void endLine();

  std::ostream& out_;
  std::ostream& err_;
  ProgressLayout layout_;
  bool redrawInPlace_;
  std::function<bool()> takeCancel_;
  std::function<void()> onCancel_;
  std::map<int, std::string> items_;
  bool lineOpen_ = false;
  const AddingCounts* counts_ = nullptr;
  uint32_t total_ = 0;
  bool countsReported_ = false;  // the run has put anything on the window since showCounts
  std::chrono::steady_clock::time_point lastDraw_{};
  std::string lastPlain_;
  uint32_t plainBucket_ = 0;
};

// While it lives, the first Ctrl-C (SIGINT) is taken as Cancel and the next one ends
// the program at once, as a terminal user expects. Restores the previous handling.
class InterruptCancels {
 public:
  InterruptCancels();
  ~InterruptCancels();
  InterruptCancels(const InterruptCancels&) = delete;
  InterruptCancels& operator=(const InterruptCancels&) = delete;

  // True once for each Ctrl-C that arrived.
  static bool take();
};

}  // namespace velm::cli
