// The value of a permanent port's options key (WIN.INI [Network] LPT1-OPTIONS ..
// LPT3-OPTIONS) as the printer options dialog writes it.
#pragma once

#include <cstdint>
#include <string>

namespace bvdrv {

// "%d,%d,%d,%d,%d,%s,%s": print flags, copies, tab size, timeout seconds, form number,
// banner text, banner name.
std::string portOptionsValue(int printFlags, int copies, int tabSize, int timeoutSeconds,
                             int formNumber, const std::string& bannerText,
                             const std::string& bannerName);

}  // namespace bvdrv
