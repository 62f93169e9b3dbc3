/*
 * Runs the restriction pages as modal dialogs: a summary page and three detail pages (account,
 * password, connection), each backed by a page object from forms. Every dialog keeps a parameter
 * block from its caller's stack in DWLP_USER, and a router function reads it back for each
 * message. While a dialog is open, a BoxOwner makes the program's message boxes stand over it.
 * Every exit path restores the start-up directory. The summary page redraws its sections after
 * each detail page or table dialog returns, so changes to gchange show at once.
 */
#include "restriction_pages.h"

#include <optional>
#include <string>

#include "bvcalls.h"
#include "help_window.h"
#include "progress_dialog.h"
#include "resource.h"
#include "restrpages.h"

namespace velm::win {
namespace {

// The page's controls are the dialog's items.
class DialogControls : public forms::PageControls {
 public:
  explicit DialogControls(HWND hDlg) : hDlg_(hDlg) {}
  // GetDlgItemTextA copies at most 255 characters plus the terminator and returns the count
  // without the terminator, so longer texts come back cut to 255 characters.
  std::string text(int id) const override {
    char buffer[256] = "";
    const UINT n = GetDlgItemTextA(hDlg_, id, buffer, sizeof buffer);
    return std::string(buffer, n);
  }
  void setText(int id, const std::string& text) override { SetDlgItemTextA(hDlg_, id, text.c_str()); }
  bool checked(int id) const override { return IsDlgButtonChecked(hDlg_, id) == BST_CHECKED; }
  void setChecked(int id, bool on) override { CheckDlgButton(hDlg_, id, on ? BST_CHECKED : BST_UNCHECKED); }
  void enable(int id, bool on) override { EnableWindow(GetDlgItem(hDlg_, id), on ? TRUE : FALSE); }

