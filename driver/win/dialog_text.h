// The small control helpers every driver dialog uses: texts read from windows, fields and
// list boxes, lists and combo boxes filled, buttons switched on and off, and the driver's
// own message boxes for a question or an error.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"

namespace bvdrv {
namespace win {

// A window's whole text ("" when it has none).
std::string windowText(HWND window);
// A dialog field's text, at most `room` characters of it (what the field's limit allows).
std::string itemText(HWND dialog, int id, int room);
// A list box's line `index`; "" for a line that is not there.
std::string listText(HWND list, LRESULT index);

// A list box, or a combo box's list, emptied and filled with `items` in order, repainted
// once at the end.
void fillList(HWND list, const std::vector<std::string>& items);
void fillCombo(HWND combo, const std::vector<std::string>& items);

void enable(HWND dialog, int id, bool on);

// The driver's message box over a dialog: OK/Cancel with the string `id` (true for OK), and
// the error `id` with OK (nothing for 0).
bool askOkCancel(HWND dialog, Driver& d, uint16_t id);
void tellError(HWND dialog, Driver& d, uint16_t id);

// The driver's string `id` ("" when it has none).
std::string driverText(Driver& d, uint16_t id);

}  // namespace win
}  // namespace bvdrv
