// The File Manager's calls for a file's properties: the button text for the selection
// (WNETGETPROPERTYTEXT) and, when a button comes back, the driver's dialog behind it
// (WNETPROPERTYDIALOG). The selection is the File Manager's text: names on a network
// drive separated by blanks, "^" before a blank that belongs to a name.
#include <cstring>
#include <vector>

#include "host_commands.h"
#include "host_driver.h"

namespace nethost {
namespace {

using GetPropertyText = WORD(WINAPI*)(WORD, WORD, LPSTR, LPSTR, WORD, WORD);
using PropertyDialog = WORD(WINAPI*)(HWND, WORD, WORD, LPSTR, WORD);

constexpr WORD kTypeFiles = 2;
constexpr WORD kSelectionFile = 0, kSelectionDirectory = 1, kSelectionSeveral = 2;
constexpr int kNameEdit = 100;

using Args = std::vector<std::string>;

std::string joined(const Args& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

// The File Manager's selection kind: several names, one directory or one file.
WORD selectionKind(const std::string& text) {
  bool escaped = false;
  for (char c : text) {
    if (c == ' ' && !escaped) return kSelectionSeveral;
    escaped = c == '^' && !escaped;
  }
  const DWORD attributes = GetFileAttributesA(text.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return kSelectionDirectory;
  }
  return kSelectionFile;
}

// ---- the menu's question for the names: a small dialog made in memory
struct Template {
  std::vector<WORD> words;
  void align() {
    if (words.size() % 2) words.push_back(0);  // DWORD boundary
  }
  void text(const char* s) {
    for (; *s; ++s) words.push_back(static_cast<WORD>(static_cast<unsigned char>(*s)));
    words.push_back(0);
  }
  void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls, const char* t) {
    align();
    const DWORD full = style | WS_CHILD | WS_VISIBLE;
    words.push_back(LOWORD(full));
    words.push_back(HIWORD(full));
    words.push_back(0);  // extended style
    words.push_back(0);
    for (short v : {x, y, cx, cy}) words.push_back(static_cast<WORD>(v));
    words.push_back(id);
    words.push_back(0xFFFF);
    words.push_back(cls);
    text(t);
    words.push_back(0);  // no creation data
  }
};

INT_PTR CALLBACK askNamesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* out = reinterpret_cast<std::string*>(GetWindowLongPtrA(dialog, DWLP_USER));
        char buffer[1024] = {};
        GetDlgItemTextA(dialog, kNameEdit, buffer, sizeof buffer);
        *out = buffer;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

bool askNames(HWND owner, std::string& text) {
  Template t;
  const DWORD style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.words = {LOWORD(style), HIWORD(style), 0, 0, 4, 20, 20, 240, 62, 0, 0};
  t.text("File Properties");
  t.words.push_back(8);
  t.text("MS Sans Serif");
  t.item(SS_LEFT, 8, 8, 224, 10, 0xFFFF, 0x0082, "File name(s) on a network drive:");
  t.item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 20, 224, 12, kNameEdit, 0x0081, "");
  t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 128, 40, 48, 14, IDOK, 0x0080, "OK");
  t.item(BS_PUSHBUTTON | WS_TABSTOP, 184, 40, 48, 14, IDCANCEL, 0x0080, "Cancel");
  return DialogBoxIndirectParamA(GetModuleHandleA(nullptr),
                                 reinterpret_cast<LPCDLGTEMPLATEA>(t.words.data()), owner,
                                 askNamesProc, reinterpret_cast<LPARAM>(&text)) == IDOK &&
         !text.empty();
}

// The button text for the selection, then the dialog behind the button when there is one.
std::string properties(HWND owner, const Args& args) {
  std::string text = joined(args);
  if (text.empty() && !askNames(owner, text)) return "PROPERTIES cancelled";
  const WORD kind = selectionKind(text);
  char button[64] = {};
  const WORD r = entry<GetPropertyText>(32)(0, kind, &text[0], button, sizeof button, kTypeFiles);
  std::string answer = "PROPERTIES " + std::to_string(r) + " " + escape(button);
  if (r == 0 && button[0] != '\0') {
    answer += " " + std::to_string(entry<PropertyDialog>(29)(owner, 0, kind, &text[0], kTypeFiles));
  }
  return answer;
}

// The dialog straight away, as a caller that has the button already calls it.
std::string propertyDialog(HWND owner, const Args& args) {
  std::string text = joined(args);
  if (text.empty()) return "WNETPROPERTYDIALOG 5";
  return "WNETPROPERTYDIALOG " +
         std::to_string(entry<PropertyDialog>(29)(owner, 0, selectionKind(text), &text[0], kTypeFiles));
}

}  // namespace

CommandTable propertyCommands() {
  return {
      {"&Network", "File &properties...", "PROPERTIES", properties},
      {nullptr, nullptr, "WNETPROPERTYDIALOG", propertyDialog},
  };
}

}  // namespace nethost