 private:
  HWND hDlg_;
};

void restoreHome(const VelmoranState& state) {
  // An empty HomeDir leaves the current directory as it is.
  if (!state.HomeDir.empty()) SetCurrentDirectoryA(state.HomeDir.c_str());
}

// ---- The detail pages: one router for the three.

enum class Detail { Account, Password, Connection };

// Lives on runDetail's stack for the whole modal dialog. openDetail emplaces exactly one of the
// three page optionals, matching kind, so at most one is ever set.
struct DetailParams {
  HMODULE resources;
  forms::CommandContext& ctx;
  Detail kind;
  std::optional<DialogControls> controls;
  std::optional<forms::AccountPage> account;
  std::optional<forms::PasswordPage> password;
  std::optional<forms::ConnectionPage> connection;
  std::optional<BoxOwner> owner;
  // Null until openDetail has emplaced the page; routeDetail uses this to ignore commands that
  // arrive before then.
  forms::DetailPage* page() {
    if (account) return &*account;
    if (password) return &*password;
    if (connection) return &*connection;
    return nullptr;
  }
};

DetailParams* detailOf(HWND hDlg) {
  return reinterpret_cast<DetailParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

// The connections the server in use supports; 0 when it cannot say.
uint16_t serverConnections(const VelmoranState& state) {
  uint16_t max = 0;
  // Any nonzero status from the call gives 0, the same as a server that reports no figure.
  if (BVGETFILESERVERINFORMATION(state.gconn, nullptr, nullptr, nullptr, nullptr, &max, nullptr,
                                 nullptr) != 0)
    return 0;
  return max;
}

INT_PTR openDetail(HWND hDlg, LPARAM lParam) {
  auto* p = reinterpret_cast<DetailParams*>(lParam);
  // Stored first, so detailOf finds the block for any message the dialog receives while the page
  // is being built.
  SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
  VelmoranState& state = p->ctx.main.state;
  // Taken before the page opens, so a message box raised by open() already stands over this
  // dialog.
  p->owner.emplace(state.messageBoxes, hDlg);
  // Must exist before the page is emplaced, because the page is given a reference to it.
  p->controls.emplace(hDlg);
  const int16_t item = state.menuItem;
  switch (p->kind) {
    case Detail::Account:
      p->account.emplace(*p->controls, state.messageBoxes, item);
      p->account->open(state.gchange);
      break;
    case Detail::Password:
      p->password.emplace(*p->controls, state.messageBoxes, item);
      p->password->open(state.gchange);
      break;
    case Detail::Connection:
      p->connection.emplace(*p->controls, state.messageBoxes, item);
      p->connection->open(state.gchange, serverConnections(state));
      break;
  }
  centreOnOwner(hDlg);
  return TRUE;
}

void detailOk(HWND hDlg, DetailParams& p) {
  CHANGES& g = p.ctx.main.state.gchange;
  // The page is picked by which optional is set; when neither account nor password is set,
  // connection is used. A false result leaves the dialog open, so the user can correct the fields.
  const bool ok = p.account ? p.account->ok(g) : p.password ? p.password->ok(g) : p.connection->ok(g);
  if (!ok) return;
  restoreHome(p.ctx.main.state);
  EndDialog(hDlg, 1);
}

void detailCancel(HWND hDlg) {
  // p can be null for a close that comes before WM_INITDIALOG has stored the block; the dialog
  // still ends with 0.
  if (DetailParams* p = detailOf(hDlg)) restoreHome(p->ctx.main.state);
  EndDialog(hDlg, 0);
}

// Only edit-change and button-click notices reach the page; other notification codes are dropped.
// Since only one page is set, only one handler runs.
void detailNotice(DetailParams& p, int id, WORD code) {
  if (code == EN_CHANGE) {
    if (p.account) p.account->onEdit(id);
    if (p.password) p.password->onEdit(id);
    if (p.connection) p.connection->onEdit(id);
  } else if (code == BN_CLICKED) {
    if (p.account) p.account->onClick(id);
    if (p.password) p.password->onClick(id);
    if (p.connection) p.connection->onClick(id);
  }
}

INT_PTR routeDetail(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return openDetail(hDlg, lParam);
    case WM_COMMAND: {
      DetailParams* p = detailOf(hDlg);
      if (p == nullptr || p->page() == nullptr) return FALSE;  // still opening
      const int id = LOWORD(wParam);
      switch (id) {
        case IDOK: detailOk(hDlg, *p); return TRUE;
        case IDCANCEL: detailCancel(hDlg); return TRUE;
        case IDC_ACT_HELP:  // the Help button of all three pages
          showHelpTopic(hDlg, forms::pagesHelpContext(p->ctx.main.state.menuNumber));
          return TRUE;
        // Handled only on the password page. On the other two pages the id falls through to
        // detailNotice, like any other control.
        case IDC_PWD_CHANGE:
          if (p->password) {
            // The nested dialog can change the current directory, so it is restored before
            // returning to this page.
            forms::runDialog(p->ctx, forms::Dialog::ChangePassword);
            restoreHome(p->ctx.main.state);
            return TRUE;
          }
          break;
        default: break;
      }
      detailNotice(*p, id, HIWORD(wParam));
      return TRUE;
    }
    case WM_CLOSE: detailCancel(hDlg); return TRUE;
    default: return FALSE;
  }
}

int runDetail(HMODULE resources, HWND owner, forms::CommandContext& ctx, Detail kind) {
  // The four optionals start empty; openDetail fills them. Destruction in reverse member order
  // drops the BoxOwner first, which restores the previous message-box owner.
  DetailParams params{resources, ctx, kind, {}, {}, {}, {}, {}};
  const char* name = kind == Detail::Account ? DLG_IDDACT : kind == Detail::Password ? DLG_IDDPWD : DLG_IDDCONN;
  DLGPROC proc = kind == Detail::Account    ? IDDACTMSGPROC
                 : kind == Detail::Password ? IDDPWDMSGPROC
                                            : IDDCONNMSGPROC;
  const INT_PTR r = DialogBoxParamA(resources, name, owner, proc, reinterpret_cast<LPARAM>(&params));
  // Only EndDialog(…, 1) maps to 1; Cancel (0) and a failed DialogBoxParamA (-1) both give 0.
  return r == 1 ? 1 : 0;
}

// ---- The summary page

struct SummaryParams {
  HMODULE resources;
  forms::CommandContext& ctx;
  std::optional<BoxOwner> owner;
};

SummaryParams* summaryOf(HWND hDlg) {
  return reinterpret_cast<SummaryParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

INT_PTR openSummaryPage(HWND hDlg, LPARAM lParam) {
  auto* p = reinterpret_cast<SummaryParams*>(lParam);
  SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
  VelmoranState& state = p->ctx.main.state;
  p->owner.emplace(state.messageBoxes, hDlg);
  centreOnOwner(hDlg);
  // The caption comes from openSummary, which is called once per opening.
  SetWindowTextA(hDlg, forms::openSummary(state).c_str());
  for (int id : forms::summaryControlsOff(state.menuItem)) EnableWindow(GetDlgItem(hDlg, id), FALSE);
  // Output defaults to the screen each time the page opens.
  CheckRadioButton(hDlg, IDC_SUM_FILE, IDC_SUM_SCREEN, IDC_SUM_SCREEN);
  refreshIDDTEMPL(hDlg, state.gchange);
  return TRUE;
}

// A dialog of the table, then the summary drawn again.
void openFromSummary(HWND hDlg, SummaryParams& p, forms::Dialog dialog) {
  forms::runDialog(p.ctx, dialog);
  restoreHome(p.ctx.main.state);
  refreshIDDTEMPL(hDlg, p.ctx.main.state.gchange);
}

void summaryOk(HWND hDlg, SummaryParams& p) {
  VelmoranState& state = p.ctx.main.state;
  const bool screen = IsDlgButtonChecked(hDlg, IDC_SUM_SCREEN) == BST_CHECKED;
  // The callback switches menuItem to IDM_ERRORREPORT only while the viewer runs, then puts the
  // caller's value back, so later code still sees the original menu item.
  forms::summaryOk(state, screen, [&p, &state] {
    const int16_t menuItem = state.menuItem;
    state.menuItem = IDM_ERRORREPORT;  // the viewer shows the error log, for that time
    forms::runDialog(p.ctx, forms::Dialog::Viewer);
    state.menuItem = menuItem;
  });
  restoreHome(state);
  // The page closes with 1 whatever summaryOk did.
  EndDialog(hDlg, 1);
}

INT_PTR routeSummary(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return openSummaryPage(hDlg, lParam);
    case WM_COMMAND: {
      SummaryParams* p = summaryOf(hDlg);
      if (p == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_SUM_ACCOUNTBTN:
          // The result of runDetail is ignored; the summary is redrawn even after Cancel.
          runDetail(p->resources, hDlg, p->ctx, Detail::Account);
          refreshIDDTEMPL(hDlg, p->ctx.main.state.gchange);
          return TRUE;
        case IDC_SUM_PASSWORDBTN:
          runDetail(p->resources, hDlg, p->ctx, Detail::Password);
          refreshIDDTEMPL(hDlg, p->ctx.main.state.gchange);
          return TRUE;
        case IDC_SUM_CONNBTN:
          runDetail(p->resources, hDlg, p->ctx, Detail::Connection);
          refreshIDDTEMPL(hDlg, p->ctx.main.state.gchange);
          return TRUE;
        case IDC_SUM_VOLUMEBTN: openFromSummary(hDlg, *p, forms::Dialog::Volumes); return TRUE;
        case IDC_SUM_GROUPBTN: openFromSummary(hDlg, *p, forms::Dialog::Groups); return TRUE;
        case IDC_SUM_HOMEBTN: openFromSummary(hDlg, *p, forms::Dialog::HomeDirectory); return TRUE;
        case IDC_SUM_LOGINBTN: openFromSummary(hDlg, *p, forms::Dialog::LoginScript); return TRUE;
        case IDC_SUM_BATCHBTN: openFromSummary(hDlg, *p, forms::Dialog::BatchFile); return TRUE;
        case IDC_SUM_USETEMPL: openFromSummary(hDlg, *p, forms::Dialog::SelectTemplate); return TRUE;
        case IDOK: summaryOk(hDlg, *p); return TRUE;
        case IDCANCEL:
          restoreHome(p->ctx.main.state);
          EndDialog(hDlg, 0);
          return TRUE;
        case IDC_SUM_HELP:
          showHelpTopic(hDlg, forms::pagesHelpContext(p->ctx.main.state.menuNumber));
          return TRUE;
        default: return FALSE;
      }
    }
    case WM_CLOSE:
      // As with the detail pages, p is null only before WM_INITDIALOG.
      if (SummaryParams* p = summaryOf(hDlg)) restoreHome(p->ctx.main.state);
      EndDialog(hDlg, 0);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

BoxOwner::BoxOwner(MessageBoxes* boxes, HWND window)
    : boxes_(dynamic_cast<Win32MessageBoxes*>(boxes)) {
  if (boxes_ == nullptr) return;
  // Owners nest last-in, first-out. For example, the summary sets its own window; a detail page
  // then sets its window; when the detail's BoxOwner is destroyed, the owner goes back to the
  // summary window.
  previous_ = boxes_->owner();
  boxes_->setOwner(window);
}

BoxOwner::~BoxOwner() {
  if (boxes_ != nullptr) boxes_->setOwner(previous_);
}

void refreshIDDTEMPL(HWND hDlg, const CHANGES& g) {
  const forms::SummaryView v = forms::summaryView(g);
  // Text sections are set first, then each of the two list boxes is emptied and refilled in the
  // order of its lines.
  for (const auto& [id, text] : v.texts) SetDlgItemTextA(hDlg, id, text.c_str());
  for (const auto& [id, lines] : {std::make_pair(IDC_SUM_VOLUMES, &v.volumes),
                                  std::make_pair(IDC_SUM_GROUPS, &v.groups)}) {
    SendDlgItemMessageA(hDlg, id, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : *lines)
      SendDlgItemMessageA(hDlg, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

int runRestrictionPages(HMODULE resources, HWND owner, forms::CommandContext& ctx) {
  SummaryParams params{resources, ctx, {}};
  // templateSummary decides on menuItem whether the DLG_IDDTEMPL_2 resource is used in place of
  // DLG_IDDTEMPL.
  const char* name = forms::templateSummary(ctx.main.state.menuItem) ? DLG_IDDTEMPL_2 : DLG_IDDTEMPL;
  const INT_PTR r =
      DialogBoxParamA(resources, name, owner, IDDTEMPLMSGPROC, reinterpret_cast<LPARAM>(&params));
  return r == 1 ? 1 : 0;
}

INT_PTR CALLBACK IDDTEMPLMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return routeSummary(hDlg, message, wParam, lParam);
}
// The three detail procedures are identical. They are separate only because each dialog resource
// is registered under its own procedure name; routeDetail tells the pages apart by
// DetailParams::kind.
INT_PTR CALLBACK IDDACTMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return routeDetail(hDlg, message, wParam, lParam);
}
INT_PTR CALLBACK IDDPWDMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return routeDetail(hDlg, message, wParam, lParam);
}
INT_PTR CALLBACK IDDCONNMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return routeDetail(hDlg, message, wParam, lParam);
}

}  // namespace velm::win
