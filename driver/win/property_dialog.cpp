// PROPERTY (a file's server attributes, owner, size and dates) with the entry points the
// File Manager calls for its "&Network..." button. The procedure routes to the portable
// session (properties.h); this file only moves states between it and the controls.
#include <windows.h>

#include <array>
#include <cstdio>
#include <string>

#include "brivane_main.h"
#include "dialog_text.h"
#include "dialogs.h"
#include "driver_strings.h"
#include "errors.h"
#include "properties.h"
#include "resource.h"
#include "shellcalls.h"
#include "startup.h"

// Declared ahead so runPropertyDialog, which comes before the definition, can pass it to
// DialogBoxParamA. The extern "C" linkage matches the definition at the end of the file.
extern "C" INT_PTR CALLBACK PROPERTYDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

using namespace bvdrv;
using namespace bvdrv::win;

// The attribute controls in the order of the attribute table.
constexpr std::array<int, kAttributeRows> kAttributeControls = {
    IDC_PROPERTY_SHARABLE, IDC_PROPERTY_TRANSACTIONAL, IDC_PROPERTY_PURGE_IMMEDIATE,
    IDC_PROPERTY_RENAME_INHIBIT, IDC_PROPERTY_DELETE_INHIBIT};

// What one PROPERTY dialog works with: the File Manager's text, the session that reads
// and writes the server, and whether an attribute was clicked.
struct PropertyRun {
  // The File Manager's name, already uppercased by WNETPROPERTYDIALOG; propertyInit hands it to
  // session.open.
  std::string text;
  PropertySession session;
  // Set by any attribute click. While it stays false, OK ends the dialog without calling
  // session.save, so the server is not written.
  bool changed = false;
  PropertyRun(Driver& d, std::string t) : text(std::move(t)), session(d) {}
};

// Gives back the pointer propertyInit stored in DWLP_USER. It is null until WM_INITDIALOG has run,
// which is why the WM_COMMAND handling checks it.
PropertyRun* runOf(HWND dialog) {
  return reinterpret_cast<PropertyRun*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// PROPERTY's errors are system modal, unlike the other dialogs' (tellError).
void tellModalError(Driver& d, HWND owner, uint16_t id) {
  showDriverMessage(d, reinterpret_cast<Window>(owner), 1, kMbOk | kMbIconError | kMbSystemModal, id);
}

// With several names, the caption is fixed text and the name field shows IDS_PROPERTY_COUNT
// formatted with the count (3 names give 3). With one name, the display name is formatted into the
// caption and also shown in the name field. snprintf cuts any result longer than 299 characters.
void showCaption(HWND dialog, Driver& d, const PropertySession& s) {
  char buffer[300];
  if (s.several()) {
    SetWindowTextA(dialog, driverText(d, IDS_PROPERTY_CAPTION_SEVERAL).c_str());
    std::snprintf(buffer, sizeof buffer, driverText(d, IDS_PROPERTY_COUNT).c_str(),
                  static_cast<int>(s.selection().names.size()));
    SetDlgItemTextA(dialog, IDC_PROPERTY_NAME, buffer);
  } else {
    std::snprintf(buffer, sizeof buffer, driverText(d, IDS_PROPERTY_CAPTION).c_str(),
                  s.selection().displayName.c_str());
    SetWindowTextA(dialog, buffer);
    SetDlgItemTextA(dialog, IDC_PROPERTY_NAME, s.selection().displayName.c_str());
  }
}

void showStates(HWND dialog, const PropertySession& s) {
  const std::array<int, kAttributeRows> states = s.initialStates();
  const uint32_t applicable = s.applicable();
  const bool editable = s.editable();
  // Each row's check box takes the session's starting state. It is enabled only when the session
  // is editable and the row's attribute bit is in the applicable mask. A row whose bit is absent
  // stays greyed even when editable.
  for (std::size_t i = 0; i < kAttributeRows; ++i) {
    // 0, 1, 2 are BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE.
    CheckDlgButton(dialog, kAttributeControls[i], static_cast<UINT>(states[i]));
    const bool enabled = editable && (applicable & attributeTable()[i].attribute) != 0;
    enable(dialog, kAttributeControls[i], enabled);
  }
}

void showDetails(HWND dialog, const PropertySession& s) {
  // Owner, size and dates are filled only for a single name; with several names these fields keep
  // their resource text.
  if (s.several()) return;
  const PropertyDetails details = s.details();
  SetDlgItemTextA(dialog, IDC_PROPERTY_OWNER, details.owner.c_str());
  SetDlgItemTextA(dialog, IDC_PROPERTY_SIZE, details.size.c_str());
  SetDlgItemTextA(dialog, IDC_PROPERTY_CREATED, details.created.c_str());
  SetDlgItemTextA(dialog, IDC_PROPERTY_ACCESSED, details.accessed.c_str());
  SetDlgItemTextA(dialog, IDC_PROPERTY_UPDATED, details.updated.c_str());
  SetDlgItemTextA(dialog, IDC_PROPERTY_ARCHIVED, details.archived.c_str());
}

void propertyInit(HWND dialog, Driver& d, PropertyRun* run) {
  // Stored first, so runOf finds the run for every later message, including those that arrive
  // while the error box is up.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
  run->changed = false;
  centerWindow(dialog, nullptr);
  uint16_t failure = 0;
  {
    // The block ends the Hourglass before any error message appears.
    Hourglass wait;
    failure = run->session.open(run->text);
  }
  // If opening fails, the dialog ends with 0 and its controls are never filled.
  if (failure != 0) {
    tellModalError(d, dialog, failure);
    EndDialog(dialog, 0);
    return;
  }
  showCaption(dialog, d, run->session);
  showStates(dialog, run->session);
  showDetails(dialog, run->session);
}

// Reads the box's current state, 0, 1 or 2, and sets the state that nextState picks, which depends
// on whether several names are shown. The state is set here explicitly and is not left to the
// control.
void propertyClick(HWND dialog, PropertyRun* run, int control) {
  const UINT state = IsDlgButtonChecked(dialog, control);
  CheckDlgButton(dialog, control,
                 static_cast<UINT>(nextState(static_cast<int>(state), run->session.several())));
  run->changed = true;
}

void propertyOk(HWND dialog, Driver& d, PropertyRun* run) {
  // Only after a click are all rows read back in table order and handed to save together.
  if (run->changed) {
    std::array<int, kAttributeRows> states{};
    for (std::size_t i = 0; i < kAttributeRows; ++i) {
      states[i] = static_cast<int>(IsDlgButtonChecked(dialog, kAttributeControls[i]));
    }
    uint16_t failure = 0;
    {
      Hourglass wait;
      failure = run->session.save(states);
    }
    // A failed save is reported, yet the dialog still ends with 1.
    if (failure != 0) tellModalError(d, dialog, failure);
  }
  EndDialog(dialog, 1);
}

// Turns a control id into its row in kAttributeControls, or -1 for any other control. The
// procedure uses it only to test membership.
int attributeIndex(int control) {
  for (std::size_t i = 0; i < kAttributeRows; ++i) {
    if (kAttributeControls[i] == control) return static_cast<int>(i);
  }
  return -1;
}

// PROPERTY over `owner` for the File Manager's text: what DialogBoxParam gives (-1 when
// the dialog could not be made).
INT_PTR runPropertyDialog(HWND owner, Driver& d, const std::string& text) {
  // run lives on this stack frame for the whole modal DialogBoxParamA call, so the lParam pointer
  // stays valid for every message.
  PropertyRun run(d, text);
  return DialogBoxParamA(instance(), "PROPERTY", owner, PROPERTYDLGPROC,
                         reinterpret_cast<LPARAM>(&run));
}

// A null name gives an empty string. Uppercasing is done in place and is skipped when there is
// nothing to convert.
std::string upperCopy(const char* name) {
  std::string s = name ? name : "";
  if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}

}  // namespace

