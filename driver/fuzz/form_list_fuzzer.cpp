// Feeds the form list parser arbitrary print definition files, as a damaged or foreign
// NET$PRN.DAT would be: nothing may be read outside the file (the sanitizers watch), a
// refused file lists nothing, and each form listed lies inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "form_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  std::vector<bvdrv::FormEntry> forms;
  const bvdrv::FormFile result = bvdrv::parseFormList(file, forms);
  if (result != bvdrv::FormFile::listed && !forms.empty()) std::abort();
  // Records may share bytes (two offsets to one record), but each lies inside the file,
  // and so do the offsets that name them.
  for (const bvdrv::FormEntry& f : forms) {
    if (f.name.size() + 3 > size) std::abort();
  }
  if (!forms.empty() && 2 + 4 * forms.size() > size) std::abort();
  return 0;
}
