// The batch runner's texts on the screen: the banner of the usage and fatal-error
// screens and the usage lines.
#pragma once

#include <string_view>

#include "screen.h"

namespace velm::pellixor {

constexpr std::string_view kBannerTitle = "Pellixor v1.3";
constexpr std::string_view kBannerText = "Pellixor is a DOS child process of Velmoran";
constexpr uint8_t kBannerColours = screen::attr(screen::White, screen::Blue);

// The usage screen's lines, in order; the empty line follows the first example.
constexpr std::string_view kUsageLines[] = {
    "Not Enough Arguments...",
    "Format:  Pellixor Template_file Created_file Server Drive_Letter [Verbose]",
    "         -------- ------------- ------------ ------ ------------ ---------",
    "Example: Pellixor   test.tmp    created.rpt  myserv      s",
    "",
    "(To have Pellixor display status messages, include the verbose parameter.)",
    "Example: Pellixor   test.tmp    created.rpt  myserv      s          on",
};

constexpr std::string_view kPressAnyKey = "Press any key to continue...";

// The boxed banner at the cursor, 79 columns wide, bright white on blue; the cursor
// is at the start of the next line after it, the colours light grey on black.
void showBanner(screen::Screen& screen);

}  // namespace velm::pellixor