extern "C" {

// Without a driver, WNET_NET_ERROR is returned; otherwise the portable code answers.
WORD WINAPI WNETGETPROPERTYTEXT(WORD button, WORD kind, LPSTR name, LPSTR buttonText, WORD size,
                                WORD type) {
  Driver* d = driver();
  if (!d) return WNET_NET_ERROR;
  return wnetGetPropertyText(*d, button, kind, name, buttonText, size, type);
}

WORD WINAPI WNETPROPERTYDIALOG(HWND owner, WORD button, WORD /*kind*/, LPSTR name, WORD type) {
  Driver* d = driver();
  if (!d) return WNET_NET_ERROR;
  if (!owner) owner = GetDesktopWindow();
  // Any answer other than success from the check becomes WNET_BAD_VALUE, and then nothing is
  // shown.
  if (checkPropertyDialog(name, type) != WNET_SUCCESS) return WNET_BAD_VALUE;
  const std::string text = upperCopy(name);
  // The preferred connection is restored after the dialog on every path that gets past the check.
  const uint8_t saved = getPreferredConnection(*d);
  WORD result = WNET_SUCCESS;
  {
    HelpFilterScope helpKey;
    // Only button 0 opens the dialog; other buttons return WNET_SUCCESS and show nothing. The
    // dialog's own 0 or 1 is not passed on; only -1 becomes WNET_OUT_OF_MEMORY.
    if (button == 0 && runPropertyDialog(owner, *d, text) == -1) {
      tellModalError(*d, owner, IDS_PROPERTY_CANNOT_OPEN);
      result = WNET_OUT_OF_MEMORY;
    }
  }
  setPreferredConnection(*d, saved);
  return result;
}

INT_PTR CALLBACK PROPERTYDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Driver* d = driver();
  if (!d) return FALSE;
  // Help handling comes before the switch, so the messages it answers never reach the cases below.
  if (answerHelp(dialog, message, wParam, kHelpProperty)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      // lParam is the &run passed by runPropertyDialog.
      propertyInit(dialog, *d, reinterpret_cast<PropertyRun*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      PropertyRun* run = runOf(dialog);
      const int id = LOWORD(wParam);
      // Only BN_CLICKED notifications from attribute boxes cycle a state. Other notifications from
      // those boxes fall to the switch, match nothing and return FALSE.
      if (run && attributeIndex(id) >= 0 && HIWORD(wParam) == BN_CLICKED) {
        propertyClick(dialog, run, id);
        return TRUE;
      }
      switch (id) {
        case IDOK:
          if (run) propertyOk(dialog, *d, run);
          return TRUE;
        // Cancel ends with 0, and any clicks are discarded without a save.
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: break;
      }
      break;
    }
    default:
      break;
  }
  return FALSE;
}

}  // extern "C"
