// The host program's own small dialogs, built in memory (it has no resource file): a
// caption, labelled edit fields and OK / Cancel, in the Windows 3.x look of the driver's
// dialogs (MS Sans Serif 8, dialog units).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace nethost {

struct DialogField {
  const char* label;  // "&Network path:"
  int id;             // the edit control's id
  std::string value;  // in: the text shown; out: the text entered
  bool password = false;
  bool upperCase = false;
};

// Runs a modal dialog of the fields over `owner`; true on OK (the values are then the
// texts entered), false on Cancel.
bool runFieldsDialog(HWND owner, const char* caption, std::vector<DialogField>& fields);

// The text of a WNet code for a box: the driver's text of the network error behind a
// "network error" (2), else the driver's text of the code, else "Network error N".
std::string wnetErrorText(WORD result);

}  // namespace nethost
