/*
 * Runs the selection-criteria dialogs (group, three date dialogs, restriction choice, delete
 * confirmation, user selection and password change) as modal dialogs over a DialogHost. Each run
 * function builds a parameter block on its stack and passes it to run. The init handler stores the
 * block with keepDialogData, and later handlers get it back with dialogData. The decisions
 * (validation, captions, help contexts, user search, delete commands) are made in forms; these
 * procedures only read and write controls and route the results. The user-selection dialog pumps
 * its own messages during a search, so it keeps flags that guard re-entry and a close that happens
 * mid-search.
 */
#include "selcrit_dialogs.h"

#include <ctime>

#include "help_window.h"
#include "progress_dialog.h"
#include "resource.h"
#include "selection.h"
#include "texts.h"

namespace velm::win {
namespace {

// Every dialog here keeps its host (and its own working state) in DWLP_USER.
struct Params {
  // A copy of the caller's host, which supplies the owner window, the resources and the shared
  // state.
  DialogHost host;
};

// params must outlive the modal loop, which it does because each caller keeps it on its stack. A
// result of 1 gives 1; Cancel, close and a failed DialogBoxParamA (-1) give 0.
int run(const DialogHost& host, const char* name, DLGPROC proc, Params& params) {
  const INT_PTR r = DialogBoxParamA(host.resources, name, host.owner, proc,
                                    reinterpret_cast<LPARAM>(&params));
  return r == 1 ? 1 : 0;
}

void help(HWND hDlg, int context) { showHelpTopic(hDlg, context); }

// ---- DLG_CR_GROUP

class ComboList : public DialogList {
 public:
  ComboList(HWND dialog, int id) : dialog_(dialog), id_(id) {}
  void addString(const std::string& name) override {
    SendDlgItemMessageA(dialog_, id_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  void selectString(const std::string& name) override {
    // A start index of -1 searches the whole combo box; CB_SELECTSTRING selects the first entry
    // that begins with name, ignoring case.
    SendDlgItemMessageA(dialog_, id_, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(name.c_str()));
  }

 private:
  HWND dialog_;
  int id_;
};

INT_PTR groupInit(HWND hDlg, LPARAM lParam) {
  Params* p = keepDialogData<Params>(hDlg, lParam);
  centreOnOwner(hDlg);
  ComboList groups(hDlg, IDC_CRGROUP_GROUPS);
  // The group names are added through the ComboList adaptor, so the combo box gets them in the
  // order getAllGroupNames delivers them.
  getAllGroupNames(p->host.state(), groups, kComboAddString);
  return TRUE;
}

void groupOk(HWND hDlg) {
  Params* p = dialogData<Params>(hDlg);
  const forms::Notice n = forms::acceptGroup(p->host.state(), itemText(hDlg, IDC_CRGROUP_GROUPS));
  // A non-empty notice is shown and the dialog stays open so the choice can be corrected.
  if (!n.empty()) {
    showNotice(p->host, n);
    return;
  }
  EndDialog(hDlg, 1);
}

// ---- the date dialogs

struct DateParams : Params {
  // Selects which date rules, help topic and resource apply; it is set by runDateDialog before the
  // dialog opens.
  forms::DateDialog kind;
};

// Kept in month, day, year order. This is the same order as todayFields returns and dateFields
// reads, so index k names the same field in all three.
constexpr int kDateFields[] = {IDC_CRDATE_MONTH, IDC_CRDATE_DAY, IDC_CRDATE_YEAR};

std::array<std::string, 3> dateFields(HWND hDlg) {
  return {itemText(hDlg, IDC_CRDATE_MONTH), itemText(hDlg, IDC_CRDATE_DAY), itemText(hDlg, IDC_CRDATE_YEAR)};
}

void dateFieldNotice(HWND hDlg, int id) {
  auto* p = dialogData<DateParams>(hDlg);
  // Null only before dateInit has stored the block.
  if (p == nullptr) return;
  // Any id other than month or day is treated as the year.
  const forms::DateField field = id == IDC_CRDATE_MONTH ? forms::DateField::Month
                                 : id == IDC_CRDATE_DAY ? forms::DateField::Day
                                                        : forms::DateField::Year;
  const forms::DateFieldCheck check = forms::checkDateField(p->kind, field, itemText(hDlg, id));
  if (check.cleared) setItemText(hDlg, id, "");  // its own notice then updates OK
  // OK is recomputed from all three fields, not just the one that changed, after any clearing.
  enableItem(hDlg, IDOK, forms::dateOkEnabled(dateFields(hDlg)));
  // The notice comes after OK is updated, so the button state is already correct while the box is
  // up.
  if (!check.notice.empty()) showNotice(p->host, check.notice);
}

INT_PTR dateInit(HWND hDlg, LPARAM lParam) {
  // Stored before the fields are filled, so the EN_CHANGE each setItemText causes below already
  // runs dateFieldNotice and sets OK.
  keepDialogData<DateParams>(hDlg, lParam);
  centreOnOwner(hDlg);
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  // If localtime fails, today stays all zero and todayFields formats that.
  if (const std::tm* t = std::localtime(&now)) today = *t;
  const std::array<std::string, 3> fields = forms::todayFields(today);
  for (std::size_t k = 0; k < 3; ++k) setItemText(hDlg, kDateFields[k], fields[k]);
  return TRUE;
}

void dateOk(HWND hDlg) {
  auto* p = dialogData<DateParams>(hDlg);
  const forms::Notice n = forms::acceptDate(p->host.state(), dateFields(hDlg));
  if (!n.empty()) {
    showNotice(p->host, n);
    return;
  }
  EndDialog(hDlg, 1);
}

INT_PTR dateRoute(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return dateInit(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_CRDATE_MONTH:
        case IDC_CRDATE_DAY:
        case IDC_CRDATE_YEAR:
          // Both typing and leaving a field run the check; every other notice from these edits is
          // swallowed with TRUE.
          if (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == EN_KILLFOCUS)
            dateFieldNotice(hDlg, LOWORD(wParam));
          return TRUE;
        case IDOK: dateOk(hDlg); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        case IDC_CRDATE_HELP:
          if (auto* p = dialogData<DateParams>(hDlg))
            help(hDlg, forms::dateHelpContext(p->kind, p->host.state().menuItem));
          return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

// ---- DLG_GC_RESTR

INT_PTR restrInit(HWND hDlg, LPARAM lParam) {
  Params* p = keepDialogData<Params>(hDlg, lParam);
  centreOnOwner(hDlg);
  // Called before the caption is built, so the caption reflects whatever state
  // openRestrictionChoice prepares.
  forms::openRestrictionChoice(p->host.state());
  SetWindowTextA(hDlg, forms::restrictionChoiceCaption(p->host.state()).c_str());
  // Screen output is the default each time.
  CheckRadioButton(hDlg, IDC_GCRESTR_SCREEN, IDC_GCRESTR_FILE, IDC_GCRESTR_SCREEN);
  return TRUE;
}

void restrTickAll(HWND hDlg, bool on) {
  for (int id : forms::restrictionBoxes()) tick(hDlg, id, on);
}

void restrOk(HWND hDlg) {
  Params* p = dialogData<Params>(hDlg);
  std::array<bool, 14> ticked{};
  // Each flag k is the tick state of restrictionBoxes()[k], so acceptRestrictionChoice gets them
  // in that list's order.
  for (std::size_t k = 0; k < ticked.size(); ++k) ticked[k] = isTicked(hDlg, forms::restrictionBoxes()[k]);
  // The last argument is true when the file radio button, not the screen one, is chosen.
  forms::acceptRestrictionChoice(p->host.state(), ticked, isTicked(hDlg, IDC_GCRESTR_FILE));
  EndDialog(hDlg, 1);
}

// ---- DLG_GC_SURE

INT_PTR sureInit(HWND hDlg, LPARAM lParam) {
  keepDialogData<Params>(hDlg, lParam);
  centreOnOwner(hDlg);
  // The mock radio button is the default, so deleting needs an explicit choice.
  CheckRadioButton(hDlg, IDC_GCSURE_DELETE, IDC_GCSURE_MOCK, IDC_GCSURE_MOCK);
  return TRUE;
}

void sureOk(HWND hDlg) {
  Params* p = dialogData<Params>(hDlg);
  forms::acceptSure(p->host.state(), isTicked(hDlg, IDC_GCSURE_DELETE));
  EndDialog(hDlg, 1);
}

// ---- DLG_SELUSER

struct SelectUserParams : Params {
  // True while searchUsers runs. selUserGo checks it, so Search or a double-click that arrives
  // through the pump cannot start a second search inside the first.
  bool searching = false;
  // Set when the dialog is closed during a search, so search() leaves the controls alone after
  // searchUsers returns.
  bool closing = false;
};

void setButtonText(HWND hDlg, SelectUserParams& p) {
  setItemText(hDlg, IDOK,
              forms::selectUserButtonText(itemText(hDlg, IDC_SELUSER_NAME), p.host.state().menuItem));
}

INT_PTR selUserInit(HWND hDlg, LPARAM lParam) {
  keepDialogData<SelectUserParams>(hDlg, lParam);
  centreOnOwner(hDlg);
  setItemText(hDlg, IDC_SELUSER_NAME, "");
  setItemText(hDlg, IDOK, loadText(IDS_SEARCH));  // after the field's own notice
  enableItem(hDlg, IDC_SELUSER_STOP, false);
  return TRUE;
}

// The dialog's messages while a search runs, so that Stop and Close get through.
void pumpDialog(HWND hDlg) {
  MSG msg;
  // Drains every waiting message for all windows of the thread, not only this dialog, so the rest
  // of the program keeps painting during a search.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit is posted again so the outer message loop still sees it, and pumping stops at
      // once.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    // IsDialogMessageA gives the dialog its keyboard handling (Tab, Enter, Escape) while the modal
    // loop is blocked.
    if (!IsDialogMessageA(hDlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

void search(HWND hDlg, SelectUserParams& p, const std::string& pattern) {
  p.searching = true;
  enableItem(hDlg, IDC_SELUSER_STOP, true);
  // Earlier results are dropped before the new search adds names one by one.
  SendDlgItemMessageA(hDlg, IDC_SELUSER_RESULTS, LB_RESETCONTENT, 0, 0);
  const forms::Notice n = forms::searchUsers(
      p.host.state(), pattern,
      [&](const std::string& name) {
        SendDlgItemMessageA(hDlg, IDC_SELUSER_RESULTS, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(name.c_str()));
      },
      [&] { pumpDialog(hDlg); });
  p.searching = false;
  // After a close, nothing more is done to the dialog and any notice is not shown.
  if (p.closing) return;
  enableItem(hDlg, IDC_SELUSER_STOP, false);
  if (!n.empty()) showNotice(p.host, n);
}

void deleteUser(HWND hDlg, SelectUserParams& p, const std::string& name) {
  VelmoranState& state = p.host.state();
  const std::optional<std::string> command = forms::deleteUserCommand(name);
  if (!command) {
    messageBox(state.messageBoxes, IDS_ERROR_CALLING_WINMASSMODE, IDS_ERROR, MbIcon::Information);
    return;
  }
  // The command is passed to the progress dialog through state.str.
  state.str = *command;
  const std::optional<int32_t> result =
      runProgressDialog(p.host.resources, hDlg, state, ProgressDialog::Status);
  // No result from the progress dialog counts as failure, with code 1.
  const int32_t rc = result.value_or(1);
  const forms::Notice outcome = forms::deleteUserOutcome(rc);
  // On failure the error log is offered and the account stays in the result list.
  if (rc != 0) {
    offerErrorLog(p.host.ownedBy(hDlg), outcome);
    return;
  }
  // The deleted name is removed only on an exact, whole-string match; LB_ERR means it was not in
  // the list.
  const LRESULT k = SendDlgItemMessageA(hDlg, IDC_SELUSER_RESULTS, LB_FINDSTRINGEXACT,
                                        static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
  if (k != LB_ERR) SendDlgItemMessageA(hDlg, IDC_SELUSER_RESULTS, LB_DELETESTRING, static_cast<WPARAM>(k), 0);
  showNotice(p.host, outcome);
}

void chooseOne(HWND hDlg, SelectUserParams& p, const std::string& name, bool doubleClick) {
  const forms::SelectUserResult r = forms::chooseUser(p.host.state(), name, doubleClick);
  // A copy of the host whose owner is this dialog, for the dialogs opened from here.
  const DialogHost owned = p.host.ownedBy(hDlg);
  switch (r.step) {
    case forms::SelectUserStep::Refused: showNotice(p.host, r.notice); break;
    case forms::SelectUserStep::Failed: offerErrorLog(owned, r.notice); break;
    case forms::SelectUserStep::ShowRestrictions: openFromTable(owned, forms::Dialog::Restrictions); break;
    case forms::SelectUserStep::ConfirmDelete:
      // The account is deleted only when the confirmation notice is answered Yes.
      if (showNotice(p.host, r.notice) == MbAnswer::Yes) deleteUser(hDlg, p, name);
      break;
  }
}

// Button 1: a search for a pattern, else the one account named.
void selUserGo(HWND hDlg, const std::string& field, bool doubleClick) {
  auto* p = dialogData<SelectUserParams>(hDlg);
  // Ignored while a search is running, to avoid re-entry through pumpDialog.
  if (p == nullptr || p->searching) return;
  const std::string name = forms::selectUserName(field);
  if (name.empty()) {
    messageBox(p->host.state().messageBoxes, IDS_YOU_MUST_ENTER_USERNAME_SEARCH, IDS_ERROR,
               MbIcon::Information);
    return;
  }
  // A name with a wildcard fills the result list; any other name acts on that one account. For
  // example, a name with a wildcard runs search, while a plain name goes to chooseUser.
  if (forms::hasWildcard(name))
    search(hDlg, *p, name);
  else
    chooseOne(hDlg, *p, name, doubleClick);
}

void selUserStop(HWND hDlg) {
  auto* p = dialogData<SelectUserParams>(hDlg);
  // Clearing the shared contflag is the only thing Stop changes in the state.
  if (p != nullptr) p->host.state().contflag = 0;
  SetFocus(GetDlgItem(hDlg, IDC_SELUSER_NAME));
  enableItem(hDlg, IDC_SELUSER_STOP, false);
}

void selUserResults(HWND hDlg, WORD code) {
  auto* p = dialogData<SelectUserParams>(hDlg);
  const std::string name = selectedListText(hDlg, IDC_SELUSER_RESULTS);
  // A notice with no selected text, or one before init, is ignored.
  if (p == nullptr || name.empty()) return;
  if (code == LBN_SELCHANGE) {
    setItemText(hDlg, IDC_SELUSER_NAME, name);
    // A single click only copies the name and relabels button 1; a double click below also acts on
    // it.
    setButtonText(hDlg, *p);
  } else if (code == LBN_DBLCLK) {
    setItemText(hDlg, IDC_SELUSER_NAME, name);
    selUserGo(hDlg, name, true);
  }
}

void selUserClose(HWND hDlg) {
  auto* p = dialogData<SelectUserParams>(hDlg);
  if (p != nullptr && p->searching) {
    // EndDialog only marks the dialog to end. The search still running further up the stack
    // returns first, and closing tells it not to touch the controls.
    p->closing = true;
    p->host.state().contflag = 0;
  }
  EndDialog(hDlg, 0);
}

// ---- DLG_CHANGEPWD

void changePasswordOk(HWND hDlg) {
  Params* p = dialogData<Params>(hDlg);
  const forms::PasswordChangeResult r = forms::changePassword(
      p->host.state(), itemText(hDlg, IDC_CHPWD_NEW), itemText(hDlg, IDC_CHPWD_RETYPE));
  switch (r.outcome) {
    // On a mismatch both fields keep their text and the dialog stays open.
    case forms::PasswordChange::Mismatch: showNotice(p->host, r.notice); return;
    case forms::PasswordChange::Failed:
      // After a failure both fields are emptied and the dialog stays open for another try.
      offerErrorLog(p->host.ownedBy(hDlg), r.notice);
      setItemText(hDlg, IDC_CHPWD_NEW, "");
      setItemText(hDlg, IDC_CHPWD_RETYPE, "");
      return;
    case forms::PasswordChange::Changed:
      // The notice is shown while the dialog is still up, then the fields are emptied and the
      // dialog ends with 1.
      showNotice(p->host, r.notice);
      setItemText(hDlg, IDC_CHPWD_NEW, "");
      setItemText(hDlg, IDC_CHPWD_RETYPE, "");
      EndDialog(hDlg, 1);
      return;
  }
}

INT_PTR simpleInit(HWND hDlg, LPARAM lParam) {
  keepDialogData<Params>(hDlg, lParam);
  centreOnOwner(hDlg);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK CR_GROUPMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return groupInit(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: groupOk(hDlg); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        case IDC_CRGROUP_HELP:
          // The help context depends on the current menuItem; before init the button does nothing.
          if (Params* p = dialogData<Params>(hDlg)) help(hDlg, forms::groupHelpContext(p->host.state().menuItem));
          return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

// The three date procedures are identical. dateRoute tells them apart by DateParams::kind, set in
// runDateDialog.
INT_PTR CALLBACK CR_EXPIRMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return dateRoute(hDlg, message, wParam, lParam);
}
INT_PTR CALLBACK CR_LOGINMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return dateRoute(hDlg, message, wParam, lParam);
}
INT_PTR CALLBACK CR_TODAYMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return dateRoute(hDlg, message, wParam, lParam);
}

INT_PTR CALLBACK GC_RESTRMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return restrInit(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_GCRESTR_SELECTALL: restrTickAll(hDlg, true); return TRUE;
        case IDC_GCRESTR_CLEARALL: restrTickAll(hDlg, false); return TRUE;
        case IDOK: restrOk(hDlg); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        case IDC_GCRESTR_HELP: help(hDlg, forms::kRestrictionChoiceHelp); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK GC_SUREMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return sureInit(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: sureOk(hDlg); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        case IDC_GCSURE_HELP: help(hDlg, forms::kSureHelp); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK SELUSERMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return selUserInit(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SELUSER_NAME:
          if (HIWORD(wParam) == EN_CHANGE)
            if (auto* p = dialogData<SelectUserParams>(hDlg)) setButtonText(hDlg, *p);
          return TRUE;
        case IDC_SELUSER_RESULTS: selUserResults(hDlg, HIWORD(wParam)); return TRUE;
        case IDOK: selUserGo(hDlg, itemText(hDlg, IDC_SELUSER_NAME), false); return TRUE;
        case IDC_SELUSER_STOP: selUserStop(hDlg); return TRUE;
        case IDCANCEL: selUserClose(hDlg); return TRUE;
        case IDC_SELUSER_HELP:
          if (auto* p = dialogData<SelectUserParams>(hDlg))
            help(hDlg, forms::selectUserHelpContext(p->host.state().menuItem));
          return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: selUserClose(hDlg); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK CHANGEPWDMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return simpleInit(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: changePasswordOk(hDlg); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        case IDC_CHPWD_HELP: help(hDlg, forms::kChangePasswordHelp); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

int runGroupDialog(const DialogHost& host) {
  Params params{host};
  return run(host, DLG_CR_GROUP, CR_GROUPMSGPROC, params);
}

int runDateDialog(const DialogHost& host, forms::DateDialog dialog) {
  // Built field by field, because DateParams adds kind to Params.
  DateParams params;
  params.host = host;
  params.kind = dialog;
  switch (dialog) {
    case forms::DateDialog::Expiration: return run(host, DLG_CR_EXPIR, CR_EXPIRMSGPROC, params);
    case forms::DateDialog::Login: return run(host, DLG_CR_LOGIN, CR_LOGINMSGPROC, params);
    // Any kind other than Expiration or Login uses the today dialog.
    default: return run(host, DLG_CR_TODAY, CR_TODAYMSGPROC, params);
  }
}

int runRestrictionChoiceDialog(const DialogHost& host) {
  Params params{host};
  return run(host, DLG_GC_RESTR, GC_RESTRMSGPROC, params);
}

int runSureDialog(const DialogHost& host) {
  Params params{host};
  return run(host, DLG_GC_SURE, GC_SUREMSGPROC, params);
}

int runSelectUserDialog(const DialogHost& host) {
  SelectUserParams params;
  params.host = host;
  // The searching and closing flags start false for each run.
  return run(host, DLG_SELUSER, SELUSERMSGPROC, params);
}

int runChangePasswordDialog(const DialogHost& host) {
  Params params{host};
  return run(host, DLG_CHANGEPWD, CHANGEPWDMSGPROC, params);
}

}  // namespace velm::win
