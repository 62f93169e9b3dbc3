/*
 * Runs the report viewer and its page-number dialog as modal dialogs whose procedures route button
 * presses to forms::ReportViewer and forms::checkPageNumber. runViewListDialog and
 * runGotoPageDialog each build a parameter struct on their own stack and pass its address through
 * DialogBoxParamA. WM_INITDIALOG stores that address in DWLP_USER, and paramsOf reads it back for
 * each later command. Every page change ends in showPage, which refreshes the text, the page
 * indicator and the five navigation buttons from the viewer's state.
 */
#include "viewlist_dialog.h"

#include "msgbox.h"
#include "progress_dialog.h"
#include "resource.h"
#include "strings_ids.h"
#include "texts.h"
#include "viewer.h"

namespace velm::win {
namespace {

// Lives on runViewListDialog's stack for the whole modal run; `file` and `viewer` start empty and
// are filled in openReport.
struct ViewListParams {
  HMODULE resources;
  forms::MainWindowState& main;
  forms::ViewedFile file;
  forms::ReportViewer viewer;
};

// `endPage` is the viewer's page count, the upper bound that checkPageNumber checks the entry
// against.
struct GotoPageParams {
  int16_t endPage;
  MessageBoxes* boxes;
};

// Null before WM_INITDIALOG has stored the pointer, which is why each caller checks for it.
template <typename T>
T* paramsOf(HWND hDlg) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

void showPage(HWND hDlg, const forms::ReportViewer& viewer) {
  SetDlgItemTextA(hDlg, IDC_VIEW_TEXT, editControlText(viewer.text()).c_str());
  // The page from its first line, nothing selected.
  SendDlgItemMessageA(hDlg, IDC_VIEW_TEXT, EM_SETSEL, 0, 0);
  SendDlgItemMessageA(hDlg, IDC_VIEW_TEXT, EM_SCROLLCARET, 0, 0);
  SetDlgItemTextA(hDlg, IDC_VIEW_PAGE, viewer.indicator().c_str());
  // Each navigation button is enabled exactly as the viewer's PageButtons says, so a button that
  // cannot move the page is greyed.
  const forms::PageButtons b = viewer.buttons();
  EnableWindow(GetDlgItem(hDlg, IDC_VIEW_PREV), b.prev);
  EnableWindow(GetDlgItem(hDlg, IDC_VIEW_NEXT), b.next);
  EnableWindow(GetDlgItem(hDlg, IDC_VIEW_BEGIN), b.beg);
  EnableWindow(GetDlgItem(hDlg, IDC_VIEW_END), b.end);
  EnableWindow(GetDlgItem(hDlg, IDC_VIEW_GOTO), b.go);
}

// The text comes from viewerMessage for the outcome and the file's name, and is shown through the
// program's message boxes under the Error caption.
void failure(ViewListParams& p, forms::ViewerOpen outcome, MbIcon icon) {
  messageBox(p.main.state.messageBoxes, forms::viewerMessage(outcome, p.file.name), IDS_ERROR,
             icon);
}

INT_PTR openReport(HWND hDlg, LPARAM lParam) {
  auto* p = reinterpret_cast<ViewListParams*>(lParam);
  SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
  centreOnOwner(hDlg);
  // All navigation starts disabled, so a failed or empty open leaves none of it usable; only
  // showPage enables buttons.
  for (int id : {IDC_VIEW_PREV, IDC_VIEW_NEXT, IDC_VIEW_BEGIN, IDC_VIEW_END, IDC_VIEW_GOTO})
    EnableWindow(GetDlgItem(hDlg, id), FALSE);
  p->file = forms::viewedFileFor(p->main.state.menuItem, p->main.state.FileName);
  // The caption is built after viewedFileFor, so it shows the name resolved for the menu item.
  SetWindowTextA(hDlg, (loadText(IDS_VIEW_CAPTION) + p->file.name).c_str());
  const forms::ViewerOpen outcome = p->viewer.open(p->file.name, p->file.hasheader);
  // Shown and Cut both go on to show the first page, Cut after an information box; any outcome
  // other than TooManyPages ends the dialog with 0.
  switch (outcome) {
    case forms::ViewerOpen::Shown: break;
    case forms::ViewerOpen::Cut: failure(*p, outcome, MbIcon::Information); break;
    case forms::ViewerOpen::TooManyPages:
      // The viewer stays, without text, until OK or close.
      failure(*p, outcome, MbIcon::None);
      SetDlgItemTextA(hDlg, IDC_VIEW_TEXT, "");
      return TRUE;
    default:
      failure(*p, outcome, MbIcon::Information);
      // EndDialog during WM_INITDIALOG closes the dialog before it appears, and runViewListDialog
      // then returns 0.
      EndDialog(hDlg, 0);
      return TRUE;
  }
  showPage(hDlg, p->viewer);
  // The focus on OK rather than in the text, which the dialog would select whole.
  SetFocus(GetDlgItem(hDlg, IDOK));
  // FALSE because the focus was set here; TRUE would make the dialog put it on its own first
  // control.
  return FALSE;
}

// `step` is one of the viewer's prev, next, begin or end; the page is redrawn only when the step
// reports a change.
void move(HWND hDlg, bool (forms::ReportViewer::*step)()) {
  ViewListParams* p = paramsOf<ViewListParams>(hDlg);
  if (p != nullptr && (p->viewer.*step)()) showPage(hDlg, p->viewer);
}

void goToPage(HWND hDlg) {
  ViewListParams* p = paramsOf<ViewListParams>(hDlg);
  if (p == nullptr) return;
  // The page-number dialog is owned by the viewer and bounded by its page count; the -1 of Cancel
  // fails the page > 0 test, so nothing changes.
  const int page = runGotoPageDialog(p->resources, hDlg, p->viewer.pageCount(),
                                     p->main.state.messageBoxes);
  if (page > 0 && p->viewer.goTo(static_cast<int16_t>(page))) showPage(hDlg, p->viewer);
}

void checkPage(HWND hDlg) {
  GotoPageParams* p = paramsOf<GotoPageParams>(hDlg);
  if (p == nullptr) return;
  // The field is read into 100 characters; longer input is cut by GetDlgItemTextA before it is
  // checked.
  char field[100] = "";
  GetDlgItemTextA(hDlg, IDC_GOTO_PAGE, field, sizeof field);
  std::string message;
  const int page = forms::checkPageNumber(field, p->endPage, message);
  // 0 means the entry was rejected: the reason goes in a box and the dialog stays open for another
  // try.
  if (page == 0) {
    messageBox(p->boxes, message, IDS_ERROR, MbIcon::Information);
    return;
  }
  // The page becomes the dialog's result, which runGotoPageDialog passes on as it is because it is
  // positive.
  EndDialog(hDlg, page);
}

}  // namespace

// Example: "ab\tc\n" gives "ab", the TAB adds 6 blanks to reach column 8, then "c", then "\r\n":
// "ab      c\r\n". A line feed already after a carriage return gets no second one, and either
// character resets the column to 0.
std::string editControlText(const std::string& text) {
  constexpr std::size_t kTabWidth = 8;
  std::string out;
  // Room for about one extra character per four, for the added carriage returns and blanks; the
  // string grows past it when needed.
  out.reserve(text.size() + text.size() / 4);
  char before = '\0';
  std::size_t column = 0;
  for (char c : text) {
    if (c == '\t') {
      // Always 1 to 8 blanks: a TAB at column 8 moves to 16 rather than staying put.
      const std::size_t blanks = kTabWidth - column % kTabWidth;
      out.append(blanks, ' ');
      column += blanks;
    } else {
      if (c == '\n' && before != '\r') out += '\r';
      out += c;
      column = c == '\n' || c == '\r' ? 0 : column + 1;
    }
    before = c;
  }
  return out;
}

// OK ends with 1, Cancel and close with 0; the navigation commands keep the dialog open.
INT_PTR CALLBACK VIEWLISTMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return openReport(hDlg, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_VIEW_PREV: move(hDlg, &forms::ReportViewer::prev); return TRUE;
        case IDC_VIEW_NEXT: move(hDlg, &forms::ReportViewer::next); return TRUE;
        case IDC_VIEW_BEGIN: move(hDlg, &forms::ReportViewer::begin); return TRUE;
        case IDC_VIEW_END: move(hDlg, &forms::ReportViewer::end); return TRUE;
        case IDC_VIEW_GOTO: goToPage(hDlg); return TRUE;
        case IDOK: EndDialog(hDlg, 1); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, 0); return TRUE;
    default: return FALSE;
  }
}

