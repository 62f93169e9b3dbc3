/*
 * Connects the ATTACH and DETACH dialogs to the connection code. The attach side lists file
 * servers not yet in the shell's server-name table, hands the typed names to attachAndLogin, and
 * then overwrites the dialog's password text. The detach side lists the attached servers other
 * than the two in windowsServers, and detaches the chosen one, asking before it drops the primary
 * connection.
 */
#include "attach_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "attach.h"
#include "driver_strings.h"
#include "errors.h"
#include "requests.h"
#include "shellcalls.h"

namespace bvdrv {
namespace {

constexpr std::size_t kEntrySize = 32;

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string currentUser(Driver& d) {
  char name[49] = {};
  uint16_t size = sizeof name;
  if (wnetGetUser(d, name, size) != WNET_SUCCESS) return {};
  return name;
}

std::vector<std::string> attachServerList(Driver& d, bool loggedIn) {
  std::vector<std::string> servers;
  const uint8_t* table = getConnectionIdTable(d);
  const uint8_t* names = getServerNameTable(d);
  ObjectId last{0xFF, 0xFF, 0xFF, 0xFF};
  std::string name;
  for (;;) {
    const ObjectId previous = last;
    if (scanObject(d, last, kObjectFileServer, "*", name) != 0) break;
    // The scan starts from an all-0xFF id and goes on from the last id returned each time; a
    // nonzero result also ends it.
    if (last == previous) break;  // a server that does not move on ends the scan
    bool attached = false;
    if (loggedIn && table && names) {
      for (std::size_t k = 0; k < 8 && !attached; ++k) {
        if (table[k * kEntrySize] == 0) continue;
        // Equal with its terminator when shorter than the 48-byte field.
        const std::size_t n = std::min<std::size_t>(name.size() + 1, kNameSize);
        std::string field(reinterpret_cast<const char*>(names + k * kNameSize), kNameSize);
        // So "FS1" matches only a field holding "FS1" followed by a zero byte, never "FS10", and a
        // name longer than the field matches nothing.
        attached = name.size() <= kNameSize && std::memcmp(field.data(), name.c_str(), n) == 0;
      }
    }
    if (!attached) servers.push_back(name);
  }
  return servers;
}

uint16_t attachFromDialog(Driver& d, const std::string& server, const std::string& user,
                          std::string& password, bool loggedIn) {
  if (password.size() > kNameSize) {
    // The cut-off characters are zeroed before the resize, and the user name is cut to the same
    // length.
    std::fill(password.begin() + kNameSize, password.end(), '\0');
    password.resize(kNameSize);
  }
  const uint16_t code = attachAndLogin(d, server, user.substr(0, kNameSize), password, !loggedIn);
  // The dialog's password buffer keeps nothing of what was typed.
  std::string wipeText;
  d.platform.loadString(IDS_PASSWORD_WIPE, wipeText, 256);
  // The password's length is kept and filled by repeating the resource text. For example, a
  // 3-letter text over 7 characters is written twice and its first letter once more. When the text
  // is empty, zero bytes are written instead.
  for (std::size_t i = 0; i < password.size(); ++i) {
    password[i] = wipeText.empty() ? '\0' : wipeText[i % wipeText.size()];
  }
  if (code == 0) return 0;
  return attachMessageId(d, code);
}

std::vector<DetachEntry> detachServerList(Driver& d, bool loggedIn) {
  std::vector<DetachEntry> list;
  if (!loggedIn) return list;
  const uint8_t* names = getServerNameTable(d);
  if (!names) return list;
  for (uint8_t k = 0; k < 8; ++k) {
    const std::string name = fieldName(names + k * kNameSize, kNameSize);
    if (name.empty()) continue;
    // The comparison ignores case, so the servers in windowsServers are left out whatever their
    // case.
    if (sameName(name, d.windowsServers[0]) || sameName(name, d.windowsServers[1])) continue;
    list.push_back({static_cast<uint8_t>(k + 1), name});
  }
  return list;
}

DetachOutcome detachFromDialog(Driver& d, const std::string& selection,
                               const std::function<bool()>& confirmPrimary) {
  const uint8_t* table = getConnectionIdTable(d);
  const uint8_t* names = getServerNameTable(d);
  if (!table || !names) return DetachOutcome::closed;
  int used = 0;
  uint8_t only = 0;
  for (uint8_t k = 0; k < 8 && used < 2; ++k) {
    if (table[k * kEntrySize] != 0) {
      ++used;
      only = static_cast<uint8_t>(k + 1);
    }
  }
  // With exactly one used connection the selection is ignored, and that server is logged out
  // rather than detached.
  if (used == 1) {
    logoutServer(d, only);
    return DetachOutcome::closed;
  }
  for (uint8_t k = 0; k < 8; ++k) {
    if (!sameName(fieldName(names + k * kNameSize, kNameSize), selection)) continue;
    const uint8_t id = static_cast<uint8_t>(k + 1);
    // Refusing the confirmation returns at once, which leaves any later slot with the same name
    // attached.
    if (id == getPrimaryConnection(d) && !confirmPrimary()) return DetachOutcome::keptOpen;
    detachServer(d, id);
  }
  return DetachOutcome::closed;
}

}  // namespace bvdrv
