// MAP (drive connections) and BROWCON (volumes and directories). The procedures route
// each message to a named helper; the work is in the portable core (map_dialog.h,
// browse_dialog.h).
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "brivane_main.h"
#include "attach_dialogs.h"
#include "browse_dialog.h"
#include "dialog_text.h"
#include "dialogs.h"
#include "driver_strings.h"
#include "errors.h"
#include "map_dialog.h"
#include "resource.h"
#include "startup.h"

extern "C" {
// Runs the MAP and BROWCON dialogs and takes over the keyboard of BROWCON's directory list.
// runMapDialog and runBrowseDialog keep a MapState or BrowseState on their stack and pass it
// through DialogBoxParamA. The init helpers store it in DWLP_USER, and MAPDLGPROC and CONNDLGPROC
// read it back and send each command to a helper that calls the map or browse functions and then
// refreshes the controls. The MAP list is owner-drawn from a 26-entry DriveTable indexed by list
// position, so item n is drive 'A'+n. KEYBOARDDIREDITPROC replaces the directory list's window
// procedure and keeps the old one in a window property until WM_NCDESTROY.
INT_PTR CALLBACK MAPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CONNDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK KEYBOARDDIREDITPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
}

namespace bvdrv {
namespace win {
namespace {

// ---- MAP (DWLP_USER: the MapState of runMapDialog)
struct MapState {
  // One entry per drive A..Z, refreshed through refreshDriveTable.
  DriveTable table{};
  // Set by any change to a mapping or a permanent flag; it decides whether Close reports
  // WNET_SUCCESS or WNET_CANCELLED.
  bool changed = false;
  HBITMAP permanent = nullptr;  // PERMDRIVE, unless NoPermDisplay
  // Keeps its default of 8 if mapInit cannot get the list's DC.
  int charWidth = 8;            // the widest character of the list's font
};

// Null until mapInit stores the pointer; MAPDLGPROC gives earlier messages default handling.
MapState* mapState(HWND dialog) { return reinterpret_cast<MapState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

int selectedDrive(HWND dialog) {
  const LRESULT index = SendDlgItemMessageA(dialog, IDC_MAP_LIST, LB_GETCURSEL, 0, 0);
  // -1 when nothing is selected; any other value is a drive index from 0 to 25.
  return index == LB_ERR ? -1 : static_cast<int>(index);
}

void showButtons(HWND dialog, const MapButtons& b) {
  enable(dialog, IDC_MAP_MAP, b.map);
  enable(dialog, IDC_MAP_DELETE, b.mapDelete);
  enable(dialog, IDC_MAP_SETROOT, b.setRoot);
  enable(dialog, IDC_MAP_BROWSE, b.browse);
}

// The selected drive into the path field, the Permanent box and the buttons.
void mapSelected(HWND dialog, Driver& d, MapState& s) {
  const int drive = selectedDrive(dialog);
  // Null stands for "no drive" in permanentBox and mapButtons.
  const DriveEntry* e = drive < 0 ? nullptr : &s.table[static_cast<std::size_t>(drive)];
  // Only a network drive overwrites the path field; for other drives the field keeps what the user
  // typed.
  if (e && isNetworkDrive(*e)) {
    SetDlgItemTextA(dialog, IDC_MAP_PATH, permanentValue(driveDisplay(d, s.table, drive)).c_str());
  }
  const PermanentBox box = permanentBox(d, e);
  CheckDlgButton(dialog, IDC_MAP_PERMANENT, box.checked ? BST_CHECKED : BST_UNCHECKED);
  enable(dialog, IDC_MAP_PERMANENT, box.enabled);
  showButtons(dialog, mapButtons(e));
  // The bitmap beside Permanent follows the newly selected drive.
  InvalidateRect(GetDlgItem(dialog, IDC_MAP_PERMBITMAP), nullptr, TRUE);
}

void mapRefresh(HWND dialog, Driver& d, MapState& s) {
  // Re-read after each operation so the list shows the shell's current connections.
  refreshDriveTable(d, s.table);
  InvalidateRect(GetDlgItem(dialog, IDC_MAP_LIST), nullptr, TRUE);
  mapSelected(dialog, d, s);
}

void mapInit(HWND dialog, Driver& d, MapState* s) {
  // Stored first, so messages sent during the rest of the setup find the state.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  Hourglass wait;
  centerWindow(dialog, nullptr);
  // 256 characters, the same limit the helpers use with itemText.
  SendDlgItemMessageA(dialog, IDC_MAP_PATH, EM_LIMITTEXT, 256, 0);
  if (!d.noPermDisplay) s->permanent = LoadBitmapA(instance(), "PERMDRIVE");
  HWND list = GetDlgItem(dialog, IDC_MAP_LIST);
  // The widest character of the list's font sets the bitmap column and the tab stop in
  // mapDrawLine.
  if (HDC dc = GetDC(list)) {
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    s->charWidth = tm.tmMaxCharWidth;
    SelectObject(dc, old);
    ReleaseDC(list, dc);
  }
  refreshDriveTable(d, s->table);
  // 26 items, one per letter; mapDrawLine works from itemID rather than the item value.
  for (LPARAM i = 0; i < 26; ++i) SendMessageA(list, LB_ADDSTRING, 0, i);
  int first = 0;
  while (first < 26 && s->table[static_cast<std::size_t>(first)].flags != kNoDrive) ++first;
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(first < 26 ? first : 0), 0);
  mapSelected(dialog, d, *s);
  // At the start Set Root waits for a first choice of drive.
  CheckDlgButton(dialog, IDC_MAP_PERMANENT, d.defaultPermDrive ? BST_CHECKED : BST_UNCHECKED);
  // These override the buttons mapSelected set from the entry: Map on, Delete and Set Root off,
  // and the box taken from defaultPermDrive.
  enable(dialog, IDC_MAP_MAP, true);
  enable(dialog, IDC_MAP_DELETE, false);
  enable(dialog, IDC_MAP_SETROOT, false);
  // Enter presses Map.
  SendMessageA(dialog, DM_SETDEFID, IDC_MAP_MAP, 0);
}

void mapMeasure(HWND dialog, MEASUREITEMSTRUCT* m) {
  HWND list = GetDlgItem(dialog, IDC_MAP_LIST);
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  // Two pixels more than the font; mapDrawLine draws its text at top+1.
  m->itemHeight = static_cast<UINT>(tm.tmHeight + 2);
}

void drawPermanentBitmap(HDC dc, HBITMAP bitmap, const RECT& into) {
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // When shrinking, COLORONCOLOR drops rows instead of blending colours.
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, into.left, into.top, into.right - into.left, into.bottom - into.top, memory, 0, 0,
             info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

// A line of the drive list: letter, colon, tab, then the display string of a network
// drive or "[Local]"; the permanent bitmap in the space before the text.
void mapDrawLine(Driver& d, MapState& s, const DRAWITEMSTRUCT* item) {
  // itemID -1 (empty list) or beyond Z draws nothing.
  if (item->itemID == static_cast<UINT>(-1) || item->itemID >= 26) return;
  const int drive = static_cast<int>(item->itemID);
  DriveEntry& e = s.table[static_cast<std::size_t>(drive)];
  std::string text;
  if (isNetworkDrive(e)) {
    text = driveDisplay(d, s.table, drive);
    // An empty display string makes the table be re-read. If the drive is no longer a network
    // drive but was permanent, its flag is cleared in the table and in the driver's permDrives,
    // and changed is set so Close reports success.
    if (text.empty()) {
      refreshDriveTable(d, s.table);
      if (!isNetworkDrive(e) && e.permanent) {
        e.permanent = 0;
        d.permDrives[static_cast<std::size_t>(drive)] = 0;
        s.changed = true;
      }
      text = isNetworkDrive(e) ? driveDisplay(d, s.table, drive) : std::string();
    }
  } else if (e.flags == kLocalDrive) {
    text = "[Local]";
  }
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // The entry records whether it was last drawn highlighted.
  e.drawnSelected = selected ? 1 : 0;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  int x = r.left + 2;
  if (s.permanent) {
    if (e.permanent && isNetworkDrive(e)) {
      TEXTMETRICA tm{};
      GetTextMetricsA(dc, &tm);
      // The bitmap is centred vertically: an 18-pixel item with tmHeight 16 puts it at top+1.
      const int top = r.top + (r.bottom - r.top - tm.tmHeight) / 2;
      drawPermanentBitmap(dc, s.permanent, RECT{x, top, x + s.charWidth, top + tm.tmHeight});
    }
    // The column is reserved whenever the bitmap is loaded, so the letters line up.
    x += s.charWidth + 2;
  }
  const std::string line = driveName(drive) + "\t" + text;
  // The tab stop is three widest characters; with charWidth 8 the text starts 24 pixels after the
  // letter's origin.
  const int tab = 3 * s.charWidth;
  TabbedTextOutA(dc, x, r.top + 1, line.c_str(), static_cast<int>(line.size()), 1, &tab, x);
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

void mapDrawBitmap(HWND dialog, MapState& s, const DRAWITEMSTRUCT* item) {
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  const int drive = selectedDrive(dialog);
  // Without the bitmap or a selected drive, the control shows only its background.
  if (!s.permanent || drive < 0) return;
  const DriveEntry& e = s.table[static_cast<std::size_t>(drive)];
  if (e.permanent && isNetworkDrive(e)) drawPermanentBitmap(item->hDC, s.permanent, item->rcItem);
}

void mapMap(HWND dialog, Driver& d, MapState& s) {
  Hourglass wait;
  // The path is read up to 256 characters, and the Permanent box's state is passed as it stands.
  const MapOutcome out =
      mapDrive(d, s.table, selectedDrive(dialog), itemText(dialog, IDC_MAP_PATH, 256),
               IsDlgButtonChecked(dialog, IDC_MAP_PERMANENT) == BST_CHECKED,
               [&](uint16_t id) { return askOkCancel(dialog, d, id); });
  if (out.changed) s.changed = true;
  tellError(dialog, d, out.message);
  // Refreshed in every case, so a failure also shows the shell's current state.
  mapRefresh(dialog, d, s);
}

void mapDeleteButton(HWND dialog, Driver& d, MapState& s) {
  const MapOutcome out = mapDelete(d, s.table, selectedDrive(dialog),
                                   IsDlgButtonChecked(dialog, IDC_MAP_PERMANENT) == BST_CHECKED,
                                   [&](uint16_t id) { return askOkCancel(dialog, d, id); });
  tellError(dialog, d, out.message);
  // When nothing changed, the list and box stay as they are.
  if (!out.changed) return;
  s.changed = true;
  mapRefresh(dialog, d, s);
  // After a delete, the box returns to the default, and Close gets the focus.
  CheckDlgButton(dialog, IDC_MAP_PERMANENT, d.defaultPermDrive ? BST_CHECKED : BST_UNCHECKED);
  SetFocus(GetDlgItem(dialog, IDC_MAP_CLOSE));
}

void mapPermanent(HWND dialog, Driver& d, MapState& s) {
  const int drive = selectedDrive(dialog);
  tellError(dialog, d,
            setPermanent(d, s.table, drive, IsDlgButtonChecked(dialog, IDC_MAP_PERMANENT) == BST_CHECKED));
  // The list's selection is set back to the same drive before both controls are redrawn.
  if (drive >= 0) SendDlgItemMessageA(dialog, IDC_MAP_LIST, LB_SETCURSEL, static_cast<WPARAM>(drive), 0);
  InvalidateRect(GetDlgItem(dialog, IDC_MAP_LIST), nullptr, TRUE);
  InvalidateRect(GetDlgItem(dialog, IDC_MAP_PERMBITMAP), nullptr, TRUE);
}

void mapBrowse(HWND dialog, Driver& d) {
  std::string path;
  // Type 1 is the volume and directory browser.
  const WORD result = runBrowseDialog(dialog, 1, path);
  if (result == WNET_SUCCESS) {
    // The chosen path is put into the field in brackets: a path P becomes "[P]".
    SetDlgItemTextA(dialog, IDC_MAP_PATH, ("[" + path + "]").c_str());
  } else if (result == WNET_OUT_OF_MEMORY) {
    tellError(dialog, d, IDS_RESTORE_NO_MEMORY);
  }
}

void mapSetRoot(HWND dialog, Driver& d) {
  const std::string field = itemText(dialog, IDC_MAP_PATH, 256);
  if (field.empty()) {
    tellError(dialog, d, IDS_MAP_NO_PATH);
    return;
  }
  DWORD start = 0, end = 0;
  // start is where the selection or caret begins; setRootText splits the field there.
  SendDlgItemMessageA(dialog, IDC_MAP_PATH, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                      reinterpret_cast<LPARAM>(&end));
  // With the caret at the very start, the user confirms first; Cancel leaves the field as it was.
  if (start == 0 && !askOkCancel(dialog, d, IDS_MAP_ROOT_QUESTION)) return;
  SetDlgItemTextA(dialog, IDC_MAP_PATH, setRootText(field, start).c_str());
}

// Success only when something changed during the dialog.
void mapClose(HWND dialog, MapState& s) { EndDialog(dialog, s.changed ? WNET_SUCCESS : WNET_CANCELLED); }

// ---- BROWCON (DWLP_USER: the BrowseState of runBrowseDialog)
struct BrowseState {
  explicit BrowseState(Driver& d) : browser(d) {}
  // Opened by browseVolume and closed by OK, Cancel and attach or detach.
  DirectoryBrowser browser;
  // Filled only by browseOk; runBrowseDialog copies it to the caller's path.
  std::string result;
};

BrowseState* browseState(HWND dialog) {
  return reinterpret_cast<BrowseState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Property name under which the list's previous window procedure is kept.
const char kOldListProc[] = "BrivaneListProc";

BOOL browseInit(HWND dialog, Driver& d, BrowseState* s) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  centerWindow(dialog, nullptr);
  SendDlgItemMessageA(dialog, IDC_BROWSE_PATH, EM_LIMITTEXT, kBrowseResultLimit, 0);
  // Volumes are listed only when a user is logged in.
  if (!currentUser(d).empty()) fillList(GetDlgItem(dialog, IDC_BROWSE_VOLUMES), serverVolumeList(d, false));
  HWND list = GetDlgItem(dialog, IDC_BROWSE_DIRS);
  // The list is taken over only when the exported procedure is found; otherwise it keeps its own
  // keyboard handling.
  if (FARPROC proc = GetProcAddress(instance(), "KeyboardDirEditProc")) {
    // Saved before the replacement, so KEYBOARDDIREDITPROC can pass messages on from its very
    // first call.
    SetPropA(list, kOldListProc, reinterpret_cast<HANDLE>(GetWindowLongPtrA(list, GWLP_WNDPROC)));
    SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  }
  showBrowseButtons(dialog, d, IDC_BROWSE_VOLUMES, IDC_BROWSE_DIRS);
  // Not logged in: returning FALSE keeps the focus that showBrowseButtons put on Attach.
  return currentUser(d).empty() ? FALSE : TRUE;
}

void browseVolume(HWND dialog, BrowseState& s) {
  HWND volumes = GetDlgItem(dialog, IDC_BROWSE_VOLUMES);
  const LRESULT index = SendMessageA(volumes, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return;
  const std::string volume = listText(volumes, index);
  SetDlgItemTextA(dialog, IDC_BROWSE_PATH, volume.c_str());
  Hourglass wait;
  // Opening a volume replaces the directory entries that the list is then filled from.
  s.browser.open(volume);
  fillList(GetDlgItem(dialog, IDC_BROWSE_DIRS), s.browser.entries());
}

std::string selectedDirectory(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_BROWSE_DIRS);
  const LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
  return index == LB_ERR ? std::string() : listText(list, index);
}

void browseDirectory(HWND dialog, BrowseState& s) {
  const std::string entry = selectedDirectory(dialog);
  if (entry.empty()) return;
  std::string field;
  // When no path can be formed for the entry, there is a beep and the field stays as it was.
  if (s.browser.pathFor(entry, field)) {
    SetDlgItemTextA(dialog, IDC_BROWSE_PATH, field.c_str());
  } else {
    MessageBeep(0);
  }
}

void browseEnter(HWND dialog, BrowseState& s) {
  const std::string entry = selectedDirectory(dialog);
  if (entry.empty()) return;
  Hourglass wait;
  // When the entry cannot be entered, there is a beep and the list stays as it was.
  if (!s.browser.enter(entry)) {
    MessageBeep(0);
    return;
  }
  fillList(GetDlgItem(dialog, IDC_BROWSE_DIRS), s.browser.entries());
}

void browseOk(HWND dialog, BrowseState& s) {
  // Read before the browser is closed, and limited to kBrowseResultLimit, the same limit set on
  // the field.
  s.result = itemText(dialog, IDC_BROWSE_PATH, static_cast<int>(kBrowseResultLimit));
  s.browser.close();
  EndDialog(dialog, 1);
}

void browseServers(HWND dialog, Driver& d, BrowseState& s, bool attach) {
  const INT_PTR result = attach ? runAttachDialog(dialog) : runDetachDialog(dialog);
  // Only a result of 1 resets the path, the open volume and the directory list.
  if (result != 1) return;
  SetDlgItemTextA(dialog, IDC_BROWSE_PATH, "");
  s.browser.close();
  SendDlgItemMessageA(dialog, IDC_BROWSE_DIRS, LB_RESETCONTENT, 0, 0);
  fillList(GetDlgItem(dialog, IDC_BROWSE_VOLUMES), serverVolumeList(d, true));
  showBrowseButtons(dialog, d, IDC_BROWSE_VOLUMES, IDC_BROWSE_DIRS);
}

// A button pressed from the keyboard, when it is enabled.
void press(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  // BM_CLICK makes the button send its own command, exactly as a mouse click would.
  if (button && IsWindowEnabled(button)) SendMessageA(button, BM_CLICK, 0, 0);
}

}  // namespace

void showBrowseButtons(HWND dialog, Driver& d, int firstList, int secondList) {
  // Used by both browse dialogs, each with its own pair of lists.
  const BrowseButtons b = browseButtons(d);
  enable(dialog, IDC_BROWSE_ATTACH, b.attach);
  enable(dialog, IDC_BROWSE_DETACH, b.detach);
  enable(dialog, IDOK, b.loggedIn);
  if (!b.loggedIn) {
    // Nothing to browse until the user attaches and logs in somewhere.
    SendDlgItemMessageA(dialog, firstList, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, secondList, LB_RESETCONTENT, 0, 0);
    SendMessageA(dialog, DM_SETDEFID, IDC_BROWSE_ATTACH, 0);
    SetFocus(GetDlgItem(dialog, IDC_BROWSE_ATTACH));
  } else {
    SendMessageA(dialog, DM_SETDEFID, IDOK, 0);
  }
}

WORD runMapDialog(HWND owner) {
  MapState state;
  const INT_PTR result =
      DialogBoxParamA(instance(), "MAP", owner, MAPDLGPROC, reinterpret_cast<LPARAM>(&state));
  // MapState has no destructor, so the bitmap is freed here once the dialog has ended.
  if (state.permanent) DeleteObject(state.permanent);
  if (result == -1) return WNET_OUT_OF_MEMORY;
  // Otherwise the value mapClose passed to EndDialog.
  return static_cast<WORD>(result);
}

WORD runBrowseDialog(HWND owner, WORD type, std::string& path) {
  // Types 2 and 3 go to the queue dialog; any type other than 1 is refused.
  if (type == 2 || type == 3) return runBrowseQueueDialog(owner, path);
  if (type != 1) return WNET_BAD_VALUE;
  Driver* d = driver();
  if (!d) return WNET_NET_ERROR;
  BrowseState state(*d);
  const INT_PTR result =
      DialogBoxParamA(instance(), "BROWCON", owner, CONNDLGPROC, reinterpret_cast<LPARAM>(&state));
  if (result == -1) return WNET_OUT_OF_MEMORY;
  // Any result other than 1, such as 0 from Cancel, leaves path untouched.
  if (result != 1) return WNET_CANCELLED;
  path = state.result;
  return WNET_SUCCESS;
}

}  // namespace win
}  // namespace bvdrv

using namespace bvdrv;
using namespace bvdrv::win;

extern "C" INT_PTR CALLBACK MAPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Driver* d = driver();
  if (!d) return FALSE;
  if (message == WM_INITDIALOG) {
    mapInit(dialog, *d, reinterpret_cast<MapState*>(lParam));
    return TRUE;
  }
  MapState* s = mapState(dialog);
  if (!s) return FALSE;
  if (answerHelp(dialog, message, wParam, kHelpMap)) return TRUE;
  switch (message) {
    case WM_MEASUREITEM:
      // wParam is the control id; measuring and drawing for other controls fall through to FALSE.
      if (wParam != IDC_MAP_LIST) break;
      mapMeasure(dialog, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (wParam == IDC_MAP_LIST) mapDrawLine(*d, *s, item);
      else if (wParam == IDC_MAP_PERMBITMAP) mapDrawBitmap(dialog, *s, item);
      else break;
      return TRUE;
    }
    case WM_CHARTOITEM: {
      // Keys A..Z select their drive.
      const char c = static_cast<char>(LOWORD(wParam));
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        // Clearing bit 5 upper-cases an ASCII letter: 'f' (0x66) becomes 'F' (0x46), so drive 5 is
        // selected.
        const int drive = (c & ~0x20) - 'A';
        SendDlgItemMessageA(dialog, IDC_MAP_LIST, LB_SETCURSEL, static_cast<WPARAM>(drive), 0);
        mapSelected(dialog, *d, *s);
      }
      // -2 is returned for every character, letters or not, telling the list box it has nothing
      // more to do.
      return -2;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_MAP_LIST:
          if (HIWORD(wParam) == LBN_SELCHANGE) mapSelected(dialog, *d, *s);
          return TRUE;
        case IDC_MAP_MAP: mapMap(dialog, *d, *s); return TRUE;
        case IDC_MAP_DELETE: mapDeleteButton(dialog, *d, *s); return TRUE;
        case IDC_MAP_PERMANENT:
          // Only a click changes the permanent flag.
          if (HIWORD(wParam) == BN_CLICKED) mapPermanent(dialog, *d, *s);
          return TRUE;
        case IDC_MAP_BROWSE: mapBrowse(dialog, *d); return TRUE;
        case IDC_MAP_SETROOT: mapSetRoot(dialog, *d); return TRUE;
        case IDC_MAP_CLOSE:
        case IDCANCEL: mapClose(dialog, *s); return TRUE;
        default: break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

extern "C" INT_PTR CALLBACK CONNDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Driver* d = driver();
  if (!d) return FALSE;
  // browseInit's return value decides whether the dialog manager sets the first focus.
  if (message == WM_INITDIALOG) return browseInit(dialog, *d, reinterpret_cast<BrowseState*>(lParam));
  BrowseState* s = browseState(dialog);
  if (!s) return FALSE;
  if (answerHelp(dialog, message, wParam, kHelpBrowseVolumes)) return TRUE;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_BROWSE_VOLUMES:
          if (HIWORD(wParam) == LBN_SELCHANGE) browseVolume(dialog, *s);
          return TRUE;
        case IDC_BROWSE_DIRS:
          if (HIWORD(wParam) == LBN_SELCHANGE) browseDirectory(dialog, *s);
          if (HIWORD(wParam) == LBN_DBLCLK) browseEnter(dialog, *s);
          return TRUE;
        case IDOK: browseOk(dialog, *s); return TRUE;
        case IDCANCEL:
          // The browser is closed on Cancel too, as on OK.
          s->browser.close();
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_BROWSE_ATTACH: browseServers(dialog, *d, *s, true); return TRUE;
        case IDC_BROWSE_DETACH: browseServers(dialog, *d, *s, false); return TRUE;
        default: break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

// The directory list of BROWCON: it takes every key, so that Tab, Enter, Escape and Space
// do the dialog's work from the list.
extern "C" LRESULT CALLBACK KEYBOARDDIREDITPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  // When the property is gone, either because of WM_NCDESTROY or because it was never set, the
  // list falls back to DefWindowProcA.
  auto old = reinterpret_cast<WNDPROC>(GetPropA(list, kOldListProc));
  HWND dialog = GetParent(list);
  if (!old) return DefWindowProcA(list, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE:
      // DLGC_WANTALLKEYS is added to the list's own code so the dialog manager passes Tab, Enter
      // and Escape to the list instead of acting on them.
      return DLGC_WANTALLKEYS | CallWindowProcA(old, list, message, wParam, lParam);
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_TAB:
          // GetKeyState is negative while Shift is down: Shift+Tab goes to the volumes and Tab
          // goes to OK.
          SetFocus(GetDlgItem(dialog, GetKeyState(VK_SHIFT) < 0 ? IDC_BROWSE_VOLUMES : IDOK));
          return 0;
        case VK_RETURN: {
          // The high word equals DC_HASDEFID only when a default button exists; otherwise IDOK is
          // used. The command is posted, so it runs after this key message returns.
          const LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
          const int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
          PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
          return 0;
        }
        case VK_ESCAPE:
          PostMessageA(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
          return 0;
        case VK_SPACE:
          // Space with a selection acts as a double-click, entering the directory, then selects
          // the first entry of the new list.
          if (SendMessageA(list, LB_GETCURSEL, 0, 0) != LB_ERR) {
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_BROWSE_DIRS, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
            SendMessageA(list, LB_SETCURSEL, 0, 0);
          }
          return 0;
        case VK_F1:
          showDialogHelp(dialog, kHelpBrowseVolumes);
          return 0;
        default:
          break;
      }
      break;
    case WM_CHAR:
      // The keys handled above make no character of their own.
      if (wParam == '\t' || wParam == '\r' || wParam == 27 || wParam == ' ') return 0;
      break;
    case WM_SYSKEYDOWN:
      switch (wParam) {
        // Alt+A, Alt+D and Alt+S do Attach, Detach and focus the volumes, even while the list has
        // the keyboard.
        case 'A': press(dialog, IDC_BROWSE_ATTACH); return 0;
        case 'D': press(dialog, IDC_BROWSE_DETACH); return 0;
        case 'S': SetFocus(GetDlgItem(dialog, IDC_BROWSE_VOLUMES)); return 0;
        default: break;
      }
      break;
    case WM_SYSCHAR:
      // OR-ing with 0x20 folds capitals, so both cases of these three letters are swallowed after
      // WM_SYSKEYDOWN has handled them.
      if ((wParam | 0x20) == 'a' || (wParam | 0x20) == 'd' || (wParam | 0x20) == 's') return 0;
      break;
    case WM_NCDESTROY:
      // The old procedure and the property are removed before WM_NCDESTROY is passed on, so
      // nothing of this subclass is left on the destroyed window.
      SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      RemovePropA(list, kOldListProc);
      return CallWindowProcA(old, list, message, wParam, lParam);
    default:
      break;
  }
  return CallWindowProcA(old, list, message, wParam, lParam);
}
