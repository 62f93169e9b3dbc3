// The portable part of IDD_FLAGS, the printer options of one port: what the dialog shows
// from the port's 63-byte capture flags, the rules of its number fields and banner text
// (each stored into the flags as it is typed), and OK (the flags written, the banner name
// set, a permanent port's options key). FLAGSDLGPROC routes to these.
#pragma once

#include <cstdint>
#include <string>

#include "driver.h"

namespace bvdrv {

constexpr uint32_t kHelpPrinterOptions = 40320;

// Capture flags fields.
constexpr std::size_t kFlagsPrint = 1;
constexpr std::size_t kFlagsTabSize = 2;
constexpr std::size_t kFlagsCopies = 4;
constexpr std::size_t kFlagsForm = 5;
constexpr std::size_t kFlagsBannerText = 7;  // 13 bytes
constexpr std::size_t kFlagsTimeout = 22;    // clock ticks, high byte first
constexpr uint8_t kPrintBanner = 0x80;
constexpr uint8_t kPrintTabs = 0x40;
constexpr uint8_t kPrintNotify = 0x10;
constexpr uint8_t kPrintNoFormFeed = 0x08;

// What the dialog shows at its start.
struct PrinterOptions {
  bool notify = false, formFeed = true, tabs = false, timeout = false, banner = false;
  int copies = 1, tabSize = 8, timeoutSeconds = 0;
  std::string bannerText, bannerName;
  uint8_t formNumber = 0;
};
PrinterOptions printerOptions(const uint8_t* flags, const std::string& bannerName);
// The banner name the dialog shows: the shell's, else the login name (room 40).
std::string bannerNameForDialog(Driver& d);

// A number field's rule as it is typed: the value to keep and whether it was corrected
// (a beep and the field rewritten).
struct FieldValue {
  int value;
  bool corrected;
};
FieldValue copiesField(int typed);   // 0 -> 1, above 255 -> 255
FieldValue tabSizeField(int typed);  // 0 -> 1, above 18 -> 18
FieldValue timeoutField(int typed);  // above 1000 -> 1000

// Stored into the flags as the fields change.
void storeCopies(uint8_t* flags, int copies);
void storeTabSize(uint8_t* flags, int tabSize);
void storeTimeoutSeconds(uint8_t* flags, int seconds);  // x 18 ticks
int timeoutSeconds(const uint8_t* flags);
// At most 11 characters; "LST:" when empty.
void storeBannerText(uint8_t* flags, const std::string& text);
std::string bannerText(const uint8_t* flags);

// The dialog's controls at OK.
struct PrinterOptionsOk {
  bool notify = false, formFeed = true, tabs = false, timeout = false, banner = false;
  std::string copies, tabSize, timeoutSeconds, bannerName;
};
// OK with something changed: the flags finished from the controls and written for `port`
// (0..2), the banner name set; a permanent port's options key written to WIN.INI. 0, or
// the string to show when the flags could not be written.
uint16_t savePrinterOptions(Driver& d, int port, uint8_t* flags, const PrinterOptionsOk& ok);

}  // namespace bvdrv
