/*
 * Builds a dialog template in memory word by word, runs it modally, and turns WNet result codes
 * into text for message boxes. runFieldsDialog lays out one label and one edit per field, plus OK
 * and Cancel, and hands the fields vector to fieldsProc through the dialog's user data. fieldsProc
 * fills the edits on WM_INITDIALOG and copies them back only on OK. wnetErrorText asks the driver,
 * through its exported entries, for the real error behind code 2 and then for that code's text.
 */
#include "host_dialog.h"

#include <algorithm>
#include <cstring>

#include "host_driver.h"

namespace nethost {
namespace {

// Sizes in dialog units, shared by the layout in runFieldsDialog.
constexpr short kLabelWidth = 64;
constexpr short kEditWidth = 120;
constexpr short kRow = 18;
constexpr short kMargin = 8;
constexpr short kButtonWidth = 48;

// A DLGTEMPLATE with its items, WORD-aligned and DWORD-aligned as the system reads them.
class TemplateWriter {
 public:
  void words(const std::wstring& s) {
    for (wchar_t c : s) word(static_cast<WORD>(c));
    word(0);
  }
  void word(WORD w) { data_.push_back(w); }
  void dword(DWORD d) {
    word(LOWORD(d));
    word(HIWORD(d));
  }
  // data_ holds WORDs, so an odd count means the next byte offset is 2 past a DWORD boundary, and
  // one padding word fixes it.
  void alignDword() {
    if (data_.size() % 2) word(0);
  }
  // The order is fixed by the DLGTEMPLATE format: style, extended style, item count, position,
  // size, menu, class, caption, then the point size and typeface that DS_SETFONT requires.
  void header(const std::wstring& caption, WORD items, short cx, short cy) {
    dword(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dword(0);
    word(items);
    for (short v : {short(0), short(0), cx, cy}) word(static_cast<WORD>(v));
    word(0);  // no menu
    word(0);  // the dialog class
    words(caption);
    word(8);
    words(L"MS Sans Serif");
  }
  // A 0xFFFF word followed by an atom names a predefined class by ordinal (kButton, kEdit,
  // kStatic) instead of by string.
  void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
            const std::wstring& text) {
    alignDword();
    dword(style | WS_CHILD | WS_VISIBLE);
    dword(0);
    for (short v : {x, y, cx, cy}) word(static_cast<WORD>(v));
    word(id);
    word(0xFFFF);
    word(atom);
    words(text);
    word(0);  // no creation data
  }
  // The pointer is valid only while the writer lives and receives no further writes, since a write
  // may reallocate data_.
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(data_.data()); }

 private:
  std::vector<WORD> data_;
};

constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

INT_PTR CALLBACK fieldsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* fields = reinterpret_cast<std::vector<DialogField>*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      fields = reinterpret_cast<std::vector<DialogField>*>(lParam);
      for (const DialogField& f : *fields) SetDlgItemTextA(dialog, f.id, f.value.c_str());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        for (DialogField& f : *fields) {
          // Text longer than 259 characters is cut off.
          char text[260] = {};
          GetDlgItemTextA(dialog, f.id, text, sizeof text);
          f.value = text;
        }
        // Values are written back only on OK, so Cancel leaves the caller's values as they were.
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool runFieldsDialog(HWND owner, const char* caption, std::vector<DialogField>& fields) {
  const auto n = static_cast<short>(fields.size());
  // Gives 8 + 64 + 120 + 8 = 200, and cx = 200 + 48 + 8 = 256.
  const short buttonsX = kMargin + kLabelWidth + kEditWidth + kMargin;
  const short cx = buttonsX + kButtonWidth + kMargin;
  // Always leaves two rows for the buttons. For example, one field gives max(18, 36) + 16 = 52,
  // and three fields give 54 + 16 = 70.
  const short cy = static_cast<short>(std::max<int>(n * kRow, 2 * kRow) + 2 * kMargin);
  TemplateWriter t;
  // The count must match the item calls below: a label and an edit per field, plus OK and Cancel.
  // Three fields give 8.
  t.header(wide(caption), static_cast<WORD>(2 * n + 2), cx, cy);
  for (short i = 0; i < n; ++i) {
    const DialogField& f = fields[static_cast<std::size_t>(i)];
    const short y = static_cast<short>(kMargin + i * kRow);
    // The label is moved down 2 units to line up with its edit.
    t.item(SS_LEFT, kMargin, static_cast<short>(y + 2), kLabelWidth - 4, 10, 0xFFFF, kStatic,
           wide(f.label));
    DWORD style = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    if (f.password) style |= ES_PASSWORD;
    if (f.upperCase) style |= ES_UPPERCASE;
    t.item(style, kMargin + kLabelWidth, y, kEditWidth, 12, static_cast<WORD>(f.id), kEdit, L"");
  }
  t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, buttonsX, kMargin, kButtonWidth, 14, IDOK, kButton, L"OK");
  t.item(BS_PUSHBUTTON | WS_TABSTOP, buttonsX, kMargin + kRow, kButtonWidth, 14, IDCANCEL, kButton,
         L"Cancel");
  // The fields live on the caller's stack; this is safe because the modal call returns only after
  // the dialog has ended. A failed dialog returns -1, which counts as false.
  return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.get(), owner, fieldsProc,
                                 reinterpret_cast<LPARAM>(&fields)) == IDOK;
}

std::string wnetErrorText(WORD result) {
  using GetError = WORD(WINAPI*)(LPINT);
  using GetErrorText = WORD(WINAPI*)(WORD, LPSTR, WORD*);
  WORD code = result;
  // For code 2, the driver's last error replaces it only if that call succeeds and gives a nonzero
  // code.
  if (result == 2) {
    int last = 0;
    if (entry<GetError>(19)(&last) == 0 && last != 0) code = static_cast<WORD>(last);
  }
  char text[256] = {};
  WORD size = sizeof text;
  if (entry<GetErrorText>(20)(code, text, &size) == 0 && text[0]) return text;
  // The fallback shows the original result. For example, code 2 whose looked-up text is empty
  // gives "Network error 2".
  return "Network error " + std::to_string(result);
}

}  // namespace nethost
