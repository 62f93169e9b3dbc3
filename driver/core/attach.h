// Attaching to a further server and logging in to it (keyed when the server offers a
// login key, else plain), as the ATTACH dialog, the restore of permanent connections and
// the browse dialogs use it.
#pragma once

#include <cstdint>
#include <string>

#include "driver.h"

namespace bvdrv {

// Codes of AttachAndLogin besides those of the server or the shell.
constexpr uint16_t kBadServerName = 80;
constexpr uint16_t kBadUserName = 81;
constexpr uint16_t kPasswordTooLong = 82;
constexpr uint16_t kNoFreeConnection = 83;
constexpr uint16_t kCannotAttach = 85;
constexpr uint16_t kLoginRefused = 220;

// `replace`: the user is logged in nowhere, so the new server takes the place of the
// shell's first attachment. The password is wiped from every copy made here.
uint16_t attachAndLogin(Driver& d, const std::string& server, const std::string& user,
                        const std::string& password, bool replace);
uint16_t login(Driver& d, const std::string& user, const std::string& password, uint8_t id);

// The string the ATTACH dialog shows for a code of attachAndLogin.
uint16_t attachMessageId(Driver& d, uint16_t code);

// Overwrites a buffer so that no password stays in memory.
void wipe(std::string& s);

}  // namespace bvdrv
