// The username algorithm dialog without its window: fields, radio buttons, examples,
// entries and their refusals, arrows, Next Username, Standard, OK and Cancel.
#include "useralg.h"

#include <gtest/gtest.h>

#include <vector>

namespace velm::forms {
namespace {

// Each case opens the form on a code and checks the six fields, the chosen part and both examples.
// For "2113422", digit 6 is 2, which matches neither the First order digit (1) nor the Middle
// order digit (3), so Last is chosen.
TEST(UserAlgorithmDialog, OpensOnTheCode) {
  struct Case {
    const char* code;
    const char* fields;  // 107..112 as digits 0, 2, 4, 1, 3, 5
    AlgPart replaced;
    const char* two;
    const char* three;
  } cases[] = {
      {"1203712", "107231", AlgPart::First, "DOEJ", "QUENNEVF"},
      {"2113422", "214132", AlgPart::Last, "JODOE", "FEQUENO"},
      {"1213713", "117231", AlgPart::Middle, "Not Valid", "Not Valid"},  // 1 + 1 + 7 > 8
      {"12", "100200", AlgPart::Middle, "Not Valid", "Not Valid"},  // filled with 0 to seven
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    VelmoranState state;
    state.userAlgorithm = c.code;
    // The constructor pads "12" to "1200000". Its fields then read 1, 0, 0 and 2, 0, 0, and digit
    // 6 (0) equals the Middle order digit, so Middle is chosen.
    UserAlgorithmForm form(state);
    const std::string fields = form.fieldText(AlgField::FirstChars) + form.fieldText(AlgField::MiddleChars) +
                               form.fieldText(AlgField::LastChars) + form.fieldText(AlgField::FirstOrder) +
                               form.fieldText(AlgField::MiddleOrder) + form.fieldText(AlgField::LastOrder);
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(form.replaced(), c.replaced);
    EXPECT_EQ(form.twoPartText(), c.two);
    EXPECT_EQ(form.threePartText(), c.three);
    // OK is enabled exactly when the two-part example is not the "Not Valid" text.
    EXPECT_EQ(form.valid(), std::string(c.two) != "Not Valid");
  }
}

// The steps run on one form, and each starts from the previous step's code. The form writes every
// accepted change into state.userAlgorithm at once.
TEST(UserAlgorithmDialog, EntriesRadioButtonsAndArrows) {
  VelmoranState state;
  state.userAlgorithm = "1203712";
  UserAlgorithmForm form(state);
  struct Step {
    AlgField field;
    const char* text;
    NumberEntry entry;
    const char* code;  // afterwards
  } steps[] = {
      {AlgField::FirstChars, "x", NumberEntry::NotNumber, "1203712"},
      {AlgField::FirstChars, "9", NumberEntry::OutOfRange, "1203712"},
      {AlgField::FirstChars, "2", NumberEntry::Ok, "2203712"},
      {AlgField::FirstChars, "", NumberEntry::Empty, "0203712"},  // empty counts as 0
      {AlgField::LastOrder, "4", NumberEntry::OutOfRange, "0203712"},
      // An order entered: digit 6 follows the chosen part (First) to its new order.
      {AlgField::FirstOrder, "1", NumberEntry::Ok, "0103711"},
      {AlgField::FirstOrder, "2", NumberEntry::Ok, "0203712"},
      {AlgField::LastOrder, "", NumberEntry::Empty, "0203702"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("field ") + std::to_string(static_cast<int>(s.field)) + " '" + s.text + "'");
    EXPECT_EQ(form.editField(s.field, s.text), s.entry);
    EXPECT_EQ(form.code(), s.code);
    EXPECT_EQ(state.userAlgorithm, s.code);
  }
  // The last step emptied LastOrder, which left a 0 in digit 5, outside 1..3.
  EXPECT_FALSE(form.valid()) << "an order of 0";
  EXPECT_EQ(form.threePartText(), "Not Valid");

  form.standard();
  EXPECT_EQ(form.code(), "1203712");
  EXPECT_TRUE(form.valid());
  // Last's order digit 5 is 1, so digit 6 becomes 1. Choosing Middle later copies its order digit
  // 3 instead.
  form.chooseReplaced(AlgPart::Last);
  EXPECT_EQ(form.code(), "1203711");
  EXPECT_EQ(form.replaced(), AlgPart::Last);
  EXPECT_EQ(form.threePartText(), "QUENNEVF");
  form.chooseReplaced(AlgPart::Middle);
  EXPECT_EQ(form.code(), "1203713");

  // step only computes the text and leaves the code at "1203713", so each call starts from digit 4
  // = 7, giving 8 and then 6.
  EXPECT_EQ(form.step(AlgField::LastChars, 1), "8");
  EXPECT_EQ(form.step(AlgField::LastChars, -1), "6");
  EXPECT_EQ(form.step(AlgField::MiddleChars, -1), "0") << "kept within 0..8";
  EXPECT_EQ(form.step(AlgField::LastOrder, -1), "1") << "kept within 1..3";
  EXPECT_EQ(form.step(AlgField::FirstOrder, 1), "3");
}

// Next Username is pressed until "No More" appears, at most 60 times. Every press replaces the
// two-part example with "No example".
TEST(UserAlgorithmDialog, NextUsernameWalksTheAlternatives) {
  VelmoranState state;
  state.userAlgorithm = "1203712";
  UserAlgorithmForm form(state);
  std::vector<std::string> seen;
  for (int i = 0; i < 60; ++i) {
    form.next();
    EXPECT_EQ(form.twoPartText(), "No example");
    seen.push_back(form.threePartText());
    if (seen.back() == "No More") break;
  }
  const std::vector<std::string> first = {"QUENNEVO", "QUENNEVD", "QUENNEVR", "QUENNEVI",
                                          "QUENNEVC", "QUENNEVE", "QUENNEVR", "QUENNEVR",
                                          "QUENNEVA", "QUENNEVN", "QUENNEVT", "QUENNEVA",
                                          "QUENNEVL", "QUENNEVA"};
  ASSERT_GE(seen.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 14), first);
  // The entry just before "No More" is the last alternative offered.
  EXPECT_EQ(seen[seen.size() - 2], "QUENNEV9");
  EXPECT_EQ(seen.back(), "No More");
  // Choosing First rewrites digit 6 with the same 2 but reloads the code, and reloading restores
  // the two-part example.
  form.chooseReplaced(AlgPart::First);
  EXPECT_EQ(form.twoPartText(), "DOEJ") << "a change shows the examples again";
}

// The first form edits and then cancels. Cancel puts back the opened code and leaves the settings
// record alone, and the second form opens on that restored code.
TEST(UserAlgorithmDialog, OkKeepsCancelRestores) {
  VelmoranState state;
  state.userAlgorithm = "1203712";
  {
    UserAlgorithmForm form(state);
    form.editField(AlgField::FirstChars, "2");
    form.cancel();
    EXPECT_EQ(state.userAlgorithm, "1203712");
    EXPECT_STREQ(state.iniStruct.username_algorithm, "1203712");
  }
  UserAlgorithmForm form(state);
  form.editField(AlgField::LastChars, "6");
  form.editField(AlgField::FirstChars, "2");
  // Digit 4 became 6 and digit 0 became 2, and OK writes "2203612" into both userAlgorithm and the
  // settings' username_algorithm.
  form.accept();
  EXPECT_EQ(state.userAlgorithm, "2203612");
  EXPECT_STREQ(state.iniStruct.username_algorithm, "2203612");
}

}  // namespace
}  // namespace velm::forms
