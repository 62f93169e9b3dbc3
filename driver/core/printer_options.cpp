/*
 * Reads a port's 63-byte capture flags into what the printer options dialog shows, applies the
 * number fields' limits as they are typed, and writes the dialog's choices back. The store
 * functions change only their own bytes of the caller's flags buffer. savePrinterOptions then sets
 * the flag bits, copies, tab size and timeout, sends the flags for the port, and copies a
 * permanent port's options to WIN.INI.
 */
#include "printer_options.h"

#include <algorithm>

#include "driver_strings.h"
#include "errors.h"
#include "network_options.h"
#include "capture.h"
#include "print_state.h"
#include "profile.h"
#include "requests.h"
#include "restore_table.h"
#include "shellcalls.h"
#include "startup.h"

namespace bvdrv {
namespace {

constexpr int kTicksPerSecond = 18;
constexpr std::size_t kBannerTextField = 13;
constexpr std::size_t kBannerTextChars = 11;
constexpr std::size_t kBannerNameChars = 11;
constexpr uint16_t kLoginNameRoom = 40;

// Gives the fallback when the text is not a number, so an empty or garbled field still yields a
// value.
int parsedOr(const std::string& text, int fallback) {
  int32_t v = 0;
  return fieldNumber(text, v) ? v : fallback;
}

}  // namespace

// The two bytes hold clock ticks, high byte first, and are cut down to whole seconds: bytes 01h
// 68h are 360 ticks, which is 20 seconds.
int timeoutSeconds(const uint8_t* flags) {
  return ((flags[kFlagsTimeout] << 8) | flags[kFlagsTimeout + 1]) / kTicksPerSecond;
}

// Reads one byte less than the 13-byte field, so the last byte is never read.
std::string bannerText(const uint8_t* flags) {
  return fieldName(flags + kFlagsBannerText, kBannerTextField - 1);
}

PrinterOptions printerOptions(const uint8_t* flags, const std::string& bannerName) {
  PrinterOptions o;
  const uint8_t print = flags[kFlagsPrint];
  o.notify = (print & kPrintNotify) != 0;
  o.formFeed = (print & kPrintNoFormFeed) == 0;
  o.copies = flags[kFlagsCopies];
  o.tabs = (print & kPrintTabs) != 0;
  o.tabSize = flags[kFlagsTabSize];
  o.timeoutSeconds = timeoutSeconds(flags);
  // Fewer than 18 ticks count as 0 seconds, so such a timeout shows as off.
  o.timeout = o.timeoutSeconds != 0;
  o.banner = (print & kPrintBanner) != 0;
  // The banner text and name are filled only when the banner bit is set; otherwise they stay
  // empty.
  if (o.banner) {
    o.bannerText = bannerText(flags);
    o.bannerName = bannerName;
  }
  o.formNumber = flags[kFlagsForm];
  return o;
}

std::string bannerNameForDialog(Driver& d) {
  uint8_t block[12] = {};
  // Only a name that is read without error and is not empty is used; any other case falls through
  // to the login name.
  if (getBannerName(d, block) == 0) {
    const std::string name = fieldName(block, sizeof block);
    if (!name.empty()) return name;
  }
  char login[kLoginNameRoom] = {};
  uint16_t size = kLoginNameRoom;
  // Gives an empty name when the login name cannot be read either.
  if (wnetGetUser(d, login, size) != WNET_SUCCESS) return {};
  return login;
}

FieldValue copiesField(int typed) {
  // Only 0 and values above 255 are corrected; other values, negative ones too, are kept as typed.
  if (typed > 255) return {255, true};
  if (typed == 0) return {1, true};
  return {typed, false};
}

FieldValue tabSizeField(int typed) {
  if (typed > 18) return {18, true};
  if (typed == 0) return {1, true};
  return {typed, false};
}

FieldValue timeoutField(int typed) {
  if (typed > 1000) return {1000, true};
  return {typed, false};
}

void storeCopies(uint8_t* flags, int copies) { flags[kFlagsCopies] = static_cast<uint8_t>(copies); }

void storeTabSize(uint8_t* flags, int tabSize) { flags[kFlagsTabSize] = static_cast<uint8_t>(tabSize); }

void storeTimeoutSeconds(uint8_t* flags, int seconds) {
  // Negative seconds count as 0, and the tick count is capped at FFFFh: 20 seconds becomes 360
  // ticks, stored as 01h 68h.
  const int ticks = std::min(std::max(seconds, 0) * kTicksPerSecond, 0xFFFF);
  flags[kFlagsTimeout] = static_cast<uint8_t>(ticks >> 8);
  flags[kFlagsTimeout + 1] = static_cast<uint8_t>(ticks);
}

void storeBannerText(uint8_t* flags, const std::string& text) {
  const std::string t = text.empty() ? "LST:" : text.substr(0, kBannerTextChars);
  // The whole 13-byte field is zeroed before at most 11 characters are copied in, so at least two
  // zero bytes always follow the text.
  std::fill_n(flags + kFlagsBannerText, kBannerTextField, uint8_t{0});
  std::copy(t.begin(), t.end(), flags + kFlagsBannerText);
}

uint16_t savePrinterOptions(Driver& d, int port, uint8_t* flags, const PrinterOptionsOk& ok) {
  flags[kFlagsPrint] = static_cast<uint8_t>((ok.notify ? kPrintNotify : 0) |
                                            (ok.formFeed ? 0 : kPrintNoFormFeed) |
                                            (ok.tabs ? kPrintTabs : 0) | (ok.banner ? kPrintBanner : 0));
  // A missing or zero count becomes 1 before the 255 limit is applied.
  storeCopies(flags, copiesField(std::max(parsedOr(ok.copies, 1), 1)).value);
  // The tab size is stored only when tabs are on, and is then capped at 18 with 8 as the default.
  if (ok.tabs) storeTabSize(flags, std::min(parsedOr(ok.tabSize, 8), 18));
  int32_t seconds = 0;
  // With the timeout off or its field not a number, 0 seconds is stored; otherwise the value is
  // clamped to 0..1000.
  if (!ok.timeout || !fieldNumber(ok.timeoutSeconds, seconds)) seconds = 0;
  seconds = timeoutField(std::max(seconds, 0)).value;
  storeTimeoutSeconds(flags, seconds);
  const std::string bannerName = ok.bannerName.substr(0, kBannerNameChars);
  // The banner name is set only when the banner is on and the name, cut to 11 characters, is not
  // empty.
  if (ok.banner && !bannerName.empty()) setBannerName(d, bannerNameBlock(bannerName).data());
  if (setCaptureFlags(d, static_cast<uint8_t>(port), flags, kCaptureFlagsSize) != 0) {
    return IDS_FLAGS_CANNOT_SET;
  }
  // Only ports 0..2 that are marked permanent get their options written to the [Network] section
  // of WIN.INI.
  if (port >= 0 && port < 3 && d.permPorts[static_cast<std::size_t>(port)] != 0) {
    velm::writeProfileString("Network", portOptionsKey(port),
                             portOptionsValue(flags, bannerName),
                             winIniPath(d));
  }
  return 0;
}

}  // namespace bvdrv
