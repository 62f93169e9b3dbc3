/*
 * Helpers shared by the dialogs' logic: the range sentence and the error-log question built from
 * loaded texts, a check that a field holds only digits and minus signs, and a field-to-number
 * reading that saturates.
 */
#include "notice.h"

#include <cstdint>

#include "errmsg.h"
#include "texts.h"

namespace velm::forms {

std::string rangeText(int32_t low, int32_t high) {
  return errorHandlerText(kErrValueRange, low, high);
}

Notice errorLogQuestion(const std::string& text, MbIcon icon) {
  return {text + loadText(IDS_DO_YOU_WANT_VIEW_ERRORLOG), icon, IDS_ERROR, MbButtons::YesNo};
}

bool onlyDigitsAndMinus(const std::string& text) {
  return text.find_first_not_of("0123456789-") == std::string::npos;
}

int32_t fieldNumber(const std::string& text) {
  std::size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) negative = text[k++] == '-';
  int64_t value = 0;
  for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
    value = value * 10 + (text[k] - '0');
    // The loop stops once the value passes INT32_MAX, so the 64-bit sum can't overflow:
    // "99999999999" stops at 9999999999 and gives INT32_MAX, while "-2147483648" gives exactly
    // INT32_MIN.
    if (value > INT32_MAX) break;  // saturates below
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace velm::forms
