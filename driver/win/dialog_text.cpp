/*
 * Wraps the ANSI Win32 text and control calls the driver's dialogs need in std::string-based
 * helpers. The readers size a buffer from the control's own length or the caller's limit, leave
 * one byte for the terminator, and return the text up to the first nul. The list and combo fillers
 * share one routine that turns redraw off while items are added. The message helpers pass a
 * dialog's HWND to showDriverMessage as a Window and load driver strings through the platform.
 */
#include "dialog_text.h"

#include "startup.h"

namespace bvdrv {
namespace win {

std::string windowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  // A length that is not positive still gets a 1-byte buffer; a length of 5 gives 6 bytes, 5
  // characters and the nul.
  std::vector<char> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  GetWindowTextA(window, buffer.data(), length + 1);
  return buffer.data();
}

std::string itemText(HWND dialog, int id, int room) {
  // A room of 48 gives 49 bytes, so at most 48 characters are copied and the last byte stays nul.
  std::vector<char> buffer(static_cast<std::size_t>(room) + 1, '\0');
  GetDlgItemTextA(dialog, id, buffer.data(), room + 1);
  return buffer.data();
}

std::string listText(HWND list, LRESULT index) {
  const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // An index past the end, or any other failure, makes LB_GETTEXTLEN answer LB_ERR, and the line
  // reads as "".
  if (length == LB_ERR) return {};
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}

namespace {

// Both kinds of list take the same steps under their own message names.
void fill(HWND list, UINT reset, UINT add, const std::vector<std::string>& items) {
  // With redraw off, each add does not repaint; the single InvalidateRect after redraw is back on
  // paints the new contents once.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, reset, 0, 0);
  for (const std::string& s : items) SendMessageA(list, add, 0, reinterpret_cast<LPARAM>(s.c_str()));
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

}  // namespace

void fillList(HWND list, const std::vector<std::string>& items) { fill(list, LB_RESETCONTENT, LB_ADDSTRING, items); }

void fillCombo(HWND combo, const std::vector<std::string>& items) {
  fill(combo, CB_RESETCONTENT, CB_ADDSTRING, items);
}

void enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

bool askOkCancel(HWND dialog, Driver& d, uint16_t id) {
  // Only the OK button counts as yes; closing the box any other way gives false.
  return showDriverMessage(d, reinterpret_cast<Window>(dialog), 0, kMbOkCancel | kMbIconInformation, id) == kIdOk;
}

void tellError(HWND dialog, Driver& d, uint16_t id) {
  // A zero id means there is nothing to report, so no box appears.
  if (id != 0) showDriverMessage(d, reinterpret_cast<Window>(dialog), 1, kMbOk | kMbIconError, id);
}

std::string driverText(Driver& d, uint16_t id) {
  std::string t;
  // The success of loadString is not checked, so the caller gets whatever it left in t.
  d.platform.loadString(id, t, 256);
  return t;
}

}  // namespace win
}  // namespace bvdrv
