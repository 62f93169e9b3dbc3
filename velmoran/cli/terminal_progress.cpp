/*
 * Renders a progress dialog on a terminal: texts set by control id are kept in a map and shown
 * either as one status line redrawn with a carriage return, or as plain lines when output is a
 * file or pipe. Error texts go to standard error after the open line is ended. When showCounts has
 * been given a counts block, any non-error text change draws the counts line instead of the texts.
 * finish ends the open line, and InterruptCancels turns SIGINT into a flag that pump polls through
 * takeCancel_.
 */
#include "terminal_progress.h"

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <utility>

namespace velm::cli {
namespace {

// Control ids of the dialog items: statusLine picks its fields by them, and show treats kError and
// kItem apart.
constexpr int kCategory = 201;
constexpr int kItem = 202;
constexpr int kError = 203;
constexpr int kStatus = 204;
constexpr int kFullName = 205;
constexpr int kTemplate = 206;

// A status line longer than a terminal row would wrap and break the redraw.
constexpr std::size_t kLineWidth = 79;

// Written only by onInterrupt and cleared by take and InterruptCancels; volatile sig_atomic_t so
// the handler's write is seen by the main code.
volatile std::sig_atomic_t gInterrupted = 0;
// The SIGINT action in force before InterruptCancels, put back by its destructor.
struct sigaction gPrevious {};

extern "C" void onInterrupt(int) { gInterrupted = 1; }

}  // namespace

TerminalProgressWindow::TerminalProgressWindow(std::ostream& out, std::ostream& err,
                                               ProgressLayout layout, bool redrawInPlace,
                                               std::function<bool()> takeCancel,
                                               std::function<void()> onCancel)
    : out_(out),
      err_(err),
      layout_(layout),
      redrawInPlace_(redrawInPlace),
      takeCancel_(std::move(takeCancel)),
      onCancel_(std::move(onCancel)) {}

// Ends an open status line even when the owner never calls finish.
TerminalProgressWindow::~TerminalProgressWindow() { finish(); }

void TerminalProgressWindow::showCounts(const AddingCounts* counts, uint32_t total) {
  counts_ = counts;
  total_ = total;
  // Until show runs again, finish draws no counts for this run.
  countsReported_ = false;
  lastPlain_.clear();
  plainBucket_ = 0;
}

std::string TerminalProgressWindow::countsLine() const {
  constexpr std::size_t kBarWidth = 20;
  // A null counts pointer shows zeros.
  const AddingCounts c = counts_ != nullptr ? *counts_ : AddingCounts{};
  std::string line;
  if (total_ != 0) {
    // Clamping keeps filled at most kBarWidth; read 12 of 40 gives 12*20/40 = 6 '#' and 14 '-'.
    const uint64_t done = std::min<uint64_t>(c.read, total_);
    const auto filled = static_cast<std::size_t>(done * kBarWidth / total_);
    line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] " +
           std::to_string(c.read) + "/" + std::to_string(total_) + " read";
  } else {
    line = std::to_string(c.read) + " read";
  }
  line += "  created " + std::to_string(c.created) + "  not created " +
          std::to_string(c.notCreated) + "  modified " + std::to_string(c.modified);
  return line;
}

void TerminalProgressWindow::drawCounts(bool final) {
  const std::string line = countsLine();
  if (redrawInPlace_) {
    const auto now = std::chrono::steady_clock::now();
    // At most one redraw per 50 ms, but the first one (no open line) and the final one always
    // pass.
    if (!final && lineOpen_ && now - lastDraw_ < std::chrono::milliseconds(50)) return;
    lastDraw_ = now;
    out_ << '\r' << line.substr(0, kLineWidth) << "\x1b[K";
    out_.flush();
    lineOpen_ = true;
    return;
  }
  // With read 2500 the bucket is 2: a plain line is written only when the count crosses a multiple
  // of kPlainCountsEvery, and a final line equal to the last one is not repeated.
  const uint32_t bucket = counts_->read / kPlainCountsEvery;
  if ((final || bucket > plainBucket_) && line != lastPlain_) {
    out_ << line << '\n';
    out_.flush();
    lastPlain_ = line;
  }
  plainBucket_ = bucket;
}

