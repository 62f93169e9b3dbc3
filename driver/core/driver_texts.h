// The driver's string table compiled in (generated from driver/strings.txt), for the
// native build and the tests; the DLL loads the same texts from its own resources.
#pragma once

#include <cstdint>
#include <string>

namespace bvdrv {

// The text of string `id`; false when the table has none.
bool tableString(uint16_t id, std::string& text);

}  // namespace bvdrv
