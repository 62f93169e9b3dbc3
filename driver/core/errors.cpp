/*
 * Translates shell completion codes into WNet codes and answers the small WNet queries about
 * capabilities, errors, the user and drives. mapShellError is the common exit of wnetGetUser and
 * the job calls: it records only codes above 80 in d.lastError, which wnetGetError then reports.
 * Text results go through copyOut, so both buffer entry points follow the same
 * truncate-and-report-size rule.
 */
#include "errors.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "requests.h"
#include "shellcalls.h"

namespace bvdrv {
namespace {

// Copies `text` into `buffer` of `size` bytes the WNet way: the whole text when it fits
// with its terminator (size left as it was), else size - 1 characters, the size set to
// what is needed and WNET_MORE_DATA.
uint16_t copyOut(const std::string& text, char* buffer, uint16_t& size) {
  const std::size_t needed = text.size() + 1;
  if (size >= needed) {
    std::memcpy(buffer, text.c_str(), needed);
    return WNET_SUCCESS;
  }
  // Example: text "ABCD" into size 3 gives "AB" with its terminator, and size becomes 5.
  if (size != 0) {
    std::memcpy(buffer, text.data(), size - 1u);
    buffer[size - 1] = 0;
  }
  size = static_cast<uint16_t>(needed);
  return WNET_MORE_DATA;
}

}  // namespace

uint16_t mapShellError(Driver& d, uint16_t code) {
  // Codes up to 80 are already WNet codes (the constants stop at WNET_NO_ERROR = 80). They pass
  // through without touching lastError, so WNET_BAD_QUEUE (67) from the job calls survives
  // unchanged.
  if (code <= 80) return code;
  d.lastError = code;
  if (code == 255) return WNET_BAD_FILE_HANDLE;
  // Anything beyond a byte is a generic network error: 300 gives WNET_NET_ERROR, with lastError
  // 300.
  if (code >= 256) return WNET_NET_ERROR;
  switch (code) {
    case 128: case 159:
      return WNET_OPEN_FILES;
    case 130: case 132: case 133: case 134: case 137: case 138: case 139: case 140:
    case 147: case 148: case 193: case 194: case 197: case 198:
    case 217: case 218: case 219: case 220: case 222: case 223:
      return WNET_FUNCTION_BUSY;
    case 156: case 158: case 252:
      return WNET_BAD_NETNAME;
    case 162:
      return WNET_ALREADY_LOCKED;
    case 213:
      return WNET_BAD_JOBID;
    case 215: case 216:
      return WNET_BAD_PASSWORD;
    case 251: case 253:
      return WNET_BAD_VALUE;
    default:
      break;
  }
  // The 241 to 249 range not listed above also counts as busy, and every other byte code falls to
  // the generic error.
  if (code >= 241 && code <= 249) return WNET_FUNCTION_BUSY;
  return WNET_NET_ERROR;
}

// Indexes not listed, including 0 and 5, answer 0.
uint16_t wnetGetCaps(uint16_t index) {
  switch (index) {
    case 1: return 0x0310;
    case 2: return 0x0300;
    case 3: return 0x0202;
    case 4: return 0x0001;
    case 6: return 0x0037;
    case 7: return 0x3FF6;
    case 8: return 0x0063;
    case 9: return 0x0003;
    case 10: return 0x0003;
    default: return 0;
  }
}

uint16_t wnetGetError(Driver& d, uint16_t& code) {
  // A zero last error means none was recorded, and `code` is then left as the caller passed it.
  if (d.lastError == 0) return WNET_NO_ERROR;
  code = d.lastError;
  return WNET_SUCCESS;
}

uint16_t wnetGetErrorText(Driver& d, uint16_t code, char* buffer, uint16_t& size) {
  std::string text;
  // The WNet code is used as the string id. A missing string reports WNET_NO_ERROR before the
  // buffer is checked, so a null buffer with an unknown code is not reported as a bad pointer.
  if (!d.platform.loadString(code, text, 256)) return WNET_NO_ERROR;
  if (!buffer) return WNET_BAD_POINTER;
  return copyOut(text, buffer, size);
}

uint16_t wnetGetUser(Driver& d, char* buffer, uint16_t& size) {
  if (!buffer) return WNET_BAD_POINTER;
  // The name is asked on the primary connection, and the caller's preferred connection is put back
  // on every path past the buffer check.
  const uint8_t saved = getPreferredConnection(d);
  setPreferredConnection(d, getPrimaryConnection(d));
  uint16_t cx = 0;
  const uint8_t own = getConnectionNumber(d, cx);
  ObjectId id{};
  std::string name;
  // A nonzero shell code skips the copy and is mapped on the way out.
  uint16_t result = getConnectionInfo(d, own, id, name);
  if (result == 0) result = copyOut(name.substr(0, kNameSize), buffer, size);
  // After a copy, size reports the name's length (capped at kNameSize) plus its terminator, on
  // success as well as on WNET_MORE_DATA.
  if (result == WNET_SUCCESS || result == WNET_MORE_DATA) {
    size = static_cast<uint16_t>(name.substr(0, kNameSize).size() + 1);
  }
  setPreferredConnection(d, saved);
  return mapShellError(d, result);
}

uint16_t wnetGetDirectoryType(Driver& d, const char* path, uint16_t& type) {
  const uint8_t* table = getDriveConnectionTable(d);
  if (!table) {
    type = 0;
    return WNET_NET_ERROR;
  }
  // Only the first character counts, case-folded, so "g:\x" gives drive 6. A null path or a
  // non-letter gives an index out of range, and then type 0 with success.
  const int drive = std::toupper(static_cast<unsigned char>(path ? path[0] : 0)) - 'A';
  type = (drive >= 0 && drive < 32 && table[drive] != 0) ? 1 : 0;
  return WNET_SUCCESS;
}

// Returns 1 for operation 3 and 0 for every other.
uint16_t wnetDirectoryNotify(uint16_t operation) { return operation == 3 ? 1 : 0; }

}  // namespace bvdrv
