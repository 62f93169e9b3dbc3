/*
 * Checks the form that makeDisplay draws on a MemoryConsole that draws forms, by reading cells of
 * the shown grid. It covers the title bar, backdrop, borders, shadows, labels, value placement,
 * the cut at 59 cells, the "~" colour switch and the message row. The fixture draws the empty form
 * in its constructor, so each test starts from it. The last test uses a console without forms to
 * check the line output.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "consoles.h"
#include "cp437.h"
#include "graphic2.h"
#include "wgeneral.h"

namespace velm::mirtex {
namespace {

using screen::attr;
using screen::Grid;

constexpr uint8_t kShadow = attr(screen::DarkGray, screen::Black);
// White on blue is both the data box's border colour and what a "~" gives on the box's blue
// background.
constexpr uint8_t kBright = attr(screen::White, screen::Blue);

class FormTest : public ::testing::Test {
 protected:
  // The members are declared console_, screen_, display_, which is the order this initialiser
  // relies on: each is constructed before the next one binds to it.
  FormTest() : screen_(console_), display_(makeDisplay(screen_)) { display_->drawVTWindows(); }

  const Grid& shown() const { return console_.shownGrid(); }

  // Every call fills freshly zeroed records, so omitted arguments show as empty values.
  void show(const char* first = "", const char* middle = "", const char* last = "",
            const char* department = "", const char* username = "", const char* password = "",
            const char* extra = "") {
    USERINFO user{};
    USERDATA data{};
    copyText(user.first_name, sizeof user.first_name, first);
    copyText(user.middle_name, sizeof user.middle_name, middle);
    copyText(user.last_name, sizeof user.last_name, last);
    copyText(user.department, sizeof user.department, department);
    copyText(data.username, sizeof data.username, username);
    copyText(data.password, sizeof data.password, password);
    copyText(user.extra, sizeof user.extra, extra);
    display_->showData(user, data);
  }

  // The value area of a label's row: columns 18 to 76.
  std::string value(int index) const {
    return shown().text(layout::kFirstLabelRow + index, layout::kValueColumn, layout::kValueCells);
  }

  screen::MemoryConsole console_;
  screen::Screen screen_;
  std::unique_ptr<Display> display_;
};

TEST_F(FormTest, DrawsTitleBoxesShadowsAndLabels) {
  ASSERT_TRUE(console_.formOpen());
  EXPECT_FALSE(console_.shownCursor().visible);
  const Grid& grid = shown();

  // Title bar over the whole first row.
  EXPECT_EQ(grid.text(0), std::string(29, ' ') + "Verify Text File v1.3" + std::string(30, ' '));
  // Column 0 is the row's start, column 29 is where the title begins, and column 79 is the last
  // column.
  for (int col : {0, 29, 79}) EXPECT_EQ(grid.at(0, col).attr, attr(screen::Black, screen::LightGray));

  // The backdrop of light shade where nothing else is drawn.
  for (auto [row, col] : {std::pair{1, 0}, {12, 40}, {2, 78}, {24, 79}, {11, 1}, {17, 0}}) {
    SCOPED_TRACE(::testing::Message() << row << "," << col);
    EXPECT_EQ(grid.at(row, col), (screen::Cell{0xB0, attr(screen::Blue, screen::LightGray)}));
  }

  // The data box: single line border, bright white on blue.
  const struct {
    int row, col;
    uint8_t ch;
  } border[] = {{2, 0, 0xDA}, {2, 77, 0xBF}, {10, 0, 0xC0}, {10, 77, 0xD9},
                {2, 40, 0xC4}, {10, 40, 0xC4}, {6, 0, 0xB3}, {6, 77, 0xB3}};
  for (const auto& b : border) {
    SCOPED_TRACE(::testing::Message() << b.row << "," << b.col);
    EXPECT_EQ(grid.at(b.row, b.col), (screen::Cell{b.ch, kBright}));
  }
  // The message box: the same border in bright white on green.
  EXPECT_EQ(grid.at(13, 0), (screen::Cell{0xDA, attr(screen::White, screen::Green)}));
  EXPECT_EQ(grid.at(16, 77), (screen::Cell{0xD9, attr(screen::White, screen::Green)}));

  // Shadows: two columns at the right from the second row, one row below from the third
  // column; the shade stays underneath, dark grey on black.
  for (auto [row, col] : {std::pair{3, 78}, {3, 79}, {10, 79}, {11, 2}, {11, 79},
                          std::pair{14, 78}, {16, 79}, {17, 2}, {17, 79}}) {
    SCOPED_TRACE(::testing::Message() << row << "," << col);
    EXPECT_EQ(grid.at(row, col), (screen::Cell{0xB0, kShadow}));
  }

  // Labels from column 3 in yellow on blue, one row each from row 3.
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(kLabels[i]);
    EXPECT_EQ(grid.text(3 + i, 3, static_cast<int>(kLabels[i].size())), kLabels[i]);
    EXPECT_EQ(grid.at(3 + i, 3).attr, layout::kDataText);
  }
  // Fifteen cells: the border at column 0, blanks at columns 1 and 2, the 11-character label from
  // column 3, and a blank at column 14.
  EXPECT_EQ(grid.text(3, 0, 15), "\xB3  First name: ");
}

TEST_F(FormTest, ShowsEachValueBesideItsLabel) {
  show("John", "Q", "Smith", "SALES", "JSMITH", "SECRET", "note");
  const char* expected[] = {"John", "Q", "Smith", "SALES", "JSMITH", "SECRET", "note"};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(kLabels[i]);
    // Each value is followed by blanks up to the 59-cell width.
    EXPECT_EQ(value(i), expected[i] + std::string(59 - std::strlen(expected[i]), ' '));
    EXPECT_EQ(shown().at(3 + i, 18).attr, layout::kDataText);
    EXPECT_EQ(shown().at(3 + i, 76).attr, layout::kDataText);
  }
  // The border right of the value area stays.
  EXPECT_EQ(shown().at(3, 77).ch, 0xB3);
}

TEST_F(FormTest, CutsValuesAt59AndClearsWhatALineLeavesEmpty) {
  const std::string long70(70, 'x');
  show(long70.c_str(), "", "Smith");
  EXPECT_EQ(value(0), long70.substr(0, 59));
  // The border at column 77 survives a 70-character value, so writing stopped at 59 cells.
  EXPECT_EQ(shown().at(3, 77), (screen::Cell{0xB3, kBright}));

  // A second line with an empty first name must blank the 59 x's left by the first.
  show("", "", "Doe");
  EXPECT_EQ(value(0), std::string(59, ' '));
  EXPECT_EQ(value(2), "Doe" + std::string(56, ' '));
}

TEST_F(FormTest, TildeSwitchesTheRestOfTheRowToBrightWhite) {
  // For "Jo~hn", "Jo" lands at columns 18 and 19 in the row colour and "hn" at 20 and 21 in bright
  // white. The 60 'a' fill all 59 cells before their "~" is reached.
  show("Jo~hn", "", "~Smith", "", "", "", std::string(60, 'a').append("~b").c_str());
  EXPECT_EQ(value(0), "John" + std::string(55, ' '));
  for (int col = 18; col < 20; ++col) EXPECT_EQ(shown().at(3, col).attr, layout::kDataText);
  for (int col = 20; col < 22; ++col) EXPECT_EQ(shown().at(3, col).attr, kBright);
  // The cleared rest of the row keeps the row's colours.
  EXPECT_EQ(shown().at(3, 22).attr, layout::kDataText);
  // A "~" at the start turns the whole value bright white.
  EXPECT_EQ(value(2), "Smith" + std::string(54, ' '));
  EXPECT_EQ(shown().at(5, 18).attr, kBright);
  // A "~" after 59 shown characters changes nothing.
  EXPECT_EQ(value(6), std::string(59, 'a'));
  EXPECT_EQ(shown().at(9, 76).attr, layout::kDataText);
}

TEST_F(FormTest, MessageRowCarriesThePromptsInYellowOnGreen) {
  display_->showMessage(kStepPrompt);
  const std::string prompt(kStepPrompt);
  EXPECT_EQ(shown().text(14, 1, 76), prompt + std::string(76 - prompt.size(), ' '));
  EXPECT_EQ(shown().at(14, 3).attr, layout::kMessageText);
  // The message starts at column 1, so the box's left border at column 0 stays.
  EXPECT_EQ(shown().at(14, 0).ch, 0xB3);
  display_->showMessage(kPausePrompt);
  // The pause prompt is 27 characters. Reading 28 cells shows that column 28, filled by the longer
  // step prompt a moment earlier, has been blanked.
  EXPECT_EQ(shown().text(14, 1, 28), std::string(kPausePrompt) + " ");
  display_->clearMessage();
  EXPECT_EQ(shown().text(14, 1, 76), std::string(76, ' '));
}

TEST(LineDisplay, PrintsWhatTheFormWouldShow) {
  // A console that does not draw forms makes makeDisplay return the line variant.
  screen::MemoryConsole console(/*drawsForms=*/false);
  screen::Screen screen(console);
  auto display = makeDisplay(screen);
  display->drawVTWindows();
  USERINFO user{};
  USERDATA data{};
  copyText(user.last_name, sizeof user.last_name, "Smith");
  copyText(user.first_name, sizeof user.first_name, "Jo~hn");
  copyText(user.extra, sizeof user.extra, std::string(70, 'e'));
  display->showData(user, data);
  display->showMessage(kStepPrompt);
  EXPECT_FALSE(console.formOpen());
  // The expected lines show labels padded to 15 characters, the "~" dropped from "Jo~hn", the
  // extra value cut to 59 characters, and the prompt ending its own line.
  EXPECT_EQ(console.lines(),
            "Verify Text File v1.3\n"
            "\n"
            "First name:    John\n"
            "Middle name:   \n"
            "Last name:     Smith\n"
            "Department:    \n"
            "Username:      \n"
            "Password:      \n"
            "Extra data:    " + std::string(59, 'e') + "\n" +
            std::string(kStepPrompt) + "\n");
}

}  // namespace
}  // namespace velm::mirtex
