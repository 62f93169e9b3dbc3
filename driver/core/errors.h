// The driver's last network error, the mapping of shell completion codes to WNet codes,
// and the small WNet entry points that describe the driver and its user.
#pragma once

#include <cstdint>
#include <string>

#include "driver.h"

namespace bvdrv {

// WNet codes.
constexpr uint16_t WNET_SUCCESS = 0;
constexpr uint16_t WNET_NOT_SUPPORTED = 1;
constexpr uint16_t WNET_NET_ERROR = 2;
constexpr uint16_t WNET_MORE_DATA = 3;
constexpr uint16_t WNET_BAD_POINTER = 4;
constexpr uint16_t WNET_BAD_VALUE = 5;
constexpr uint16_t WNET_BAD_PASSWORD = 6;
constexpr uint16_t WNET_ACCESS_DENIED = 7;
constexpr uint16_t WNET_FUNCTION_BUSY = 10;
constexpr uint16_t WNET_OUT_OF_MEMORY = 11;
constexpr uint16_t WNET_CANCELLED = 12;
constexpr uint16_t WNET_NOT_CONNECTED = 48;
constexpr uint16_t WNET_OPEN_FILES = 49;
constexpr uint16_t WNET_BAD_NETNAME = 50;
constexpr uint16_t WNET_BAD_LOCALNAME = 51;
constexpr uint16_t WNET_ALREADY_CONNECTED = 52;
constexpr uint16_t WNET_BAD_JOBID = 64;
constexpr uint16_t WNET_BAD_QUEUE = 67;
constexpr uint16_t WNET_BAD_FILE_HANDLE = 68;
constexpr uint16_t WNET_CANT_SET_COPIES = 69;
constexpr uint16_t WNET_ALREADY_LOCKED = 70;
constexpr uint16_t WNET_NO_ERROR = 80;

uint16_t mapShellError(Driver& d, uint16_t code);

uint16_t wnetGetCaps(uint16_t index);
uint16_t wnetGetError(Driver& d, uint16_t& code);
// `size` counts bytes with the terminator.
uint16_t wnetGetErrorText(Driver& d, uint16_t code, char* buffer, uint16_t& size);
uint16_t wnetGetUser(Driver& d, char* buffer, uint16_t& size);
uint16_t wnetGetDirectoryType(Driver& d, const char* path, uint16_t& type);
uint16_t wnetDirectoryNotify(uint16_t operation);

}  // namespace bvdrv
