// The portable part of the ATTACH and DETACH dialogs: what their lists hold and what OK
// does. The Win32 procedures (ATTACHDLGPROC, DETACHDLGPROC) route to these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver.h"

namespace bvdrv {

constexpr uint32_t kHelpAttach = 4070;
constexpr uint32_t kHelpDetach = 4040;

// The user logged in on the primary connection (empty: logged in nowhere).
std::string currentUser(Driver& d);

// ATTACH: the file servers to offer (from the current server's scan); when the user is
// logged in, servers already attached are left out.
std::vector<std::string> attachServerList(Driver& d, bool loggedIn);

// ATTACH OK with a server chosen: 0 when attached (the dialog closes with 1), else the
// string to show. The password buffer is overwritten with string 1034 afterwards.
uint16_t attachFromDialog(Driver& d, const std::string& server, const std::string& user,
                          std::string& password, bool loggedIn);

struct DetachEntry {
  uint8_t id;
  std::string name;
};
// DETACH: the attached servers except those holding the Windows directories (none when
// the user is logged in nowhere).
std::vector<DetachEntry> detachServerList(Driver& d, bool loggedIn);

enum class DetachOutcome { closed, keptOpen };
// DETACH OK with `selection`: with one attachment left it is logged out; otherwise every
// attachment of that name is detached, the primary one only when `confirmPrimary` says so.
DetachOutcome detachFromDialog(Driver& d, const std::string& selection,
                               const std::function<bool()>& confirmPrimary);

}  // namespace bvdrv
