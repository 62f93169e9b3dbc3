#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "consoles.h"
#include "helpers.h"

namespace velm::mirtex {
namespace {

using screen::attr;

// Three people, TAB-separated, with a username, a password and a note column.
const std::string kList =
    "Smith\tJohn\tQ\tSALES\tjsmith\tpw1\tnote1\n"
    "Doe\tJane\t\tADMIN\tjdoe\tpw2\n"
    "\n"
    "Brown\tBob\n";
const std::string kConverted =
    "Smith\tJohn\tQ\tSALES\tjsmith\tpw1\tnote1\r\n"
    "Doe\tJane\t\tADMIN\tjdoe\tpw2\r\n"
    "Brown\tBob\t\t\t\t\r\n";

class RunTest : public testing::ScratchTest {
 protected:
  int run(const std::vector<std::string>& arguments) { return runMirtex(arguments, screen_); }

  // The number of times the step prompt was put on the form: one key is read for each.
  int prompts() const { return console_.keysRead(); }

  screen::MemoryConsole console_;
  screen::Screen screen_{console_};
};

TEST_F(RunTest, MissingArgumentsShowTheHelpScreenAndError10) {
  for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"list.txt"}}) {
    SCOPED_TRACE(arguments.size());
    screen::MemoryConsole console;
    screen::Screen screen(console);
    EXPECT_EQ(runMirtex(arguments, screen), 0);
    EXPECT_EQ(console.formsShown(), 0);
    EXPECT_EQ(console.clears(), 1);
    const auto& grid = screen.grid();
    // The help box from the top left, 79 columns wide, bright white on blue.
    EXPECT_EQ(grid.at(0, 0), (screen::Cell{0xC9, attr(screen::White, screen::Blue)}));
    EXPECT_EQ(grid.at(0, 78).ch, 0xBB);
    EXPECT_EQ(grid.at(0, 79), (screen::Cell{' ', screen::kNormal}));
    EXPECT_NE(grid.text(1).find("Mirtex v1.3"), std::string::npos);
    EXPECT_EQ(grid.text(3, 0, 63),
              "\xBA DESCRIPTION: To verify correct parsing of text files used by ");
    EXPECT_EQ(grid.text(7, 2, 57), "FORMAT:      mirtex filename delimiters [output_filename]");
    EXPECT_EQ(grid.at(18, 0).ch, 0xC8);
    // The message on the line under the box, light grey on black.
    EXPECT_EQ(grid.text(19, 0, 24), " Not enough arguements! ");
    EXPECT_EQ(grid.at(19, 1).attr, screen::kNormal);
    EXPECT_EQ(screen.cursor().row, 20);
    EXPECT_TRUE(screen.cursor().visible);
    EXPECT_EQ(console.keysRead(), 0);  // ends at once, without waiting for a key
  }
}

TEST_F(RunTest, UnreadableListIsError11) {
  const std::string missing = "no_such_list.txt";  // short: the message fits one row
  EXPECT_EQ(run({missing, "-t", path("out.txt")}), 0);
  EXPECT_EQ(console_.formsShown(), 0);
  EXPECT_EQ(screen_.grid().text(19, 0, 17 + static_cast<int>(missing.size())),
            " Can't open file " + missing);
  EXPECT_FALSE(std::filesystem::exists(path("out.txt")));
}

TEST_F(RunTest, AnOutputFileThatIsTheListItselfIsRefused) {
  const std::string list = writeFile("list.txt", kList);
  std::vector<std::string> outputs = {list, path("./list.txt"),
                                      "../" + dir_.filename().string() + "/list.txt"};
  std::error_code ec;  // a system without links tries the other names
  std::filesystem::create_hard_link(list, path("link.txt"), ec);
  if (!ec) outputs.push_back(path("link.txt"));
  std::filesystem::create_symlink(list, path("sym.txt"), ec);
  if (!ec) outputs.push_back(path("sym.txt"));
  for (const std::string& out : outputs) {
    SCOPED_TRACE(out);
    screen::MemoryConsole console;
    screen::Screen screen(console);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    console.pressKeys("c");
    EXPECT_EQ(runMirtex({list, "-t", out}, screen), 0);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(console.formsShown(), 0);
    EXPECT_EQ(screen.grid().text(19, 0, 13), " Output file ");
    EXPECT_EQ(readFile(list), kList);
  }
}

