// The names of the driver's texts; the texts themselves are in driver/strings.txt.
#pragma once

#include <cstdint>

namespace bvdrv {

constexpr uint16_t IDS_INI_FILE = 1001;            // "Brivane.INI"
constexpr uint16_t IDS_WARNING = 1018;
constexpr uint16_t IDS_PASSWORD_WIPE = 1034;
constexpr uint16_t IDS_SHELL_VERSION = 1040;
constexpr uint16_t IDS_NO_MEMORY = 1041;
constexpr uint16_t IDS_DETACH_PRIMARY = 1077;
constexpr uint16_t IDS_ATTACH_BAD_SERVER = 1080;
constexpr uint16_t IDS_ATTACH_CANNOT = 1085;
constexpr uint16_t IDS_MAXJOBS_LOW = 1103;
constexpr uint16_t IDS_MAXJOBS_HIGH = 1104;
constexpr uint16_t IDS_UPDATE_LOW = 1105;
constexpr uint16_t IDS_UPDATE_HIGH = 1106;
constexpr uint16_t IDS_BUFSIZE_LOW = 1107;
constexpr uint16_t IDS_BUFSIZE_HIGH = 1108;
constexpr uint16_t IDS_NO_SHELL = 1109;
constexpr uint16_t IDS_FILESYSCHANGE = 1111;
constexpr uint16_t IDS_INDOSPOLLING = 1112;
constexpr uint16_t IDS_INVALID_PARAMETER = 1117;
constexpr uint16_t IDS_CAPTION_ERROR = 1139;
constexpr uint16_t IDS_CAPTION_WARNING = 1140;
constexpr uint16_t IDS_NO_VIRTUAL_DEVICE = 1195;

}  // namespace bvdrv
