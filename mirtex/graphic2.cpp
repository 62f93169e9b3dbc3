/*
 * Draws the verifier's screen output. A cell writer and its plain-text twin both treat "~" as a
 * colour switch rather than a character. makeDisplay picks one of two Display variants by whether
 * the screen draws forms. FormDisplay paints the backdrop, title bar and the shadowed data and
 * message boxes on the grid, then rewrites the seven value slots and the message row in place.
 * LineDisplay prints the same content as successive lines. drawVTWindows has to run before
 * showData or showMessage, because it sets up the form they write into.
 */
#include "graphic2.h"

#include <string>

#include "cp437.h"

namespace velm::mirtex {

using screen::Screen;

int writeCells(Screen& screen, int row, int column, std::string_view text, uint8_t attribute,
               int cells) {
  // Counts the cells that putText reports as placed, while the loop reads characters. A "~" adds
  // nothing, so for "Jo~hn" the loop stops only after four cells, and the colour change lasts for
  // the rest of the text.
  int written = 0;
  for (char c : text) {
    if (written >= cells) break;
    if (c == '~') {
      // Only the foreground changes; the background of the attribute passed in is kept. A later
      // "~" sets the same white again.
      attribute = screen::attr(screen::White, screen::backgroundOf(attribute));
      continue;
    }
    written += screen.putText(row, column + written, std::string_view(&c, 1), attribute);
  }
  return written;
}

std::string shownText(std::string_view text, int cells) {
  std::string shown;
  for (char c : text) {
    // The limit is on characters kept, not read, so tildes do not use it up. With 59 cells, 60 'a'
    // followed by "~b" yields 59 'a' and stops before the tilde.
    if (static_cast<int>(shown.size()) >= cells) break;
    if (c != '~') shown += c;
  }
  return shown;
}

void showHelpScreen(Screen& screen) {
  screen::TextBox help(79, screen::BoxStyle::Double);
  help.centred("Mirtex v1.3")
      .separator()
      .line("DESCRIPTION: To verify correct parsing of text files used by")
      .line("             Velmoran and to convert files to standard TAB")
      .line("             delineated format [optional].")
      .line("")
      .line("FORMAT:      mirtex filename delimiters [output_filename]")
      .line("             Delimiter:  Enter: (Only one delimiter can be used)")
      .line("                         TABS       -t")
      .line("                         COMMAS     -c")
      .line("                         SPACES     1-100 ==> enter the number of spaces")
      .line("")
      .line("NOTE:        [] means optional parameters")
      .line("             All output files are in the standard TAB delineated format")
      .line("")
      .line("EXAMPLE:     mirtex mydata.db -t              <-- Output to screen")
      .line("             mirtex mydata.db -t mydata.out   <-- Output to screen and file");
  writeBox(screen, help, layout::kHelp);
  // Sets the colours back after the box is written, so later output does not inherit the box's
  // bright white on blue.
  screen.setTextAttr(screen::kNormal);
}

namespace {

// The form on the screen's grid.
class FormDisplay : public Display {
 public:
  explicit FormDisplay(Screen& screen) : Display(screen) {}

  void drawVTWindows() override {
    using namespace layout;
    screen_.beginForm();
    screen_.showCursor(false);
    // The light shade is laid over the whole grid first, so anything not drawn afterwards keeps
    // the backdrop. The boxes and their shadows are drawn on top of it.
    screen_.fill({0, 0, screen::kRows - 1, screen::kColumns - 1}, screen::cp437::kLightShade,
                 kBackdrop);
    screen_.fill({kTitleRow, 0, kTitleRow, screen::kColumns - 1}, ' ', kTitleBar);
    writeCells(screen_, kTitleRow, kTitleColumn, kTitle, kTitleBar, screen::kColumns);
    screen_.box(kDataBox, screen::BoxStyle::Single, kDataFrame);
    screen_.shadow(kDataBox);
    // Each label gets at most kValueColumn - kLabelColumn = 15 cells, so it never runs into the
    // value area.
    for (int i = 0; i < 7; ++i)
      writeCells(screen_, kFirstLabelRow + i, kLabelColumn, kLabels[i], kDataText,
                 kValueColumn - kLabelColumn);
    screen_.box(kMessageBox, screen::BoxStyle::Single, kMessageFrame);
    screen_.shadow(kMessageBox);
    screen_.refresh();
  }

  void showData(const USERINFO& user, const USERDATA& data) override {
    // This array is in label order (first, middle, last, ...), not in the struct's field order;
    // index i must match kLabels[i].
    const char* values[] = {user.first_name, user.middle_name, user.last_name,
                            user.department, data.username,    data.password,
                            user.extra};
    using namespace layout;
    for (int i = 0; i < 7; ++i) {
      const int row = kFirstLabelRow + i;
      // Blanks all 59 cells in the row colour before writing. A shorter value then leaves nothing
      // of the previous line's value, and cells after a "~" run go back to kDataText.
      screen_.fill({row, kValueColumn, row, kValueColumn + kValueCells - 1}, ' ', kDataText);
      writeCells(screen_, row, kValueColumn, values[i], kDataText, kValueCells);
    }
    screen_.refresh();
  }

  void showMessage(std::string_view text) override {
    // Clearing first matters when a shorter message replaces a longer one, such as the pause
    // prompt after the step prompt; otherwise the old tail would remain.
    clearMessage();
    writeCells(screen_, layout::kMessageRow, layout::kMessageColumn, text, layout::kMessageText,
               layout::kMessageCells);
    screen_.refresh();
  }

  void clearMessage() override {
    using namespace layout;
    screen_.fill({kMessageRow, kMessageColumn, kMessageRow, kMessageColumn + kMessageCells - 1},
                 ' ', kMessageText);
    screen_.refresh();
  }

  void resetScreen() override { screen_.reset(); }
};

// The form as lines, for output that is not a terminal: the title once, then for each
// line of the file its seven labelled values, and every message written on the
// message row.
class LineDisplay : public Display {
 public:
  explicit LineDisplay(Screen& screen) : Display(screen) {}

  void drawVTWindows() override {
    screen_.write(kTitle);
    screen_.write("\n");
  }

  void showData(const USERINFO& user, const USERDATA& data) override {
    const char* values[] = {user.first_name, user.middle_name, user.last_name,
                            user.department, data.username,    data.password,
                            user.extra};
    // The leading newline puts a blank line between the title, or the previous prompt, and each
    // block of values.
    std::string lines = "\n";
    for (int i = 0; i < 7; ++i) {
      std::string label(kLabels[i]);
      // Pads each label to 15 characters to line up with the form's value column: "First name:"
      // (11) gets 4 spaces. Every label is shorter than 15, so resize only pads.
      label.resize(layout::kValueColumn - layout::kLabelColumn, ' ');
      lines += label + shownText(values[i], layout::kValueCells) + "\n";
    }
    screen_.write(lines);
  }

  void showMessage(std::string_view text) override {
    screen_.write(text);
    screen_.write("\n");
  }

  // Printed lines cannot be taken back, so there is nothing to clear.
  void clearMessage() override {}

  void resetScreen() override { screen_.reset(); }
};

}  // namespace

std::unique_ptr<Display> makeDisplay(Screen& screen) {
  if (screen.drawsForms()) return std::make_unique<FormDisplay>(screen);
  return std::make_unique<LineDisplay>(screen);
}

int pressToContinueDelux(Display& display) {
  display.showMessage(kStepPrompt);
  // The key is returned as read; the caller decides what it means.
  return display.readKey();
}

}  // namespace velm::mirtex
