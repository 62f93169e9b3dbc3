// The progress window on a terminal: the progress texts as a status line on standard
// output, error texts on standard error, Ctrl-C as the Cancel button.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>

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

  // Ends an open status line, so that later output starts on a line of its own.
  void finish();

 private:
  std::string statusLine() const;
  void show(int control, bool changed);

  std::ostream& out_;
  std::ostream& err_;
  ProgressLayout layout_;
  bool redrawInPlace_;
  std::function<bool()> takeCancel_;
  std::function<void()> onCancel_;
  std::map<int, std::string> items_;
  bool lineOpen_ = false;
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
