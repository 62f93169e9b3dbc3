/*
 * Keeps the dialog's seven-character code and turns each control action into a change of digits.
 * The fields are digits 0 to 5 by enum value, and digit 6 copies the chosen part's order digit.
 * Each code change ends in load, which mirrors the code into state_.userAlgorithm and refreshes
 * validity and examples from samples_. Cancel restores the code as opened, and accept also fills
 * the settings record.
 */
#include "useralg.h"

#include <algorithm>
#include <cstring>

#include "strings_ids.h"
#include "texts.h"

namespace velm::forms {
namespace {

constexpr std::size_t kCodeLength = 7;
constexpr std::size_t kReplaceDigit = 6;

// Fields are numbered by their digit, so the odd values 1, 3 and 5 are the order fields.
bool isOrder(AlgField f) { return static_cast<int>(f) % 2 == 1; }

std::size_t orderDigitOf(AlgPart part) { return static_cast<std::size_t>(part) * 2 + 1; }

}  // namespace

UserAlgorithmForm::UserAlgorithmForm(VelmoranState& state)
    : state_(state), saved_(state.userAlgorithm), code_(state.userAlgorithm) {
  code_.resize(kCodeLength, '0');
  state_.userAlgorithm = code_;
  load();
}

int UserAlgorithmForm::low(AlgField field) { return isOrder(field) ? 1 : 0; }
int UserAlgorithmForm::high(AlgField field) { return isOrder(field) ? 3 : 8; }

void UserAlgorithmForm::load() {
  state_.userAlgorithm = code_;
  valid_ = samples_.load(code_);
  two_ = valid_ ? samples_.twoPart() : loadText(IDS_NOT_VALID);
  three_ = valid_ ? samples_.threePart() : loadText(IDS_NOT_VALID);
}

std::string UserAlgorithmForm::fieldText(AlgField field) const {
  return std::string(1, code_[static_cast<std::size_t>(field)]);
}

// First is tested before Middle, so when both order digits equal digit 6, First is reported. Last
// is also the result when neither matches.
AlgPart UserAlgorithmForm::replaced() const {
  for (AlgPart p : {AlgPart::First, AlgPart::Middle})
    if (code_[orderDigitOf(p)] == code_[kReplaceDigit]) return p;
  return AlgPart::Last;
}

std::string UserAlgorithmForm::twoPartText() const { return two_; }
std::string UserAlgorithmForm::threePartText() const { return three_; }

NumberEntry UserAlgorithmForm::editField(AlgField field, const std::string& text) {
  int value = 0;
  const NumberEntry entry = checkNumberEntry(text, low(field), high(field), value);
  if (entry == NumberEntry::NotNumber) return entry;
  // An emptied field counts as 0; for an order that is not valid, but no box: the
  // user is about to type the new digit.
  if (entry == NumberEntry::OutOfRange) return entry;
  // This is read before the digit changes. Editing First's order from 2 to 1 in "1203712" still
  // finds First, and then digit 6 follows to give "0103711".
  const AlgPart part = replaced();
  code_[static_cast<std::size_t>(field)] = static_cast<char>('0' + value);
  if (isOrder(field)) code_[kReplaceDigit] = code_[orderDigitOf(part)];
  load();
  return entry;
}

void UserAlgorithmForm::chooseReplaced(AlgPart part) {
  code_[kReplaceDigit] = code_[orderDigitOf(part)];
  load();
}

std::string UserAlgorithmForm::step(AlgField field, int delta) const {
  const int value = code_[static_cast<std::size_t>(field)] - '0' + delta;
  return std::to_string(std::clamp(value, low(field), high(field)));
}

// This does not call load, so the two-part text stays "No example" until the code is next loaded.
void UserAlgorithmForm::next() {
  two_ = loadText(IDS_NO_EXAMPLE);
  std::string alternative;
  three_ = samples_.nextAlternative(alternative) ? alternative : loadText(IDS_NO_MORE);
}

void UserAlgorithmForm::standard() {
  code_ = kStandardUsernameAlgorithm;
  load();
}

void UserAlgorithmForm::accept() {
  state_.userAlgorithm = code_;
  // Copies at most the array size minus one characters and then ends the array with NUL, so a
  // longer code is cut.
  std::strncpy(state_.iniStruct.username_algorithm, code_.c_str(),
               sizeof state_.iniStruct.username_algorithm - 1);
  state_.iniStruct.username_algorithm[sizeof state_.iniStruct.username_algorithm - 1] = '\0';
}

void UserAlgorithmForm::cancel() { state_.userAlgorithm = saved_; }

}  // namespace velm::forms
