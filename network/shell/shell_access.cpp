/*
 * Reads the connection id and server name tables through tables(), so the same lookups work
 * whether the tables are the shell's own or shared with a resident shell. An id counts as attached
 * only when it is 1..kConnections and its entry's in-use byte is FFh; names are compared in upper
 * case.
 */
#include "shell_access.h"

#include <cstring>

#include "shell_paths.h"

namespace brivane {

bool ShellAccess::inUse(uint8_t id) const {
  return id >= 1 && id <= kConnections &&
         tables().connTable[(id - 1) * kConnectionEntrySize + kEntryInUse] == 0xFF;
}

std::string ShellAccess::serverName(uint8_t id) const {
  if (id < 1 || id > kConnections) return {};
  const char* p = reinterpret_cast<const char*>(tables().nameTable.data() + (id - 1) * kServerNameSize);
  // A name that fills all kServerNameSize bytes has no terminator, so strnlen stops at the slot's
  // end.
  return std::string(p, strnlen(p, kServerNameSize));
}

uint8_t ShellAccess::findServer(const std::string& server) const {
  const std::string want = upperCase(server);
  for (uint8_t id = 1; id <= kConnections; ++id) {
    if (inUse(id) && upperCase(serverName(id)) == want) return id;
  }
  return 0;
}

std::vector<uint8_t> ShellAccess::connectionIds() const {
  std::vector<uint8_t> ids;
  for (uint8_t id = 1; id <= kConnections; ++id) {
    if (inUse(id)) ids.push_back(id);
  }
  return ids;
}

}  // namespace brivane