TEST_F(RunTest, StepsThroughEveryLineAndConverts) {
  const std::string list = writeFile("list.txt", kList);
  console_.pressKeys("   ");
  EXPECT_EQ(run({list, "-t", path("out.txt")}), 0);
  EXPECT_EQ(prompts(), 3);  // the empty line is neither shown nor written
  EXPECT_EQ(readFile(path("out.txt")), kConverted);
  // The last form shown: Brown's line under the step prompt.
  EXPECT_EQ(console_.shownGrid().text(5, 18, 5), "Brown");
  EXPECT_EQ(console_.shownGrid().text(14, 1, 8), "  Press:");
  // The screen is given back.
  EXPECT_FALSE(console_.formOpen());
  EXPECT_TRUE(screen_.cursor().visible);
}

TEST_F(RunTest, XAtTheFirstPromptEndsTheRun) {
  const std::string list = writeFile("list.txt", kList);
  console_.pressKeys("X ");
  EXPECT_EQ(run({list, "-t", path("out.txt")}), 0);
  EXPECT_EQ(prompts(), 1);
  EXPECT_EQ(readFile(path("out.txt")), "Smith\tJohn\tQ\tSALES\tjsmith\tpw1\tnote1\r\n");
  EXPECT_FALSE(console_.formOpen());
  EXPECT_EQ(console_.clears(), 0);  // the screen is given back once, with the form
}

TEST_F(RunTest, ContinuousModeRunsToTheEndWithoutPrompts) {
  const std::string list = writeFile("list.txt", kList);
  console_.pressKeys("c");
  EXPECT_EQ(run({list, "-t", path("out.txt")}), 0);
  EXPECT_EQ(prompts(), 1);
  EXPECT_EQ(readFile(path("out.txt")), kConverted);
  // The lines after the first were shown under the pause message.
  EXPECT_EQ(console_.shownGrid().text(14, 1, 27), kPausePrompt);
}

TEST_F(RunTest, AKeyEndsContinuousModeAndAnswersThePrompt) {
  const std::string list = writeFile("list.txt", "A\nB\nC\nD\nE\n");
  console_.pressKeys("C");
  console_.pressKey('x', 1);  // pressed while B is on the form, seen after C is shown
  EXPECT_EQ(run({list, "-t", path("out.txt")}), 0);
  EXPECT_EQ(prompts(), 2);
  EXPECT_EQ(readFile(path("out.txt")), "A\t\t\t\t\t\r\nB\t\t\t\t\t\r\nC\t\t\t\t\t\r\n");
}

TEST_F(RunTest, ContinuousModeAfterAPauseStartsAgainWithC) {
  const std::string list = writeFile("list.txt", "A\nB\nC\nD\nE\n");
  console_.pressKeys("c");
  console_.pressKey(' ', 1);  // pauses after B
  console_.pressKeys(" c");   // steps to C, then runs on to the end
  EXPECT_EQ(run({list, "-t"}), 0);
  EXPECT_EQ(prompts(), 4);
  EXPECT_EQ(console_.keysLeft(), 0u);
}

TEST_F(RunTest, TheOutputFileIsExtendedNotReplaced) {
  const std::string list = writeFile("list.txt", "A\tB\n");
  for (int i = 0; i < 2; ++i) {
    console_.pressKeys(" ");
    run({list, "-t", path("out.txt")});
  }
  EXPECT_EQ(readFile(path("out.txt")), "A\tB\t\t\t\t\r\nA\tB\t\t\t\t\r\n");
}

TEST_F(RunTest, AnOutputFileThatCannotBeOpenedIsSkipped) {
  const std::string list = writeFile("list.txt", kList);
  console_.pressKeys("c");
  EXPECT_EQ(run({list, "-t", path("no/such/folder/out.txt")}), 0);
  EXPECT_EQ(console_.shownGrid().text(5, 18, 5), "Brown");
}

