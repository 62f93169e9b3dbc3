/*
 * Runs the modal dialog that edits the username algorithm, with every rule kept in a
 * forms::UserAlgorithmForm built from the main window state. runUserAlgorithmDialog hands an
 * AlgorithmParams to DialogBoxParamA. WM_INITDIALOG stores it in DWLP_USER and creates the form.
 * WM_COMMAND then routes the edits, arrow buttons, replace radio buttons and push buttons to the
 * form, and after each change the two example usernames are redrawn and OK is enabled only while
 * the form is valid. The filling flag is set while the code itself writes the controls, so the
 * change notices this causes are not fed back into the form.
 */
#include "useralg_dialog.h"

#include <memory>
#include <string>

#include "dialog_controls.h"
#include "help_window.h"
#include "msgbox.h"
#include "progress_dialog.h"
#include "resource.h"
#include "strings_ids.h"
#include "useralg.h"

namespace velm::win {
namespace {

constexpr int kAlgorithmHelp = 407;

// Lives on runUserAlgorithmDialog's stack for the dialog's whole life. form is created in
// openAlgorithm. filling is true only while code writes the fields or the radio buttons.
struct AlgorithmParams {
  HMODULE resources;
  forms::MainWindowState& main;
  std::unique_ptr<forms::UserAlgorithmForm> form;
  bool filling = false;
};

// Null for messages that come before WM_INITDIALOG stores the pointer, so every caller checks for
// it.
AlgorithmParams* algOf(HWND hDlg) {
  return reinterpret_cast<AlgorithmParams*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}

struct FieldControl {
  forms::AlgField field;
  int edit, up, down;
};
// Each field's edit control with its up and down arrows; algorithmCommand and drawArrow find a
// control's field by scanning this table.
constexpr FieldControl kFields[] = {
    {forms::AlgField::FirstChars, IDC_ALG_FIRSTCHARS, IDC_ALG_FIRSTCHARS_UP, IDC_ALG_FIRSTCHARS_DOWN},
    {forms::AlgField::MiddleChars, IDC_ALG_MIDDLECHARS, IDC_ALG_MIDDLECHARS_UP, IDC_ALG_MIDDLECHARS_DOWN},
    {forms::AlgField::LastChars, IDC_ALG_LASTCHARS, IDC_ALG_LASTCHARS_UP, IDC_ALG_LASTCHARS_DOWN},
    {forms::AlgField::FirstOrder, IDC_ALG_FIRSTORDER, IDC_ALG_FIRSTORDER_UP, IDC_ALG_FIRSTORDER_DOWN},
    {forms::AlgField::MiddleOrder, IDC_ALG_MIDDLEORDER, IDC_ALG_MIDDLEORDER_UP, IDC_ALG_MIDDLEORDER_DOWN},
    {forms::AlgField::LastOrder, IDC_ALG_LASTORDER, IDC_ALG_LASTORDER_UP, IDC_ALG_LASTORDER_DOWN},
};
// Indexed by the AlgPart value, both when showing replaced() and when casting k back in
// algorithmCommand, so the order must match that enum.
constexpr int kReplaceButtons[] = {IDC_ALG_REPLFIRST, IDC_ALG_REPLMIDDLE, IDC_ALG_REPLLAST};

void showExamples(HWND hDlg, AlgorithmParams& p) {
  SetDlgItemTextA(hDlg, IDC_ALG_USERNAME2, p.form->twoPartText().c_str());
  SetDlgItemTextA(hDlg, IDC_ALG_USERNAME3, p.form->threePartText().c_str());
  enable(hDlg, IDOK, p.form->valid());
}

void showCode(HWND hDlg, AlgorithmParams& p) {
  // Writing the edits sends EN_CHANGE; with filling set, fieldChanged ignores these and does not
  // parse them back into the form.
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
  // Each field takes at most one character.
  for (const FieldControl& f : kFields) SendDlgItemMessageA(hDlg, f.edit, EM_LIMITTEXT, 1, 0);
  showCode(hDlg, *p);
  centreOnOwner(hDlg);
  return TRUE;
}

void fieldChanged(HWND hDlg, AlgorithmParams& p, const FieldControl& f) {
  if (p.filling) return;
  const forms::NumberEntry entry = p.form->editField(f.field, controlText(hDlg, f.edit));
  // A bad entry empties the field (filling keeps the emptying from being parsed) and names the
  // field's allowed range. The examples and OK are not refreshed.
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
  // Only up-arrow ids set up, so any other owner-drawn control gets the down bitmap.
  for (const FieldControl& f : kFields)
    if (static_cast<int>(item.CtlID) == f.up) up = true;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const char* name = up ? (pressed ? BMP_UPARROW_H : BMP_UPARROW)
                        : (pressed ? BMP_DOWNARROW_H : BMP_DOWNARROW);
  // Loaded and freed on every draw; if the bitmap cannot be loaded, nothing is drawn.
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
  // The old object is put back before DeleteDC, so the bitmap is no longer selected when it is
  // deleted.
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
  // k is both the index into kReplaceButtons and the AlgPart value.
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
      // Shows the next examples without touching OK's state.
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

// WM_COMMAND, WM_DRAWITEM and WM_CLOSE use the stored params only once WM_INITDIALOG has set them.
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
      // Close works like Cancel; the dialog ends with 0 even if no params were stored.
      if (AlgorithmParams* p = algOf(hDlg)) p->form->cancel();
      EndDialog(hDlg, 0);
      return TRUE;
    default: return FALSE;
  }
}

int runUserAlgorithmDialog(HMODULE resources, HWND owner, forms::MainWindowState& main) {
  AlgorithmParams params{resources, main, nullptr};
  const INT_PTR r = DialogBoxParamA(resources, DLG_USERALG, owner, USERALGMSGPROC,
                                    reinterpret_cast<LPARAM>(&params));
  // Only EndDialog(1), which comes after accept, gives 1. Cancel, Close and a DialogBoxParamA
  // failure (-1) all give 0.
  return r == 1 ? 1 : 0;
}

}  // namespace velm::win
