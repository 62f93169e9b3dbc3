// DEVICE2 (the driver's options) with WNETDEVICEMODE, and IDD_FLAGS (a port's capture
// options) with FLAGSEDITPROC; both use the spin control (spin_window.h). The procedures
// route to the portable work: network_options.h, printer_options.h and form_list.h.
#include <windows.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "brivane_main.h"
#include "dialog_text.h"
#include "dialogs.h"
#include "driver_strings.h"
#include "errors.h"
#include "form_list.h"
#include "network_options.h"
#include "print_state.h"
#include "printer_options.h"
#include "resource.h"
#include "shellcalls.h"
#include "spin_control.h"
#include "spin_window.h"
#include "startup.h"

extern "C" {
// Declared ahead with C linkage so the run functions inside the namespace can hand them to
// DialogBoxParamA, and so their names stay unmangled as exports.
INT_PTR CALLBACK DEVICEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FLAGSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK FLAGSEDITPROC(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
}

namespace bvdrv {
namespace win {
namespace {

// Caption of the DEVICE2 message boxes.
constexpr char kCaptionBrivane[] = "BRIVANE";
// Shown by tellNoDialog when a dialog could not be created.
constexpr char kNoDialogText[] = "Insufficient memory to perform the selected operation";
// Window property under which subclassNumberField keeps each number field's previous window
// procedure; FLAGSEDITPROC reads it back.
constexpr char kOldEditProc[] = "BrivaneOldEditProc";

// True only for BST_CHECKED; an indeterminate button counts as unchecked.
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The field that belongs to a spin control of either dialog.
struct SpinField {
  // Control ids: spin is the spin control, field the edit control whose number it steps.
  int spin, field;
};
// One table serves both dialogs and is searched by id in either direction, so each id must be
// unique across the rows; e.g. IDC_FLAGS_TAB_SIZE_SPIN finds IDC_FLAGS_TAB_SIZE and back.
constexpr SpinField kSpinFields[] = {
    {IDC_DEVICE_MAX_JOBS_SPIN, IDC_DEVICE_MAX_JOBS},
    {IDC_DEVICE_BUFFER_SIZE_SPIN, IDC_DEVICE_BUFFER_SIZE},
    {IDC_DEVICE_UPDATE_SECONDS_SPIN, IDC_DEVICE_UPDATE_SECONDS},
    {IDC_FLAGS_COPIES_SPIN, IDC_FLAGS_COPIES},
    {IDC_FLAGS_TAB_SIZE_SPIN, IDC_FLAGS_TAB_SIZE},
    {IDC_FLAGS_TIMEOUT_SPIN, IDC_FLAGS_TIMEOUT_SECONDS},
};

// Gives 0 when the window is none of the listed spins, which spinNotice takes as a notice that is
// not its own.
int fieldOfSpin(HWND spin) {
  const int id = GetDlgCtrlID(spin);
  for (const SpinField& f : kSpinFields) {
    if (f.spin == id) return f.field;
  }
  return 0;
}

int spinOfField(int field) {
  for (const SpinField& f : kSpinFields) {
    if (f.field == field) return f.spin;
  }
  return 0;
}

// The value travels in wParam cut to 16 bits, e.g. -1 goes as 0xFFFF; spinNotice reads a stepped
// value back as a signed short, so -32768..32767 survives the round trip.
void tellSpin(HWND dialog, int field, int32_t value) {
  SendDlgItemMessageA(dialog, spinOfField(field), kSpinSetValue, static_cast<WPARAM>(static_cast<uint16_t>(value)), 0);
}

// The notices every spin of the dialogs gives: a step writes the value into its field,
// a press moves the focus there, a release selects the field's text. True when handled;
// `stepped` names the field a step wrote.
bool spinNotice(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int& stepped) {
  // Cleared first so the caller sees 0 whenever no field was written, including when this returns
  // false.
  stepped = 0;
  if (message == WM_VSCROLL || message == WM_HSCROLL) {
    // For the scroll messages the spin's window comes in lParam; for the press and release notices
    // it comes in wParam.
    const int field = fieldOfSpin(reinterpret_cast<HWND>(lParam));
    if (field == 0) return false;
    // A set (code 5) comes from the field itself: the field keeps what was typed.
    if (LOWORD(wParam) == kSpinStepUp || LOWORD(wParam) == kSpinStepDown) {
      // HIWORD carries the new value and the short cast keeps it signed, e.g. 0xFFFF shows as -1.
      // Setting the text raises EN_CHANGE, so the field's own change handler then runs on the
      // stepped value.
      SetDlgItemTextA(dialog, field, std::to_string(static_cast<short>(HIWORD(wParam))).c_str());
      stepped = field;
    }
    // Scroll messages from a listed spin are taken as handled even when the code is neither step.
    return true;
  }
  if (message == kSpinPressed || message == kSpinReleased) {
    const int field = fieldOfSpin(reinterpret_cast<HWND>(wParam));
    if (field == 0) return false;
    // On press the focus moves to the field so typing lands there; on release the whole text is
    // selected (0 to -1).
    if (message == kSpinPressed) SetFocus(GetDlgItem(dialog, field));
    else SendDlgItemMessageA(dialog, field, EM_SETSEL, 0, -1);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- DEVICE2

struct DeviceState {
  // Filled by readNetworkOptions when the dialog opens; it seeds the spins and is handed to
  // restartNotice and saveNetworkOptions with the edited options.
  NetworkOptionsStart start;
  // Set by any click, edit or spin step; only while it is true does OK save and Close ask.
  bool changed = false;
  // True until deviceInit has filled the controls, so the EN_CHANGE notices of that filling do not
  // count as edits.
  bool settingUp = true;
};

// The state lives on runDeviceDialog's stack, not in the dialog; this is null until WM_INITDIALOG
// stores it.
DeviceState* deviceState(HWND dialog) {
  return reinterpret_cast<DeviceState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void deviceInit(HWND dialog, Driver& d, DeviceState* state) {
  // Stored first so that notices sent while the controls are filled below already find the state,
  // with settingUp still true.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  centerWindow(dialog, nullptr);
  std::string server;
  // When the server text cannot be had, the field keeps the template's text and the user only
  // hears a beep.
  if (serverVersionText(d, server)) SetDlgItemTextA(dialog, IDC_DEVICE_SERVER_VERSION, server.c_str());
  else MessageBeep(0);
  SetDlgItemTextA(dialog, IDC_DEVICE_DRIVER_VERSION, driverVersionText(d).c_str());
  SetDlgItemTextA(dialog, IDC_DEVICE_SHELL_VERSION, shellVersionText(d).c_str());
  const NetworkOptions o = readNetworkOptions(d, state->start);
  CheckRadioButton(dialog, IDC_DEVICE_MESSAGES_OFF, IDC_DEVICE_MESSAGES_ON,
                   o.messages ? IDC_DEVICE_MESSAGES_ON : IDC_DEVICE_MESSAGES_OFF);
  check(dialog, IDC_DEVICE_SHARE_HANDLES, o.shareHandles);
  check(dialog, IDC_DEVICE_RESTORE_DRIVES, o.restoreDrives);
  check(dialog, IDC_DEVICE_NET_WARN, o.netWarn);
  // BVShareHandles and RestoreDrives are settings of enhanced mode only.
  enable(dialog, IDC_DEVICE_SHARE_HANDLES, d.enhancedMode);
  enable(dialog, IDC_DEVICE_RESTORE_DRIVES, d.enhancedMode);
  SetDlgItemTextA(dialog, IDC_DEVICE_MAX_JOBS, o.maxJobs.c_str());
  SetDlgItemTextA(dialog, IDC_DEVICE_BUFFER_SIZE, o.bufferSize.c_str());
  SetDlgItemTextA(dialog, IDC_DEVICE_UPDATE_SECONDS, o.updateSeconds.c_str());
  // The fields take the option texts, the spins the numeric start values; later edits keep the two
  // matched through deviceFieldChanged.
  tellSpin(dialog, IDC_DEVICE_MAX_JOBS, state->start.maxJobs);
  tellSpin(dialog, IDC_DEVICE_BUFFER_SIZE, state->start.bufferSize);
  tellSpin(dialog, IDC_DEVICE_UPDATE_SECONDS, state->start.updateSeconds);
  // Reset after the filling in case anything above marked a change.
  state->changed = false;
  state->settingUp = false;
  // OK becomes the default button and takes the focus; the WM_INITDIALOG handler returns FALSE so
  // Windows keeps this focus.
  SendMessageA(dialog, DM_SETDEFID, IDOK, 0);
  SetFocus(GetDlgItem(dialog, IDOK));
}

// Reads the controls as they stand; the number fields come back as text of up to 10 characters,
// and their check is left to checkNetworkOptions.
NetworkOptions deviceControls(HWND dialog) {
  NetworkOptions o;
  o.messages = checked(dialog, IDC_DEVICE_MESSAGES_ON);
  o.shareHandles = checked(dialog, IDC_DEVICE_SHARE_HANDLES);
  o.restoreDrives = checked(dialog, IDC_DEVICE_RESTORE_DRIVES);
  o.netWarn = checked(dialog, IDC_DEVICE_NET_WARN);
  o.maxJobs = itemText(dialog, IDC_DEVICE_MAX_JOBS, 10);
  o.bufferSize = itemText(dialog, IDC_DEVICE_BUFFER_SIZE, 10);
  o.updateSeconds = itemText(dialog, IDC_DEVICE_UPDATE_SECONDS, 10);
  return o;
}

// Every edit marks a change, but the spin moves only when the text parses, so an empty or
// half-typed field leaves the spin where it was.
void deviceFieldChanged(HWND dialog, int field) {
  DeviceState* state = deviceState(dialog);
  if (!state || state->settingUp) return;
  state->changed = true;
  int32_t value = 0;
  if (!fieldNumber(itemText(dialog, field, 10), value)) return;
  // Only the three device number fields reach here through deviceCommand, so the last branch
  // stands for IDC_DEVICE_UPDATE_SECONDS.
  const OptionNumber which = field == IDC_DEVICE_MAX_JOBS      ? OptionNumber::maxJobs
                             : field == IDC_DEVICE_BUFFER_SIZE ? OptionNumber::bufferSize
                                                               : OptionNumber::updateSeconds;
  // The spin is given spinValueFor's result for that option rather than the typed number itself.
  tellSpin(dialog, field, spinValueFor(which, value));
}

// Turns the option a failed check names back into its edit control; any other value falls back to
// the max-jobs field.
int fieldControl(OptionNumber f) {
  switch (f) {
    case OptionNumber::maxJobs: return IDC_DEVICE_MAX_JOBS;
    case OptionNumber::bufferSize: return IDC_DEVICE_BUFFER_SIZE;
    case OptionNumber::updateSeconds: return IDC_DEVICE_UPDATE_SECONDS;
  }
  return IDC_DEVICE_MAX_JOBS;
}

// OK (and Yes to the closing question): the notice, the check, the save. False keeps
// the dialog open.
bool deviceSave(HWND dialog, Driver& d) {
  DeviceState* state = deviceState(dialog);
  // With no change nothing is saved and true lets the dialog close.
  if (!state || !state->changed) return true;
  const NetworkOptions o = deviceControls(dialog);
  // The restart notice comes before the check and never stops the save by itself.
  if (const uint16_t notice = restartNotice(d, o, state->start)) {
    MessageBoxA(dialog, driverText(d, notice).c_str(), kCaptionBrivane, MB_OK | MB_ICONINFORMATION);
  }
  OptionNumber field = OptionNumber::maxJobs;
  uint16_t message = 0;
  // On a bad value, message holds the text to show and field the option at fault; that field gets
  // the focus with its text selected and the dialog stays open.
  if (!checkNetworkOptions(o, field, message)) {
    MessageBoxA(dialog, driverText(d, message).c_str(), driverText(d, IDS_OPTIONS_CONTROL_ERROR).c_str(),
                MB_OK | MB_ICONHAND);
    HWND edit = GetDlgItem(dialog, fieldControl(field));
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    return false;
  }
  // The wait cursor is shown only around the save, and the previous cursor is put back after it.
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  saveNetworkOptions(d, o, state->start);
  SetCursor(previous);
  return true;
}

void deviceOk(HWND dialog, Driver& d) {
  if (deviceSave(dialog, d)) EndDialog(dialog, 1);
}

// Closing with changes asks whether to save; Yes takes OK's path, so a failed check keeps the
// dialog open, while No or no change ends it with 0.
void deviceClose(HWND dialog, Driver& d) {
  DeviceState* state = deviceState(dialog);
  if (state && state->changed &&
      MessageBoxA(dialog, driverText(d, IDS_OPTIONS_SAVE_QUESTION).c_str(), kCaptionBrivane, MB_YESNO) == IDYES) {
    deviceOk(dialog, d);
    return;
  }
  EndDialog(dialog, 0);
}

void deviceCommand(HWND dialog, Driver& d, WPARAM wParam) {
  const int id = LOWORD(wParam);
  switch (id) {
    case IDOK: deviceOk(dialog, d); return;
    // Both cancel ids end with 0 and drop unsaved edits without asking, unlike closing the window.
    case IDCANCEL:
    case IDC_DEVICE_CANCEL: EndDialog(dialog, 0); return;
    case IDC_DEVICE_MESSAGES_ON:
    case IDC_DEVICE_MESSAGES_OFF:
    case IDC_DEVICE_SHARE_HANDLES:
    case IDC_DEVICE_RESTORE_DRIVES:
    case IDC_DEVICE_NET_WARN:
      // Only clicks count as changes; other button notices leave the state alone.
      if (HIWORD(wParam) == BN_CLICKED) {
        if (DeviceState* s = deviceState(dialog)) s->changed = true;
      }
      return;
    case IDC_DEVICE_MAX_JOBS:
    case IDC_DEVICE_BUFFER_SIZE:
    case IDC_DEVICE_UPDATE_SECONDS:
      if (HIWORD(wParam) == EN_CHANGE) deviceFieldChanged(dialog, id);
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- IDD_FLAGS

struct FlagsState {
  // Printer port index 0..2, checked in flagsInit before the state is made.
  int port = 0;
  // Working copy of the port's capture flags, updated as the controls change and handed to
  // savePrinterOptions on OK; all zeros when reading them failed.
  std::array<uint8_t, kCaptureFlagsSize> flags{};
  bool changed = false;
  bool settingUp = true;
  std::string bannerName;  // as at initialisation
  // Texts kept when a check box turns its section off, so turning it on again can bring them back
  // when the flags hold no value.
  std::string savedTab, savedTimeout, savedBannerText, savedBannerName;
};

FlagsState* flagsState(HWND dialog) {
  return reinterpret_cast<FlagsState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Swaps the edit control's window procedure for the exported edit filter and keeps the old
// procedure as a property; when the export is not found the field stays as it was.
void subclassNumberField(HWND dialog, int id) {
  auto proc = reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(GetProcAddress(instance(), "FlagsEditProc")));
  if (!proc) return;
  HWND edit = GetDlgItem(dialog, id);
  const LONG_PTR old = SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  SetPropA(edit, kOldEditProc, reinterpret_cast<HANDLE>(old));
}

// Written unsigned; like any text set, it raises EN_CHANGE on the field.
void setNumber(HWND dialog, int id, int value) { SetDlgItemInt(dialog, id, static_cast<UINT>(value), FALSE); }

// Off clears and disables the field and its spin together; on shows the given text and enables
// both.
void showTabs(HWND dialog, bool on, const std::string& text) {
  SetDlgItemTextA(dialog, IDC_FLAGS_TAB_SIZE, text.c_str());
  enable(dialog, IDC_FLAGS_TAB_SIZE, on);
  enable(dialog, IDC_FLAGS_TAB_SIZE_SPIN, on);
}

void showTimeout(HWND dialog, bool on, const std::string& text) {
  SetDlgItemTextA(dialog, IDC_FLAGS_TIMEOUT_SECONDS, text.c_str());
  enable(dialog, IDC_FLAGS_TIMEOUT_SECONDS, on);
  enable(dialog, IDC_FLAGS_TIMEOUT_SPIN, on);
}

// The note line shows only while the banner is on.
void showBanner(HWND dialog, Driver& d, bool on, const std::string& bannerText, const std::string& name) {
  SetDlgItemTextA(dialog, IDC_FLAGS_BANNER_TEXT, bannerText.c_str());
  SetDlgItemTextA(dialog, IDC_FLAGS_BANNER_NAME, name.c_str());
  SetDlgItemTextA(dialog, IDC_FLAGS_BANNER_NOTE, on ? driverText(d, IDS_FLAGS_BANNER_NOTE).c_str() : "");
  enable(dialog, IDC_FLAGS_BANNER_TEXT, on);
  enable(dialog, IDC_FLAGS_BANNER_NAME, on);
}

// With no temp drive the user is told and the list stays empty; any other failure to read or parse
// the form file leaves it empty without a word.
void fillForms(HWND dialog, Driver& d, uint8_t formNumber) {
  std::vector<uint8_t> file;
  const FormRead read = readFormFile(d, file);
  if (read == FormRead::noTempDrive) {
    showDriverMessage(d, reinterpret_cast<Window>(dialog), 1, kMbOk | kMbIconError, IDS_FLAGS_NO_TEMP_DRIVE);
    return;
  }
  std::vector<FormEntry> forms;
  if (read != FormRead::read || parseFormList(file, forms) != FormFile::listed) return;
  HWND list = GetDlgItem(dialog, IDC_FLAGS_FORMS);
  for (const FormEntry& f : forms) {
    // One byte longer and zero-filled, so the converted name stays terminated though only
    // name.size() bytes are converted.
    std::vector<char> ansi(f.name.size() + 1, '\0');
    OemToCharBuffA(f.name.c_str(), ansi.data(), static_cast<DWORD>(f.name.size()));
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ansi.data()));
    if (at < 0) continue;
    // Item data packs the form number in the low byte and f.second in the next; flagsFormChosen
    // reads back only the low byte.
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), MAKELPARAM(MAKEWORD(f.number, f.second), 0));
    // The form the flags already name becomes the selection; if none matches, nothing is selected.
    if (f.number == formNumber) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
}

// The dialog keeps its state from WM_INITDIALOG (the port 0..2 passed at creation) to
// WM_NCDESTROY.
void flagsInit(HWND dialog, Driver& d, LPARAM port) {
  // A bad port ends the dialog before any state is stored, so WM_NCDESTROY then finds null and
  // deletes nothing.
  if (port < 0 || port > 2) {
    EndDialog(dialog, 0);
    return;
  }
  auto owned = std::make_unique<FlagsState>();
  owned->port = static_cast<int>(port);
  FlagsState* state = owned.get();
  // Ownership passes to the window here; FLAGSDLGPROC deletes the state on WM_NCDESTROY.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(owned.release()));
  centerWindow(dialog, nullptr);
  char title[64] = {};
  GetWindowTextA(dialog, title, sizeof title);
  std::string caption = title;
  // The last 'x' of the template's title becomes the port counted from 1, e.g. port 2 gives '3'; a
  // title without 'x' stays as it is.
  const std::size_t x = caption.rfind('x');
  if (x != std::string::npos) caption[x] = static_cast<char>('1' + state->port);
  SetWindowTextA(dialog, caption.c_str());
  // A nonzero answer means the read failed, and the dialog then starts from all-zero flags.
  if (getCaptureFlags(d, static_cast<uint8_t>(state->port), state->flags.data(), kCaptureFlagsSize) != 0) {
    state->flags.fill(0);
  }
  // The limits match the lengths itemText reads back with: 3, 2, 5, 12 and 11 characters.
  SendDlgItemMessageA(dialog, IDC_FLAGS_COPIES, EM_LIMITTEXT, 3, 0);
  SendDlgItemMessageA(dialog, IDC_FLAGS_TAB_SIZE, EM_LIMITTEXT, 2, 0);
  SendDlgItemMessageA(dialog, IDC_FLAGS_TIMEOUT_SECONDS, EM_LIMITTEXT, 5, 0);
  SendDlgItemMessageA(dialog, IDC_FLAGS_BANNER_TEXT, EM_LIMITTEXT, 12, 0);
  SendDlgItemMessageA(dialog, IDC_FLAGS_BANNER_NAME, EM_LIMITTEXT, 11, 0);
  for (int id : {IDC_FLAGS_COPIES, IDC_FLAGS_TAB_SIZE, IDC_FLAGS_TIMEOUT_SECONDS}) subclassNumberField(dialog, id);

  // Kept so that turning the banner on again shows the name read here.
  state->bannerName = bannerNameForDialog(d);
  const PrinterOptions o = printerOptions(state->flags.data(), state->bannerName);
  check(dialog, IDC_FLAGS_NOTIFY, o.notify);
  check(dialog, IDC_FLAGS_FORM_FEED, o.formFeed);
  setNumber(dialog, IDC_FLAGS_COPIES, o.copies);
  tellSpin(dialog, IDC_FLAGS_COPIES, o.copies);
  check(dialog, IDC_FLAGS_TABS, o.tabs);
  // A section that is off shows an empty field and leaves its spin untouched.
  showTabs(dialog, o.tabs, o.tabs ? std::to_string(o.tabSize) : "");
  if (o.tabs) tellSpin(dialog, IDC_FLAGS_TAB_SIZE, o.tabSize);
  check(dialog, IDC_FLAGS_TIMEOUT, o.timeout);
  showTimeout(dialog, o.timeout, o.timeout ? std::to_string(o.timeoutSeconds) : "");
  if (o.timeout) tellSpin(dialog, IDC_FLAGS_TIMEOUT_SECONDS, o.timeoutSeconds);
  check(dialog, IDC_FLAGS_BANNER, o.banner);
  showBanner(dialog, d, o.banner, o.bannerText, o.bannerName);
  fillForms(dialog, d, o.formNumber);
  state->changed = false;
  state->settingUp = false;
}

// The number fields as they are typed: held to their bounds, stored, told to the spin.
void flagsNumberChanged(HWND dialog, int id) {
  // Runs for typing and for spin steps alike, since a step writes the field's text.
  FlagsState* state = flagsState(dialog);
  if (!state || state->settingUp) return;
  int32_t typed = 0;
  // Text that does not parse, such as an empty field, stores nothing and marks no change.
  if (!fieldNumber(itemText(dialog, id, 10), typed)) return;
  state->changed = true;
  const FieldValue v = id == IDC_FLAGS_COPIES   ? copiesField(typed)
                       : id == IDC_FLAGS_TAB_SIZE ? tabSizeField(typed)
                                                  : timeoutField(typed);
  // An out-of-range value is beeped and replaced by the corrected one; that write raises EN_CHANGE
  // again, and the second pass stores it, so the flags only take values within bounds.
  if (v.corrected) {
    MessageBeep(0);
    setNumber(dialog, id, v.value);  // comes back here with the value kept
    return;
  }
  if (id == IDC_FLAGS_COPIES) storeCopies(state->flags.data(), v.value);
  else if (id == IDC_FLAGS_TAB_SIZE) storeTabSize(state->flags.data(), v.value);
  else storeTimeoutSeconds(state->flags.data(), v.value);
  tellSpin(dialog, id, v.value);
}

void flagsBannerTextChanged(HWND dialog) {
  FlagsState* state = flagsState(dialog);
  // While the banner box is off, edits to its text are neither counted nor stored.
  if (!state || state->settingUp || !checked(dialog, IDC_FLAGS_BANNER)) return;
  state->changed = true;
  storeBannerText(state->flags.data(), itemText(dialog, IDC_FLAGS_BANNER_TEXT, 12));
}

// Every click marks a change; tabs, timeout and banner also hide or show their fields.
void flagsToggle(HWND dialog, Driver& d, int id) {
  FlagsState* state = flagsState(dialog);
  if (!state) return;
  state->changed = true;
  const bool on = checked(dialog, id);
  switch (id) {
    case IDC_FLAGS_TABS:
      if (!on) {
        state->savedTab = itemText(dialog, IDC_FLAGS_TAB_SIZE, 2);
        showTabs(dialog, false, "");
      } else {
        // Turning a section on prefers the value in the flags; 0 there means none, so the text
        // kept when it was turned off is shown instead.
        const int tab = state->flags[kFlagsTabSize];
        showTabs(dialog, true, tab != 0 ? std::to_string(tab) : state->savedTab);
      }
      return;
    case IDC_FLAGS_TIMEOUT:
      if (!on) {
        state->savedTimeout = itemText(dialog, IDC_FLAGS_TIMEOUT_SECONDS, 5);
        showTimeout(dialog, false, "");
      } else {
        const int seconds = timeoutSeconds(state->flags.data());
        showTimeout(dialog, true, seconds != 0 ? std::to_string(seconds) : state->savedTimeout);
      }
      return;
    case IDC_FLAGS_BANNER:
      if (!on) {
        state->savedBannerText = itemText(dialog, IDC_FLAGS_BANNER_TEXT, 12);
        state->savedBannerName = itemText(dialog, IDC_FLAGS_BANNER_NAME, 11);
        showBanner(dialog, d, false, "", "");
      } else {
        // With no kept text the banner starts as "LST:" and is stored in the flags at once; the
        // name goes back to the one read at initialisation, not savedBannerName.
        const std::string banner = state->savedBannerText.empty() ? "LST:" : state->savedBannerText;
        showBanner(dialog, d, true, banner, state->bannerName);
        storeBannerText(state->flags.data(), banner);
      }
      return;
    default:
      return;  // notify and form feed only mark the change
  }
}

void flagsFormChosen(HWND dialog) {
  FlagsState* state = flagsState(dialog);
  if (!state) return;
  const LRESULT at = SendDlgItemMessageA(dialog, IDC_FLAGS_FORMS, LB_GETCURSEL, 0, 0);
  if (at == LB_ERR) return;
  const LRESULT data = SendDlgItemMessageA(dialog, IDC_FLAGS_FORMS, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  // Only the low byte of the item data, the form number, goes into the flags.
  state->flags[kFlagsForm] = static_cast<uint8_t>(data & 0xFF);
  state->changed = true;
}

void flagsOk(HWND dialog, Driver& d) {
  FlagsState* state = flagsState(dialog);
  // Without a change OK closes at once; a failed save is shown to the user, yet the dialog still
  // ends with 1.
  if (state && state->changed) {
    PrinterOptionsOk ok;
    ok.notify = checked(dialog, IDC_FLAGS_NOTIFY);
    ok.formFeed = checked(dialog, IDC_FLAGS_FORM_FEED);
    ok.tabs = checked(dialog, IDC_FLAGS_TABS);
    ok.timeout = checked(dialog, IDC_FLAGS_TIMEOUT);
    ok.banner = checked(dialog, IDC_FLAGS_BANNER);
    // Read with the same lengths as the edit limits set in flagsInit.
    ok.copies = itemText(dialog, IDC_FLAGS_COPIES, 3);
    ok.tabSize = itemText(dialog, IDC_FLAGS_TAB_SIZE, 2);
    ok.timeoutSeconds = itemText(dialog, IDC_FLAGS_TIMEOUT_SECONDS, 5);
    ok.bannerName = itemText(dialog, IDC_FLAGS_BANNER_NAME, 11);
    if (const uint16_t failure = savePrinterOptions(d, state->port, state->flags.data(), ok)) {
      showDriverMessage(d, reinterpret_cast<Window>(dialog), 1, kMbOk | kMbIconError, failure);
    }
  }
  EndDialog(dialog, 1);
}

void flagsCommand(HWND dialog, Driver& d, WPARAM wParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (id) {
    case IDOK: flagsOk(dialog, d); return;
    case IDCANCEL: EndDialog(dialog, 0); return;
    case IDC_FLAGS_COPIES:
    case IDC_FLAGS_TAB_SIZE:
    case IDC_FLAGS_TIMEOUT_SECONDS:
      if (code == EN_CHANGE) flagsNumberChanged(dialog, id);
      return;
    case IDC_FLAGS_BANNER_TEXT:
      if (code == EN_CHANGE) flagsBannerTextChanged(dialog);
      return;
    case IDC_FLAGS_BANNER_NAME:
      if (code == EN_CHANGE) {
        FlagsState* state = flagsState(dialog);
        if (state && !state->settingUp) state->changed = true;
      }
      return;
    case IDC_FLAGS_FORMS:
      if (code == LBN_SELCHANGE) flagsFormChosen(dialog);
      return;
    case IDC_FLAGS_NOTIFY:
    case IDC_FLAGS_FORM_FEED:
    case IDC_FLAGS_TABS:
    case IDC_FLAGS_TIMEOUT:
    case IDC_FLAGS_BANNER:
      if (code == BN_CLICKED) flagsToggle(dialog, d, id);
      return;
    default:
      return;
  }
}

void tellNoDialog() {
  // No owner and system modal, since it is shown when no dialog could be made.
  MessageBoxA(nullptr, kNoDialogText, nullptr, MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
}

}  // namespace

// The spin class and the help hook are held for the whole modal loop and released on return; -1
// when the class is not available, the same value DialogBoxParamA gives when it fails.
INT_PTR runDeviceDialog(HWND owner) {
  SpinClassScope spinClass;
  if (!spinClass.ok()) return -1;
  HelpFilterScope helpKey;
  DeviceState state;
  // The state's address reaches WM_INITDIALOG through lParam and stays valid because
  // DialogBoxParamA returns only after the dialog is gone.
  return DialogBoxParamA(instance(), "DEVICE2", owner, DEVICEDLGPROC, reinterpret_cast<LPARAM>(&state));
}

INT_PTR runFlagsDialog(HWND owner, int port) {
  // The port goes to the dialog as lParam as it stands, so it is checked here as well as in
  // flagsInit.
  if (port < 0 || port > 2) return -1;
  SpinClassScope spinClass;
  if (!spinClass.ok()) return -1;
  return DialogBoxParamA(instance(), "IDD_FLAGS", owner, FLAGSDLGPROC, port);
}

}  // namespace win
}  // namespace bvdrv

using namespace bvdrv;
using namespace bvdrv::win;

extern "C" {

// Answers success even when the dialog could not be shown; the user is told through tellNoDialog
// instead.
WORD WINAPI WNETDEVICEMODE(HWND owner) {
  if (!driver()) return WNET_NET_ERROR;
  SpinClassScope spinClass;
  if (!spinClass.ok()) return WNET_OUT_OF_MEMORY;
  if (runDeviceDialog(owner) == -1) tellNoDialog();
  return WNET_SUCCESS;
}

INT_PTR CALLBACK DEVICEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Driver* d = driver();
  if (!d) return FALSE;
  // Help is answered before the switch, so a help request handled here reaches no other handler.
  if (answerHelp(dialog, message, wParam, kHelpNetworkOptions)) return TRUE;
  int stepped = 0;
  switch (message) {
    case WM_INITDIALOG:
      deviceInit(dialog, *d, reinterpret_cast<DeviceState*>(lParam));
      return FALSE;  // the focus is on OK
    case WM_COMMAND:
      deviceCommand(dialog, *d, wParam);
      return TRUE;
    case WM_CLOSE:
      deviceClose(dialog, *d);
      return TRUE;
    default:
      // A spin step counts as a change; a press or release does not.
      if (spinNotice(dialog, message, wParam, lParam, stepped)) {
        if (stepped != 0) {
          if (DeviceState* s = deviceState(dialog)) s->changed = true;
        }
        return TRUE;
      }
      return FALSE;
  }
}

INT_PTR CALLBACK FLAGSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Driver* d = driver();
  if (!d) return FALSE;
  if (answerHelp(dialog, message, wParam, kHelpPrinterOptions)) return TRUE;
  int stepped = 0;
  switch (message) {
    case WM_INITDIALOG:
      flagsInit(dialog, *d, lParam);
      // TRUE lets Windows give the focus to the first control.
      return TRUE;
    case WM_COMMAND:
      flagsCommand(dialog, *d, wParam);
      return TRUE;
    case WM_NCDESTROY: {
      // Taking the pointer into a unique_ptr deletes the state at the end of this scope; the slot
      // is cleared so later messages find null.
      std::unique_ptr<FlagsState> gone(flagsState(dialog));
      SetWindowLongPtrA(dialog, DWLP_USER, 0);
      return FALSE;
    }
    default:
      return spinNotice(dialog, message, wParam, lParam, stepped) ? TRUE : FALSE;
  }
}

// The number fields of IDD_FLAGS take digits and Backspace only.
LRESULT CALLBACK FLAGSEDITPROC(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read on every message, before WM_NCDESTROY removes the property below.
  auto old = reinterpret_cast<WNDPROC>(GetPropA(edit, kOldEditProc));
  // Characters other than digits and Backspace are swallowed with a beep and never reach the edit
  // control.
  if (message == WM_CHAR && !(wParam >= '0' && wParam <= '9') && wParam != VK_BACK) {
    MessageBeep(0);
    return 0;
  }
  // On destruction the property is removed and the old procedure put back before the message is
  // passed on.
  if (message == WM_NCDESTROY) {
    RemovePropA(edit, kOldEditProc);
    if (old) SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  }
  // Without a stored procedure the message goes to DefWindowProcA.
  return old ? CallWindowProcA(old, edit, message, wParam, lParam) : DefWindowProcA(edit, message, wParam, lParam);
}

}  // extern "C"
