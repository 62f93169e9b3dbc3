// Small helpers the dialog procedures share: a control's whole text, enabling a control,
// a check box's state, and one radio button of a group checked.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace velm::win {

inline std::string controlText(HWND hDlg, int id) {
  const int n = GetWindowTextLengthA(GetDlgItem(hDlg, id));
  std::string text(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
  const auto got =
      static_cast<int>(GetDlgItemTextA(hDlg, id, text.data(), static_cast<int>(text.size())));
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

inline void enable(HWND hDlg, int id, bool on) {
  EnableWindow(GetDlgItem(hDlg, id), on ? TRUE : FALSE);
}

inline bool checked(HWND hDlg, int id) { return IsDlgButtonChecked(hDlg, id) == BST_CHECKED; }

// Checks `chosen` of a radio group and clears the others (the groups' ids are not ranges).
inline void selectRadio(HWND hDlg, std::initializer_list<int> group, int chosen) {
  for (int id : group) CheckDlgButton(hDlg, id, id == chosen ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace velm::win
