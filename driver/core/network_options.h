// The portable part of DEVICE2, the driver's options dialog: the version texts, the
// settings it shows and where each is kept, the spin value a number field tells, the
// check of OK, the notice that a change waits for the next Windows start, and the save
// (with the queue-watch timer stopped meanwhile and messages switched at once).
// DEVICEDLGPROC routes to these.
#pragma once

#include <cstdint>
#include <string>

#include "driver.h"

namespace bvdrv {

constexpr uint32_t kHelpNetworkOptions = 4010;

// The three number fields of the dialog.
enum class OptionNumber { maxJobs, bufferSize, updateSeconds };

// What the dialog shows and edits: the boxes and the number fields' texts.
struct NetworkOptions {
  bool messages = true;
  bool shareHandles = false;   // SYSTEM.INI, enhanced mode only
  bool restoreDrives = true;   // SYSTEM.INI, enhanced mode only
  bool netWarn = true;
  std::string maxJobs = "50";
  std::string bufferSize = "3500";
  std::string updateSeconds = "30";
};

// The starting values, to tell what changed.
constexpr uint16_t kStartMessages = 0x01;
constexpr uint16_t kStartShareHandles = 0x02;
constexpr uint16_t kStartRestoreDrives = 0x04;
constexpr uint16_t kStartNetWarn = 0x08;
struct NetworkOptionsStart {
  uint16_t bits = 0;
  int32_t maxJobs = 0, bufferSize = 0, updateSeconds = 0;
};

// The settings from their files, and the starting values they make.
NetworkOptions readNetworkOptions(Driver& d, NetworkOptionsStart& start);

// 133: the preferred server's OS version (false when the server does not answer).
bool serverVersionText(Driver& d, std::string& text);
// 121: the driver's version (WNETGETCAPS 3).
std::string driverVersionText(Driver& d);
// 131: the shell's kind and version.
std::string shellVersionText(Driver& d);

// A number field's text as a number; false when it is none.
bool fieldNumber(const std::string& text, int32_t& value);
// The value a number field tells its spin control: the field's number held to the
// field's bounds (the field's text itself is left alone).
int32_t spinValueFor(OptionNumber field, int32_t value);

// OK's check: true when every number is in its range; else the first field that is not
// and the string to show (caption string 1099).
bool checkNetworkOptions(const NetworkOptions& o, OptionNumber& field, uint16_t& message);
// In enhanced mode, the notice (1126, 1127 or 1128) that a SYSTEM.INI box changed and
// differs from the file; 0 when there is none to give.
uint16_t restartNotice(Driver& d, const NetworkOptions& o, const NetworkOptionsStart& start);
// The save: the queue-watch timer stopped meanwhile and restarted with the new interval;
// SYSTEM.INI written only in enhanced mode and only when a box changed; BRIVANE.INI when
// a number or the messages choice changed; NetWarn when its box changed; messages
// switched at once (ENABLE or DISABLE). The options must have passed the check.
void saveNetworkOptions(Driver& d, const NetworkOptions& o, const NetworkOptionsStart& start);

}  // namespace bvdrv
