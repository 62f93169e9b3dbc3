// The username algorithm dialog's logic without its window (DLG_USERALG): the seven
// digits of `userAlgorithm` as its six fields and three radio buttons, the checks of
// each entry, the arrows' steps, the examples (John Doe, Ferrant Odric Quenneval) and
// the walk through the Quenneval alternatives, OK into the settings record, Cancel back
// to the code the dialog opened with.
#pragma once

#include <string>

#include "adddlg.h"
#include "state.h"
#include "username.h"

namespace velm::forms {

// The six fields, by the digit of the code each shows.
enum class AlgField : int {
  FirstChars = 0,   // 107, digit 0, 0..8
  FirstOrder = 1,   // 110, digit 1, 1..3
  MiddleChars = 2,  // 108, digit 2
  MiddleOrder = 3,  // 111, digit 3
  LastChars = 4,    // 109, digit 4
  LastOrder = 5,    // 112, digit 5
};
// "Name to be Replaced": First (113), Middle (114), Last (115).
enum class AlgPart : int { First = 0, Middle = 1, Last = 2 };

class UserAlgorithmForm {
 public:
  // Opening: a copy of `userAlgorithm` kept for Cancel (a code that is not seven
  // characters long is cut or filled with "0" to seven), the code loaded.
  explicit UserAlgorithmForm(VelmoranState& state);

  // What the controls show.
  std::string fieldText(AlgField field) const;
  AlgPart replaced() const;  // the part whose order digit equals digit 6 (First, else Middle, else Last)
  const std::string& code() const { return code_; }
  bool valid() const { return valid_; }     // OK is enabled
  std::string twoPartText() const;          // 130: DOEJ, or "Not Valid"
  std::string threePartText() const;        // 129: QUENNEVF, or "Not Valid"

  // A field's text changed. NotNumber and OutOfRange: the field is to be cleared and the
  // box shown (numberEntryMessage); the digit stays. Empty counts as 0 (an empty order
  // field makes the code not valid). Otherwise the digit becomes the value, the code is
  // loaded again (digit 6 again from the chosen part, for an order), the examples renewed.
  NumberEntry editField(AlgField field, const std::string& text);
  // A radio button: digit 6 becomes that part's order digit.
  void chooseReplaced(AlgPart part);
  // An arrow: the field's value stepped by `delta`, kept within its range; the text to
  // put into the field (whose change then comes back through editField).
  std::string step(AlgField field, int delta) const;
  // "Next Username": 130 shows "No example" (twoPartText), 129 the next alternative of
  // the three-part sample or "No More".
  void next();
  // "Standard Algorithm": 1203712.
  void standard();
  // OK: the code into `userAlgorithm` and the settings' username_algorithm.
  void accept();
  // Cancel: `userAlgorithm` as it was when the dialog opened.
  void cancel();

  static int low(AlgField field);
  static int high(AlgField field);

 private:
  void load();

  VelmoranState& state_;
  std::string saved_;
  std::string code_;
  bool valid_ = false;
  UsernameSamples samples_;
  std::string two_;
  std::string three_;
};

}  // namespace velm::forms
