/*
 * Runs the two add-user dialogs, the list one and the individual one, through one router.
 * runAddUserDialog passes an AddDialogParams on its stack to DialogBoxParamA. openAddDialog stores
 * that pointer in DWLP_USER at WM_INITDIALOG, and each later WM_COMMAND reads it back through
 * addOf. openAddDialog sets the radio buttons and fields from forms::openAddDialog with `filling`
 * raised, so the edit notices this causes are not taken as typing. command routes each control.
 * accept reads the options back and passes them to forms::acceptListDialog or
 * forms::acceptIndividualDialog, and ends with 1 only when they raise no objection.
 */
#include "add_dialogs.h"

#include <initializer_list>
#include <memory>
#include <string>

#include "adddlg.h"
#include "dialog_controls.h"
#include "editfile.h"
#include "fileio.h"
#include "help_window.h"
#include "msgbox.h"
#include "progress_dialog.h"
#include "resource.h"
#include "strings_ids.h"
#include "templfile.h"
#include "texts.h"
#include "program_starter.h"

namespace velm::win {
namespace {

// Help topic for the dialog's own Help button and for the file dialog that Browse opens
// (io.helpNumber).
constexpr int kAddHelp = 400;

// Lives on runAddUserDialog's stack for the whole modal run; `main` and `dialogs` are references,
// so they must outlive the dialog.
struct AddDialogParams {
  HMODULE resources;
  forms::MainWindowState& main;
  const forms::DialogTable& dialogs;
  AddDialogKind kind;
  // Called by Edit... with the editor's command line.
  ProgramStarter start;
  // Set around each SetDlgItemTextA into the spaces field and for all of openAddDialog;
  // numberOfSpacesChanged returns at once while it is true.
  bool filling = false;  // the dialog sets its own fields: their notices are not entries
};

// Null until WM_INITDIALOG stores the params; routeAdd checks for that before routing commands.
AddDialogParams* addOf(HWND hDlg) {
  return reinterpret_cast<AddDialogParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

VelmoranState& stateOf(AddDialogParams& p) { return p.main.state; }


// An information box whose caption is the IDS_ERROR text.
void showBox(AddDialogParams& p, const std::string& text) {
  messageBox(stateOf(p).messageBoxes, text, IDS_ERROR, MbIcon::Information);
}

// Looks the runner up by the enum's value. An empty entry shows a message naming the dialog
// template and returns 0, as Cancel would; otherwise it returns the runner's own result.
int openFromTable(AddDialogParams& p, forms::Dialog dialog) {
  const forms::DialogRunner& runner = p.dialogs[static_cast<std::size_t>(dialog)];
  if (!runner) {
    showBox(p, loadText(IDS_DIALOG_NOT_AVAILABLE) + forms::dialogTemplateName(dialog));
    return 0;
  }
  return runner(p.main);
}

// The options as the radio buttons and the check box show them.
forms::AddOptions readOptions(HWND hDlg, const AddDialogParams& p) {
  // Radio groups map to numbers: password 2 supplied, 1 same, 0 by algorithm; delimiters 2 spaces,
  // 1 commas, 0 tabs.
  forms::AddOptions o;
  o.gaccounts = checked(hDlg, IDC_ADD_BYUSERNAME) ? 1 : 0;
  o.gpassword = checked(hDlg, IDC_ADD_PWSUPPLIED) ? 2 : (checked(hDlg, IDC_ADD_PWSAME) ? 1 : 0);
  o.gexists = checked(hDlg, IDC_ADD_APPLYTEMPL) ? 1 : 0;
  o.grun = checked(hDlg, IDC_ADD_MOCKRUN) ? 1 : 0;
  o.gdelimiters = checked(hDlg, IDC_ADD_SPACES) ? 2 : (checked(hDlg, IDC_ADD_COMMAS) ? 1 : 0);
  // The stored setting, not the field; the typed number of spaces reaches acceptListDialog as
  // text.
  o.numberSpaces = p.main.state.iniStruct.number_spaces;
  o.append = checked(hDlg, IDC_ADD_APPEND);
  return o;
}

// Called at open and again after the algorithm dialog, so the sample follows a changed algorithm.
void showSample(HWND hDlg, AddDialogParams& p) {
  SetDlgItemTextA(hDlg, IDC_ADD_SAMPLE, forms::sampleUsername(stateOf(p).userAlgorithm).c_str());
}

// Enabled only when accounts are named by full name (gaccounts 0).
void algorithmControls(HWND hDlg, bool on) {
  for (int id : {IDC_ADD_ALGORITHM, IDC_ADD_SAMPLELBL, IDC_ADD_SAMPLE}) enable(hDlg, id, on);
}

void usernameControls(HWND hDlg, bool on) {
  for (int id : {IDC_ADD_USERNAME, IDC_ADD_USERNAMELBL}) enable(hDlg, id, on);
}

void passwordControls(HWND hDlg, bool on) {
  for (int id : {IDC_ADD_PASSWORD, IDC_ADD_PASSWORDLBL}) enable(hDlg, id, on);
}

// Turning spaces on rewrites the field from the stored number_spaces under `filling`, so that
// write is not checked as an entry.
void spacesControls(HWND hDlg, AddDialogParams& p, bool on) {
  enable(hDlg, IDC_ADD_NUMSPACESLBL, on);
  enable(hDlg, IDC_ADD_NUMSPACES, on);
  const int16_t spaces = stateOf(p).iniStruct.number_spaces;
  if (on) {
    p.filling = true;
    SetDlgItemTextA(hDlg, IDC_ADD_NUMSPACES, std::to_string(spaces).c_str());
    p.filling = false;
  }
  // OK stays usable for tabs or commas; for spaces only when the stored count is above 0. With a
  // stored 0, OK stays grey until numberOfSpacesChanged accepts an entry.
  enable(hDlg, IDOK, !on || spaces > 0);
}

// The combo box of template titles as the template reader fills it (it sorts itself).
class ComboTitles : public TemplList {
 public:
  explicit ComboTitles(HWND combo) : combo_(combo) {}
  void addString(const std::string& title) override {
    SendMessageA(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
  }
  // Start index -1 searches the whole list; CB_FINDSTRING matches the first entry that begins with
  // `prefix`, ignoring case.
  int findString(const std::string& prefix) const override {
    const LRESULT k = SendMessageA(combo_, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(prefix.c_str()));
    // CB_ERR becomes -1 for the template reader.
    return k == CB_ERR ? -1 : static_cast<int>(k);
  }

 private:
  HWND combo_;
};

// Used when no message box sink is set: shows nothing and answers each question with
// cautiousAnswer for its buttons.
class QuietBoxes : public MessageBoxes {
 public:
  MbAnswer show(const std::string&, const std::string&, MbIcon, MbButtons buttons) override {
    return cautiousAnswer(buttons);
  }
};

// loadTempl adds each title to the combo box through ComboTitles; its messages go to the program's
// boxes, or to QuietBoxes when there are none.
void fillTemplates(HWND hDlg, AddDialogParams& p) {
  VelmoranState& state = stateOf(p);
  HWND combo = GetDlgItem(hDlg, IDC_ADD_TEMPLATES);
  ComboTitles titles(combo);
  QuietBoxes quiet;
  MessageBoxes& boxes = state.messageBoxes != nullptr ? *state.messageBoxes : quiet;
  auto index = std::make_unique<TemplIndex>();
  int16_t total = 0;
  loadTempl(boxes, titles, state.tdata.TemplFilename, &total, *index);
  // The current template (the one in the change record), else the first.
  LRESULT k = CB_ERR;
  // An empty title skips the search, so selection falls to index 0, the first title.
  if (state.gchange.title[0] != '\0')
    k = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(state.gchange.title));
  SendMessageA(combo, CB_SETCURSEL, k == CB_ERR ? 0 : static_cast<WPARAM>(k), 0);
}

// The params pointer is stored before anything else, so handlers reached while the fields are
// being set can already find it.
INT_PTR openAddDialog(HWND hDlg, LPARAM lParam) {
  auto* p = reinterpret_cast<AddDialogParams*>(lParam);
  SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
  VelmoranState& state = stateOf(*p);
  const bool list = p->kind == AddDialogKind::List;
  // The list dialog makes HomeDir current before it reads the options.
  if (list && !state.HomeDir.empty()) SetCurrentDirectoryA(state.HomeDir.c_str());
  const forms::AddOptions o = forms::openAddDialog(state);
  p->filling = true;
  selectRadio(hDlg, {IDC_ADD_BYUSERNAME, IDC_ADD_BYFULLNAME},
              o.gaccounts == 1 ? IDC_ADD_BYUSERNAME : IDC_ADD_BYFULLNAME);
  selectRadio(hDlg, {IDC_ADD_PWSAME, IDC_ADD_PWSUPPLIED, IDC_ADD_PWALGORITHM},
              o.gpassword == 2 ? IDC_ADD_PWSUPPLIED
                               : (o.gpassword == 1 ? IDC_ADD_PWSAME : IDC_ADD_PWALGORITHM));
  selectRadio(hDlg, {IDC_ADD_DONTMODIFY, IDC_ADD_APPLYTEMPL},
              o.gexists == 1 ? IDC_ADD_APPLYTEMPL : IDC_ADD_DONTMODIFY);
  // The run kind is set to a mock run at each opening, whatever the stored options say.
  selectRadio(hDlg, {IDC_ADD_REALRUN, IDC_ADD_MOCKRUN}, IDC_ADD_MOCKRUN);
  CheckDlgButton(hDlg, IDC_ADD_APPEND, o.append ? BST_CHECKED : BST_UNCHECKED);
  algorithmControls(hDlg, o.gaccounts == 0);
  showSample(hDlg, *p);
  SetDlgItemTextA(hDlg, IDC_ADD_TEMPLFILE,
                  forms::displayFilename(state.tdata.TemplFilename).c_str());
  if (list) {
    selectRadio(hDlg, {IDC_ADD_TABS, IDC_ADD_COMMAS, IDC_ADD_SPACES},
                o.gdelimiters == 2 ? IDC_ADD_SPACES
                                   : (o.gdelimiters == 1 ? IDC_ADD_COMMAS : IDC_ADD_TABS));
    spacesControls(hDlg, *p, o.gdelimiters == 2);
    // List file name limited to 127 characters; Edit... stays grey until the field's EN_CHANGE
    // finds text in it.
    SendDlgItemMessageA(hDlg, IDC_ADD_LISTFILE, EM_LIMITTEXT, 127, 0);
    enable(hDlg, IDC_ADD_EDITLIST, false);
  } else {
    // A new person starts from empty user and data records.
    state.current_user = USERINFO{};
    state.current_data = USERDATA{};
    fillTemplates(hDlg, *p);
    // Names and password limited to 79 characters each.
    for (int id : {IDC_ADD_LASTNAME, IDC_ADD_FIRSTNAME, IDC_ADD_MIDDLENAME, IDC_ADD_PASSWORD})
      SendDlgItemMessageA(hDlg, id, EM_LIMITTEXT, 79, 0);
    SendDlgItemMessageA(hDlg, IDC_ADD_USERNAME, EM_LIMITTEXT, forms::kIndividualUsernameLimit, 0);
    usernameControls(hDlg, o.gaccounts == 1);
    passwordControls(hDlg, o.gpassword == 2);
  }
  // Lowered only after every field is set.
  p->filling = false;
  centreOnOwner(hDlg);
  return TRUE;
}

// Any text that is not a number, or lies outside kMinSpaces..kMaxSpaces, is cleared (under
// `filling`, so the clearing is not checked again), greys OK and shows the reason.
void numberOfSpacesChanged(HWND hDlg, AddDialogParams& p) {
  if (p.filling) return;
  int value = 0;
  const forms::NumberEntry entry =
      forms::checkNumberEntry(controlText(hDlg, IDC_ADD_NUMSPACES), forms::kMinSpaces,
                              forms::kMaxSpaces, value);
  if (entry == forms::NumberEntry::NotNumber || entry == forms::NumberEntry::OutOfRange) {
    p.filling = true;
    SetDlgItemTextA(hDlg, IDC_ADD_NUMSPACES, "");
    p.filling = false;
    enable(hDlg, IDOK, false);
    showBox(p, forms::numberEntryMessage(entry, forms::kMinSpaces, forms::kMaxSpaces));
    return;
  }
  // Every outcome other than Ok greys OK without a message.
  enable(hDlg, IDOK, entry == forms::NumberEntry::Ok);
}

// prepareEdit decides on the named file. AskCreate asks first and goes on only on Yes;
// createForEdit can still refuse. A refusal shows its notice; otherwise the editor starts through
// `start`.
void editListFile(HWND hDlg, AddDialogParams& p) {
  forms::EditResult r = forms::prepareEdit(controlText(hDlg, IDC_ADD_LISTFILE));
  auto show = [&p](const forms::Notice& n) {
    return messageBox(stateOf(p).messageBoxes, n.text, n.caption, n.icon, n.buttons);
  };
  if (r.step == forms::EditStep::AskCreate) {
    if (show(r.notice) != MbAnswer::Yes) return;
    r = forms::createForEdit(r.file);
  }
  if (r.step == forms::EditStep::Refused) {
    show(r.notice);
    return;
  }
  p.start(forms::editorCommandLine(r.file));
}

// Sets up the shared file-dialog variables and clears FileName, so no earlier name is copied; the
// list file field changes only when the file dialog returns 1.
void browseListFile(HWND hDlg, AddDialogParams& p) {
  forms::FileDialogVars& io = p.main.io;
  io.append = 0;
  io.newtitle = loadText(IDS_IDENTIFY_TEXT_FILE);
  io.DefExt = ".txt";
  io.helpNumber = kAddHelp;
  stateOf(p).FileName.clear();
  if (openFromTable(p, forms::Dialog::FileOpen) == 1)
    SetDlgItemTextA(hDlg, IDC_ADD_LISTFILE, stateOf(p).FileName.c_str());
}

// The algorithm dialog's result is not checked; the sample is redrawn either way.
void chooseAlgorithm(HWND hDlg, AddDialogParams& p) {
  openFromTable(p, forms::Dialog::UserAlgorithm);
  showSample(hDlg, p);
}

// `p` can be null when WM_CLOSE comes before WM_INITDIALOG. Only a result of 0 makes HomeDir
// current again.
void leave(HWND hDlg, AddDialogParams* p, INT_PTR result) {
  if (p != nullptr && result == 0 && !stateOf(*p).HomeDir.empty())
    SetCurrentDirectoryA(stateOf(*p).HomeDir.c_str());
  EndDialog(hDlg, result);
}

// On a refusal the message is shown and the dialog stays open for correction.
void accept(HWND hDlg, AddDialogParams& p) {
  const forms::AddOptions o = readOptions(hDlg, p);
  if (p.kind == AddDialogKind::List) {
    // The list check gets the raw texts of the spaces and list-file fields.
    const forms::ListAccept r = forms::acceptListDialog(stateOf(p), o,
                                                        controlText(hDlg, IDC_ADD_NUMSPACES),
                                                        controlText(hDlg, IDC_ADD_LISTFILE));
    if (!r.ok) {
      showBox(p, r.message);
      return;
    }
  } else {
    forms::IndividualEntry e;
    e.last = controlText(hDlg, IDC_ADD_LASTNAME);
    e.first = controlText(hDlg, IDC_ADD_FIRSTNAME);
    e.middle = controlText(hDlg, IDC_ADD_MIDDLENAME);
    e.templ = controlText(hDlg, IDC_ADD_TEMPLATES);
    // Username only when accounts are named by username (1), password only when supplied (2);
    // otherwise they stay empty.
    if (o.gaccounts == 1) e.username = controlText(hDlg, IDC_ADD_USERNAME);
    if (o.gpassword == 2) e.password = controlText(hDlg, IDC_ADD_PASSWORD);
    // A non-zero refusal is a string resource id shown through loadText.
    if (const int refusal = forms::acceptIndividualDialog(stateOf(p), o, e); refusal != 0) {
      showBox(p, loadText(refusal));
      return;
    }
  }
  leave(hDlg, &p, 1);
}

// The radio buttons and fields both dialogs share, and those of each.
bool command(HWND hDlg, AddDialogParams& p, int id, WORD notice) {
  const bool list = p.kind == AddDialogKind::List;
  switch (id) {
    // In the list dialog only the algorithm controls change; the username and password cases act
    // on the individual dialog alone.
    case IDC_ADD_BYUSERNAME:
      algorithmControls(hDlg, false);
      if (!list) usernameControls(hDlg, true);
      return true;
    case IDC_ADD_BYFULLNAME:
      algorithmControls(hDlg, true);
      if (!list) {
        SetDlgItemTextA(hDlg, IDC_ADD_USERNAME, "");
        usernameControls(hDlg, false);
      }
      return true;
    case IDC_ADD_PWSAME:
    case IDC_ADD_PWALGORITHM:
      if (!list) {
        SetDlgItemTextA(hDlg, IDC_ADD_PASSWORD, "");
        passwordControls(hDlg, false);
      }
      return true;
    case IDC_ADD_PWSUPPLIED:
      if (!list) passwordControls(hDlg, true);
      return true;
    case IDC_ADD_TABS:
    case IDC_ADD_COMMAS:
      spacesControls(hDlg, p, false);
      return true;
    case IDC_ADD_SPACES:
      spacesControls(hDlg, p, true);
      return true;
    case IDC_ADD_NUMSPACES:
      // Only EN_CHANGE is checked; other notices from the field are still reported as handled.
      if (notice == EN_CHANGE) numberOfSpacesChanged(hDlg, p);
      return true;
    case IDC_ADD_LISTFILE:
      if (notice == EN_CHANGE)
        enable(hDlg, IDC_ADD_EDITLIST, GetWindowTextLengthA(GetDlgItem(hDlg, IDC_ADD_LISTFILE)) > 0);
      return true;
    case IDC_ADD_EDITLIST: editListFile(hDlg, p); return true;
    case IDC_ADD_BROWSE: browseListFile(hDlg, p); return true;
    case IDC_ADD_ALGORITHM: chooseAlgorithm(hDlg, p); return true;
    case IDOK: accept(hDlg, p); return true;
    case IDCANCEL: leave(hDlg, &p, 0); return true;
    case IDC_ADD_HELP: showHelpTopic(hDlg, kAddHelp); return true;
    default: return false;
  }
}

// WM_COMMAND before WM_INITDIALOG finds no params and returns FALSE; WM_CLOSE ends the dialog with
// 0, as Cancel.
INT_PTR routeAdd(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return openAddDialog(hDlg, lParam);
    case WM_COMMAND:
      if (AddDialogParams* p = addOf(hDlg))
        return command(hDlg, *p, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
      return FALSE;
    case WM_CLOSE: leave(hDlg, addOf(hDlg), 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Both procedures share one router; the kind stored in the params decides the behaviour.
INT_PTR CALLBACK ADDUSERMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return routeAdd(hDlg, message, wParam, lParam);
}

INT_PTR CALLBACK ADDUSERIMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return routeAdd(hDlg, message, wParam, lParam);
}

// The params sit on this stack; the dialog is modal, so the pointer stays valid until
// DialogBoxParamA returns.
int runAddUserDialog(HMODULE resources, HWND owner, forms::MainWindowState& main,
                     const forms::DialogTable& dialogs, AddDialogKind kind, ProgramStarter start) {
  AddDialogParams params{resources, main, dialogs, kind, std::move(start)};
  const bool list = kind == AddDialogKind::List;
  const INT_PTR r = DialogBoxParamA(resources, list ? DLG_ADDUSER : DLG_ADDUSERI, owner,
                                    list ? ADDUSERMSGPROC : ADDUSERIMSGPROC,
                                    reinterpret_cast<LPARAM>(&params));
  // DialogBoxParamA gives -1 when the dialog cannot be made; that, like Cancel, becomes 0.
  return r == 1 ? 1 : 0;
}

}  // namespace velm::win
