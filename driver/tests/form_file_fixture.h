// A print definition file (SYS:PUBLIC\NET$PRN.DAT) made for a test: the form table at
// `table` (the offset byte 121 names), its count word, an offset a form, then each form's
// name (length first), number and `second` byte.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bvdrv {
namespace test {

inline std::vector<uint8_t> formFile(const std::vector<std::pair<std::string, uint8_t>>& forms,
                                     uint8_t table = 125, uint8_t second = 0) {
  std::vector<uint8_t> f(table, 0);
  f[121] = table;
  f.push_back(static_cast<uint8_t>(forms.size()));
  f.push_back(static_cast<uint8_t>(forms.size() >> 8));
  const std::size_t offsets = f.size();
  f.resize(offsets + 4 * forms.size());
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const auto at = static_cast<uint32_t>(f.size());
    for (std::size_t b = 0; b < 4; ++b) f[offsets + 4 * i + b] = static_cast<uint8_t>(at >> (8 * b));
    f.push_back(static_cast<uint8_t>(forms[i].first.size()));
    f.insert(f.end(), forms[i].first.begin(), forms[i].first.end());
    f.push_back(forms[i].second);
    f.push_back(second);
  }
  return f;
}

}  // namespace test
}  // namespace bvdrv