// Ends with the page from checkPage, or -1 for Cancel and close; OK with an invalid entry keeps it
// open.
INT_PTR CALLBACK GOTOPAGEMSGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
      centreOnOwner(hDlg);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: checkPage(hDlg); return TRUE;
        case IDCANCEL: EndDialog(hDlg, -1); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(hDlg, -1); return TRUE;
    default: return FALSE;
  }
}

int runViewListDialog(HMODULE resources, HWND owner, forms::MainWindowState& main) {
  // `main` is held by reference, so the viewer reads the main window's current state.
  ViewListParams params{resources, main, {}, {}};
  const INT_PTR r = DialogBoxParamA(resources, DLG_VIEWLIST, owner, VIEWLISTMSGPROC,
                                    reinterpret_cast<LPARAM>(&params));
  // Any other result, including a DialogBoxParamA failure (-1) and the 0 of a failed open or a
  // close, becomes 0.
  return r == 1 ? 1 : 0;
}

int runGotoPageDialog(HMODULE resources, HWND owner, int16_t endPage, MessageBoxes* boxes) {
  GotoPageParams params{endPage, boxes};
  const INT_PTR r = DialogBoxParamA(resources, DLG_GOTOPAGE, owner, GOTOPAGEMSGPROC,
                                    reinterpret_cast<LPARAM>(&params));
  // A DialogBoxParamA failure (-1 or 0) reads the same as Cancel.
  return r > 0 ? static_cast<int>(r) : -1;
}

}  // namespace velm::win
