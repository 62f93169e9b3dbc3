/*
 * Drives three modal dialogs over the forms layer: the server chooser, the batch dialog and the
 * About box. Each run function puts a parameter struct on its own stack and passes its address to
 * DialogBoxParamA. WM_INITDIALOG stores that address in DWLP_USER, and later commands get it back
 * through serverOf or batchOf. The struct stays valid for the whole dialog because DialogBoxParamA
 * returns only when the dialog ends. OK passes the controls' texts to the forms logic, and the
 * dialog ends with 1 only when that logic accepts them.
 */
#include "other_dialogs.h"

#include <string>

#include "batchdlg.h"
#include "help_window.h"
#include "msgbox.h"
#include "progress_dialog.h"
#include "resource.h"
#include "serverdlg.h"
#include "strings_ids.h"
#include "texts.h"
#include "viewlist_dialog.h"

namespace velm::win {
namespace {

constexpr int kServerHelp = 302;
constexpr int kBatchHelp = 408;

// Text longer than MAX_PATH - 1 characters is cut to fit the buffer.
std::string controlText(HWND hDlg, int id) {
  char buffer[MAX_PATH] = "";
  GetDlgItemTextA(hDlg, id, buffer, sizeof buffer);
  return buffer;
}

// ---- DLG_SERVER.

struct ServerParams {
  HMODULE resources;
  // A reference, so whatever the forms logic changes lands in the caller's state.
  forms::MainWindowState& main;
};

// Null until WM_INITDIALOG has stored the pointer, which is why every caller checks it.
ServerParams* serverOf(HWND hDlg) {
  return reinterpret_cast<ServerParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

// Adapts the combo box to ServerNameList, so fillServerNames can add and select names without
// knowing the control.
class ComboServers : public ServerNameList {
 public:
  explicit ComboServers(HWND combo) : combo_(combo) {}
  void addString(const std::string& name) override {
    SendMessageA(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  void selectString(const std::string& name) override {
    // A wParam of -1 searches the whole list; CB_SELECTSTRING selects the first entry starting
    // with the given text, ignoring case.
    SendMessageA(combo_, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(name.c_str()));
  }

 private:
  HWND combo_;
};

INT_PTR openServer(HWND hDlg, LPARAM lParam) {
  auto* p = reinterpret_cast<ServerParams*>(lParam);
  // Stored first, so every later message can reach the parameters.
  SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
  // Caps what can be typed into the combo's edit field at the forms layer's server-name limit.
  SendDlgItemMessageA(hDlg, IDC_SERVER_NAMES, CB_LIMITTEXT, forms::kServerNameLimit, 0);
  ComboServers names(GetDlgItem(hDlg, IDC_SERVER_NAMES));
  forms::fillServerNames(p->main.state, names);
  centreOnOwner(hDlg);
  return TRUE;
}

// When chooseServer refuses the typed name, the dialog stays open and the refusal's question is
// asked; Yes opens the error log over this dialog, and the user then returns here.
void acceptServer(HWND hDlg, ServerParams& p) {
  const forms::ServerChoice choice =
      forms::chooseServer(p.main.state, controlText(hDlg, IDC_SERVER_NAMES));
  if (choice.ok) {
    EndDialog(hDlg, 1);
    return;
  }
  if (messageBox(p.main.state.messageBoxes, choice.question, IDS_ERROR, MbIcon::Question,
                 MbButtons::YesNo) == MbAnswer::Yes) {
    // runViewListDialog shows what menuItem names, so menuItem is swapped to the error report for
    // the call and then restored, leaving the caller's choice unchanged.
    const int16_t menuItem = p.main.state.menuItem;
    p.main.state.menuItem = IDM_ERRORREPORT;  // the error log, for that time
    runViewListDialog(p.resources, hDlg, p.main);
    p.main.state.menuItem = menuItem;
  }
}

// ---- DLG_PELLIXOR.

struct BatchParams {
  forms::MainWindowState& main;
  const forms::DialogTable& dialogs;
};

BatchParams* batchOf(HWND hDlg) {
  return reinterpret_cast<BatchParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

// Each drive letter is added and then the default is selected; if the default is not among them,
// nothing is selected.
INT_PTR openBatch(HWND hDlg, LPARAM lParam) {
  SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
  HWND combo = GetDlgItem(hDlg, IDC_BATCH_DRIVE);
  for (const std::string& letter : forms::driveLetters())
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(letter.c_str()));
  SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(forms::kDefaultBatchDrive));
  SendDlgItemMessageA(hDlg, IDC_BATCH_CREATED, EM_LIMITTEXT, forms::kBatchFileLimit, 0);
  centreOnOwner(hDlg);
  return TRUE;
}

// The forms layer checks the report name, drive and verbose flag; on refusal its message is shown
// and the dialog stays open so the user can correct the input.
void acceptBatch(HWND hDlg, BatchParams& p) {
  const forms::BatchAccept r = forms::acceptBatchDialog(
      p.main, controlText(hDlg, IDC_BATCH_CREATED), controlText(hDlg, IDC_BATCH_DRIVE),
      IsDlgButtonChecked(hDlg, IDC_BATCH_VERBOSE) == BST_CHECKED);
  if (!r.ok) {
    messageBox(p.main.state.messageBoxes, r.message, IDS_ERROR,
               r.warning ? MbIcon::Exclamation : MbIcon::Information);
    return;
  }
  EndDialog(hDlg, 1);
}

// The file-open dialog is reached through the dialog table; an empty entry makes Browse do
// nothing.
void browseBatch(HWND hDlg, BatchParams& p) {
  const forms::DialogRunner& open = p.dialogs[static_cast<std::size_t>(forms::Dialog::FileOpen)];
  if (!open) return;
  forms::FileDialogVars& io = p.main.io;
  // The file dialog reads its settings from main.io, so they are set before each call: no append,
  // the batch help topic, a title and the .rpt extension.
  io.append = 0;
  io.helpNumber = kBatchHelp;
  io.newtitle = loadText(IDS_IDENTIFY_FILE_WITH_CREATED_ACCOUNTS);
  io.DefExt = ".rpt";
  // Cleared so the dialog starts without a name; after a result of 1 it holds the chosen name,
  // which is copied into the edit field.
  p.main.state.FileName.clear();
  if (open(p.main) == 1) SetDlgItemTextA(hDlg, IDC_BATCH_CREATED, p.main.state.FileName.c_str());
}

}  // namespace

INT_PTR CALLBACK SERVERMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return openServer(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // Before the parameters are stored, OK does nothing but is still reported as handled.
          if (ServerParams* p = serverOf(hDlg)) acceptServer(hDlg, *p);
          return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        case IDC_SERVER_HELP: showHelpTopic(hDlg, kServerHelp); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK PELLIXORMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return openBatch(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (BatchParams* p = batchOf(hDlg)) acceptBatch(hDlg, *p);
          return TRUE;
        case IDC_BATCH_BROWSE:
          if (BatchParams* p = batchOf(hDlg)) browseBatch(hDlg, *p);
          return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        case IDC_BATCH_HELP: showHelpTopic(hDlg, kBatchHelp); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK ABOUTMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: centreOnOwner(hDlg); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: EndDialog(hDlg, 1); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

int runServerDialog(HMODULE resources, HWND owner, forms::MainWindowState& main) {
  ServerParams params{resources, main};
  // Any end other than 1, including -1 when the dialog cannot be created, is returned as 0.
  return DialogBoxParamA(resources, DLG_SERVER, owner, SERVERMSGPROC,
                         reinterpret_cast<LPARAM>(&params)) == 1 ? 1 : 0;
}

int runPellixorDialog(HMODULE resources, HWND owner, forms::MainWindowState& main,
                      const forms::DialogTable& dialogs) {
  BatchParams params{main, dialogs};
  return DialogBoxParamA(resources, DLG_PELLIXOR, owner, PELLIXORMSGPROC,
                         reinterpret_cast<LPARAM>(&params)) == 1 ? 1 : 0;
}

int runAboutDialog(HMODULE resources, HWND owner) {
  return DialogBoxParamA(resources, DLG_ABOUT, owner, ABOUTMSGPROC, 0) == 1 ? 1 : 0;
}

}  // namespace velm::win
