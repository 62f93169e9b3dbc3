/*
 * Joins the five numbers in decimal and the two banner texts as given, separated by commas; e.g.
 * 0, 1, 8, 0, 0, X and Y give 0,1,8,0,0,X,Y.
 */
#include "port_options.h"

namespace bvdrv {

std::string portOptionsValue(int printFlags, int copies, int tabSize, int timeoutSeconds,
                             int formNumber, const std::string& bannerText,
                             const std::string& bannerName) {
  return std::to_string(printFlags) + "," + std::to_string(copies) + "," + std::to_string(tabSize) +
         "," + std::to_string(timeoutSeconds) + "," + std::to_string(formNumber) + "," + bannerText +
         "," + bannerName;
}

}  // namespace bvdrv