void TerminalProgressWindow::setItemText(int control, const std::string& text) {
  // operator[] creates an empty entry for a new control, so a first empty text counts as
  // unchanged.
  std::string& item = items_[control];
  const bool changed = item != text;
  item = text;
  show(control, changed);
}

std::string TerminalProgressWindow::itemText(int control) const {
  auto it = items_.find(control);
  return it == items_.end() ? std::string() : it->second;
}

void TerminalProgressWindow::pump() {
  // A missing takeCancel_ means cancelling is never asked.
  if (!takeCancel_ || !takeCancel_()) return;
  // The message starts on its own line, not after the status line.
  endLine();
  err_ << "velmoran: cancelling; the run stops at its next check (Ctrl-C again ends it at "
          "once)\n";
  err_.flush();
  if (onCancel_) onCancel_();
}

void TerminalProgressWindow::finish() {
  // The counts belong to a run that reported progress: a command that ran nothing (a
  // code without a run, a run refused before it began) shows none.
  if (counts_ != nullptr && countsReported_) drawCounts(true);
  endLine();
}

void TerminalProgressWindow::endLine() {
  if (!lineOpen_) return;
  out_ << '\n';
  out_.flush();
  lineOpen_ = false;
}

std::string TerminalProgressWindow::statusLine() const {
  static const int kStatusFields[] = {kCategory, kItem, kStatus};
  static const int kAddingFields[] = {kCategory, kFullName, kTemplate, kStatus};
  std::string line;
  auto add = [&](int control) {
    // The dialogs' texts carry blanks for their own layout ("List Users: ").
    const std::string text = itemText(control);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return;
    const std::size_t last = text.find_last_not_of(' ');
    if (!line.empty()) line += "  ";
    // Strips leading and trailing blanks: "List Users: " becomes "List Users:".
    line += text.substr(first, last - first + 1);
  };
  if (layout_ == ProgressLayout::Status)
    for (int c : kStatusFields) add(c);
  else
    for (int c : kAddingFields) add(c);
  // Texts that hold line ends would break the line.
  for (char& ch : line)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  if (line.size() > kLineWidth) line.resize(kLineWidth);
  return line;
}

void TerminalProgressWindow::show(int control, bool changed) {
  if (control == kError) {
    // Returns before endLine, so an empty error text leaves the status line open.
    if (items_[kError].empty()) return;  // an empty text only clears the error line
    endLine();
    err_ << items_[kError] << '\n';
    err_.flush();
    return;
  }
  // In the Adding layout item 202 holds the password; returning here means setting it never
  // redraws anything.
  if (layout_ == ProgressLayout::Adding && control == kItem) return;  // the password
  if (counts_ != nullptr) {
    countsReported_ = true;
    drawCounts(false);
    return;
  }
  const std::string line = statusLine();
  if (redrawInPlace_) {
    out_ << '\r' << line << "\x1b[K";
    out_.flush();
    lineOpen_ = true;
    return;
  }
  // Into a file or pipe: one line per change of category or status, not per item.
  if ((control == kCategory || control == kStatus) && changed && !line.empty()) {
    out_ << line << '\n';
  }
}

InterruptCancels::InterruptCancels() {
  gInterrupted = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND restores the default action after the first delivery, so a second SIGINT ends the
  // program.
  action.sa_flags = static_cast<int>(SA_RESETHAND);  // the second Ctrl-C ends the program
  sigaction(SIGINT, &action, &gPrevious);
}

InterruptCancels::~InterruptCancels() {
  sigaction(SIGINT, &gPrevious, nullptr);
  gInterrupted = 0;
}

// Test and clear: several SIGINTs before one call give a single true.
bool InterruptCancels::take() {
  if (gInterrupted == 0) return false;
  gInterrupted = 0;
  return true;
}

}  // namespace velm::cli
