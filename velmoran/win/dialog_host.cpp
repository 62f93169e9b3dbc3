/*
 * Implements the helpers dialog_host.h declares: opening a dialog through the host's table, the
 * error-log question, and thin wrappers over dialog-control calls. openFromTable and offerErrorLog
 * reach the shared records through host.state(), so host.main must be set before they are called.
 */
#include "dialog_host.h"

#include "resource.h"
#include "texts.h"
#include "viewlist_dialog.h"
#include "program_starter.h"

namespace velm::win {

MbAnswer showNotice(const DialogHost& host, const forms::Notice& notice) {
  return forms::show(host.state().messageBoxes, notice);
}

// A null table returns 0 with no message; an empty entry shows a message naming the dialog
// template and returns 0.
int openFromTable(const DialogHost& host, forms::Dialog dialog) {
  if (host.table == nullptr) return 0;
  const forms::DialogRunner& runner = (*host.table)[static_cast<std::size_t>(dialog)];
  if (!runner) {
    messageBox(host.state().messageBoxes,
               loadText(IDS_DIALOG_NOT_AVAILABLE) + forms::dialogTemplateName(dialog), IDS_ERROR,
               MbIcon::Information);
    return 0;
  }
  return runner(*host.main);
}

// Only Yes opens the viewer. menuItem is switched to IDM_ERRORREPORT for the viewer's run and
// restored afterwards, so later commands see the item they had. The table's viewer is used when
// the table has one; otherwise runViewListDialog.
void offerErrorLog(const DialogHost& host, const forms::Notice& question) {
  if (showNotice(host, question) != MbAnswer::Yes) return;
  VelmoranState& state = host.state();
  const int16_t menuItem = state.menuItem;
  state.menuItem = IDM_ERRORREPORT;  // the error log, for that time
  if (host.table != nullptr && (*host.table)[static_cast<std::size_t>(forms::Dialog::Viewer)])
    openFromTable(host, forms::Dialog::Viewer);
  else
    runViewListDialog(host.resources, host.owner, *host.main);
  state.menuItem = menuItem;
}

// The buffer holds the length plus the terminator; it is cut to the count actually copied, so a
// failed read gives "".
std::string itemText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  const int n = GetWindowTextLengthA(control);
  std::string text(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
  const int got = GetWindowTextA(control, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

void setItemText(HWND dialog, int id, const std::string& text) {
  SetDlgItemTextA(dialog, id, text.c_str());
}

void enableItem(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

bool isTicked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void tick(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Clears the list first, so each call replaces the entries instead of adding to them.
void fillListBox(HWND dialog, int id, const std::vector<std::string>& items) {
  SendDlgItemMessageA(dialog, id, LB_RESETCONTENT, 0, 0);
  for (const std::string& item : items)
    SendDlgItemMessageA(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

// "" when nothing is selected or the length query fails; the buffer has room for the terminator
// and is then trimmed to the reported length.
std::string selectedListText(HWND dialog, int id) {
  const LRESULT k = SendDlgItemMessageA(dialog, id, LB_GETCURSEL, 0, 0);
  if (k == LB_ERR) return std::string();
  const LRESULT n = SendDlgItemMessageA(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(k), 0);
  if (n == LB_ERR) return std::string();
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  SendDlgItemMessageA(dialog, id, LB_GETTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

}  // namespace velm::win
