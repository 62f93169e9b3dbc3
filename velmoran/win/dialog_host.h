// What the selection and restriction-entry dialogs need from the program around them:
// the resource library, the window that owns them, the shared records, and the dialog
// table (so that a dialog opens the next one the way every command does). Also the small
// control helpers their procedures share.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "commandtable.h"
#include "program_starter.h"
#include "notice.h"

namespace velm::win {


struct DialogHost {
  HMODULE resources = nullptr;
  HWND owner = nullptr;
  forms::MainWindowState* main = nullptr;
  const forms::DialogTable* table = nullptr;  // may be null: the viewer is opened directly
  ProgramStarter startProgram = startProgramShown;

  VelmoranState& state() const { return main->state; }
  // The same host for a dialog that `dialog` opens (owned by it).
  DialogHost ownedBy(HWND dialog) const {
    DialogHost h = *this;
    h.owner = dialog;
    return h;
  }
};

// Shows the notice in a message box; the answer.
MbAnswer showNotice(const DialogHost& host, const forms::Notice& notice);
// The Yes/No question about the error log: Yes opens the viewer on it (`menuItem` 1200
// for that time).
void offerErrorLog(const DialogHost& host, const forms::Notice& question);
// Opens `dialog` through the table (1 OK, 0 Cancel or not there).
int openFromTable(const DialogHost& host, forms::Dialog dialog);

// Control helpers.
std::string itemText(HWND dialog, int id);
void setItemText(HWND dialog, int id, const std::string& text);
void enableItem(HWND dialog, int id, bool on);
bool isTicked(HWND dialog, int id);
void tick(HWND dialog, int id, bool on);
void fillListBox(HWND dialog, int id, const std::vector<std::string>& items);
// The selected entry of a list box ("" when none).
std::string selectedListText(HWND dialog, int id);

// The host a dialog procedure keeps in DWLP_USER (set at WM_INITDIALOG from lParam).
template <typename T>
T* dialogData(HWND dialog) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(dialog, DWLP_USER));
}
template <typename T>
T* keepDialogData(HWND dialog, LPARAM lParam) {
  SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  return reinterpret_cast<T*>(lParam);
}

}  // namespace velm::win
