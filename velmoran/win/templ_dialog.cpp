/*
 * Runs the template dialogs: a list of templates to edit, delete or duplicate, a duplicate-title
 * dialog opened from that list, and a dialog to choose one template. Each takes its parameter
 * block through DialogBoxParamA's lParam and keeps it in DWLP_USER. A forms object holds the list
 * and its link to the file's records. After each action that changes the list, the combo box is
 * refilled from that form's titles and selection. Editing opens the restriction pages through
 * runRestrictionPages, and each dialog holds a BoxOwner while it is open.
 */
#include "templ_dialog.h"

#include <optional>
#include <string>

#include "fileio.h"
#include "help_window.h"
#include "progress_dialog.h"
#include "resource.h"
#include "restriction_pages.h"
#include "templlist.h"

namespace velm::win {
namespace {

// The one help topic used by all three dialogs.
constexpr int kHelpTemplates = 300;

std::string itemText(HWND hDlg, int id) {
  // At most 127 characters are read; longer text is cut.
  char buffer[128] = "";
  const UINT n = GetDlgItemTextA(hDlg, id, buffer, sizeof buffer);
  return std::string(buffer, n);
}

// The titles into the combo box in the order of the list's own rule: inserted by
// position, so that the box's sort cannot put them in another order than the one the
// mapping to the file's records was built for.
void fillCombo(HWND hDlg, const std::vector<std::string>& titles, int selected) {
  SendDlgItemMessageA(hDlg, IDC_TEMPL_TITLES, CB_RESETCONTENT, 0, 0);
  for (std::size_t k = 0; k < titles.size(); ++k)
    SendDlgItemMessageA(hDlg, IDC_TEMPL_TITLES, CB_INSERTSTRING, k,
                        reinterpret_cast<LPARAM>(titles[k].c_str()));
  // A negative index leaves the combo box with no selection.
  if (selected >= 0)
    SendDlgItemMessageA(hDlg, IDC_TEMPL_TITLES, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int selection(HWND hDlg) {
  // CB_ERR (-1) when nothing is selected; that value is passed on to the form as is.
  return static_cast<int>(SendDlgItemMessageA(hDlg, IDC_TEMPL_TITLES, CB_GETCURSEL, 0, 0));
}

// ---- DLG_DUPTEMPL

struct DupParams {
  forms::MainWindowState& main;
  const forms::TemplateListForm& list;
};

INT_PTR routeDup(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages before WM_INITDIALOG, which is why p is set again from lParam there.
  auto* p = reinterpret_cast<DupParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
      p = reinterpret_cast<DupParams*>(lParam);
      centreOnOwner(hDlg);
      SetDlgItemTextA(hDlg, IDC_DUPTEMPL_TITLE, p->main.state.gchange.title);
      return TRUE;
    case WM_COMMAND:
      if (p == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK: {
          // Held only while duplicateOk runs, so its message boxes stand over this dialog and the
          // previous owner comes back afterwards.
          BoxOwner owner(p->main.state.messageBoxes, hDlg);
          // Only a result of 1 closes the dialog; any other result leaves it open for another
          // title.
          if (forms::duplicateOk(p->main.state, itemText(hDlg, IDC_DUPTEMPL_TITLE), p->list) == 1)
            EndDialog(hDlg, 1);
          return TRUE;
        }
        // Cancel and close end with 2 instead of 0. That value reaches duplicateEntry through the
        // lambda in routeList.
        case IDCANCEL: EndDialog(hDlg, 2); return TRUE;
        case IDC_DUPTEMPL_HELP: showHelpTopic(hDlg, kHelpTemplates); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 2); return TRUE;
    default: return FALSE;
  }
}

// ---- DLG_TEMPL

struct ListParams {
  HMODULE resources;
  forms::CommandContext& ctx;
  forms::TemplateListForm form;
  std::optional<BoxOwner> owner;
};

ListParams* listOf(HWND hDlg) {
  return reinterpret_cast<ListParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

// The lambda holds hDlg and a reference to the block, so it must be called only while this list
// dialog is open.
forms::SubDialog pagesOf(HWND hDlg, ListParams& p) {
  return [hDlg, &p] { return runRestrictionPages(p.resources, hDlg, p.ctx); };
}

INT_PTR openList(HWND hDlg, LPARAM lParam) {
  auto* p = reinterpret_cast<ListParams*>(lParam);
  SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
  p->owner.emplace(p->ctx.main.state.messageBoxes, hDlg);
  centreOnOwner(hDlg);
  // When the form cannot open, the dialog ends with 0 during its own init, before any control is
  // filled.
  if (!p->form.open()) {
    EndDialog(hDlg, 0);
    return TRUE;
  }
  SetDlgItemTextA(hDlg, IDC_TEMPL_FILE, forms::displayFilename(p->ctx.main.state.FileName).c_str());
  fillCombo(hDlg, p->form.titles(), -1);
  return TRUE;
}

void closeList(HWND hDlg, ListParams& p) {
  const int r = p.form.close();
  // A negative result from close keeps the dialog open.
  if (r >= 0) EndDialog(hDlg, r);
}

INT_PTR routeList(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return openList(hDlg, lParam);
    case WM_COMMAND: {
      ListParams* p = listOf(hDlg);
      if (p == nullptr) return FALSE;
      forms::TemplateListForm& form = p->form;
      switch (LOWORD(wParam)) {
        case IDC_TEMPL_EDIT:
          // Uses the title typed into the combo box's edit field, not the list selection.
          form.editTyped(itemText(hDlg, IDC_TEMPL_TITLES), pagesOf(hDlg, *p));
          fillCombo(hDlg, form.titles(), form.selected());
          return TRUE;
        case IDC_TEMPL_TITLES:
          // Other notices from the combo box are left to the default handling.
          if (HIWORD(wParam) != CBN_DBLCLK) return FALSE;
          form.editEntry(selection(hDlg), pagesOf(hDlg, *p));
          fillCombo(hDlg, form.titles(), form.selected());
          return TRUE;
        case IDC_TEMPL_DELETE: {
          const bool empty = form.deleteEntry(selection(hDlg));
          fillCombo(hDlg, form.titles(), -1);
          // When the form reports the list empty, the stale text in the edit field is cleared as
          // well.
          if (empty) SetDlgItemTextA(hDlg, IDC_TEMPL_TITLES, "");
          return TRUE;
        }
        case IDC_TEMPL_DUPLICATE:
          form.duplicateEntry(selection(hDlg), [hDlg, p] {
            // Built on the lambda's stack, and it lives until the nested dialog returns.
            DupParams dup{p->ctx.main, p->form};
            return static_cast<int>(DialogBoxParamA(p->resources, DLG_DUPTEMPL, hDlg, DUPTEMPLMSGPROC,
                                                    reinterpret_cast<LPARAM>(&dup)));
          });
          fillCombo(hDlg, form.titles(), form.selected());
          return TRUE;
        case IDC_TEMPL_HELP: showHelpTopic(hDlg, kHelpTemplates); return TRUE;
        case IDOK:
        // OK and Cancel both go through the form's close, which decides the result or refuses.
        case IDCANCEL: closeList(hDlg, *p); return TRUE;
        default: return FALSE;
      }
    }
    case WM_CLOSE:
      if (ListParams* p = listOf(hDlg)) closeList(hDlg, *p);
      return TRUE;
    default: return FALSE;
  }
}

// ---- DLG_SELTEMPL

struct SelectParams {
  forms::MainWindowState& main;
  forms::SelectTemplateForm form;
  std::optional<BoxOwner> owner;
};

INT_PTR routeSelect(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* p = reinterpret_cast<SelectParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
      p = reinterpret_cast<SelectParams*>(lParam);
      p->owner.emplace(p->main.state.messageBoxes, hDlg);
      centreOnOwner(hDlg);
      if (!p->form.open()) {
        // A failed open ends with 1, not 0, so the caller sees the same result as a taken
        // template.
        EndDialog(hDlg, 1);
        return TRUE;
      }
      SetDlgItemTextA(hDlg, IDC_TEMPL_FILE,
                      forms::displayFilename(p->main.state.tdata.TemplFilename).c_str());
      // The first title is preselected when there is one.
      fillCombo(hDlg, p->form.titles(), p->form.titles().empty() ? -1 : 0);
      return TRUE;
    case WM_COMMAND:
      if (p == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          if (p->form.take(selection(hDlg))) EndDialog(hDlg, 1);
          return TRUE;
        case IDC_TEMPL_TITLES:
          // A double click takes the template but leaves the dialog open; only OK closes it on
          // success.
          if (HIWORD(wParam) == CBN_DBLCLK) p->form.take(selection(hDlg));
          return TRUE;
        case IDCANCEL:
          // cancel runs before the dialog ends, both here and on WM_CLOSE when the block is set.
          p->form.cancel();
          EndDialog(hDlg, 0);
          return TRUE;
        case IDC_TEMPL_HELP: showHelpTopic(hDlg, kHelpTemplates); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE:
      if (p != nullptr) p->form.cancel();
      EndDialog(hDlg, 0);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

int runTemplateListDialog(HMODULE resources, HWND owner, forms::CommandContext& ctx) {
  // The form is built on the shared state before the dialog opens, and the block lives on this
  // stack frame for the whole modal loop.
  ListParams params{resources, ctx, forms::TemplateListForm(ctx.main.state), {}};
  const INT_PTR r =
      DialogBoxParamA(resources, DLG_TEMPL, owner, TEMPLMSGPROC, reinterpret_cast<LPARAM>(&params));
  return r == 1 ? 1 : 0;
}

int runSelectTemplateDialog(HMODULE resources, HWND owner, forms::MainWindowState& main) {
  SelectParams params{main, forms::SelectTemplateForm(main.state), {}};
  const INT_PTR r = DialogBoxParamA(resources, DLG_SELTEMPL, owner, SELTEMPLMSGPROC,
                                    reinterpret_cast<LPARAM>(&params));
  // Only EndDialog(…, 1) gives 1; 0 and a failed DialogBoxParamA (-1) give 0.
  return r == 1 ? 1 : 0;
}

INT_PTR CALLBACK TEMPLMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return routeList(hDlg, message, wParam, lParam);
}
INT_PTR CALLBACK DUPTEMPLMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return routeDup(hDlg, message, wParam, lParam);
}
INT_PTR CALLBACK SELTEMPLMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return routeSelect(hDlg, message, wParam, lParam);
}

}  // namespace velm::win