TEST_F(RunTest, ConvertsCommaAndSpaceListsToTabs) {
  struct Case {
    const char* delimiter;
    std::string input;
    std::string output;
    const char* password;  // as the form shows it
    const char* extra;
  } cases[] = {
      // The form splits the password off by TAB, so a comma line shows all of its rest;
      // the converted line splits the columns as the adding run reads them.
      {"-c", "Smith,John,Q,SALES,jsmith,pw,note\r\n",
       "Smith\tJohn\tQ\tSALES\tjsmith\tpw\tnote\r\n", "PW,NOTE", ""},
      {"-c", "Smith,John,Q,staff,csmith,pw1,room 12,,x\n",
       "Smith\tJohn\tQ\tstaff\tcsmith\tpw1\troom 12\t\tx\r\n", "PW1,ROOM 12,,X", ""},
      {"3", "Smith   John   Q   staff   csmith   pw1     room 12   x\n",
       "Smith  \tJohn  \tQ  \tstaff  \tcsmith  \tpw1\troom 12\tx\r\n", "PW1     ROOM 12   X",
       ""},
      {"-C", "Smith,John\n", "Smith\tJohn\t\t\t\t\r\n", "", ""},
      // Fields are written as read, blanks included.
      {"2", "Van Dyke  John  Q  SALES  jvd  pw\n",
       "Van Dyke \tJohn \tQ \tSALES \tjvd \tpw\r\n", "PW", ""},
      {"x", "Smith\tJohn\tQ\tSALES\tu\tpw\tnote\n",
       "Smith\tJohn\tQ\tSALES\tu\tpw\tnote\r\n", "PW", "note"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    screen::MemoryConsole console;
    screen::Screen screen(console);
    std::filesystem::remove(path("out.txt"));
    const std::string list = writeFile("list.txt", c.input);
    console.pressKeys(" ");
    runMirtex({list, c.delimiter, path("out.txt")}, screen);
    EXPECT_EQ(readFile(path("out.txt")), c.output);
    EXPECT_EQ(console.shownGrid().text(8, 18, 59),
              c.password + std::string(59 - std::strlen(c.password), ' '));
    EXPECT_EQ(console.shownGrid().text(9, 18, 59),
              c.extra + std::string(59 - std::strlen(c.extra), ' '));
  }
}

// What the adding run takes from each line of a list (username column given).
std::vector<std::string> addingFields(const std::string& file, int16_t delimiter) {
  struct Collect : ListProcessor {
    USERINFO user{};
    USERDATA data{};
    int16_t delimiter = 0;
    std::vector<std::string> fields;
    int16_t runProcess(int16_t) override {
      scrapeOffPassword(user, data, delimiter);
      optomizeGlobalUserInfo(user, data);
      for (const char* f : {user.last_name, user.first_name, user.middle_name, user.department,
                            data.username, data.password})
        fields.push_back(f);
      return 0;
    }
  } collect;
  collect.delimiter = delimiter;
  readAndRun(file, delimiter, addingListLayout(1), collect.user, collect.data, collect);
  return collect.fields;
}

TEST_F(RunTest, TheAddingRunReadsTheConvertedFileAsTheOriginal) {
  struct Case {
    const char* argument;
    int16_t delimiter;
    std::string list;
  } cases[] = {
      {"-c", kDelimComma, "Smith,John,Q,staff,csmith,pw1,room 12\nDoe,Jane,,staff,jdoe,pw2\n"},
      {"2", 2, "Smith  John  Q  staff  csmith  pw1  room 12\n"},
      {"-t", kDelimTab, "Smith\tJohn\tQ\tstaff\tcsmith\tpw1\troom 12\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::filesystem::remove(path("out.txt"));
    screen::MemoryConsole console;
    screen::Screen screen(console);
    const std::string list = writeFile("list.txt", c.list);
    console.pressKeys("c");
    runMirtex({list, c.argument, path("out.txt")}, screen);
    const auto original = addingFields(list, c.delimiter);
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(original[5], "PW1");
    EXPECT_EQ(addingFields(path("out.txt"), kDelimTab), original);
  }
}

TEST_F(RunTest, PlainLinesWhenTheOutputIsNoTerminal) {
  const std::string list = writeFile("list.txt", "Smith\tJohn\n");
  screen::MemoryConsole console(/*drawsForms=*/false);
  screen::Screen screen(console);
  runMirtex({list, "-t"}, screen);
  EXPECT_EQ(console.lines(),
            "Verify Text File v1.3\n\n"
            "First name:    John\nMiddle name:   \nLast name:     Smith\nDepartment:    \n"
            "Username:      \nPassword:      \nExtra data:    \n" +
                std::string(kStepPrompt) + "\n");
  EXPECT_EQ(console.formsShown(), 0);
}

}  // namespace
}  // namespace velm::mirtex
