// What an adding run has done so far, for a progress display: the people read from the
// list and the lines written to each report.
#pragma once

#include <cstdint>

namespace velm {

struct AddingCounts {
  uint32_t read = 0;        // lines with a last name, handed to the run
  uint32_t created = 0;     // CREATED.RPT lines (would be created, in a mock run)
  uint32_t notCreated = 0;  // NOTCREAT.RPT lines
  uint32_t modified = 0;    // MODIFIED.RPT lines
  uint32_t notHandled = 0;  // of the NOTCREAT.RPT lines: people a lost server left undone
};

}  // namespace velm
