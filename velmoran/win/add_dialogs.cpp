#include "add_dialogs.h"

#include <initializer_list>
#include <memory>
#include <string>

#include "adddlg.h"
#include "errmsg.h"
#include "fileio.h"
#include "help_window.h"
#include "msgbox.h"
#include "progress_dialog.h"
#include "rawfile.h"
#include "resource.h"
#include "strings_ids.h"
#include "templfile.h"
#include "texts.h"
#include "useralg.h"

namespace velm::win {
namespace {

constexpr int kAddHelp = 400;
constexpr int kAlgorithmHelp = 407;

struct AddDialogParams {
  HMODULE resources;
  forms::MainWindowState& main;
  const forms::DialogTable& dialogs;
  AddDialogKind kind;
  ProgramStarter start;
  bool filling = false;  // the dialog sets its own fields: their notices are not entries
};

AddDialogParams* addOf(HWND hDlg) {
  return reinterpret_cast<AddDialogParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

VelmoranState& stateOf(AddDialogParams& p) { return p.main.state; }

std::string controlText(HWND hDlg, int id) {
  const int n = GetWindowTextLengthA(GetDlgItem(hDlg, id));
  std::string text(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
  const auto got = static_cast<int>(GetDlgItemTextA(hDlg, id, text.data(), static_cast<int>(text.size())));
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

void enable(HWND hDlg, int id, bool on) { EnableWindow(GetDlgItem(hDlg, id), on ? TRUE : FALSE); }
bool checked(HWND hDlg, int id) { return IsDlgButtonChecked(hDlg, id) == BST_CHECKED; }

// Checks `chosen` of a radio group and clears the others (the groups' ids are not ranges).
void selectRadio(HWND hDlg, std::initializer_list<int> group, int chosen) {
  for (int id : group) CheckDlgButton(hDlg, id, id == chosen ? BST_CHECKED : BST_UNCHECKED);
}

void showBox(AddDialogParams& p, const std::string& text) {
  messageBox(stateOf(p).messageBoxes, text, IDS_ERROR, MbIcon::Information);
}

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
  forms::AddOptions o;
  o.gaccounts = checked(hDlg, IDC_ADD_BYUSERNAME) ? 1 : 0;
  o.gpassword = checked(hDlg, IDC_ADD_PWSUPPLIED) ? 2 : (checked(hDlg, IDC_ADD_PWSAME) ? 1 : 0);
  o.gexists = checked(hDlg, IDC_ADD_APPLYTEMPL) ? 1 : 0;
  o.grun = checked(hDlg, IDC_ADD_MOCKRUN) ? 1 : 0;
  o.gdelimiters = checked(hDlg, IDC_ADD_SPACES) ? 2 : (checked(hDlg, IDC_ADD_COMMAS) ? 1 : 0);
  o.numberSpaces = p.main.state.iniStruct.number_spaces;
  o.append = checked(hDlg, IDC_ADD_APPEND);
  return o;
}

void showSample(HWND hDlg, AddDialogParams& p) {
  SetDlgItemTextA(hDlg, IDC_ADD_SAMPLE, forms::sampleUsername(stateOf(p).userAlgorithm).c_str());
}

void algorithmControls(HWND hDlg, bool on) {
  for (int id : {IDC_ADD_ALGORITHM, IDC_ADD_SAMPLELBL, IDC_ADD_SAMPLE}) enable(hDlg, id, on);
}

void usernameControls(HWND hDlg, bool on) {
  for (int id : {IDC_ADD_USERNAME, IDC_ADD_USERNAMELBL}) enable(hDlg, id, on);
}

void passwordControls(HWND hDlg, bool on) {
  for (int id : {IDC_ADD_PASSWORD, IDC_ADD_PASSWORDLBL}) enable(hDlg, id, on);
}

void spacesControls(HWND hDlg, AddDialogParams& p, bool on) {
  enable(hDlg, IDC_ADD_NUMSPACESLBL, on);
  enable(hDlg, IDC_ADD_NUMSPACES, on);
  const int16_t spaces = stateOf(p).iniStruct.number_spaces;
  if (on) {
    p.filling = true;
    SetDlgItemTextA(hDlg, IDC_ADD_NUMSPACES, std::to_string(spaces).c_str());
    p.filling = false;
  }
  enable(hDlg, IDOK, !on || spaces > 0);
}

// The combo box of template titles as the template reader fills it (it sorts itself).
class ComboTitles : public TemplList {
 public:
  explicit ComboTitles(HWND combo) : combo_(combo) {}
  void addString(const std::string& title) override {
    SendMessageA(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
  }
  int findString(const std::string& prefix) const override {
    const LRESULT k = SendMessageA(combo_, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(prefix.c_str()));
    return k == CB_ERR ? -1 : static_cast<int>(k);
  }

 private:
  HWND combo_;
};

class QuietBoxes : public MessageBoxes {
 public:
  MbAnswer show(const std::string&, const std::string&, MbIcon, MbButtons buttons) override {
    return cautiousAnswer(buttons);
  }
};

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
  if (state.gchange.title[0] != '\0')
    k = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(state.gchange.title));
  SendMessageA(combo, CB_SETCURSEL, k == CB_ERR ? 0 : static_cast<WPARAM>(k), 0);
}

INT_PTR openAddDialog(HWND hDlg, LPARAM lParam) {
  auto* p = reinterpret_cast<AddDialogParams*>(lParam);
  SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
  VelmoranState& state = stateOf(*p);
  const bool list = p->kind == AddDialogKind::List;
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
    SendDlgItemMessageA(hDlg, IDC_ADD_LISTFILE, EM_LIMITTEXT, 127, 0);
    enable(hDlg, IDC_ADD_EDITLIST, false);
  } else {
    state.current_user = USERINFO{};
    state.current_data = USERDATA{};
    fillTemplates(hDlg, *p);
    for (int id : {IDC_ADD_LASTNAME, IDC_ADD_FIRSTNAME, IDC_ADD_MIDDLENAME, IDC_ADD_PASSWORD})
      SendDlgItemMessageA(hDlg, id, EM_LIMITTEXT, 79, 0);
    SendDlgItemMessageA(hDlg, IDC_ADD_USERNAME, EM_LIMITTEXT, forms::kIndividualUsernameLimit, 0);
    usernameControls(hDlg, o.gaccounts == 1);
    passwordControls(hDlg, o.gpassword == 2);
  }
  p->filling = false;
  centreOnOwner(hDlg);
  return TRUE;
}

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
  enable(hDlg, IDOK, entry == forms::NumberEntry::Ok);
}

void editListFile(HWND hDlg, AddDialogParams& p) {
  const std::string name = forms::editFileName(controlText(hDlg, IDC_ADD_LISTFILE));
  const forms::EditProbe probe = forms::probeEditFile(name);
  if (probe.outcome == forms::EditOpen::Failed) {
    showBox(p, probe.message);
    return;
  }
  if (probe.outcome == forms::EditOpen::AskCreate) {
    if (messageBox(stateOf(p).messageBoxes, probe.message, IDS_CREATE, MbIcon::Question,
                   MbButtons::YesNo) != MbAnswer::Yes)
      return;
    const std::string failure = forms::createEditFile(name);
    if (!failure.empty()) {
      showBox(p, failure);
      return;
    }
  }
  p.start(forms::editorCommandLine(name));
}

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

void chooseAlgorithm(HWND hDlg, AddDialogParams& p) {
  openFromTable(p, forms::Dialog::UserAlgorithm);
  showSample(hDlg, p);
}

void leave(HWND hDlg, AddDialogParams* p, INT_PTR result) {
  if (p != nullptr && result == 0 && !stateOf(*p).HomeDir.empty())
    SetCurrentDirectoryA(stateOf(*p).HomeDir.c_str());
  EndDialog(hDlg, result);
}

void accept(HWND hDlg, AddDialogParams& p) {
  const forms::AddOptions o = readOptions(hDlg, p);
  if (p.kind == AddDialogKind::List) {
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
    if (o.gaccounts == 1) e.username = controlText(hDlg, IDC_ADD_USERNAME);
    if (o.gpassword == 2) e.password = controlText(hDlg, IDC_ADD_PASSWORD);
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

// ---- DLG_USERALG.

struct AlgorithmParams {
  HMODULE resources;
  forms::MainWindowState& main;
  std::unique_ptr<forms::UserAlgorithmForm> form;
  bool filling = false;
};

AlgorithmParams* algOf(HWND hDlg) {
  return reinterpret_cast<AlgorithmParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

struct FieldControl {
  forms::AlgField field;
  int edit, up, down;
};
constexpr FieldControl kFields[] = {
    {forms::AlgField::FirstChars, IDC_ALG_FIRSTCHARS, IDC_ALG_FIRSTCHARS_UP, IDC_ALG_FIRSTCHARS_DOWN},
    {forms::AlgField::MiddleChars, IDC_ALG_MIDDLECHARS, IDC_ALG_MIDDLECHARS_UP, IDC_ALG_MIDDLECHARS_DOWN},
    {forms::AlgField::LastChars, IDC_ALG_LASTCHARS, IDC_ALG_LASTCHARS_UP, IDC_ALG_LASTCHARS_DOWN},
    {forms::AlgField::FirstOrder, IDC_ALG_FIRSTORDER, IDC_ALG_FIRSTORDER_UP, IDC_ALG_FIRSTORDER_DOWN},
    {forms::AlgField::MiddleOrder, IDC_ALG_MIDDLEORDER, IDC_ALG_MIDDLEORDER_UP, IDC_ALG_MIDDLEORDER_DOWN},
    {forms::AlgField::LastOrder, IDC_ALG_LASTORDER, IDC_ALG_LASTORDER_UP, IDC_ALG_LASTORDER_DOWN},
};
constexpr int kReplaceButtons[] = {IDC_ALG_REPLFIRST, IDC_ALG_REPLMIDDLE, IDC_ALG_REPLLAST};

void showExamples(HWND hDlg, AlgorithmParams& p) {
  SetDlgItemTextA(hDlg, IDC_ALG_USERNAME2, p.form->twoPartText().c_str());
  SetDlgItemTextA(hDlg, IDC_ALG_USERNAME3, p.form->threePartText().c_str());
  enable(hDlg, IDOK, p.form->valid());
}

void showCode(HWND hDlg, AlgorithmParams& p) {
  p.filling = true;
  for (const FieldControl& f : kFields)
    SetDlgItemTextA(hDlg, f.edit, p.form->fieldText(f.field).c_str());
  selectRadio(hDlg, {IDC_ALG_REPLFIRST, IDC_ALG_REPLMIDDLE, IDC_ALG_REPLLAST},
              kReplaceButtons[static_cast<int>(p.form->replaced())]);
  p.filling = false;
  showExamples(hDlg, p);
}

INT_PTR openAlgorithm(HWND hDlg, LPARAM lParam) {
  auto* p = reinterpret_cast<AlgorithmParams*>(lParam);
  SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
  p->form = std::make_unique<forms::UserAlgorithmForm>(p->main.state);
  for (const FieldControl& f : kFields) SendDlgItemMessageA(hDlg, f.edit, EM_LIMITTEXT, 1, 0);
  showCode(hDlg, *p);
  centreOnOwner(hDlg);
  return TRUE;
}

void fieldChanged(HWND hDlg, AlgorithmParams& p, const FieldControl& f) {
  if (p.filling) return;
  const forms::NumberEntry entry = p.form->editField(f.field, controlText(hDlg, f.edit));
  if (entry == forms::NumberEntry::NotNumber || entry == forms::NumberEntry::OutOfRange) {
    p.filling = true;
    SetDlgItemTextA(hDlg, f.edit, "");
    p.filling = false;
    messageBox(p.main.state.messageBoxes,
               forms::numberEntryMessage(entry, forms::UserAlgorithmForm::low(f.field),
                                         forms::UserAlgorithmForm::high(f.field)),
               IDS_ERROR, MbIcon::Information);
    return;
  }
  showExamples(hDlg, p);
}

void arrow(HWND hDlg, AlgorithmParams& p, const FieldControl& f, int delta) {
  // The field's change notice updates the code.
  SetDlgItemTextA(hDlg, f.edit, p.form->step(f.field, delta).c_str());
  SetFocus(GetDlgItem(hDlg, f.edit));
}

void drawArrow(AlgorithmParams& p, const DRAWITEMSTRUCT& item) {
  bool up = false;
  for (const FieldControl& f : kFields)
    if (static_cast<int>(item.CtlID) == f.up) up = true;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const char* name = up ? (pressed ? BMP_UPARROW_H : BMP_UPARROW)
                        : (pressed ? BMP_DOWNARROW_H : BMP_DOWNARROW);
  HBITMAP bitmap = LoadBitmapA(p.resources, name);
  if (bitmap == nullptr) return;
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(item.hDC);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const RECT& r = item.rcItem;
  SetStretchBltMode(item.hDC, COLORONCOLOR);
  StretchBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0,
             info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

bool algorithmCommand(HWND hDlg, AlgorithmParams& p, int id, WORD notice) {
  for (const FieldControl& f : kFields) {
    if (id == f.edit) {
      if (notice == EN_CHANGE) fieldChanged(hDlg, p, f);
      return true;
    }
    if (id == f.up || id == f.down) {
      if (notice == BN_CLICKED || notice == BN_DOUBLECLICKED) arrow(hDlg, p, f, id == f.up ? 1 : -1);
      return true;
    }
  }
  for (int k = 0; k < 3; ++k) {
    if (id == kReplaceButtons[k]) {
      if (notice == BN_CLICKED && !p.filling) {
        p.form->chooseReplaced(static_cast<forms::AlgPart>(k));
        showExamples(hDlg, p);
      }
      return true;
    }
  }
  switch (id) {
    case IDC_ALG_NEXT:
      p.form->next();
      SetDlgItemTextA(hDlg, IDC_ALG_USERNAME2, p.form->twoPartText().c_str());
      SetDlgItemTextA(hDlg, IDC_ALG_USERNAME3, p.form->threePartText().c_str());
      return true;
    case IDC_ALG_STANDARD:
      p.form->standard();
      showCode(hDlg, p);
      return true;
    case IDOK:
      if (!p.form->valid()) return true;  // OK is offered for a valid code only
      p.form->accept();
      EndDialog(hDlg, 1);
      return true;
    case IDCANCEL:
      p.form->cancel();
      EndDialog(hDlg, 0);
      return true;
    case IDC_ALG_HELP: showHelpTopic(hDlg, kAlgorithmHelp); return true;
    default: return false;
  }
}

}  // namespace

void startProgramShown(const std::string& commandLine) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  std::string line = commandLine;
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                     &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

INT_PTR CALLBACK ADDUSERMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return routeAdd(hDlg, message, wParam, lParam);
}

INT_PTR CALLBACK ADDUSERIMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return routeAdd(hDlg, message, wParam, lParam);
}

INT_PTR CALLBACK USERALGMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return openAlgorithm(hDlg, lParam);
    case WM_COMMAND:
      if (AlgorithmParams* p = algOf(hDlg))
        return algorithmCommand(hDlg, *p, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
      return FALSE;
    case WM_DRAWITEM:
      if (AlgorithmParams* p = algOf(hDlg)) {
        drawArrow(*p, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      if (AlgorithmParams* p = algOf(hDlg)) p->form->cancel();
      EndDialog(hDlg, 0);
      return TRUE;
    default: return FALSE;
  }
}

int runAddUserDialog(HMODULE resources, HWND owner, forms::MainWindowState& main,
                     const forms::DialogTable& dialogs, AddDialogKind kind, ProgramStarter start) {
  AddDialogParams params{resources, main, dialogs, kind, std::move(start)};
  const bool list = kind == AddDialogKind::List;
  const INT_PTR r = DialogBoxParamA(resources, list ? DLG_ADDUSER : DLG_ADDUSERI, owner,
                                    list ? ADDUSERMSGPROC : ADDUSERIMSGPROC,
                                    reinterpret_cast<LPARAM>(&params));
  return r == 1 ? 1 : 0;
}

int runUserAlgorithmDialog(HMODULE resources, HWND owner, forms::MainWindowState& main) {
  AlgorithmParams params{resources, main, nullptr};
  const INT_PTR r = DialogBoxParamA(resources, DLG_USERALG, owner, USERALGMSGPROC,
                                    reinterpret_cast<LPARAM>(&params));
  return r == 1 ? 1 : 0;
}

}  // namespace velm::win
