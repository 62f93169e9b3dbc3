/*
 * Looks up compiled-in texts by id with a binary search over the generated table, so that table
 * must be sorted by ascending id.
 */
#include "driver_texts.h"

#include <algorithm>
#include <iterator>

namespace bvdrv {
namespace {

struct Entry {
  uint16_t id;
  const char* text;
};

const Entry kTable[] = {
#include "driver_strings_table.inc"
};

}  // namespace

bool tableString(uint16_t id, std::string& text) {
  const auto it = std::lower_bound(std::begin(kTable), std::end(kTable), id,
                                   [](const Entry& e, uint16_t v) { return e.id < v; });
  // An id that falls between two entries lands on the larger one, so the id is checked for
  // equality.
  if (it == std::end(kTable) || it->id != id) return false;
  text = it->text;
  return true;
}

}  // namespace bvdrv
