// The verifier's text screen: the help screen, and the form on which each line of the
// user list is shown (title bar, data box, message box). The form is shown on the
// screen layer's grid, or printed as plain lines when the output is not a terminal.
#pragma once

#include <memory>
#include <string_view>

#include "screen.h"
#include "userlist.h"

namespace velm::mirtex {

// Texts of the screen.
constexpr std::string_view kTitle = "Verify Text File v1.3";
constexpr std::string_view kStepPrompt =
    "  Press:    (Any key)=Step Through    (C)=Continuous    (X)=Exit";
constexpr std::string_view kPausePrompt = "  Press any key to PAUSE...";

// The form's layout (rows and columns from 0).
namespace layout {
constexpr int kTitleRow = 0;
constexpr int kTitleColumn = 29;
constexpr screen::Rect kDataBox{2, 0, 10, 77};
constexpr int kFirstLabelRow = 3;
constexpr int kLabelColumn = 3;
constexpr int kValueColumn = 18;
constexpr int kValueCells = 59;  // columns 18 to 76
constexpr screen::Rect kMessageBox{13, 0, 16, 77};
constexpr int kMessageRow = 14;
constexpr int kMessageColumn = 1;
constexpr int kMessageCells = 76;  // columns 1 to 76

constexpr uint8_t kBackdrop = screen::attr(screen::Blue, screen::LightGray);
constexpr uint8_t kTitleBar = screen::attr(screen::Black, screen::LightGray);
constexpr uint8_t kDataFrame = screen::attr(screen::White, screen::Blue);
constexpr uint8_t kDataText = screen::attr(screen::Yellow, screen::Blue);
constexpr uint8_t kMessageFrame = screen::attr(screen::White, screen::Green);
constexpr uint8_t kMessageText = screen::attr(screen::Yellow, screen::Green);
constexpr uint8_t kHelp = screen::attr(screen::White, screen::Blue);
}  // namespace layout

// The labels of the data box, top to bottom, and the order of the values beside them.
constexpr std::string_view kLabels[] = {"First name:", "Middle name:", "Last name:",
                                        "Department:", "Username:",    "Password:",
                                        "Extra data:"};

// The cell writer of the form: writes `text` from (row, column) in `attribute`, at most
// `cells` cells. A "~" takes no cell and is not shown: the characters after it appear
// bright white on the same background. Returns the cells written.
int writeCells(screen::Screen& screen, int row, int column, std::string_view text,
               uint8_t attribute, int cells);

// The text the form shows for a value: at most `cells` characters, "~" left out.
std::string shownText(std::string_view text, int cells);

// The help screen at the cursor: the boxed description of the command line, in bright
// white on blue; the colours are light grey on black after it.
void showHelpScreen(screen::Screen& screen);

// What the verifier shows, on a form or as lines.
class Display {
 public:
  virtual ~Display() = default;
  // Takes the screen and draws the empty form (cursor hidden).
  virtual void drawVTWindows() = 0;
  // Shows the seven values of the line.
  virtual void showData(const USERINFO& user, const USERDATA& data) = 0;
  // The message row: `text`, or cleared.
  virtual void showMessage(std::string_view text) = 0;
  virtual void clearMessage() = 0;
  // Gives the screen back: light grey on black, cleared, cursor shown.
  virtual void resetScreen() = 0;

  int readKey() { return screen_.readKey(); }
  bool keyPressed() { return screen_.keyPressed(); }

 protected:
  explicit Display(screen::Screen& screen) : screen_(screen) {}
  screen::Screen& screen_;
};

// The form when the screen draws one, else the plain lines.
std::unique_ptr<Display> makeDisplay(screen::Screen& screen);

// Shows the step prompt on the message row and returns the key that answers it.
int pressToContinueDelux(Display& display);

}  // namespace velm::mirtex
